/*
 * The view starts hidden; setActive shows or hides it and asks for a redraw, and drawRect paints a
 * translucent black cover over the bounds with the message centred on it, shrunk when too wide.
 */
#include "platform/arkit/ARCoachingOverlayView.hpp"

#include <algorithm>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace arkit {

namespace {
constexpr const char* kFont = "Helvetica";
constexpr double kFontSize = 17;
}  // namespace

ARCoachingOverlayView::ARCoachingOverlayView() : ARCoachingOverlayView(cg::Rect{}) {}

// Hidden from the start to match the inactive state.
ARCoachingOverlayView::ARCoachingOverlayView(const cg::Rect& frame) : ui::View(frame) { setHidden(true); }

void ARCoachingOverlayView::setActive(bool active, bool animated) {
    active_ = active;
    lastChangeAnimated_ = animated;
    setHidden(!active);
    setNeedsDisplay();
}

void ARCoachingOverlayView::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = ui::UIGraphicsGetCurrentContext();
    if (!context || !active_) return;
    const cg::Rect b = bounds();
    context->saveGState();
    context->setFillColor(ca::Color::make(0, 0, 0, 0.45));
    context->fillRect(b);
    // One line, made smaller when it would not fit between 16-point margins.
    const auto measurer = ui::TextMeasurer::defaultMeasurer();
    double pointSize = kFontSize;
    const double width = measurer->sizeOfText(kMessage, kFont, pointSize).width;
    // Example: text 400 wide in bounds 300 wide scales 17 by 268/400 to about 11.4; bounds 32 wide
    // or less give 0, which is raised to 1 below.
    if (width > b.size.width - 32 && width > 0) pointSize *= std::max(0.0, b.size.width - 32) / width;
    if (pointSize < 1) pointSize = 1;
    // Measured again at the final size so the centring uses the size actually drawn.
    const cg::Size size = measurer->sizeOfText(kMessage, kFont, pointSize);
    context->setFillColor(ca::Color::make(1, 1, 1, 1));
    context->showText(kMessage,
                      {b.origin.x + (b.size.width - size.width) / 2, b.origin.y + (b.size.height - size.height) / 2},
                      kFont, pointSize);
    context->restoreGState();
}

}  // namespace arkit
