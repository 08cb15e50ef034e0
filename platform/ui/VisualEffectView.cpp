/*
 * Gives an effect view a background colour from its style's tint, and keeps a lazily made content
 * view sized to its bounds on each layout.
 */
#include "platform/ui/VisualEffectView.hpp"

namespace ui {

// Each style maps to a fixed white level and alpha; a value outside the listed styles gives clear.
Color BlurEffect::tint() const {
    switch (style_) {
        case BlurEffectStyle::extraLight:
            return Color::fromWhite(0.97, 0.8);
        case BlurEffectStyle::light:
            return Color::fromWhite(0.97, 0.6);
        case BlurEffectStyle::dark:
            return Color::fromWhite(0.11, 0.73);
        case BlurEffectStyle::regular:
            return Color::fromWhite(0.9, 0.6);
        case BlurEffectStyle::prominent:
            return Color::fromWhite(0.95, 0.8);
    }
    return Color::clear();
}

VisualEffectView::VisualEffectView(std::shared_ptr<BlurEffect> effect) {
    setEffect(std::move(effect));
}

void VisualEffectView::setEffect(std::shared_ptr<BlurEffect> effect) {
    effect_ = std::move(effect);
    // A null effect clears the background colour rather than keeping the old tint.
    setBackgroundColor(effect_ ? std::optional(effect_->tint()) : std::nullopt);
}

const ViewRef& VisualEffectView::contentView() {
    if (!contentView_) {
        contentView_ = std::make_shared<View>(bounds());
        addSubview(contentView_);
    }
    return contentView_;
}

void VisualEffectView::layoutSubviews() {
    // Does nothing until contentView() is first called.
    if (contentView_) contentView_->setFrame(bounds());
}

}  // namespace ui
