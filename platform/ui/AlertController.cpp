/*
 * Builds the alert's view: a screen-sized root tinted black at 20% alpha, with a rounded box
 * centred on it. The box stacks the non-empty title and message labels from the top, then one
 * 44-point button per action, each with a thin separator along its top edge. layoutBox throws the
 * old box away and builds a new one, which is how actions added after loading appear. A button tap
 * dismisses the controller and only then calls the action's handler.
 */
#include "platform/ui/AlertController.hpp"

#include <algorithm>

#include "platform/ui/Screen.hpp"

namespace ui {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : title_(std::move(title)), message_(std::move(message)), preferredStyle_(preferredStyle) {
    setModalPresentationStyle(ModalPresentationStyle::custom);
}

void AlertController::addAction(AlertActionRef action) {
    if (!action) return;
    actions_.push_back(std::move(action));
    // Before the view loads, loadView lays out every action at once; afterwards the box is rebuilt
    // so the new button shows.
    if (isViewLoaded()) layoutBox();
}

void AlertController::loadView() {
    const ViewRef root = std::make_shared<View>(Screen::main().bounds());
    root->setBackgroundColor(Color::black().withAlpha(0.2));
    setView(root);
    layoutBox();
}

void AlertController::layoutBox() {
    const ViewRef& root = view();
    // Without removing the previous box, each rebuild would leave a stale box under the new one.
    if (box_) box_->removeFromSuperview();
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::fromWhite(0.97, 0.96));
    box_->layer()->setCornerRadius(14);
    // inner is 270 - 32 = 238, which leaves 16 points on each side of the labels.
    const double width = kBoxWidth, inner = width - 32;
    double y = 20;
    auto addLabel = [&](const std::string& text, const Font& font) {
        auto label = std::make_shared<Label>();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        const double height = std::max(label->intrinsicContentSize().height, 0.0);
        label->setFrame(cg::Rect::make(16, y, inner, height));
        box_->addSubview(label);
        y += height + 4;
    };
    if (title_ && !title_->empty()) addLabel(*title_, Font::boldSystemFontOfSize(17));
    if (message_ && !message_->empty()) addLabel(*message_, Font::systemFontOfSize(13));
    // Worked example: a 21-point-high title moves y from 20 to 45, this adds 12 to make 57, and
    // two actions add 88, so the box is 145 high.
    y += 12;
    for (const auto& action : actions_) {
        // The separator shares the button's y, so it draws as a hairline across the button's top.
        auto separator = std::make_shared<View>(cg::Rect::make(0, y, width, 0.5));
        separator->setBackgroundColor(Color::fromWhite(0.75));
        box_->addSubview(separator);
        auto button = std::make_shared<Button>(cg::Rect::make(0, y, width, 44));
        button->setTitle(action->title());
        button->setFont(action->style() == AlertActionStyle::cancel ? Font::boldSystemFontOfSize(17)
                                                                     : Font::systemFontOfSize(17));
        if (action->style() == AlertActionStyle::destructive) button->setTintColor(Color::fromRGBA(1, 0.23, 0.19));
        button->setEnabled(action->isEnabled());
        // The alert closes first; the handler runs once it is gone.
        std::weak_ptr<ViewController> weakSelf = weak_from_this();
        std::weak_ptr<AlertAction> weakAction = action;
        button->setAction([weakSelf, weakAction] {
            const auto self = weakSelf.lock();
            const auto tapped = weakAction.lock();
            // Once either the controller or the action is gone, a tap does nothing.
            if (!self || !tapped) return;
            self->dismiss(true, [tapped] {
                if (tapped->handler()) tapped->handler()(*tapped);
            });
        });
        box_->addSubview(button);
        // Stored weakly, so AlertAction::button() returns null once this box is replaced or freed.
        action->button_ = button;
        y += 44;
    }
    const cg::Rect bounds = root->bounds();
    // y is now the total content height, so the box is centred vertically on that height in the
    // root's bounds.
    box_->setFrame(cg::Rect::make(bounds.midX() - width / 2, bounds.midY() - y / 2, width, y));
    root->addSubview(box_);
}

}  // namespace ui
