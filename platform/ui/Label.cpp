/*
 * Stores a label's text and styling, marks the view for redisplay on each styled change, and turns
 * them into lines, measured sizes and painted text. lines splits the text, and joined puts those
 * lines back together so the default TextMeasurer measures exactly what is drawn. drawnPointSize
 * shrinks the font to the width. textRect and drawRect both measure at that size, so the block
 * that is placed is the block that is painted.
 */
#include "platform/ui/Label.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace ui {

void Label::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay();
}
void Label::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}
void Label::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}
void Label::setNumberOfLines(int lines) {
    // Negative counts become 0, which means no limit.
    numberOfLines_ = std::max(0, lines);
    setNeedsDisplay();
}
void Label::setAdjustsFontSizeToFitWidth(bool adjusts) {
    adjustsFontSizeToFitWidth_ = adjusts;
    setNeedsDisplay();
}
void Label::setMinimumScaleFactor(double factor) {
    // NaN and infinities become 0. Other values are held to the range 0 to 1.
    minimumScaleFactor_ = std::isfinite(factor) ? std::clamp(factor, 0.0, 1.0) : 0.0;
    setNeedsDisplay();
}
void Label::setShadowColor(std::optional<Color> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}
void Label::setShadowOffset(cg::Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

std::vector<std::string> Label::lines() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        // With numberOfLines 2, "a\nb\nc" gives "a" and "b"; with 0 it gives all three. Empty text
        // still gives one empty line, and a trailing newline gives an empty last line.
        if (numberOfLines_ > 0 && out.size() == static_cast<std::size_t>(numberOfLines_)) break;
        const std::size_t end = text_.find('\n', start);
        out.push_back(text_.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

namespace {
// Puts the kept lines back together, so lines cut off by numberOfLines are left out of every
// measurement.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return text;
}
}  // namespace

cg::Size Label::intrinsicContentSize() const {
    // Empty text gives a zero size without asking the measurer.
    if (text_.empty()) return {};
    return TextMeasurer::defaultMeasurer()->sizeOfText(joined(lines()), font_.fontName(), font_.pointSize());
}

void Label::sizeToFit() {
    const cg::Size size = intrinsicContentSize();
    cg::Rect f = frame();
    f.size = size;
    setFrame(f);
}

double Label::drawnPointSize() const {
    const double size = font_.pointSize();
    if (!adjustsFontSizeToFitWidth_ || text_.empty()) return size;
    const double width = intrinsicContentSize().width, available = bounds().size.width;
    // The font is not shrunk when the text already fits or measures no width.
    if (!(width > available) || !(width > 0)) return size;
    // Example: a 20-point font with text 200 wide in 100 available gives 20 × 0.5 = 10. With
    // minimumScaleFactor 0.75 it stops at 15, and the text then overflows.
    return size * std::max(minimumScaleFactor_, available / width);
}

cg::Rect Label::textRect() const {
    const cg::Rect b = bounds();
    // Empty text gives a zero-size rectangle at the left edge, halfway down.
    if (text_.empty()) return cg::Rect::make(b.origin.x, b.origin.y + b.size.height / 2, 0, 0);
    const cg::Size size =
        TextMeasurer::defaultMeasurer()->sizeOfText(joined(lines()), font_.fontName(), drawnPointSize());
    double x = b.origin.x;
    if (alignment_ == TextAlignment::center) x += (b.size.width - size.width) / 2;
    if (alignment_ == TextAlignment::right) x += b.size.width - size.width;
    return cg::Rect::make(x, b.origin.y + (b.size.height - size.height) / 2, size.width, size.height);
}

void Label::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = UIGraphicsGetCurrentContext();
    if (!context || text_.empty()) return;
    const double pointSize = drawnPointSize();
    if (!(pointSize > 0)) return;
    const auto measurer = TextMeasurer::defaultMeasurer();
    const std::vector<std::string> all = lines();
    const cg::Rect block = textRect();
    // Lines are spaced evenly by dividing the measured block height among them.
    const double lineHeight = all.empty() ? 0 : block.size.height / static_cast<double>(all.size());
    const cg::Rect b = bounds();
    auto paint = [&](const Color& color, cg::Size offset) {
        context->setFillColor(layerColor(color));
        double y = block.origin.y;
        for (const std::string& line : all) {
            // Each line is aligned by its own width, so the shorter lines of a centred block are
            // each centred.
            const double width = measurer->sizeOfText(line, font_.fontName(), pointSize).width;
            double x = b.origin.x;
            if (alignment_ == TextAlignment::center) x += (b.size.width - width) / 2;
            if (alignment_ == TextAlignment::right) x += b.size.width - width;
            context->showText(line, {x + offset.width, y + offset.height}, font_.fontName(), pointSize);
            y += lineHeight;
        }
    };
    // The save and restore keep the fill colours set below from carrying into later drawing.
    context->saveGState();
    // The shadow is painted first so the text lands on top of it.
    if (shadowColor_) paint(*shadowColor_, shadowOffset_);
    paint(textColor_, {0, 0});
    context->restoreGState();
}

}  // namespace ui
