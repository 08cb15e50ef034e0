/*
 * Makes an open line shape: the constructor gives the shared fields to Shape and keeps the points,
 * and createShape builds an unclosed outline from them and finishes it.
 */
#include "map-engine/rendering/Polyline.hpp"

#include <utility>

#include "map-engine/rendering/PointOutline.hpp"

namespace wyvo {

Polyline::Polyline(ns::Value id, std::string name, std::string elementClass, ns::Dict meta,
                   WyvoStyleRef style, PointList points, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      points(std::move(points)) {}

Shape& Polyline::createShape() {
    return finishOutline(pointOutline(points, false));
}

}  // namespace wyvo
