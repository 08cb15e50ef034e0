/*
 * Builds colours whose four components all pass through unit, so every stored component lies in
 * [0, 1] and NaN becomes 0. fromWhite, withAlpha and fromHSBA all go through that clamp. fromHSBA
 * maps hue onto six sectors of the colour wheel and mixes brightness with three derived levels.
 */
#include "platform/ui/Color.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The NaN test comes first because std::clamp leaves NaN unchanged: every comparison with NaN is
// false.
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

Color Color::fromHSBA(double hue, double saturation, double brightness, double alpha) {
    // Worked example with s = v = 1 and hue 0.5: h = 3, sector 3, f = 0, so p = 0 and q = 1,
    // giving (0, 1, 1), cyan. With hue 1, h = 6 and 6 % 6 = 0, so sector 0 gives (1, 0, 0), red
    // again.
    const double h = unit(hue) * 6, s = unit(saturation), v = unit(brightness);
    const int sector = static_cast<int>(std::floor(h)) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
        case 0:
            return fromRGBA(v, t, p, alpha);
        case 1:
            return fromRGBA(q, v, p, alpha);
        case 2:
            return fromRGBA(p, v, t, alpha);
        case 3:
            return fromRGBA(p, q, v, alpha);
        case 4:
            return fromRGBA(t, p, v, alpha);
        default:
            return fromRGBA(v, p, q, alpha);
    }
}

}  // namespace ui
