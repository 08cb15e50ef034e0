/*
 * Turns the font description into platform objects: the installed family at its size when found,
 * otherwise a system font at 17 points or at the described size, and the fill text into a colour
 * through the rendering kit's hexadecimal parser.
 */
#include "map-engine/rendering/WyvoFont.hpp"

#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"

namespace wyvo {

std::optional<ui::Font> WyvoFont::platformFont() const {
    return ui::Font::fontWithName(fontFamily, static_cast<float>(fontSize));
}

ui::Font WyvoFont::fontOrSystemFont() const {
    if (auto font = platformFont()) return *font;
    return ui::Font::systemFontOfSize(17);
}

ui::Font WyvoFont::fontOrSystemFontOfSize() const {
    if (auto font = platformFont()) return *font;
    return ui::Font::systemFontOfSize(static_cast<float>(fontSize));
}

std::optional<ui::Color> WyvoFont::fillColor() const {
    return WyvoRenderingKitUtils::colorWithHexString(fill);
}

}  // namespace wyvo
