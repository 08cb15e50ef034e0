#pragma once
// Text helpers in the platform's manner. Case mapping is ASCII only; other bytes are left alone.
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/CharacterSet.hpp"

namespace ns {

// Splits at every occurrence of `separator`, keeping empty parts: "a,,b" → {"a", "", "b"}, "" → {""}.
// An empty separator gives the whole text as the one part.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// Splits at every character of the set, keeping empty parts: "a, b" at {',', ' '} → {"a", "", "b"}.
std::vector<std::string> split(std::string_view text, const CharacterSet& separators);

// Replaces every non-overlapping occurrence, left to right. An empty target changes nothing.
std::string replaceAll(std::string_view text, std::string_view target, std::string_view replacement);

std::string lowercase(std::string_view text);
// Whether the two are the same text but for the case of ASCII letters (as header field names compare).
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string uppercase(std::string_view text);
// First letter of each word upper case, the rest lower; words are delimited by spaces, tabs and newlines.
std::string capitalized(std::string_view text);

// Removes characters of the set from both ends (default: whitespace and newlines).
std::string trim(std::string_view text, const CharacterSet& set);
std::string trim(std::string_view text);

// As on the platform, an empty prefix or suffix is never matched.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// Percent-encodes every byte but the unreserved ASCII characters (letters, digits, "-", "_", ".", "~")
// and those in `alsoKeep` (e.g. "/" for a path).
std::string percentEncode(std::string_view text, std::string_view alsoKeep = {});

}  // namespace ns
