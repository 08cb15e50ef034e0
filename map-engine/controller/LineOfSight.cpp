#include "map-engine/controller/LineOfSight.hpp"

#include <algorithm>
#include <cmath>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"

namespace wyvo {

namespace {

// Points closer than this (map pixels) are one point: outlines drawn touching share their walls.
constexpr double kSamePoint = 1e-4;

double squaredDistanceToSegment(cg::Point p, const Segment& s) {
    const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = 0;
    if (lengthSquared > 0) t = std::clamp(((p.x - s.start.x) * dx + (p.y - s.start.y) * dy) / lengthSquared, 0.0, 1.0);
    const double ex = p.x - (s.start.x + t * dx), ey = p.y - (s.start.y + t * dy);
    return ex * ex + ey * ey;
}

// Inside the area the walls enclose (even-odd), not on a wall.
bool strictlyInside(cg::Point p, std::span<const Segment> walls) {
    bool inside = false;
    for (const Segment& s : walls) {
        if (squaredDistanceToSegment(p, s) <= kSamePoint * kSamePoint) return false;
        const double y1 = s.start.y, y2 = s.end.y;
        if ((y1 > p.y) == (y2 > p.y)) continue;
        const double x = s.start.x + (p.y - y1) / (y2 - y1) * (s.end.x - s.start.x);
        if (x > p.x) inside = !inside;
    }
    return inside;
}

bool samePoint(cg::Point a, cg::Point b) {
    return std::abs(a.x - b.x) <= kSamePoint && std::abs(a.y - b.y) <= kSamePoint;
}

// Walls that close into rings with an area (rectangles, polygons, closed paths) bound a room; anything
// else (a line, an open path) is a bare wall.
bool enclosesArea(std::span<const Segment> walls) {
    std::size_t ringStart = 0;
    double doubleArea = 0;
    for (std::size_t i = 0; i < walls.size(); ++i) {
        const Segment& s = walls[i];
        doubleArea += s.start.x * s.end.y - s.end.x * s.start.y;
        const bool last = i + 1 == walls.size();
        if (!last && samePoint(s.end, walls[i + 1].start)) continue;
        if (!samePoint(s.end, walls[ringStart].start)) return false;
        ringStart = i + 1;
    }
    return std::abs(doubleArea) > kSamePoint;
}

// Where along `way` (0 at its start, 1 at its end) it meets `wall`; the two are known to intersect.
double positionAlong(const Segment& way, const Segment& wall) {
    const double x1 = way.start.x, y1 = way.start.y, x2 = way.end.x, y2 = way.end.y;
    const double x3 = wall.start.x, y3 = wall.start.y, x4 = wall.end.x, y4 = wall.end.y;
    const double d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    return ((y1 - y3) * (x4 - x3) - (x1 - x3) * (y4 - y3)) / d;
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

LineOfSight::Obstacle LineOfSight::obstacleOf(std::span<const Segment> walls) {
    Obstacle o{walls, 0, 0, 0, 0, enclosesArea(walls)};
    if (walls.empty()) return o;
    o.minX = o.maxX = walls[0].start.x;
    o.minY = o.maxY = walls[0].start.y;
    for (const Segment& s : walls)
        for (const cg::Point& p : {s.start, s.end}) {
            o.minX = std::min(o.minX, static_cast<double>(p.x));
            o.minY = std::min(o.minY, static_cast<double>(p.y));
            o.maxX = std::max(o.maxX, static_cast<double>(p.x));
            o.maxY = std::max(o.maxY, static_cast<double>(p.y));
        }
    return o;
}

bool LineOfSight::isClear(const Segment& way, const std::vector<const Obstacle*>& obstacles) const {
    auto& hits = hits_;
    auto& passages = passages_;
    const double wx = way.end.x - way.start.x, wy = way.end.y - way.start.y;
    const double length = std::sqrt(wx * wx + wy * wy);
    if (length <= kSamePoint) return true;
    const double same = kSamePoint / length;  // kSamePoint as a position along the way
    const double minX = std::min(way.start.x, way.end.x), maxX = std::max(way.start.x, way.end.x);
    const double minY = std::min(way.start.y, way.end.y), maxY = std::max(way.start.y, way.end.y);
    passages.clear();
    for (const Obstacle* obstacle : obstacles) {
        if (obstacle->minX > maxX || obstacle->maxX < minX || obstacle->minY > maxY || obstacle->maxY < minY)
            continue;  // too far to meet the way
        const auto walls = obstacle->walls;
        hits.clear();
        for (const Segment& wall : walls)
            if (doLinesIntersectWith(way, wall)) hits.push_back(positionAlong(way, wall));
        if (hits.empty()) continue;
        if (!obstacle->enclosesArea) {
            // A bare wall may only be touched where the way starts or ends.
            for (double t : hits)
                if (t > same && t < 1 - same) return false;
            continue;
        }
        // Cut the way where it meets the outline; each piece lies wholly inside or outside the area.
        hits.push_back(0);
        hits.push_back(1);
        std::sort(hits.begin(), hits.end());
        std::size_t cuts = 0;
        for (double t : hits)
            if (cuts == 0 || t - hits[cuts - 1] > same) hits[cuts++] = t;
        hits.resize(cuts);
        if (hits.back() < 1) hits.back() = 1;  // the end merged into a crossing close to it
        const std::size_t pieces = hits.size() - 1;
        auto pieceInside = [&](std::size_t k) {
            const double mid = (hits[k] + hits[k + 1]) / 2;
            return strictlyInside({way.start.x + mid * (way.end.x - way.start.x),
                                   way.start.y + mid * (way.end.y - way.start.y)},
                                  walls);
        };
        auto& inside = inside_;
        inside.resize(pieces);
        for (std::size_t k = 0; k < pieces; ++k) inside[k] = pieceInside(k);
        // The way may leave the area holding its start and enter the one holding its end, once each;
        // a start or end on the outline itself is held by neither side.
        const bool holdsStart = inside.front() && strictlyInside(way.start, walls);
        const bool holdsEnd = inside.back() && strictlyInside(way.end, walls);
        std::size_t first = 0, last = pieces;  // pieces [first, last) must lie outside
        if (holdsStart)
            while (first < pieces && inside[first]) ++first;
        if (holdsEnd)
            while (last > first && inside[last - 1]) --last;
        for (std::size_t k = first; k < last; ++k)
            if (inside[k]) return false;
        for (std::size_t k = 0; k + 1 < pieces; ++k)
            if (inside[k] != inside[k + 1]) passages.push_back({hits[k + 1], inside[k + 1] != 0});
    }
    // Stepping out of one area straight into another passes through the wall they share.
    std::sort(passages.begin(), passages.end(), [](const Passage& a, const Passage& b) { return a.at < b.at; });
    for (std::size_t i = 0; i < passages.size(); ++i)
        for (std::size_t k = i + 1; k < passages.size() && passages[k].at - passages[i].at <= same; ++k)
            if (passages[k].enters != passages[i].enters) return false;
    return true;
}

bool LineOfSight::castForLineOfSightWithLine(const std::array<WyvoPathNodePtr, 2>& line,
                                             const std::vector<ShapeRef>& obstacles) const {
    const auto& a = line[0];
    const auto& b = line[1];
    if (!a || !b) return true;
    const Segment way{{static_cast<float>(a->x), static_cast<float>(a->y)},
                      {static_cast<float>(b->x), static_cast<float>(b->y)}};
    std::vector<Obstacle> mine;
    for (const auto& shape : obstacles) {
        if (!shape) continue;
        const auto layer = shape->parentLayer.lock();
        const auto map = layer ? layer->parentMap() : nullptr;
        if (!map || static_cast<int>(map->mapId()) != static_cast<int>(a->mapId)) continue;
        mine.push_back(obstacleOf(shape->getSegments()));
    }
    std::vector<const Obstacle*> chosen;
    for (const auto& o : mine) chosen.push_back(&o);
    return isClear(way, chosen);
}

}  // namespace wyvo
