/*
 * Tests the free text helpers: splitting at a string or a character set, replacing, changing case,
 * trimming, prefix and suffix checks, and percent encoding. It also tests CharacterSet membership
 * and UTF-8 decoding. The expectations pin down edge cases. Empty parts are kept. An empty
 * separator, needle, prefix or suffix matches nothing. Some non-ASCII characters count as letters
 * or whitespace. Malformed UTF-8 is consumed one byte at a time.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Text.hpp"

namespace {

using Parts = std::vector<std::string>;

TEST(TextTest, split_at_a_string_keeps_empty_parts) {
    struct Case {
        const char* text;
        const char* separator;
        Parts parts;
    };
    // In "a--b---c", matching runs left to right: the first two dashes of "---" separate, leaving
    // "-c". An empty separator leaves the text whole, and an empty text still gives one empty
    // part.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b,", ",", {"a", "", "b", ""}},
        {",", ",", {"", ""}},
        {"", ",", {""}},
        {"a--b---c", "--", {"a", "b", "-c"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ns::split(c.text, c.separator), c.parts) << c.text;
}

TEST(TextTest, split_at_a_character_set_keeps_empty_parts_and_respects_utf8) {
    // ", " is two separator characters in a row, so an empty part sits between them.
    EXPECT_EQ(ns::split("a, b;c", ns::CharacterSet::fromString(", ;")), (Parts{"a", "", "b", "c"}));
    // U+00A0, the no-break space, counts as whitespace here.
    EXPECT_EQ(ns::split("x\u00A0y z", ns::CharacterSet::whitespace()), (Parts{"x", "y", "z"}));
    // '·' is more than one byte, so the split must match the whole character and keep é and è
    // intact.
    EXPECT_EQ(ns::split("é·è", ns::CharacterSet::fromString("·")), (Parts{"é", "è"}));
}

TEST(TextTest, replace_case_trim_and_prefix) {
    // Matches do not overlap: the first "aa" becomes "b" and the leftover "a" is kept.
    EXPECT_EQ(ns::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(ns::replaceAll("a.b.c", ".", ""), "abc");
    // An empty needle leaves the text unchanged.
    EXPECT_EQ(ns::replaceAll("abc", "", "x"), "abc");

    // Only ASCII letters change case; é is kept as it is.
    EXPECT_EQ(ns::lowercase("AbC-é"), "abc-é");
    EXPECT_EQ(ns::uppercase("AbC-é"), "ABC-é");
    // A word starts only after whitespace, so "foo-bar" becomes "Foo-bar". The rest of each word
    // is lowercased.
    EXPECT_EQ(ns::capitalized("hELLO wORLD\tfoo-bar"), "Hello World\tFoo-bar");

    EXPECT_EQ(ns::trim(" \t\n x y \r\n"), "x y");
    EXPECT_EQ(ns::trim("   "), "");
    EXPECT_EQ(ns::trim("--a-b--", ns::CharacterSet::fromString("-")), "a-b");
    // U+2003, the em space, is trimmed like ASCII whitespace.
    EXPECT_EQ(ns::trim("\u2003wide\u2003"), "wide");

    EXPECT_TRUE(ns::hasPrefix("#fff", "#"));
    EXPECT_FALSE(ns::hasPrefix("#", "#fff"));
    // An empty prefix or suffix reports false, not a match.
    EXPECT_FALSE(ns::hasPrefix("abc", ""));
    EXPECT_TRUE(ns::hasSuffix("icon.svg", ".svg"));
    EXPECT_FALSE(ns::hasSuffix("icon.svg", ""));
}

TEST(TextTest, percent_encoding_keeps_unreserved_characters) {
    // Letters, digits, '-', '.', '_' and '~' are kept; '/' and the space are encoded.
    EXPECT_EQ(ns::percentEncode("maps/1_2 3~x.json"), "maps%2F1_2%203~x.json");
    // Characters in the second argument are kept as well.
    EXPECT_EQ(ns::percentEncode("maps/1_2 3", "/"), "maps/1_2%203");
    // Each UTF-8 byte is encoded on its own, in uppercase hex.
    EXPECT_EQ(ns::percentEncode("\xC3\xA9?&="), "%C3%A9%3F%26%3D");
}

TEST(CharacterSetTest, ascii_membership_is_exact) {
    struct Case {
        ns::CharacterSet set;
        const char* members;
    };
    // Tab and space make up whitespace, while newlines is a separate set. fromString takes no
    // ranges, so "a-z" holds only '-', 'a' and 'z'.
    const Case cases[] = {
        {ns::CharacterSet::whitespace(), "\t "},
        {ns::CharacterSet::newlines(), "\n\v\f\r"},
        {ns::CharacterSet::whitespaceAndNewline(), "\t\n\v\f\r "},
        {ns::CharacterSet::decimalDigits(), "0123456789"},
        {ns::CharacterSet::letters(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {ns::CharacterSet::alphanumerics(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"},
        {ns::CharacterSet::punctuation(), "!\"#%&'()*,-./:;?@[\\]_{}"},
        {ns::CharacterSet::symbols(), "$+<=>^`|~"},
        {ns::CharacterSet::fromString("a-z"), "-az"},
    };
    for (const Case& c : cases) {
        std::string got;  // members in code point order
        for (char32_t ch = 0; ch < 128; ++ch) {
            if (c.set.contains(ch)) got += static_cast<char>(ch);
        }
        EXPECT_EQ(got, c.members);
    }
    // The union holds both sides, and its inversion excludes every member.
    const auto digitsOrX = ns::CharacterSet::decimalDigits().unionWith(ns::CharacterSet::fromString("x"));
    EXPECT_TRUE(digitsOrX.contains('x'));
    EXPECT_TRUE(digitsOrX.contains('7'));
    EXPECT_FALSE(digitsOrX.inverted().contains('7'));
    EXPECT_TRUE(digitsOrX.inverted().contains('y'));
    // Membership reaches past ASCII: é is a letter and U+00A0 is whitespace.
    EXPECT_TRUE(ns::CharacterSet::letters().contains(U'é'));
    EXPECT_TRUE(ns::CharacterSet::whitespace().contains(0x00A0));
}

// Sets answer ASCII from a table and the rest by rule: inverting and joining must agree on both sides.
TEST(CharacterSetTest, inverted_and_joined_sets_agree_inside_and_beyond_ascii) {
    const auto commas = ns::CharacterSet::fromString(",;");
    const auto notCommas = commas.inverted();
    EXPECT_FALSE(notCommas.contains(','));
    EXPECT_TRUE(notCommas.contains('a'));
    EXPECT_TRUE(notCommas.contains(U'é'));
    EXPECT_FALSE(notCommas.inverted().contains('a'));
    EXPECT_TRUE(notCommas.inverted().contains(';'));
    const auto mixed = ns::CharacterSet::fromString("aÂ·");  // 'a' and U+00B7
    EXPECT_TRUE(mixed.contains('a'));
    EXPECT_TRUE(mixed.contains(0xB7));
    EXPECT_FALSE(mixed.inverted().contains(0xB7));
    EXPECT_TRUE(mixed.inverted().contains('b'));
    const auto joined = commas.unionWith(mixed);
    for (char32_t c : {U',', U';', U'a', char32_t{0xB7}}) EXPECT_TRUE(joined.contains(c));
    EXPECT_FALSE(joined.contains('b'));
    // A default set is empty, so its inversion contains everything.
    EXPECT_FALSE(ns::CharacterSet().contains('a'));
    EXPECT_TRUE(ns::CharacterSet().inverted().contains(U'é'));
}

TEST(CharacterSetTest, malformed_utf8_decodes_one_byte_at_a_time) {
    const std::string bad = "\xC3\x28\xE2\x82\xF0";
    std::size_t steps = 0;
    // Each step advances by the decoded length. With five malformed bytes, each decode consumes
    // one byte, so there are five steps.
    for (std::size_t pos = 0; pos < bad.size(); ++steps) pos += ns::decodeUtf8(bad, pos).length;
    EXPECT_EQ(steps, 5u);
    // A valid three-byte sequence decodes to one code point.
    EXPECT_EQ(ns::decodeUtf8("\xE2\x82\xAC", 0).value, U'€');
    EXPECT_EQ(ns::decodeUtf8("\xC0\xAF", 0).value, 0xFFFDu);  // overlong
}

}  // namespace
