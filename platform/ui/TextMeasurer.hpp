#pragma once
// Measuring laid-out text: the size a text takes in a named font at a point size.
//
// The process keeps one default measurer that every component uses unless it is given its own.
// The default is the CairoTextMeasurer, so measured sizes are those the PNG renderer draws; tests
// that need exact numbers install a FixedAdvanceTextMeasurer.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.hpp"

namespace ui {

class Font;

class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Width and height, in points, of `text` drawn on one line per '\n'-separated line.
    virtual cg::Size sizeOfText(std::string_view text, std::string_view fontName, double pointSize) const = 0;

    // The process-wide default measurer; never null. Safe to use from any thread.
    static std::shared_ptr<const TextMeasurer> defaultMeasurer();
    // Replaces the default; null restores the built-in CairoTextMeasurer.
    static void setDefaultMeasurer(std::shared_ptr<const TextMeasurer> measurer);
};

// The size of `text` in the font's name and point size, by the default measurer.
cg::Size sizeOfText(std::string_view text, const Font& font);

// Every visible character advances by pointSize * advanceRatio; every line is pointSize *
// lineHeightRatio high. The font name plays no part. An empty text is one empty line: width 0,
// height of one line.
class FixedAdvanceTextMeasurer final : public TextMeasurer {
  public:
    explicit FixedAdvanceTextMeasurer(double advanceRatio = 0.5, double lineHeightRatio = 1.2)
        : advanceRatio_(advanceRatio), lineHeightRatio_(lineHeightRatio) {}

    cg::Size sizeOfText(std::string_view text, std::string_view fontName, double pointSize) const override;

    double advanceRatio() const { return advanceRatio_; }
    double lineHeightRatio() const { return lineHeightRatio_; }

  private:
    double advanceRatio_;
    double lineHeightRatio_;
};

// The number of user-visible characters of a UTF-8 text: code points, with combining marks and
// variation selectors counted as part of the character before them. A sequence that is not valid
// UTF-8 counts as one character of its own.
std::size_t visibleCharacterCount(std::string_view utf8);

}  // namespace ui
