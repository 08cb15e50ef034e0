/*
 * Each setter stores its value and asks for a redraw. intrinsicContentSize lays the image and then
 * the title side by side, with half an inset between them, takes the taller of the two, and adds
 * the inset on every side. drawRect centres that same content row horizontally, centres each piece
 * vertically, and dims both pieces to 35% of their alpha when the button is disabled.
 */
#include "platform/ui/Button.hpp"

#include <algorithm>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace ui {

void Button::setTitle(std::string title) {
    title_ = std::move(title);
    setNeedsDisplay();
}
void Button::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay();
}
void Button::setTitleColor(std::optional<Color> color) {
    titleColor_ = color;
    setNeedsDisplay();
}
void Button::setImage(std::shared_ptr<const cg::Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}
void Button::setTintColor(const Color& color) {
    tintColor_ = color;
    setNeedsDisplay();
}

cg::Size Button::intrinsicContentSize() const {
    double width = 0, height = 0;
    if (image_ && !image_->isEmpty()) {
        width = image_->width();
        height = image_->height();
    }
    if (!title_.empty()) {
        const cg::Size text = TextMeasurer::defaultMeasurer()->sizeOfText(title_, font_.fontName(), font_.pointSize());
        // The half-inset gap is added only when an image came first. For example, a 20-wide image
        // and a 50-wide title give 20 + 4 + 50 = 74, and the insets make it 90.
        width += text.width + (width > 0 ? kContentInset / 2 : 0);
        height = std::max(height, text.height);
    }
    return {width + 2 * kContentInset, height + 2 * kContentInset};
}

void Button::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const cg::Rect b = bounds();
    const cg::Size content = intrinsicContentSize();
    // The insets are taken back out to find the content's left edge. With 200-wide bounds and 90
    // of content, x = 100 - 37 = 63.
    double x = b.midX() - (content.width - 2 * kContentInset) / 2;
    const double alpha = enabled_ ? 1.0 : 0.35;
    if (image_ && !image_->isEmpty()) {
        const cg::Rect where = cg::Rect::make(x, b.midY() - image_->height() / 2.0, image_->width(), image_->height());
        // The image serves only as a mask, filled with the tint colour, so its own colours never
        // show.
        context->setFillColor(layerColor(tintColor_.withAlpha(tintColor_.alpha() * alpha)));
        context->fillImageMask(*image_, where);
        x += image_->width() + kContentInset / 2;
    }
    if (!title_.empty()) {
        const cg::Size text = TextMeasurer::defaultMeasurer()->sizeOfText(title_, font_.fontName(), font_.pointSize());
        // The title falls back to the tint colour when no title colour is set.
        const Color color = titleColor_.value_or(tintColor_);
        context->setFillColor(layerColor(color.withAlpha(color.alpha() * alpha)));
        context->showText(title_, {x, b.midY() - text.height / 2}, font_.fontName(), font_.pointSize());
    }
}

}  // namespace ui
