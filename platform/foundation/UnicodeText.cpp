/*
 * Normalizes, compares and prefix-tests UTF-8 texts with ICU. Each input is converted to an
 * icu::UnicodeString and put into NFC by the shared nfc helper. The result is then written back as
 * UTF-8, compared by code point, or checked at a grapheme boundary.
 */
#include "platform/foundation/UnicodeText.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace ns {

namespace {

icu::UnicodeString nfc(std::string_view text) {
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot provide the normalizer or normalization fails, the text is used as decoded,
    // without normalization, instead of failing.
    if (U_FAILURE(status) || !normalizer) return source;
    icu::UnicodeString normalized = normalizer->normalize(source, status);
    return U_FAILURE(status) ? source : normalized;
}

}  // namespace

std::string normalizedNFC(std::string_view text) {
    std::string out;
    nfc(text).toUTF8String(out);
    return out;
}

int compareByCodePoints(std::string_view a, std::string_view b) {
    return nfc(a).compareCodePointOrder(nfc(b));
}

bool hasCharacterPrefix(std::string_view text, std::string_view prefix) {
    const icu::UnicodeString t = nfc(text), p = nfc(prefix);
    // The prefix's NFC code units must match the start of the text's before any boundary is
    // considered.
    if (p.length() > t.length() || t.compare(0, p.length(), p) != 0) return false;
    // An empty prefix, or one equal to the whole text, ends at a boundary with no iterator needed.
    if (p.length() == 0 || p.length() == t.length()) return true;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If the character iterator cannot be created, the prefix is rejected.
    if (U_FAILURE(status) || !characters) return false;
    characters->setText(t);
    // A prefix "e" against "e" plus U+0301 ends at offset 1, inside one grapheme, so this returns
    // false.
    return characters->isBoundary(p.length());
}

}  // namespace ns
