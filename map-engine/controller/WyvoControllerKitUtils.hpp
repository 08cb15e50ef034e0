#pragma once
// Geometry helpers of the controller family: bounds of points, a polygon through points, the area
// centroid of a polygon.
#include <memory>
#include <vector>

#include "map-engine/rendering/Polygon.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct WyvoControllerKitUtils {
    // Smallest x and y as origin, largest less those as size (single precision; the largest values start
    // from 0, map coordinates are never negative). No points: origin +inf and size -inf.
    static cg::Rect getBoundsFromPoints(const std::vector<cg::Point>& points);
    // A polygon through the points (first absolute, the rest as offsets from it, "%f" texts), with its
    // shape built and `coordinates` holding the points; null for no points.
    static std::shared_ptr<Polygon> getPolygonFromPoints(const std::vector<cg::Point>& points);
    // The area centroid of the closed polygon through `coordinates` (single precision). Fewer than three
    // points, or a polygon of no area: the zero point.
    static cg::Point getCentroidOfPolygon(const Polygon& polygon);
};

}  // namespace wyvo
