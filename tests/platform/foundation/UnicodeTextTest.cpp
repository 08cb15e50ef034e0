/*
 * Tests ordering and prefix checks on UTF-8 text compared as Unicode characters. Both sides are
 * brought to NFC first, so composed and decomposed forms of the same text are equal. Order is by
 * raw code point, with no case folding. A prefix counts only if it ends on a whole-character
 * boundary and matches case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/UnicodeText.hpp"

namespace {

TEST(UnicodeTextTest, order_is_by_code_points_of_the_nfc_forms) {
    EXPECT_EQ(ns::compareByCodePoints("Caf\u00e9", "Cafe\u0301"), 0);
    EXPECT_LT(ns::compareByCodePoints("", "A"), 0);
    EXPECT_LT(ns::compareByCodePoints("A", "b"), 0);
    EXPECT_LT(ns::compareByCodePoints("B", "a"), 0);  // no case folding
    // A leading space, U+0020, sorts before 'C'.
    EXPECT_LT(ns::compareByCodePoints(" Caf\u00e9", "Caf\u00e9"), 0);
    // Code point order, not UTF-16 order: U+FF21 comes before U+1F600.
    EXPECT_LT(ns::compareByCodePoints("\uff21", "\U0001F600"), 0);
    // U+00E8 is greater than 'e', so "Caffe" comes first.
    EXPECT_TRUE(ns::lessByCodePoints("Caffe", "Caff\u00e8"));
    EXPECT_EQ(ns::normalizedNFC("e\u0301"), "\u00e9");
    EXPECT_EQ(ns::normalizedNFC("a\xff"), "a\ufffd");  // bad UTF-8 reads as U+FFFD
}

TEST(UnicodeTextTest, prefix_needs_whole_characters_in_the_same_case) {
    struct Case {
        const char* text;
        const char* prefix;
        bool expected;
    };
    // "Cafe" is no prefix of "Cafe" plus combining marks, because the marks belong to the e. One
    // regional indicator is only half of the flag character.
    for (const Case& c : std::vector<Case>{
             {"Caf\u00e9", "Caf", true},
             {"Cafe\u0301", "Caf", true},
             {"Caf\u00e9", "Cafe\u0301", true},
             {"Cafe\u0301", "Caf\u00e9", true},
             {"Caf\u00e9", "Cafe", false},      // the e is part of é
             {"Cafe\u0301\u0323", "Cafe", false},
             {"Caf\u00e9", "caf", false},
             {"Caf\u00e9", "af\u00e9", false},
             {" Caf\u00e9", " C", true},
             {" Caf\u00e9", "C", false},
             {"Caf\u00e9", "", true},
             {"", "", true},
             {"", "a", false},
             {"Ca", "Caf", false},
             {"\U0001F1EB\U0001F1F7x", "\U0001F1EB", false},  // half a flag
         }) {
        EXPECT_EQ(ns::hasCharacterPrefix(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
    }
}

}  // namespace
