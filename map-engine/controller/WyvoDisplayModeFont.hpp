#pragma once
// The font of the unit display mode: a platform font or a font description, compared by value.
#include <memory>
#include <optional>

#include "map-engine/rendering/WyvoFont.hpp"
#include "platform/ui/Font.hpp"

namespace wyvo {

class WyvoDisplayModeFont {
  public:
    explicit WyvoDisplayModeFont(ui::Font font) : font_(std::move(font)) {}
    // A null description stands for a default one.
    explicit WyvoDisplayModeFont(WyvoFontRef wyvoFont)
        : wyvoFont_(wyvoFont ? std::move(wyvoFont) : std::make_shared<WyvoFont>()) {}

    bool isWyvoFont() const { return wyvoFont_ != nullptr; }
    // The platform font; null for a description.
    std::shared_ptr<ui::Font> font() const { return font_ ? std::make_shared<ui::Font>(*font_) : nullptr; }
    // The description; null for a platform font.
    const WyvoFontRef& wyvoFont() const { return wyvoFont_; }

    // Same kind and equal values: family, fill and size of a description; name and size of a font.
    bool operator==(const WyvoDisplayModeFont& other) const;

  private:
    std::optional<ui::Font> font_;
    WyvoFontRef wyvoFont_;
};

}  // namespace wyvo
