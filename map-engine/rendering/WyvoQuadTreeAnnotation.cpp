/*
 * Gives an annotation a text identity built from its coordinate, each axis written with five
 * decimals, and hashes that text, so coordinates that agree to five decimals hash alike.
 */
#include "map-engine/rendering/WyvoQuadTreeAnnotation.hpp"

#include <charconv>
#include <cmath>
#include <functional>

namespace wyvo {

namespace {

// printf "%.5F" in the C locale.
void appendFixed5(std::string& out, double value) {
    // Non-finite values are spelled in upper case, as %F does; to_chars would write them in lower
    // case.
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-NAN" : "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    char buffer[400];  // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    out.append(buffer, result.ptr);
}

}  // namespace

std::string WyvoQuadTreeAnnotation::identityText() const {
    // There is no separator: x 1 and y 2 give "1.000002.00000".
    std::string text;
    appendFixed5(text, coordinate_.x);
    appendFixed5(text, coordinate_.y);
    return text;
}

std::size_t WyvoQuadTreeAnnotation::hash() const {
    return std::hash<std::string>{}(identityText());
}

}  // namespace wyvo
