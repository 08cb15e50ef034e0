#pragma once
// Reading the plain decimals of map attributes ("1234.5", "-0.25") quickly, to the same float as
// ns::floatValue.
#include <cstdint>
#include <string_view>

#include "platform/foundation/Number.hpp"

namespace wyvo {

// ns::floatValue(text). A text that is only an optional '-', digits and at most one '.' with digits
// after it, whose digits make a whole number below 2^24 with at most ten of them after the point, is
// read directly: that number and the power of ten are both exact floats, so their quotient, rounded once,
// is the correctly rounded value of the text, as ns::floatValue gives it. Anything else (blanks, '+',
// exponents, more digits, units after the number) is read by ns::floatValue.
inline float svgFloatValue(std::string_view text) {
    static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr std::uint32_t kExactLimit = std::uint32_t{1} << 24;
    std::size_t pos = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) pos = 1;
    std::uint32_t whole = 0;
    std::size_t digits = 0, fractionDigits = 0;
    bool point = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            whole = whole * 10 + static_cast<std::uint32_t>(c - '0');
            if (whole >= kExactLimit) return ns::floatValue(text);
            ++digits;
            if (point) ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return ns::floatValue(text);
        }
    }
    // Digits before and after a point ("5." and ".5" go the long way, as does a lone point or sign).
    if (digits == 0 || digits == fractionDigits || (point && fractionDigits == 0) || fractionDigits > 10)
        return ns::floatValue(text);
    const float value = static_cast<float>(whole) / kPowersOfTen[fractionDigits];
    return negative ? -value : value;
}

}  // namespace wyvo
