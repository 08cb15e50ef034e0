/*
 * Provides the process-wide default measurer behind a mutex, an ICU-based count of visible
 * characters, and the fixed-advance measurer used for exact sizes. The default slot is created on
 * first use with a Cairo measurer, and setDefaultMeasurer replaces it under the same lock. Callers
 * holding an earlier pointer keep a valid measurer.
 */
#include "platform/ui/TextMeasurer.hpp"

#include "platform/ui/CairoTextMeasurer.hpp"
#include "platform/ui/Font.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace ui {
namespace {

// Combining marks and variation selectors belong to the character before them.
bool foldsIntoPrevious(UChar32 cp) {
    switch (u_charType(cp)) {
        case U_NON_SPACING_MARK:
        case U_ENCLOSING_MARK:
        case U_COMBINING_SPACING_MARK:
            return true;
        default:
            return u_hasBinaryProperty(cp, UCHAR_VARIATION_SELECTOR) != 0;
    }
}

std::mutex& defaultMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const TextMeasurer>& defaultSlot() {
    static std::shared_ptr<const TextMeasurer> slot = std::make_shared<CairoTextMeasurer>();
    return slot;
}

}  // namespace

std::size_t visibleCharacterCount(std::string_view utf8) {
    std::size_t count = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int64_t>(utf8.size());
    std::int64_t i = 0;
    while (i < length) {
        UChar32 cp;
        U8_NEXT(bytes, i, length, cp);  // an invalid sequence gives a negative value for one byte
        // The first code point always counts, even a lone mark. E.g. "e" followed by a combining
        // accent counts 1, and each invalid byte counts 1.
        if (count == 0 || cp < 0 || !foldsIntoPrevious(cp)) ++count;
    }
    return count;
}

std::shared_ptr<const TextMeasurer> TextMeasurer::defaultMeasurer() {
    std::lock_guard lock(defaultMutex());
    // The shared_ptr copy is made under the lock, so a concurrent replacement cannot free the
    // measurer being returned.
    return defaultSlot();
}

void TextMeasurer::setDefaultMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
    std::lock_guard lock(defaultMutex());
    // Null restores a fresh Cairo measurer, so the slot is never empty.
    defaultSlot() = measurer ? std::move(measurer) : std::make_shared<CairoTextMeasurer>();
}

cg::Size sizeOfText(std::string_view text, const Font& font) {
    return TextMeasurer::defaultMeasurer()->sizeOfText(text, font.fontName(), font.pointSize());
}

cg::Size FixedAdvanceTextMeasurer::sizeOfText(std::string_view text, std::string_view,
                                              double pointSize) const {
    // E.g. "ab\ncde" at 10 points with ratios 0.5 and 1.2: the widest line is 3, so width 15; 2
    // lines give height 24. A trailing '\n' adds an empty line.
    std::size_t lines = 1, widest = 0, start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        widest = std::max(widest,
                          visibleCharacterCount(text.substr(
                              start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos) break;
        ++lines;
        start = end + 1;
    }
    return {static_cast<double>(widest) * pointSize * advanceRatio_,
            static_cast<double>(lines) * pointSize * lineHeightRatio_};
}

}  // namespace ui
