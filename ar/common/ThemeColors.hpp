#pragma once
// The AR layer's theme colours and the hexadecimal colour reader that makes them.
//
// Each colour is made on its first read from its literal and then kept for the life of the process;
// an assignment replaces it for every later reader. Reads and assignments are safe from any thread.
#include <optional>
#include <string_view>

#include "platform/ui/Color.hpp"

namespace wyvo {

class ThemeColors {
  public:
    // A colour from "#RRGGBB" or "RRGGBB" (one leading '#' is dropped). The rest must be six visible
    // characters; it is read as a hexadecimal number by the platform scanner (leading blanks skipped,
    // "0x" taken only before a hex digit, reading stops at the first other character), and nothing
    // comes back when no hex digit is found. Red, green and blue are bits 16-23, 8-15 and 0-7.
    static std::optional<ui::Color> colorWithHex(std::string_view hex, double alpha = 1.0);

    // "#FFB000"; the tint colour if that could not be read.
    static ui::Color indoorMapHighlightColor();
    static void setIndoorMapHighlightColor(const ui::Color& color);
    // "#2e7cbd"
    static std::optional<ui::Color> navPathStrokeColor();
    static void setNavPathStrokeColor(const std::optional<ui::Color>& color);
    // "#2e2e2e"
    static std::optional<ui::Color> navInstructionsBackgroundColor();
    static void setNavInstructionsBackgroundColor(const std::optional<ui::Color>& color);
    // "#989898"
    static std::optional<ui::Color> navigationDirectionTextColor();
    static void setNavigationDirectionTextColor(const std::optional<ui::Color>& color);

    // The platform's tint colour, the highlight colour's fallback.
    static ui::Color tintColor();

    // Forgets every computed or assigned colour. For tests.
    static void resetForTesting();
};

}  // namespace wyvo
