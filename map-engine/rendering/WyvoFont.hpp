#pragma once
// A font description that the venue's style data and the host can give instead of a platform font: a
// family name, a text colour as hexadecimal colour text, and a point size.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"

namespace wyvo {

class WyvoFont {
  public:
    std::string fontFamily = std::string(ui::Font::kSystemFamily);  // the system font's family
    std::string fill = "#000000";
    double fontSize = 17;

    // The installed font of the family at the size (read as float); nothing when the family is unknown.
    std::optional<ui::Font> platformFont() const;
    // platformFont(), or the 17-point system font (what a label draws with).
    ui::Font fontOrSystemFont() const;
    // platformFont(), or the system font at the description's size (what the font setters use).
    ui::Font fontOrSystemFontOfSize() const;
    // The colour of `fill`; nothing when it holds no hexadecimal colour.
    std::optional<ui::Color> fillColor() const;
};

using WyvoFontRef = std::shared_ptr<WyvoFont>;

}  // namespace wyvo
