#include "map-engine/rendering/Polygon.hpp"

#include <utility>

namespace wyvo {

Polygon::Polygon(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
                 PointList points, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      points(std::move(points)) {}

Shape& Polygon::createShape() {
    cg::Path outline = parsePathWithPoints(points);
    outline.close();
    return finishOutline(std::move(outline));
}

std::vector<Segment> Polygon::getSegmentsFromShape() const {
    return ringSegments(absolutePointsOf(points));
}

}  // namespace wyvo
