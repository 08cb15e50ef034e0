/*
 * Keeps one process-wide overlay state and builds the overlay view lazily on the first show that
 * finds a key window, then reuses that view for every later show. show records the text and the
 * showing flag before it looks for a window, so isShowing and text report the request even when
 * nothing could be drawn. dismiss clears them and detaches the view but keeps it; resetForTesting
 * also drops the view, so the next show builds it anew. The view's setText hides or reveals the
 * label, and layoutSubviews sizes the box around it.
 */
#include "services/progress/ProgressOverlay.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/ui/Window.hpp"

namespace wyvo {

namespace {

struct State {
    bool showing = false;
    std::optional<std::string> text;
    std::shared_ptr<ProgressOverlayView> view;
};

State& state() {
    static State s;
    return s;
}

// A ring of twelve strokes, fading round the circle, as the spinner's still picture.
std::shared_ptr<ui::View> makeSpinner() {
    // Strokes run from radius 9 to 16 around the centre (18, 18), so they fit the 36-point square;
    // alpha climbs from 0.25 for i = 0 to 1.0 for i = 11.
    auto spinner = std::make_shared<ui::View>(cg::Rect::make(0, 0, 36, 36));
    spinner->setUserInteractionEnabled(false);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 12; ++i) {
        const double angle = 2 * pi * i / 12;
        auto stroke = std::make_shared<ca::ShapeLayer>();
        cg::Path path;
        path.moveTo({18 + 9 * std::cos(angle), 18 + 9 * std::sin(angle)});
        path.lineTo({18 + 16 * std::cos(angle), 18 + 16 * std::sin(angle)});
        stroke->setPath(path);
        stroke->setStrokeColor(ca::Color{1, 1, 1, 0.25 + 0.75 * i / 11.0});
        stroke->setLineWidth(3);
        spinner->layer()->addSublayer(stroke);
    }
    return spinner;
}

}  // namespace

void ProgressOverlayView::setText(const std::optional<std::string>& text) {
    textLabel_->setText(text.value_or(""));
    // An empty string hides the label just as no text does, and layoutSubviews reads that hidden
    // flag to pick the box height.
    textLabel_->setHidden(!text || text->empty());
    setNeedsLayout();
}

void ProgressOverlayView::layoutSubviews() {
    const cg::Rect b = bounds();
    const bool hasText = !textLabel_->isHidden();
    // Example: in a 375-wide view a label 200 wide keeps 200 (the cap is 311), giving a box 232 by
    // 128; with no text the box is the 120 square.
    const double textWidth = hasText ? std::min(b.size.width - 64, textLabel_->intrinsicContentSize().width) : 0;
    const double width = std::max(kBoxSize, textWidth + 32);
    const double height = hasText ? kBoxSize + 8 : kBoxSize;
    box_->setFrame(cg::Rect::make(b.midX() - width / 2, b.midY() - height / 2, width, height));
    // The spinner is the box's first subview because show adds it before the label.
    if (!box_->subviews().empty()) {
        const auto& spinner = box_->subviews().front();
        spinner->setCenter({width / 2, hasText ? 46.0 : height / 2});
    }
    textLabel_->setFrame(cg::Rect::make(16, 80, std::max(0.0, width - 32), 24));
}

void ProgressOverlay::show(std::optional<std::string> text, bool interactionEnabled) {
    State& s = state();
    s.showing = true;
    s.text = text;
    const auto window = ui::Window::keyWindow();
    if (!window) {
        ns::log("ProgressOverlay: there is no key window to show the overlay on");
        return;
    }
    if (!s.view) {
        auto view = std::make_shared<ProgressOverlayView>();
        view->box_ = std::make_shared<ui::View>();
        view->box_->setBackgroundColor(ui::Color::fromWhite(0, 0.8));
        view->box_->layer()->setCornerRadius(14);
        view->box_->addSubview(makeSpinner());
        view->textLabel_ = std::make_shared<ui::Label>();
        view->textLabel_->setTextColor(ui::Color::white());
        view->textLabel_->setFont(ui::Font::systemFontOfSize(15));
        view->textLabel_->setTextAlignment(ui::TextAlignment::center);
        view->textLabel_->setAdjustsFontSizeToFitWidth(true);
        view->textLabel_->setMinimumScaleFactor(0.5);
        view->box_->addSubview(view->textLabel_);
        view->addSubview(view->box_);
        s.view = std::move(view);
    }
    s.view->setFrame(window->bounds());
    // Inverted: a true flag makes the overlay ignore touches, so they pass to the views beneath
    // it.
    s.view->setUserInteractionEnabled(!interactionEnabled);
    s.view->setText(text);
    window->addSubview(s.view);  // on top, also when already there
    s.view->layoutIfNeeded();
}

void ProgressOverlay::dismiss() {
    State& s = state();
    s.showing = false;
    s.text.reset();
    if (s.view) s.view->removeFromSuperview();
}

bool ProgressOverlay::isShowing() {
    return state().showing;
}

std::optional<std::string> ProgressOverlay::text() {
    return state().showing ? state().text : std::nullopt;
}

std::shared_ptr<ProgressOverlayView> ProgressOverlay::view() {
    const State& s = state();
    // Null once dismissed, or when the view is not in any superview.
    return s.showing && s.view && s.view->superview() ? s.view : nullptr;
}

void ProgressOverlay::resetForTesting() {
    dismiss();
    state().view.reset();
}

}  // namespace wyvo
