/*
 * An ellipse shape: its outline is the oval inscribed in a rectangle centred on (x, y), computed
 * in single precision and handed to finishOutline.
 */
#include "map-engine/rendering/Ellipse.hpp"

#include <utility>

namespace wyvo {

Ellipse::Ellipse(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
                 double x, double y, double width, double height, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      x(x),
      y(y),
      width(width),
      height(height) {}

Shape& Ellipse::createShape() {
    const float cx = static_cast<float>(x), cy = static_cast<float>(y);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Width and height are full extents, so the corner lies half of each back from the centre. For
    // example, x=10, y=5, width 8 and height 4 give (6, 3, 8, 4).
    const cg::Rect rect = cg::Rect::make(cx - w / 2, cy - h / 2, w, h);
    cg::Path outline;
    if (!rect.isNull()) outline.reserve(6, 13);  // a move, four curves and a close
    outline.addEllipseInRect(rect);
    return finishOutline(std::move(outline));
}

}  // namespace wyvo
