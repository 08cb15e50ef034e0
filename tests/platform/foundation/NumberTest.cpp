/*
 * Tests for reading numbers from text and printing them. intValue, doubleValue, floatValue and
 * longLongValue take the leading number after whitespace and clamp to the range of their type.
 * parseDoublePrefix and parseFloatPrefix also return how many bytes they took. boolValue is
 * decided by the first character that matters. formatF, numberDescription and floatDescription
 * print as the C locale does, even while LC_NUMERIC uses a decimal comma.
 */
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/Number.hpp"

namespace {

TEST(NumberTest, reading_takes_the_leading_number_and_ignores_the_rest) {
    struct Case {
        const char* text;
        int asInt;
        double asDouble;
    };
    // Worked cases: in "  -3.5e1x" the int reading stops at the point, giving -3, while the double
    // takes the exponent, giving -35. In "0x1A" the x ends the number at 0, and "inf" is not taken
    // at all. "99999999999" clamps to INT_MAX while the double keeps the whole value.
    const Case cases[] = {
        {"12.7", 12, 12.7},
        {"  -3.5e1x", -3, -35},
        {"", 0, 0},
        {"abc", 0, 0},
        {"-", 0, 0},
        {".", 0, 0},
        {".5", 0, 0.5},
        {"5.", 5, 5},
        {"+7px", 7, 7},
        {"\n\t 42", 42, 42},
        {"1e", 1, 1},  // an exponent without digits is not taken
        {"2E+2", 2, 200},
        {"1.5e-3", 1, 0.0015},
        {"0x1A", 0, 0},
        {"inf", 0, 0},
        {"- 3", 0, 0},
        {"99999999999", INT_MAX, 99999999999.0},
        {"-99999999999", INT_MIN, -99999999999.0},
        {"00012", 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ns::intValue(c.text), c.asInt);
        EXPECT_DOUBLE_EQ(ns::doubleValue(c.text), c.asDouble);
        // floatValue is checked against the double rounded to float, within float tolerance.
        EXPECT_FLOAT_EQ(ns::floatValue(c.text), static_cast<float>(c.asDouble));
    }
    // A 23-digit value clamps to LLONG_MAX. The minimum reads exactly, although its magnitude is
    // one more than LLONG_MAX.
    EXPECT_EQ(ns::longLongValue("99999999999999999999999"), LLONG_MAX);
    EXPECT_EQ(ns::longLongValue("-9223372036854775808"), LLONG_MIN);
}

// Numbers are read where they stand in the text: the length taken and the value, including a '+' sign, a
// bare trailing point, signs in the exponent, and exponents written with many leading zeros.
TEST(NumberTest, prefix_reading_reports_the_length_taken) {
    struct Case {
        const char* text;
        std::size_t length;
        double value;
    };
    // "+.5e+1," takes 6 bytes (sign, point, digit, e, sign, digit) and gives 5. "3e+" takes 1,
    // since the exponent has no digits. In "7e-00000001x" the leading zeros of the exponent are
    // all taken, 11 bytes, giving 0.7.
    const Case cases[] = {
        {"5.x", 2, 5},         {"+.5e+1,", 6, 5},         {"-2.25E-2 ", 8, -0.0225},
        {"1e0000002", 9, 100}, {"7e-00000001x", 11, 0.7}, {"3e+", 1, 3},
        {"12 34", 2, 12},      {"-0", 2, -0.0},           {"0.1000000000000000055511151231257827", 36, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both outputs start at 1, so the checks see the value that was written rather than a
        // preset zero.
        double d = 1;
        float f = 1;
        EXPECT_EQ(ns::parseDoublePrefix(c.text, d), c.length);
        EXPECT_EQ(ns::parseFloatPrefix(c.text, f), c.length);
        EXPECT_EQ(d, c.value);
        // -0.0 equals 0.0 under ==, so signbit checks that the sign was kept.
        EXPECT_EQ(std::signbit(d), std::signbit(c.value));
        EXPECT_EQ(f, static_cast<float>(c.value));
    }
}

TEST(NumberTest, out_of_range_values_saturate_instead_of_failing) {
    EXPECT_EQ(ns::doubleValue("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ns::doubleValue("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ns::doubleValue("1e-999"), 0);
    // The exponent is beyond any integer type, yet the result is 0 rather than a failure.
    EXPECT_EQ(ns::doubleValue("0.000000001e-999999999999999999999"), 0);
    EXPECT_EQ(ns::floatValue("1e39"), std::numeric_limits<float>::infinity());
    // 1e29 written out in digits, scaled by e-29, comes back as exactly 1.
    EXPECT_EQ(ns::doubleValue("100000000000000000000000000000e-29"), 1);
}

TEST(NumberTest, bool_reading_follows_the_first_significant_character) {
    // Per these cases, a text is true when, after spaces, a sign and leading zeros, it starts with
    // Y, y, T, t or a digit from 1 to 9.
    for (const char* yes : {"YES", "yes", "true", "T", "1", " +01", "9x"})
        EXPECT_TRUE(ns::boolValue(yes)) << yes;
    // "000" and "0.5" reach no nonzero digit first, and "x1" starts with x, so all are false.
    for (const char* no : {"", "NO", "false", "0", "000", "-", "x1", "0.5"})
        EXPECT_FALSE(ns::boolValue(no)) << no;
}

TEST(NumberTest, printing_matches_the_platform_in_the_c_locale_whatever_the_process_locale) {
    // A locale with a decimal comma, when the machine has one, must change nothing.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale's returned string may be overwritten by the next call, so it is copied before the
    // locale is changed.
    const std::string saved = previous ? previous : "C";
    // If the machine lacks this locale, setlocale fails and leaves the current one, and the checks
    // still hold.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    EXPECT_EQ(ns::formatF(0.1f), "0.100000");
    EXPECT_EQ(ns::formatF(-2.5), "-2.500000");
    EXPECT_EQ(ns::formatF(0.0000005), "0.000000");  // rounds half to even on the exact binary value
    EXPECT_EQ(ns::formatF(1e20), "100000000000000000000.000000");
    EXPECT_EQ(ns::formatF(NAN), "nan");
    EXPECT_EQ(ns::formatF(-INFINITY), "-inf");
    // The comma ends the number, so "1,5" reads 1 in any locale.
    EXPECT_EQ(ns::doubleValue("1,5"), 1);

    struct Case {
        double value;
        const char* text;
    };
    // Exponent form carries a sign and at least two exponent digits, as in "1e-05" and "1e+20".
    // 123456789012 stays in plain digits.
    const Case cases[] = {{3, "3"},
                          {0.5, "0.5"},
                          {0.1, "0.1"},
                          {-12.25, "-12.25"},
                          {1.0 / 3, "0.3333333333333333"},
                          {1e20, "1e+20"},
                          {1e-5, "1e-05"},
                          {0.0001, "0.0001"},
                          {123456789012, "123456789012"},
                          {1.5e300, "1.5e+300"},
                          {100, "100"},
                          {0, "0"}};
    for (const Case& c : cases) EXPECT_EQ(ns::numberDescription(c.value), c.text);

    // The process locale is restored for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace

// floatDescription matches printf's "%0.7g". It uses exponent form when the decimal exponent is
// below -4 or at least 7: 12345678 has exponent 7 and gives "1.234568e+07", and 0.00001 has -5 and
// gives "1e-05", while 0.0001 has -4 and stays plain.
TEST(NumberTest, float_text_has_seven_significant_digits_without_trailing_zeros) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {{100.5f, "100.5"},
                 {40.0f, "40"},
                 {22.9f, "22.9"},  // the float's binary value prints back as written
                 {1.0f / 3, "0.3333333"},
                 {12345678.0f, "1.234568e+07"},
                 {1234567.0f, "1234567"},
                 {0.0001f, "0.0001"},
                 {0.00001f, "1e-05"},
                 {-2.5f, "-2.5"},
                 {0.0f, "0"},
                 {-0.0f, "-0"},
                 {std::numeric_limits<float>::infinity(), "inf"},
                 {-std::numeric_limits<float>::infinity(), "-inf"},
                 {std::numeric_limits<float>::quiet_NaN(), "nan"}};
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a decimal comma, when the machine has it
    for (const Case& c : cases) EXPECT_EQ(ns::floatDescription(c.value), c.text) << c.text;

    // Against printf itself in the C locale, over values of every magnitude.
    std::vector<float> values;
    // 25 powers of ten times 5 mantissas gives 125 values, each rounded to float.
    for (int e = -12; e <= 12; ++e)
        for (float m : {1.0f, 1.2345678f, 9.999999f, 5.5f, 3.0000001f})
            values.push_back(m * std::pow(10.0f, static_cast<float>(e)));
    std::vector<std::string> ours;
    // These are printed under the comma locale and compared with snprintf under "C", so a locale
    // leak would show as a comma.
    for (float v : values) ours.push_back(ns::floatDescription(v));
    std::setlocale(LC_NUMERIC, "C");
    for (std::size_t i = 0; i < values.size(); ++i) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%0.7g", static_cast<double>(values[i]));
        EXPECT_EQ(ours[i], expected);
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}
