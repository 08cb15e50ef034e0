/*
 * Tests a scanner that reads numbers, hex values, literal strings and runs of a character set from
 * one text, tracking a byte position. Each test chains calls on a single Scanner, so every
 * expectation depends on where the previous call left the position. A failed scan is expected to
 * leave the position where it was. By default the scanner skips blanks and newlines before reading
 * and ignores letter case; tests turn skipping off with setCharactersToBeSkipped(std::nullopt).
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/foundation/Scanner.hpp"

namespace {

TEST(ScannerTest, numbers_skip_blanks_and_leave_the_position_alone_on_failure) {
    ns::Scanner s("  12.5e1,-3 x");
    // The two blanks are skipped and "12.5e1" is read whole (12.5 × 10 = 125), leaving the
    // position at byte 8, on the comma.
    EXPECT_EQ(s.scanDouble(), 125);
    EXPECT_EQ(s.scanLocation(), 8u);
    EXPECT_FALSE(s.scanDouble());  // at ','
    EXPECT_EQ(s.scanLocation(), 8u);
    EXPECT_EQ(s.scanString(","), ",");
    EXPECT_EQ(s.scanInt(), -3);
    // After "-3" the blank is skipped but 'x' is no digit, so the scan fails. The position stays
    // at 11, the byte after "-3", so the skipped blank is given back too.
    EXPECT_FALSE(s.scanInt());
    EXPECT_EQ(s.scanLocation(), 11u);
    EXPECT_FALSE(s.isAtEnd());
    EXPECT_EQ(s.scanString("X"), "x");  // letter case is ignored by default
    EXPECT_TRUE(s.isAtEnd());

    // Out-of-range integers are clamped to INT_MAX and INT_MIN instead of failing. The scan still
    // moves past all their digits, so the third call reads 7.
    ns::Scanner big("99999999999 -99999999999 7");
    EXPECT_EQ(big.scanInt(), INT_MAX);
    EXPECT_EQ(big.scanInt(), INT_MIN);
    EXPECT_EQ(big.scanInt(), 7);
}

TEST(ScannerTest, hex_takes_the_prefix_only_before_a_digit_and_saturates) {
    struct Case {
        const char* text;
        std::optional<unsigned> value;
        std::size_t end;
    };
    // "0xg" takes no prefix because 'g' is no hex digit, so only "0" is read and the scan stops at
    // 1, on the 'x'. "x12" fails at 0. "123456789abc" overflows unsigned and saturates to
    // UINT_MAX, still consuming all 12 digits.
    const Case cases[] = {
        {"ff", 0xff, 2},
        {" 0x1A2b;", 0x1a2b, 7},
        {"0X10", 0x10, 4},
        {"0xg", 0, 1},
        {"x12", std::nullopt, 0},
        {"", std::nullopt, 0},
        {"123456789abc!", UINT_MAX, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ns::Scanner s(c.text);
        EXPECT_EQ(s.scanHexInt(), c.value);
        EXPECT_EQ(s.scanLocation(), c.end);
    }
    // The eighteen hex digits exceed 64 bits, so the 64-bit scan saturates as well.
    ns::Scanner wide("0xFFFFFFFFFFFFFFFFFF");
    EXPECT_EQ(wide.scanHexLongLong(), ULLONG_MAX);
}

// A scanner started over on another text reads it from its beginning with the same settings, as a new
// scanner would; the view scan gives what the copying scan gives and fails the same way.
TEST(ScannerTest, starting_over_on_another_text_and_view_scans) {
    const auto colon = ns::CharacterSet::fromString(":");
    ns::Scanner s("  first text: long enough to leave small-string storage");
    // With skipping off, the two leading blanks belong to the first run up to the colon.
    s.setCharactersToBeSkipped(std::nullopt);
    EXPECT_EQ(s.scanUpToCharactersFromSetView(colon), "  first text");
    EXPECT_FALSE(s.scanUpToCharactersFromSetView(colon));  // at the stop: nothing, position kept
    // Byte 12 is the colon, where the first run stopped.
    EXPECT_EQ(s.scanLocation(), 12u);

    // The texts cover blanks before a number, an empty text and a single letter.
    for (const char* text : {"  1.5 2", "", "x"}) {
        s.resetText(text);
        ns::Scanner fresh(text);
        fresh.setCharactersToBeSkipped(std::nullopt);
        // After resetText the scanner holds the new text and starts again at 0.
        EXPECT_EQ(s.string(), text);
        EXPECT_EQ(s.scanLocation(), 0u) << text;
        EXPECT_EQ(s.scanDouble(), fresh.scanDouble())
            << text;  // blanks are not skipped: both fail on "  1.5"
        EXPECT_EQ(s.scanUpToCharactersFromSetView(colon), fresh.scanUpToCharactersFromSet(colon)) << text;
        EXPECT_EQ(s.scanCharactersFromSetView(ns::CharacterSet::letters()),
                  fresh.scanCharactersFromSet(ns::CharacterSet::letters()))
            << text;
        EXPECT_EQ(s.isAtEnd(), fresh.isAtEnd()) << text;
    }
}

TEST(ScannerTest, character_set_and_string_scans) {
    const auto digits = ns::CharacterSet::decimalDigits();
    ns::Scanner s("name: 42 ;  rest of line\nnext");
    EXPECT_EQ(s.scanUpToCharactersFromSet(ns::CharacterSet::fromString(":")), "name");
    // The scan up to ':' stopped on the colon itself, which is no digit, so this run is empty and
    // fails.
    EXPECT_FALSE(s.scanCharactersFromSet(digits));
    EXPECT_EQ(s.scanString(":"), ":");
    EXPECT_EQ(s.scanCharactersFromSet(digits), "42");
    EXPECT_EQ(s.scanUpToString(";"), std::nullopt);  // nothing before the stop
    EXPECT_EQ(s.scanString(";"), ";");
    // The blanks after ';' are skipped, and the run stops at '\n'.
    EXPECT_EQ(s.scanUpToCharactersFromSet(ns::CharacterSet::newlines()), "rest of line");
    // The newline is skipped and "NEXT" matches "next" ignoring case, with nothing before it, so
    // nothing is returned.
    EXPECT_EQ(s.scanUpToString("NEXT"), std::nullopt);
    EXPECT_EQ(s.scanUpToString("zzz"), "next");  // to the end when the stop never comes
    EXPECT_TRUE(s.isAtEnd());
    EXPECT_FALSE(s.scanUpToString("zzz"));

    ns::Scanner exact("Aa aA");
    exact.setCaseSensitive(true);
    // With case sensitivity on, "aa" no longer matches the leading "Aa".
    EXPECT_FALSE(exact.scanString("aa"));
    EXPECT_EQ(exact.scanUpToString("aA"), "Aa ");  // blanks before the stop are kept

    // "é" takes two bytes in UTF-8, so the bytes are: blanks at 0–1, é at 2–3, '1' at 4.
    ns::Scanner raw("  é1");
    raw.setCharactersToBeSkipped(std::nullopt);
    // Skipping is off, so the leading blanks block the integer.
    EXPECT_FALSE(raw.scanInt());
    EXPECT_EQ(raw.scanCharactersFromSet(ns::CharacterSet::whitespace()), "  ");
    EXPECT_EQ(raw.scanCharactersFromSet(ns::CharacterSet::letters()), "é");
    EXPECT_EQ(raw.scanLocation(), 4u);  // byte offsets
    // Byte 2 is the first byte of "é".
    raw.setScanLocation(2);
    EXPECT_EQ(raw.scanCharactersFromSet(ns::CharacterSet::alphanumerics()), "é1");
    // A position past the end counts as being at the end.
    raw.setScanLocation(100);
    EXPECT_TRUE(raw.isAtEnd());
}

}  // namespace
