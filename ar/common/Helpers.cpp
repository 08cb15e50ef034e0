/*
 * Carries out Helpers' angle conversions, text joining and pixel–metre conversions. Both
 * conversions first pass the scale through usableScale and return the zero value when it is
 * rejected. A missing or bad scale therefore never divides by zero or produces NaN.
 */
#include "ar/common/Helpers.hpp"

#include <cmath>
#include <numbers>

namespace wyvo {
namespace {

// Rejects absent, NaN, infinite, zero and negative scales. A zero scale would otherwise divide by
// zero in the 3D conversion.
std::optional<double> usableScale(std::optional<double> k) {
    if (!k || !std::isfinite(*k) || *k <= 0) return std::nullopt;
    return k;
}

}  // namespace

double Helpers::toRadians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

double Helpers::toDegrees(double radians) {
    return radians * 180 / std::numbers::pi;
}

std::string Helpers::mergeTextWith(std::string_view separator,
                                   const std::vector<std::optional<std::string>>& texts) {
    std::string out;
    bool first = true;
    for (const auto& text : texts) {
        // Skipped texts add no separator: {"a", "", "b"} joined with " and " gives "a and b".
        if (!text || text->empty()) continue;
        if (!first) out += separator;
        out += *text;
        first = false;
    }
    return out;
}

scn::SCNVector3 Helpers::convertAndGetPointIn3D(cg::Point relativeTo, cg::Point point,
                                                std::optional<double> pxPerMeter) {
    const auto k = usableScale(pxPerMeter);
    if (!k) return {0, 0, 0};
    // With s = (100, 200), p = (60, 120) and k = 20, the result is (2, 0, 4).
    return {static_cast<float>((relativeTo.x - point.x) / *k), 0,
            static_cast<float>((relativeTo.y - point.y) / *k)};
}

cg::Point Helpers::convertAndGetPositionIn2D(cg::Point relativeTo, scn::SCNVector3 position,
                                             std::optional<double> pxPerMeter) {
    const auto k = usableScale(pxPerMeter);
    if (!k) return {0, 0};
    // This inverts the 3D conversion: (2, 0, 4) with s = (100, 200) and k = 20 gives back (60,
    // 120).
    return {relativeTo.x - double(position.x) * *k, relativeTo.y - double(position.z) * *k};
}

double distance(cg::Point from, cg::Point to) {
    return std::hypot(to.x - from.x, to.y - from.y);
}

}  // namespace wyvo
