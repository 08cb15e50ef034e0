/*
 * Keeps four process-wide theme colours behind one mutex. Each getter lazily parses its hex
 * literal on the first read and caches the result in its slot, and each setter overwrites the
 * slot. The setters, the getters and resetForTesting all lock the same mutex, so any order of
 * calls across threads sees whole values.
 */
#include "ar/common/ThemeColors.hpp"

#include <mutex>
#include <string>

#include "platform/foundation/Scanner.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace wyvo {
namespace {

// One lazily made colour, guarded by the shared mutex below.
struct Slot {
    // Tells "not yet computed" apart from "computed as nothing", so a literal that failed to parse
    // is not parsed again, and an assigned empty colour stays in place.
    bool made = false;
    std::optional<ui::Color> value;
};

struct Theme {
    std::mutex mutex;
    Slot highlight, pathStroke, instructionsBackground, directionText;
};

Theme& theme() {
    // A function-local static, so it is built once on first use, and that first use may come from
    // any thread.
    static Theme t;
    return t;
}

// `slot` is a pointer-to-member that picks which of the four colours to read.
std::optional<ui::Color> read(Slot Theme::*slot, const char* literal, bool fallBackToTint) {
    Theme& t = theme();
    std::lock_guard lock(t.mutex);
    Slot& s = t.*slot;
    if (!s.made) {
        s.value = ThemeColors::colorWithHex(literal);
        // Only the highlight colour passes true here, which is why its getter can dereference the
        // result.
        if (!s.value && fallBackToTint) s.value = ThemeColors::tintColor();
        s.made = true;
    }
    return s.value;
}

void write(Slot Theme::*slot, const std::optional<ui::Color>& color) {
    Theme& t = theme();
    std::lock_guard lock(t.mutex);
    // Marks the slot as made, so the literal is never parsed after an assignment, even when the
    // assignment is empty.
    t.*slot = {true, color};
}

}  // namespace

std::optional<ui::Color> ThemeColors::colorWithHex(std::string_view hex, double alpha) {
    std::string_view rest = hex;
    if (!rest.empty() && rest.front() == '#') rest.remove_prefix(1);
    // Example: "#FFB00" has five visible characters after the '#' and yields nothing.
    if (ui::visibleCharacterCount(rest) != 6) return std::nullopt;
    ns::Scanner scanner{std::string(rest)};
    const auto value = scanner.scanHexLongLong();
    if (!value) return std::nullopt;
    // Example: 0xFFB000 gives red 255/255 = 1.0, green 176/255 ≈ 0.69 and blue 0.
    const auto component = [&](int shift) { return static_cast<double>((*value >> shift) & 0xFF) / 255.0; };
    return ui::Color::fromRGBA(component(16), component(8), component(0), alpha);
}

ui::Color ThemeColors::tintColor() {
    return ui::Color::fromRGBA(0.0, 122.0 / 255.0, 1.0);
}

ui::Color ThemeColors::indoorMapHighlightColor() {
    // Always holds a value: the literal, the tint fallback, or an assigned colour fills the slot.
    return *read(&Theme::highlight, "#FFB000", true);
}
void ThemeColors::setIndoorMapHighlightColor(const ui::Color& color) {
    write(&Theme::highlight, color);
}

std::optional<ui::Color> ThemeColors::navPathStrokeColor() {
    return read(&Theme::pathStroke, "#2e7cbd", false);
}
void ThemeColors::setNavPathStrokeColor(const std::optional<ui::Color>& color) {
    write(&Theme::pathStroke, color);
}

std::optional<ui::Color> ThemeColors::navInstructionsBackgroundColor() {
    return read(&Theme::instructionsBackground, "#2e2e2e", false);
}
void ThemeColors::setNavInstructionsBackgroundColor(const std::optional<ui::Color>& color) {
    write(&Theme::instructionsBackground, color);
}

std::optional<ui::Color> ThemeColors::navigationDirectionTextColor() {
    return read(&Theme::directionText, "#989898", false);
}
void ThemeColors::setNavigationDirectionTextColor(const std::optional<ui::Color>& color) {
    write(&Theme::directionText, color);
}

void ThemeColors::resetForTesting() {
    Theme& t = theme();
    std::lock_guard lock(t.mutex);
    // Each slot returns to not-made, so the next read parses its literal again.
    t.highlight = t.pathStroke = t.instructionsBackground = t.directionText = Slot{};
}

}  // namespace wyvo
