#pragma once
// A view that shows a text in one font and colour: lines broken at '\n' (at most numberOfLines, 0 for
// any number), aligned left, centred or right, the block centred vertically in the bounds; optionally
// shrunk (down to minimumScaleFactor) so its widest line fits the width; optionally with a shadow.
// Text is measured by the default TextMeasurer and drawn with the context's text operation, so the
// size it reports is the size drawn. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/View.hpp"

namespace ui {

enum class TextAlignment { left, center, right };
enum class LineBreakMode { wordWrap, clip, truncateTail };

class Label : public View {
  public:
    Label() = default;
    explicit Label(const cg::Rect& frame) : View(frame) {}

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double factor);
    const std::optional<Color>& shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    cg::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(cg::Size offset);

    // The lines drawn: the text split at '\n', at most numberOfLines of them.
    std::vector<std::string> lines() const;
    // The size the text takes in its own font (without shrinking).
    cg::Size intrinsicContentSize() const override;
    cg::Size sizeThatFits(cg::Size) const { return intrinsicContentSize(); }
    void sizeToFit();
    // The point size drawn: the font's, or less when shrinking to fit the width.
    double drawnPointSize() const;
    // Where the text block is drawn within the bounds.
    cg::Rect textRect() const;

    void drawRect(const cg::Rect& rect) override;

  private:
    std::string text_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::truncateTail;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumScaleFactor_ = 0;
    std::optional<Color> shadowColor_;
    cg::Size shadowOffset_{0, -1};
};

using LabelRef = std::shared_ptr<Label>;

}  // namespace ui
