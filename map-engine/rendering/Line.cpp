/*
 * An open line shape: pointOutline builds the outline without a close, and the segments are the
 * absolute points taken as a ring.
 */
#include "map-engine/rendering/Line.hpp"

#include <utility>

#include "map-engine/rendering/PointOutline.hpp"

namespace wyvo {

Line::Line(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
           PointList points, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      points(std::move(points)) {}

Shape& Line::createShape() {
    // Passing false leaves the outline open, unlike the closed outline of Polygon.
    return finishOutline(pointOutline(points, false));
}

std::vector<Segment> Line::getSegmentsFromShape() const {
    return ringSegments(absolutePointsOf(points));
}

}  // namespace wyvo
