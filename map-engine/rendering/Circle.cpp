/*
 * A circle shape: its outline is the oval inscribed in the circle's bounding square, computed in
 * single precision and handed to finishOutline.
 */
#include "map-engine/rendering/Circle.hpp"

#include <utility>

namespace wyvo {

Circle::Circle(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
               double x, double y, double radius, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      x(x),
      y(y),
      radius(radius) {}

Shape& Circle::createShape() {
    const float cx = static_cast<float>(x), cy = static_cast<float>(y), r = static_cast<float>(radius);
    // This is the square of side 2·r around the centre. For example, x=10, y=5 and radius 3 give
    // (7, 2, 6, 6).
    const cg::Rect rect = cg::Rect::make(cx - r, cy - r, 2 * r, 2 * r);
    cg::Path outline;
    if (!rect.isNull()) outline.reserve(6, 13);  // a move, four curves and a close
    outline.addEllipseInRect(rect);
    return finishOutline(std::move(outline));
}

}  // namespace wyvo
