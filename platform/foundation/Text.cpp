/*
 * Implements the text helpers declared beside it: splitting on a separator string or on a set of
 * characters, replacing substrings, ASCII case mapping, trimming by a character set, prefix and
 * suffix tests, and percent-encoding. The set-based split and trim decode the UTF-8 text with
 * decodeUtf8 and advance by each decoded length, so the set is tested against whole code points.
 * The other functions work on bytes. No function keeps state between calls.
 */
#include "platform/foundation/Text.hpp"

#include <algorithm>

namespace ns {

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    // An empty separator is found at every position without advancing `start`, so the loop below
    // would never end.
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;) {
        parts.emplace_back(text.substr(start, at - start));
        // The search resumes past the whole separator, so matches never overlap: "aaa" split at
        // "aa" gives {"", "a"}.
        start = at + separator.size();
    }
    // The text after the last separator is always added, so n separators give n + 1 parts and "a,"
    // gives {"a", ""}.
    parts.emplace_back(text.substr(start));
    return parts;
}

std::vector<std::string> split(std::string_view text, const CharacterSet& separators) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Char ch = decodeUtf8(text, pos);
        if (separators.contains(ch.value)) {
            parts.emplace_back(text.substr(start, pos - start));
            // The next part begins after the separator character's full byte length: "a, b" at
            // {',', ' '} cuts at byte 1 (part "a", start 2), then at byte 2 (part "", start 3),
            // and the tail gives "b".
            start = pos + ch.length;
        }
        pos += ch.length;
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement) {
    // As in split, an empty target would match at every position without moving `start`.
    if (target.empty()) return std::string(text);
    std::string out;
    std::size_t start = 0;
    // Matches are taken left to right and skipped whole: "aaa" with "aa" → "b" gives "ba".
    for (std::size_t at; (at = text.find(target, start)) != std::string_view::npos;) {
        out.append(text.substr(start, at - start)).append(replacement);
        start = at + target.size();
    }
    out.append(text.substr(start));
    return out;
}

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool isWordBreak(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string lowercase(std::string_view text) {
    std::string out(text);
    // Bytes of 0x80 and above fall outside 'A'..'Z', so UTF-8 sequences pass through unchanged.
    for (char& c : out) c = lower(c);
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Checking sizes first keeps std::equal within b's bounds.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string uppercase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper(c);
    return out;
}

std::string capitalized(std::string_view text) {
    std::string out(text);
    bool wordStart = true;
    for (char& c : out) {
        c = wordStart ? upper(c) : lower(c);
        // The break test runs on the character just written; case mapping never changes
        // whitespace. A run of breaks keeps the next letter a word start, and punctuation does not
        // start a word: "hELLO o'NEIL" → "Hello O'neil".
        wordStart = isWordBreak(c);
    }
    return out;
}

std::string trim(std::string_view text, const CharacterSet& set) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Char ch = decodeUtf8(text, begin);
        if (!set.contains(ch.value)) break;
        begin += ch.length;
    }
    // Walk forwards, remembering the end of the last character outside the set.
    std::size_t end = begin;
    // After the leading loop the text from `begin` starts outside the set, so `end` stops after
    // its last non-set character: "  a b  " gives begin 2, end 5, "a b". An all-set text leaves
    // end == begin and returns "".
    for (std::size_t pos = begin; pos < text.size();) {
        const Utf8Char ch = decodeUtf8(text, pos);
        pos += ch.length;
        if (!set.contains(ch.value)) end = pos;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string trim(std::string_view text) {
    return trim(text, CharacterSet::whitespaceAndNewline());
}

bool hasPrefix(std::string_view text, std::string_view prefix) {
    // std::string_view::starts_with would accept an empty prefix, which is refused here first.
    return !prefix.empty() && text.starts_with(prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
    return !suffix.empty() && text.ends_with(suffix);
}

std::string percentEncode(std::string_view text, std::string_view alsoKeep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The reserved size is only a lower bound, since each encoded byte grows to three.
    out.reserve(text.size());
    // Reading bytes as unsigned char keeps c >> 4 within 0..15 for bytes of 0x80 and above.
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~' ||
                                (c != 0 && alsoKeep.find(static_cast<char>(c)) != std::string_view::npos);
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first: a space (0x20) becomes "%20", and UTF-8 "é" (C3 A9)
            // becomes "%C3%A9".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace ns
