// Numbers read by parseDoublePrefix/parseFloatPrefix are the very values std::from_chars gives for the same
// text, bit for bit (short decimals take a quicker way than std::from_chars, and must not differ from it).
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "platform/foundation/Number.hpp"

namespace {

template <typename Float>
auto bitsOf(Float v) {
    if constexpr (sizeof(Float) == 8) {
        std::uint64_t b;
        std::memcpy(&b, &v, 8);
        return b;
    } else {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    }
}

// Compares the prefix reader with std::from_chars on the whole of `text`, which holds one number written as
// from_chars takes it (no '+', exponent of at most six digits). Returns false and reports on a difference.
template <typename Float>
bool sameAsFromChars(const std::string& text) {
    Float expected = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), expected);
    if (result.ec != std::errc()) return true;  // out of range: saturation has tests of its own
    Float got = 1;
    std::size_t length = 0;
    if constexpr (sizeof(Float) == 8) {
        length = ns::parseDoublePrefix(text, got);
    } else {
        length = ns::parseFloatPrefix(text, got);
    }
    const auto taken = static_cast<std::size_t>(result.ptr - text.data());
    if (length == taken && bitsOf(got) == bitsOf(expected)) return true;
    ADD_FAILURE() << (sizeof(Float) == 8 ? "double " : "float ") << '"' << text << "\" read " << got << " ("
                  << length << " bytes), from_chars " << expected << " (" << taken << " bytes)";
    return false;
}

bool bothSameAsFromChars(const std::string& text) {
    return sameAsFromChars<double>(text) && sameAsFromChars<float>(text);
}

}  // namespace

TEST(NumberExactnessTest, edge_cases_read_as_from_chars_reads_them) {
    const char* const cases[] = {
        // zeros, signs and bare points
        "0", "-0", "0.0", "-0.000", "0e5", "-0e-5", ".0", "0.", "-.5", "5.",
        // short decimals of maps
        "1", "12.5", "-0.1", "0.3", "123.456", "-975.0625", "1000000", "0.000001", "3.14159265",
        // the largest integers held exactly, and one past them
        "9007199254740992", "9007199254740993", "9007199254740991.5", "16777216", "16777217", "16777215.5",
        // exact powers of ten at the ends of the quick way, and one beyond
        "1e22", "1e23", "1e-22", "1e-23", "1e10", "1e11", "1e-10", "1e-11", "4.5e21", "123e-25",
        // halfway cases between two floats and between two doubles
        "0.1000000000000000055511151231257827", "33554433", "0.100000001490116119384765625",
        "9007199254740993.0", "1.00000005960464477539062500", "1.0000000596046448",
        // nineteen and twenty significant digits
        "1234567890123456789", "12345678901234567890", "0.1234567890123456789", "0.00000000000000000001",
        "99999999999999999999", "18446744073709551615", "18446744073709551616",
        // long fractions and tiny or huge magnitudes
        "2.2250738585072014e-308", "4.9e-324", "1.7976931348623157e308", "3.4028234663852886e38",
        "1.17549435e-38", "1.4e-45", "7.038531e-26", "8.589973e9", "0.00000000000000000000000000001"};
    for (const char* text : cases) EXPECT_TRUE(bothSameAsFromChars(text)) << text;
}

// Random decimals of every form the reader takes: sign, up to 22 integer digits, a fraction of up to 22
// digits, an exponent of up to three digits. The digits lean to the short forms of maps, and to runs of
// zeros and nines (which round up across powers of ten).
TEST(NumberExactnessTest, random_decimals_read_as_from_chars_reads_them) {
    std::mt19937_64 random(20261213);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
    const auto digit = [&] {
        const int kind = pick(8);
        return kind == 0 ? '0' : kind == 1 ? '9' : static_cast<char>('0' + pick(10));
    };
    std::string text;
    int failures = 0;
    for (int i = 0; i < 600000 && failures < 10; ++i) {
        text.clear();
        if (pick(3) == 0) text += '-';
        const bool longForm = pick(6) == 0;
        const int integerDigits = longForm ? pick(23) : pick(5);
        const int fractionDigits = longForm ? pick(23) : pick(8);
        for (int d = 0; d < integerDigits; ++d) text += digit();
        if (fractionDigits > 0 || pick(8) == 0) {
            text += '.';
            for (int d = 0; d < fractionDigits; ++d) text += digit();
        }
        if (integerDigits + fractionDigits == 0) text += '7';
        if (pick(5) == 0) {
            text += pick(2) ? 'e' : 'E';
            if (pick(2)) text += pick(2) ? '-' : '+';
            const int exponentDigits = 1 + pick(longForm ? 3 : 2);
            for (int d = 0; d < exponentDigits; ++d) text += static_cast<char>('0' + pick(10));
        }
        if (!bothSameAsFromChars(text)) ++failures;
    }
    EXPECT_EQ(failures, 0);
}

// Every float and double made of a random integer of up to the type's exact width and a power of ten that
// the quick way takes, written out in full: the cases where the quick way's single rounding is decisive.
TEST(NumberExactnessTest, integers_scaled_by_powers_of_ten_read_as_from_chars_reads_them) {
    std::mt19937_64 random(7);
    int failures = 0;
    for (int i = 0; i < 400000 && failures < 10; ++i) {
        const bool wide = i % 2 == 0;
        const std::uint64_t limit = wide ? (std::uint64_t{1} << 53) : (std::uint64_t{1} << 24);
        const std::uint64_t mantissa = random() % (limit + 1);
        const int exponent = static_cast<int>(random() % 47) - 23;
        std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
        if (!bothSameAsFromChars(text)) ++failures;
        // The same value with the point placed inside the digits.
        std::string digits = std::to_string(mantissa);
        const std::size_t point = static_cast<std::size_t>(random() % (digits.size() + 1));
        digits.insert(point, ".");
        if (digits == ".") digits = "0.";
        if (!bothSameAsFromChars(digits)) ++failures;
    }
    EXPECT_EQ(failures, 0);
}
