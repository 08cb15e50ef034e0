/*
 * Turns plain point lists into the engine's geometry: a bounding rectangle, a polygon whose shape
 * is built from point texts, and the area centroid of a polygon's coordinates.
 * getPolygonFromPoints fills Polygon::coordinates with the absolute [x, y] pairs, which is the
 * same list getCentroidOfPolygon reads back. So the centroid of a polygon made here comes from the
 * original points, not from the offset texts.
 */
#include "map-engine/controller/WyvoControllerKitUtils.hpp"

#include <limits>

#include "platform/foundation/Number.hpp"

namespace wyvo {

cg::Rect WyvoControllerKitUtils::getBoundsFromPoints(const std::vector<cg::Point>& points) {
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = 0, maxY = 0;
    for (const cg::Point& p : points) {
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        if (x < minX) minX = x;
        if (y < minY) minY = y;
        if (x > maxX) maxX = x;
        if (y > maxY) maxY = y;
    }
    // For example, the points (2,3) and (5,1) give min (2,1) and max (5,3), so the rectangle is
    // origin (2,1) with size (3,2).
    return cg::Rect::make(minX, minY, maxX - minX, maxY - minY);
}

std::shared_ptr<Polygon> WyvoControllerKitUtils::getPolygonFromPoints(const std::vector<cg::Point>& points) {
    if (points.empty()) return nullptr;
    PointList list;
    ns::Array coordinates;
    const cg::Point first = points.front();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const cg::Point p = points[i];
        // For example, the points (10,10), (15,10) and (15,20) give the texts for (10,10), (5,0)
        // and (5,10).
        const cg::Point v = i == 0 ? p : cg::Point{p.x - first.x, p.y - first.y};
        list.push_back({ns::formatF(v.x), ns::formatF(v.y)});
        coordinates.push_back(ns::Array{p.x, p.y});
    }
    auto polygon = std::make_shared<Polygon>(ns::Value{}, std::string{}, std::string{}, ns::Dict{}, nullptr,
                                             std::move(list), false);
    polygon->coordinates = std::move(coordinates);
    polygon->createShape();
    return polygon;
}

cg::Point WyvoControllerKitUtils::getCentroidOfPolygon(const Polygon& polygon) {
    std::vector<cg::Point> pts;
    for (const ns::Value& c : polygon.coordinates) {
        const ns::Array* pair = c.asArray();
        if (!pair || pair->size() < 2) continue;
        pts.push_back({(*pair)[0].doubleValue(), (*pair)[1].doubleValue()});
    }
    if (pts.size() < 3) return {0, 0};
    float twiceArea = 0, cx = 0, cy = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        // k wraps to 0 at the last point, which closes the outline.
        const std::size_t k = (i + 1) % pts.size();
        const float xi = static_cast<float>(pts[i].x), yi = static_cast<float>(pts[i].y);
        const float xk = static_cast<float>(pts[k].x), yk = static_cast<float>(pts[k].y);
        // This is the shoelace cross term. For the square (0,0), (2,0), (2,2), (0,2), the terms
        // are 0, 4, 4 and 0, so twiceArea is 8. cx sums to 24, and 24/(6*4) gives x = 1; y
        // likewise gives 1.
        const float c = xi * yk - xk * yi;
        twiceArea += c;
        cx += (xi + xk) * c;
        cy += (yi + yk) * c;
    }
    // Clockwise order gives a negative area, but the sign cancels in the division, so both orders
    // yield the same centroid.
    const float area = twiceArea / 2;
    if (area == 0) return {0, 0};  // degenerate outline: no area to balance
    return {cx / (6 * area), cy / (6 * area)};
}

}  // namespace wyvo
