/*
 * Builds a rectangle shape from its top-left corner and size. createShape hands finishOutline an
 * outline made of the corner plus three offsets, with no transform. getSegmentsFromShape works out
 * the four corners in absolute single-precision coordinates and, when transformShapeStr holds a
 * matrix of at least six numbers, maps them through it before joining them into sides.
 */
#include "map-engine/rendering/Rectangle.hpp"

#include <cmath>
#include <utility>

#include "map-engine/rendering/PointOutline.hpp"
#include "platform/foundation/CharacterSet.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

Rectangle::Rectangle(ns::Value id, std::string name, std::string elementClass, ns::Dict meta,
                     WyvoStyleRef style, double x, double y, double width, double height, bool isInteractive)
    : Shape(std::move(id), std::move(name), std::move(elementClass), std::move(meta), std::move(style),
            isInteractive),
      x(x),
      y(y),
      width(width),
      height(height) {}

Shape& Rectangle::createShape() {
    // The corner is handed on as the number's shortest description, read back as a float: for a number that
    // is a float already that is the number itself.
    const auto described = [](double v) {
        const float f = static_cast<float>(v);
        return std::isfinite(v) && static_cast<double>(f) == v ? f : ns::floatValue(ns::numberDescription(v));
    };
    const float w = sixDecimals(width), h = sixDecimals(height);
    // The first pair is absolute and the rest are offsets from it, so x 10, y 20, width 30 and
    // height 40 give the corners (10, 20), (40, 20), (40, 60) and (10, 60).
    const PointPair corners[] = {{described(x), described(y)}, {w, 0.0f}, {w, h}, {0.0f, h}};
    return finishOutline(pointOutline(corners, true));
}

std::vector<Segment> Rectangle::getSegmentsFromShape() const {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    std::array<std::array<float, 2>, 4> p = {{{fx, fy}, {fx + fw, fy}, {fx + fw, fy + fh}, {fx, fy + fh}}};

    if (!transformShapeStr.empty() && transformShapeStr.find("matrix(") != std::string::npos) {
        const std::string numbers = ns::replaceAll(ns::replaceAll(transformShapeStr, "matrix(", ""), ")", "");
        std::vector<float> m;
        for (const std::string& part : ns::split(numbers, ns::CharacterSet::whitespaceAndNewline()))
            if (!part.empty()) m.push_back(ns::floatValue(part));  // runs of blanks make no extra numbers
        // Fewer than six numbers leave the corners untransformed, and numbers beyond the sixth are
        // ignored. For example, "matrix(1 0 0 1 5 7)" moves every corner by (5, 7).
        if (m.size() >= 6) {
            for (auto& c : p) {
                const float px = c[0], py = c[1];
                c = {m[0] * px + m[2] * py + m[4], m[1] * px + m[3] * py + m[5]};
            }
        }
    }
    std::vector<Segment> segments;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& a = p[i];
        // The modulo joins the bottom-left corner back to the top-left one.
        const auto& b = p[(i + 1) % 4];
        segments.push_back({{a[0], a[1]}, {b[0], b[1]}});
    }
    return segments;
}

}  // namespace wyvo
