#include "platform/foundation/Number.hpp"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "platform/foundation/CharacterSet.hpp"

namespace ns {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipBlanks(std::string_view text) {
    static const CharacterSet blanks = CharacterSet::whitespaceAndNewline();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const Utf8Char ch = decodeUtf8(text, pos);
        if (!blanks.contains(ch.value)) break;
        pos += ch.length;
    }
    return text.substr(pos);
}

// Powers of ten that the type holds exactly (10^22 is the last for double, 10^10 for float).
template <typename Float>
struct ExactPowers;
template <>
struct ExactPowers<double> {
    static constexpr int count = 23;
    static constexpr std::uint64_t largestExactInteger = std::uint64_t{1} << 53;
    static constexpr double table[count] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};
template <>
struct ExactPowers<float> {
    static constexpr int count = 11;
    static constexpr std::uint64_t largestExactInteger = std::uint64_t{1} << 24;
    static constexpr float table[count] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};

// The value of digits·10^exponent when the type can work it out with one correctly rounded operation: the
// digits are an integer it holds exactly and 10^|exponent| is exact too, so a single multiplication or
// division rounds once, as a full decimal conversion does. That covers the short decimals maps are made of
// ("123.456", "-0.5", "1e3"); everything else is left to std::from_chars.
template <typename Float>
bool exactShortDecimal(std::uint64_t digits, long long exponent, bool negative, Float& out) {
    static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to the type itself");
    using Powers = ExactPowers<Float>;
    if (digits > Powers::largestExactInteger || exponent <= -Powers::count || exponent >= Powers::count)
        return false;
    Float value = static_cast<Float>(digits);
    if (exponent < 0) {
        value /= Powers::table[-exponent];
    } else {
        value *= Powers::table[exponent];
    }
    out = negative ? -value : value;
    return true;
}

// Reads sign, digits, fraction and exponent into a plain ASCII form that std::from_chars accepts (it takes
// no '+' and no exponent too large to write), then converts it. Locale-independent. Short decimals are
// converted on the way (exactShortDecimal), with the value std::from_chars would give.
template <typename Float>
std::size_t parseFloating(std::string_view text, Float& out) {
    out = 0;
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // std::from_chars reads the number where it stands, minus a leading '+' (which it does not take).
    const std::size_t numberStart = negative ? 0 : pos;
    // Decimal magnitude of the first significant digit, to tell overflow from underflow.
    long long magnitude = 0;
    bool significant = false;
    std::size_t digits = 0;
    // The significant digits as an integer (while at most 19 of them are read) and the power of ten that
    // scales it to the number's value.
    std::uint64_t mantissa = 0;
    int mantissaDigits = 0;
    long long scale = 0;
    for (; pos < text.size() && isDigit(text[pos]); ++pos, ++digits) {
        if (significant || text[pos] != '0') {
            significant = true;
            ++magnitude;
            if (++mantissaDigits <= 19) mantissa = mantissa * 10 + static_cast<unsigned>(text[pos] - '0');
        }
    }
    if (pos < text.size() && text[pos] == '.') {
        std::size_t frac = pos + 1;
        std::size_t fractionDigits = 0;
        for (; frac < text.size() && isDigit(text[frac]); ++frac, ++fractionDigits) {
            if (!significant) {
                if (text[frac] == '0') {
                    --magnitude;
                } else {
                    significant = true;
                }
            }
            if (significant && ++mantissaDigits <= 19)
                mantissa = mantissa * 10 + static_cast<unsigned>(text[frac] - '0');
            --scale;
        }
        if (digits + fractionDigits > 0) {
            digits += fractionDigits;
            pos = frac;
        }
    }
    if (digits == 0) return 0;
    std::size_t numberEnd = pos;
    // An exponent too large to write out is cut down; the number then reads as infinite or zero below.
    std::string canonical;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t e = pos + 1;
        bool negativeExponent = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            negativeExponent = text[e] == '-';
            ++e;
        }
        if (e < text.size() && isDigit(text[e])) {
            long long exponent = 0;
            std::size_t exponentDigits = 0;
            for (; e < text.size() && isDigit(text[e]); ++e, ++exponentDigits) {
                if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
            }
            if (negativeExponent) exponent = -exponent;
            magnitude += exponent;
            scale += exponent;
            if (exponentDigits > 6) {
                canonical.assign(text.substr(numberStart, pos - numberStart));
                canonical += 'e';
                canonical += std::to_string(exponent);
            }
            pos = e;
            numberEnd = e;
        }
    }
    if (canonical.empty() && mantissaDigits <= 19) {
        if (mantissa == 0) {  // zero whatever its exponent, with its sign
            out = negative ? -Float(0) : Float(0);
            return pos;
        }
        if (exactShortDecimal(mantissa, scale, negative, out)) return pos;
    }
    const std::string_view number =
        canonical.empty() ? text.substr(numberStart, numberEnd - numberStart) : std::string_view(canonical);
    Float value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = (significant && magnitude > 0) ? std::numeric_limits<Float>::infinity() : Float(0);
        if (negative) value = -value;
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    out = value;
    return pos;
}

}  // namespace

std::size_t parseDoublePrefix(std::string_view text, double& out) {
    return parseFloating(text, out);
}
std::size_t parseFloatPrefix(std::string_view text, float& out) {
    return parseFloating(text, out);
}

std::size_t parseIntegerPrefix(std::string_view text, long long& out) {
    out = 0;
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size() || !isDigit(text[pos])) return 0;
    // Accumulate as a negative number so that LLONG_MIN fits.
    long long value = 0;
    bool overflow = false;
    for (; pos < text.size() && isDigit(text[pos]); ++pos) {
        const int digit = text[pos] - '0';
        if (value < (LLONG_MIN + digit) / 10) {
            overflow = true;
        } else {
            value = value * 10 - digit;
        }
    }
    if (overflow) {
        out = negative ? LLONG_MIN : LLONG_MAX;
    } else if (negative) {
        out = value;
    } else {
        out = value == LLONG_MIN ? LLONG_MAX : -value;
    }
    return pos;
}

long long longLongValue(std::string_view text) {
    long long value = 0;
    parseIntegerPrefix(skipBlanks(text), value);
    return value;
}

int intValue(std::string_view text) {
    const long long value = longLongValue(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double doubleValue(std::string_view text) {
    double value = 0;
    parseDoublePrefix(skipBlanks(text), value);
    return value;
}

float floatValue(std::string_view text) {
    float value = 0;
    parseFloatPrefix(skipBlanks(text), value);
    return value;
}

bool boolValue(std::string_view text) {
    text = skipBlanks(text);
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    while (pos < text.size() && text[pos] == '0') ++pos;
    if (pos >= text.size()) return false;
    const char c = text[pos];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string formatF(double value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];  // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string numberDescription(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    // Shortest round-trip digits in scientific form: "-d.ddde±x".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    const bool negative = text[0] == '-';
    std::string digits;
    for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') digits += c;
    }
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    std::string out = negative ? "-" : "";
    if (exponent < -4 || exponent >= 17) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const int absExponent = exponent < 0 ? -exponent : exponent;
        if (absExponent < 10) out += '0';
        out += std::to_string(absExponent);
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
        out += digits + std::string(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
               digits.substr(static_cast<std::size_t>(exponent) + 1);
    }
    return out;
}

std::string floatDescription(float value) {
    const double v = value;
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    // to_chars with a precision is printf in the C locale, whatever the process's locale.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 7);
    return std::string(buffer, result.ptr);
}

}  // namespace ns
