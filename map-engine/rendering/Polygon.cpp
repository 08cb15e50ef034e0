/*
 * A closed polygon shape: pointOutline with a close gives the outline, and ringSegments over the
 * absolute corners gives every edge, including the closing one.
 */
#include "map-engine/rendering/Polygon.hpp"

#include <utility>

#include "map-engine/rendering/PointOutline.hpp"

namespace wyvo {

Polygon::Polygon(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
                 PointList points, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      points(std::move(points)) {}

Shape& Polygon::createShape() {
    // Passing true appends a close after the last corner.
    return finishOutline(pointOutline(points, true));
}

std::vector<Segment> Polygon::getSegmentsFromShape() const {
    return ringSegments(absolutePointsOf(points));
}

}  // namespace wyvo
