/*
 * Builds sets of code points from predicates. Each set holds a shared, immutable Members record: a
 * 128-bit ASCII bitmap filled once when the set is built, plus either a plain function pointer or
 * a std::function that answers for code points above 127. The named sets wrap ICU general-category
 * tests in function-local statics, so each call returns a handle to the same Members. fromString
 * decodes its text with decodeUtf8, sorts and deduplicates the code points, and then answers
 * either from the bitmap alone or by binary search. inverted and unionWith capture their operands'
 * Members and build new sets from lambdas over them.
 */
#include "platform/foundation/CharacterSet.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

namespace ns {

namespace {

// 0x0A to 0x0D takes in line feed, vertical tab, form feed and carriage return.
bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}
bool isBlank(char32_t c) {
    // Tab is named on its own because ICU files it as a control character rather than Zs; the
    // space and U+00A0 come in through Zs.
    return c == '\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// U_GET_GC_MASK turns the character's general category into a single bit, so a mask of several
// categories ORed together tests all of them in one AND.
bool inCategories(char32_t c, std::uint32_t mask) {
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

// The predicate of the empty set. The default constructor and the ASCII-only branch of fromString
// use it, so beyondAscii answers false for them.
bool none(char32_t) {
    return false;
}
bool isBlankOrNewline(char32_t c) {
    return isBlank(c) || isNewline(c);
}
bool isDecimalDigit(char32_t c) {
    return inCategories(c, U_GC_ND_MASK);
}
bool isLetter(char32_t c) {
    return inCategories(c, U_GC_L_MASK | U_GC_M_MASK);
}
bool isAlphanumeric(char32_t c) {
    return inCategories(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}
bool isPunctuation(char32_t c) {
    return inCategories(c, U_GC_P_MASK);
}
bool isSymbol(char32_t c) {
    return inCategories(c, U_GC_S_MASK);
}

}  // namespace

CharacterSet::CharacterSet() : CharacterSet(none) {}

CharacterSet::CharacterSet(bool (*plain)(char32_t)) {
    auto members = std::make_shared<Members>();
    members->plain = plain;
    fillAsciiTable(*members);
    members_ = std::move(members);
}

CharacterSet::CharacterSet(std::function<bool(char32_t)> general) {
    auto members = std::make_shared<Members>();
    members->general = std::move(general);
    fillAsciiTable(*members);
    members_ = std::move(members);
}

void CharacterSet::fillAsciiTable(Members& members) const {
    // The predicate is called once for each ASCII value, after which has() never calls it below
    // 128. c >> 6 picks the word and c & 63 the bit: 'A' (65) sets bit 1 of ascii[1].
    for (char32_t c = 0; c < 128; ++c)
        if (members.beyondAscii(c)) members.ascii[c >> 6] |= std::uint64_t{1} << (c & 63);
}

// The named sets are made once; copies share them.
CharacterSet CharacterSet::whitespace() {
    static const CharacterSet set(isBlank);
    return set;
}
CharacterSet CharacterSet::whitespaceAndNewline() {
    static const CharacterSet set(isBlankOrNewline);
    return set;
}
CharacterSet CharacterSet::newlines() {
    static const CharacterSet set(isNewline);
    return set;
}
CharacterSet CharacterSet::decimalDigits() {
    static const CharacterSet set(isDecimalDigit);
    return set;
}
CharacterSet CharacterSet::letters() {
    static const CharacterSet set(isLetter);
    return set;
}
CharacterSet CharacterSet::alphanumerics() {
    static const CharacterSet set(isAlphanumeric);
    return set;
}
CharacterSet CharacterSet::punctuation() {
    static const CharacterSet set(isPunctuation);
    return set;
}
CharacterSet CharacterSet::symbols() {
    static const CharacterSet set(isSymbol);
    return set;
}

CharacterSet CharacterSet::fromString(std::string_view characters) {
    std::vector<char32_t> members;
    for (std::size_t i = 0; i < characters.size();) {
        const Utf8Char ch = decodeUtf8(characters, i);
        members.push_back(ch.value);
        i += ch.length;
    }
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    // After sorting, back() is the largest member, so a value below 128 means every member is
    // ASCII. An empty string takes the lambda branch, whose search over an empty vector never
    // matches.
    if (!members.empty() && members.back() < 128) {
        // ASCII only: the table says it all.
        CharacterSet set(none);
        // members_ points to const, so the empty table is copied into a Members that can be
        // written. plain stays `none`, so nothing above 127 matches.
        auto table = std::make_shared<Members>(*set.members_);
        for (const char32_t c : members) table->ascii[c >> 6] |= std::uint64_t{1} << (c & 63);
        set.members_ = std::move(table);
        return set;
    }
    // The lambda owns the sorted vector. The constructor still fills the ASCII table from it, so
    // ASCII members are later answered by the bitmap.
    return CharacterSet([members = std::move(members)](char32_t c) {
        return std::binary_search(members.begin(), members.end(), c);
    });
}

CharacterSet CharacterSet::inverted() const {
    // The new set keeps the original Members alive through the captured pointer. Its own ASCII
    // table is filled by calling !m->has(c).
    return CharacterSet([m = members_](char32_t c) { return !m->has(c); });
}

CharacterSet CharacterSet::unionWith(const CharacterSet& other) const {
    return CharacterSet([a = members_, b = other.members_](char32_t c) { return a->has(c) || b->has(c); });
}

// A position at or past the end gives {0, 0}. Any lead byte outside the three ranges below (a
// continuation byte, C0, C1, or F5 to FF) comes back as U+FFFD of length 1.
Utf8Char decodeUtf8(std::string_view text, std::size_t pos) {
    constexpr Utf8Char bad{0xFFFD, 1};
    if (pos >= text.size()) return {0, 0};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length;
    char32_t value;
    // This range starts at 0xC2 because C0 and C1 could only encode values below 0x80. Two-byte
    // overlong forms therefore need no later check.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        value = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        value = b0 & 0x07;
    } else {
        return bad;
    }
    // A sequence cut off by the end of the text is taken as one bad byte, so the caller moves
    // forward by 1.
    if (pos + length > text.size()) return bad;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) return bad;
        // Example: E2 82 AC gives 0x2, then (0x2 << 6) | 0x02 = 0x82, then (0x82 << 6) | 0x2C =
        // 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF)) {
        return bad;
    }
    return {value, length};
}

}  // namespace ns
