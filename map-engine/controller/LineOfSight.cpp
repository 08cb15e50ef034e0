#include "map-engine/controller/LineOfSight.hpp"

#include <cmath>
#include <optional>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"

namespace wyvo {

namespace {

constexpr double kSamePoint = 1e-6;  // map pixels

// Where two segments known to intersect (not parallel) meet.
cg::Point crossingPoint(const Segment& a, const Segment& b) {
    const double x1 = a.start.x, y1 = a.start.y, x2 = a.end.x, y2 = a.end.y;
    const double x3 = b.start.x, y3 = b.start.y, x4 = b.end.x, y4 = b.end.y;
    const double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    const double t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / d;
    return {x1 + t * (x2 - x1), y1 + t * (y2 - y1)};
}

}  // namespace

bool LineOfSight::doLinesIntersectWith(const Segment& first, const Segment& second) {
    const double x1 = first.start.x, y1 = first.start.y, x2 = first.end.x, y2 = first.end.y;
    const double x3 = second.start.x, y3 = second.start.y, x4 = second.end.x, y4 = second.end.y;
    const double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (d == 0) return false;
    const double u = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / d;  // along second
    const double t = ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / d;  // along first
    return u >= 0 && u <= 1 && t >= 0 && t <= 1;
}

bool LineOfSight::castForLineOfSightWithLine(const std::array<WyvoPathNodePtr, 2>& line,
                                             const std::vector<ShapeRef>& obstacles) const {
    const auto& a = line[0];
    const auto& b = line[1];
    if (!a || !b) return true;
    const Segment way{{static_cast<float>(a->x), static_cast<float>(a->y)},
                      {static_cast<float>(b->x), static_cast<float>(b->y)}};
    for (const auto& shape : obstacles) {
        if (!shape) continue;
        const auto layer = shape->parentLayer.lock();
        const auto map = layer ? layer->parentMap() : nullptr;
        if (!map || static_cast<int>(map->mapId()) != static_cast<int>(a->mapId)) continue;
        // Crossing points, not walls, are counted: a corner meets two walls at one point, and a way
        // that only grazes a corner does not pass through the shape.
        std::optional<cg::Point> firstCrossing;
        for (const Segment& wall : shape->getSegments()) {
            if (!doLinesIntersectWith(way, wall)) continue;
            const cg::Point at = crossingPoint(way, wall);
            if (!firstCrossing)
                firstCrossing = at;
            else if (std::abs(at.x - firstCrossing->x) > kSamePoint ||
                     std::abs(at.y - firstCrossing->y) > kSamePoint)
                return false;
        }
    }
    return true;
}

}  // namespace wyvo
