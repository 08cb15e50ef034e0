#include "platform/ui/Color.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double unit(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

}  // namespace

Color Color::fromRGBA(double red, double green, double blue, double alpha) {
    Color c;
    c.red_ = unit(red);
    c.green_ = unit(green);
    c.blue_ = unit(blue);
    c.alpha_ = unit(alpha);
    return c;
}

Color Color::fromWhite(double white, double alpha) {
    return fromRGBA(white, white, white, alpha);
}

Color Color::withAlpha(double alpha) const {
    Color c = *this;
    c.alpha_ = unit(alpha);
    return c;
}

bool Color::nearlyEquals(const Color& other, double eps) const {
    return std::abs(red_ - other.red_) <= eps && std::abs(green_ - other.green_) <= eps &&
           std::abs(blue_ - other.blue_) <= eps && std::abs(alpha_ - other.alpha_) <= eps;
}

}  // namespace ui
