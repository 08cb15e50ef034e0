/*
 * Builds the instruction banner's three labels, each made and styled on its first use, and places
 * them. make() constructs the view, adds the labels as subviews and then ties them by constraints
 * to the banner and to the flag label. updateNavigationInstruction only sets texts and relies on
 * that layout being in place.
 */
#include "ar/presentation/NavigationInstructionsView.hpp"

#include "ar/common/ThemeColors.hpp"
#include "platform/ui/LayoutConstraint.hpp"

namespace wyvo {

// The constraints link each label to the banner's anchors, so the labels are added as subviews
// first.
std::shared_ptr<NavigationInstructionsView> NavigationInstructionsView::make(const cg::Rect& frame) {
    auto banner = std::make_shared<NavigationInstructionsView>(frame);
    banner->setupViews();
    banner->setupConstraints();
    return banner;
}

const std::shared_ptr<ui::Label>& NavigationInstructionsView::flagLabel() {
    // Made once; later calls return the same label, 30-point bold with the default text colour.
    if (!flagLabel_) {
        flagLabel_ = std::make_shared<ui::Label>();
        flagLabel_->setFont(ui::Font::boldSystemFontOfSize(30));
    }
    return flagLabel_;
}

const std::shared_ptr<ui::Label>& NavigationInstructionsView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setFont(ui::Font::boldSystemFontOfSize(24));
        titleLabel_->setTextColor(ui::Color::white());
        titleLabel_->setNumberOfLines(0);
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Label>& NavigationInstructionsView::directionLabel() {
    if (!directionLabel_) {
        directionLabel_ = std::make_shared<ui::Label>();
        directionLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
        // With no theme colour the label keeps its default text colour.
        if (const auto color = ThemeColors::navigationDirectionTextColor()) directionLabel_->setTextColor(*color);
        directionLabel_->setNumberOfLines(0);
        // Long directions shrink to fit, down to 0.75 × 14 = 10.5 points.
        directionLabel_->setAdjustsFontSizeToFitWidth(true);
        directionLabel_->setMinimumScaleFactor(0.75);
    }
    return directionLabel_;
}

void NavigationInstructionsView::updateNavigationInstruction(const NavigationInstruction& instruction) {
    titleLabel()->setText(instruction.title());
    flagLabel()->setText(instruction.flag());
    directionLabel()->setText(instruction.content());
}

void NavigationInstructionsView::setupViews() {
    setBackgroundColor(ThemeColors::navInstructionsBackgroundColor());
    titleLabel()->setTextColor(ui::Color::white());
    addSubview(flagLabel());
    addSubview(titleLabel());
    addSubview(directionLabel());
}

void NavigationInstructionsView::setupConstraints() {
    const auto& flag = flagLabel();
    const auto& title = titleLabel();
    const auto& direction = directionLabel();
    // Turned off so that only the constraints below place the labels.
    for (const auto& label : {flag, title, direction}) label->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Example: in an 80-point-high banner the flag fills x 10–60 around y 40. The title's centre
    // sits at y 30 and the direction's at y 50, both starting at x 70. Nothing fixes the labels'
    // right edges.
    ui::LayoutConstraint::activateConstraints({
        flag->centerYAnchor().constraintEqualToAnchor(centerYAnchor()),
        flag->leadingAnchor().constraintEqualToAnchor(leadingAnchor(), 10),
        flag->widthAnchor().constraintEqualToConstant(50),
        flag->heightAnchor().constraintEqualToConstant(50),
        title->centerYAnchor().constraintEqualToAnchor(centerYAnchor(), -10),
        title->leadingAnchor().constraintEqualToAnchor(flag->trailingAnchor(), 10),
        direction->centerYAnchor().constraintEqualToAnchor(centerYAnchor(), 10),
        direction->leadingAnchor().constraintEqualToAnchor(flag->trailingAnchor(), 10),
    });
}

}  // namespace wyvo
