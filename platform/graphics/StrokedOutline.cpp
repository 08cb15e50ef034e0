/*
 * Measures how far a point lies from a path's flattened lines, and hit-tests the path's
 * round-capped, round-joined stroke with that distance.
 */
#include "platform/graphics/StrokedOutline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cg {

namespace {

constexpr Float kFlatness = 0.01;

Float distanceToSegment(Point p, Point a, Point b) {
    const Float dx = b.x - a.x, dy = b.y - a.y;
    const Float lengthSquared = dx * dx + dy * dy;
    Float t = 0;
    if (lengthSquared > 0) {
        // t is where the perpendicular from p meets the line through a and b, clamped to the
        // segment; a zero-length segment keeps t = 0 and measures to a. E.g. p = (1, 1), a = (0,
        // 0), b = (2, 0): t = 0.5, nearest point (1, 0), distance 1.
        t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
    }
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

}  // namespace

Float distanceToStroke(const Path& path, Point point) {
    Float best = std::numeric_limits<Float>::infinity();
    for (const Polyline& line : path.flattened(kFlatness)) {
        const auto& pts = line.points;
        if (pts.empty()) continue;
        // A polyline of one point is measured as a dot at that point.
        if (pts.size() == 1) {
            best = std::min(best, std::hypot(point.x - pts[0].x, point.y - pts[0].y));
            continue;
        }
        for (std::size_t i = 1; i < pts.size(); ++i)
            best = std::min(best, distanceToSegment(point, pts[i - 1], pts[i]));
        if (line.closed) best = std::min(best, distanceToSegment(point, pts.back(), pts.front()));
    }
    return best;
}

bool strokedOutlineContains(const Path& path, Float lineWidth, Point point) {
    // Written as !(lineWidth > 0) so that NaN is rejected as well.
    if (!(lineWidth > 0) || !std::isfinite(lineWidth)) return false;
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return false;
    return distanceToStroke(path, point) <= lineWidth / 2;
}

}  // namespace cg
