#pragma once
// Measures text with the fonts the renderer draws with (cairo over fontconfig; DejaVu Sans when the
// family is unknown): the widest line's advance by the number of lines times the font's line height.
// A point size that is not positive gives a zero size. Safe to use from any thread.
#include "platform/ui/TextMeasurer.hpp"

namespace ui {

class CairoTextMeasurer final : public TextMeasurer {
  public:
    cg::Size sizeOfText(std::string_view text, std::string_view fontName, double pointSize) const override;
};

}  // namespace ui
