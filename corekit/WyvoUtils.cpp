/*
 * Plane distances in map pixels, computed in double and returned as float.
 */
#include "corekit/WyvoUtils.hpp"

#include <cmath>

namespace wyvo {

float WyvoUtils::distanceToLine(cg::Point p, cg::Point a, cg::Point b, cg::Point* intersectPoint) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0) {
        // t is the projection of p onto the line as a fraction of the segment, clamped to [0,1] so
        // the foot stays on the segment. Example: a=(0,0), b=(10,0), p=(15,5) gives t=1.5, clamped
        // to 1, foot (10,0), distance 5.
        t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2;
        if (t < 0) t = 0;
        if (t > 1) t = 1;
    }
    const cg::Point foot{a.x + t * dx, a.y + t * dy};
    if (intersectPoint) *intersectPoint = foot;
    return static_cast<float>(std::hypot(p.x - foot.x, p.y - foot.y));
}

float WyvoUtils::distanceBetweenPoint1(cg::Point p1, cg::Point p2) {
    return static_cast<float>(std::hypot(p2.x - p1.x, p2.y - p1.y));
}

float WyvoUtils::dist2(cg::Point first, cg::Point second) { return distanceBetweenPoint1(first, second); }

float WyvoUtils::dist2(const WyvoPoint& first, const WyvoPoint& second) {
    return static_cast<float>(std::hypot(second.x - first.x, second.y - first.y));
}

}  // namespace wyvo
