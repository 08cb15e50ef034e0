#pragma once
// The outline through a point list, made with room for just its elements: the shape kinds built from
// points keep their outline as made, so no room is given back (and no copy made) when it is kept.
#include <span>

#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

// The same elements as Shape::parsePathWithPoints(points), and a close when `closed`: the first point
// as given, every later one its offset from the first, added in single precision and rounded to six
// decimals.
inline cg::Path pointOutline(std::span<const PointPair> points, bool closed) {
    cg::Path path;
    if (points.empty()) {
        if (closed) path.close();
        return path;
    }
    path.reserve(points.size() + (closed ? 1 : 0), points.size());
    const cg::Point first = Shape::getPointsFromArray(points[0]);
    path.moveTo(first);
    const float x0 = static_cast<float>(first.x), y0 = static_cast<float>(first.y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const cg::Point offset = Shape::getPointsFromArray(points[i]);
        const float x = x0 + static_cast<float>(offset.x);
        const float y = y0 + static_cast<float>(offset.y);
        path.lineTo({Shape::sixDecimals(x), Shape::sixDecimals(y)});
    }
    if (closed) path.close();
    return path;
}

}  // namespace wyvo
