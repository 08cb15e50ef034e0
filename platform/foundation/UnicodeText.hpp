#pragma once
// Comparing texts as the platform's strings do: by characters, with canonically equivalent texts equal.
// Texts are UTF-8; a sequence that is not valid UTF-8 reads as U+FFFD. Safe from any thread.
#include <string>
#include <string_view>

namespace ns {

// The text in normalization form C.
std::string normalizedNFC(std::string_view text);

// Orders texts by the code points of their NFC forms: negative, 0 or positive. Canonically equivalent
// texts compare equal; there is no case folding and no locale.
int compareByCodePoints(std::string_view a, std::string_view b);
inline bool lessByCodePoints(std::string_view a, std::string_view b) {
    return compareByCodePoints(a, b) < 0;
}

// True when the text begins with the prefix: both in NFC, the prefix's code points begin the text's, and
// the text has a character (grapheme) boundary where the prefix ends, so "e" is no prefix of "é" written
// as "e" and a combining accent. Case-sensitive, nothing trimmed. The empty prefix begins every text.
bool hasCharacterPrefix(std::string_view text, std::string_view prefix);

}  // namespace ns
