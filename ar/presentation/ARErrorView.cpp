/*
 * Hides the badge in both constructors, and builds it on layout. Every layout pass reapplies
 * setupUI(). The dot's and the word's constraints are activated only on the first pass, tracked by
 * constraintsMade_.
 */
#include "ar/presentation/ARErrorView.hpp"

#include "platform/ui/LayoutConstraint.hpp"

namespace wyvo {

ARErrorView::ARErrorView() {
    setHidden(true);
}

ARErrorView::ARErrorView(const cg::Rect& frame) : ui::View(frame) {
    setHidden(true);
}

void ARErrorView::setupUI() {
    addSubview(colorView_);
    addSubview(statusLabel_);
    setBackgroundColor(ui::Color::black().withAlpha(0.3));
    layer()->setCornerRadius(20);
    colorView_->setBackgroundColor(ui::Color::redColor());
    // A radius of 6 on the 12 by 12 dot set below makes it a circle.
    colorView_->layer()->setCornerRadius(6);
    statusLabel_->setText("Limited");
    statusLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
}

void ARErrorView::layoutSubviews() {
    setupUI();
    // Later passes return here, so the same constraints are never activated twice.
    if (constraintsMade_) return;
    constraintsMade_ = true;
    // Without this, the views' autoresizing masks would add constraints that fight the anchors
    // below.
    colorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    statusLabel_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The dot sits 12 in from the badge's left edge; the word is centred on the whole badge, not
    // on the space right of the dot.
    ui::LayoutConstraint::activateConstraints({
        colorView_->widthAnchor().constraintEqualToConstant(12),
        colorView_->heightAnchor().constraintEqualToConstant(12),
        colorView_->leftAnchor().constraintEqualToAnchor(leftAnchor(), 12),
        colorView_->centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        statusLabel_->centerXAnchor().constraintEqualToAnchor(centerXAnchor()),
        statusLabel_->centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
    });
}

}  // namespace wyvo
