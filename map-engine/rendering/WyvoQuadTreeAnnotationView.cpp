/*
 * Builds and draws one cluster marker. create must run setupLabel before setCount, because
 * setCount sizes, centres and fills countLabel_, which stays null until setupLabel makes it.
 * setCount resizes the view for the count and asks for a redraw. drawRect then paints the roofed
 * square into the current graphics context, working in device pixels.
 */
#include "map-engine/rendering/WyvoQuadTreeAnnotationView.hpp"

#include <cmath>
#include <string>

#include "map-engine/rendering/WyvoQuadTree.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"

namespace wyvo {

std::shared_ptr<WyvoQuadTreeAnnotationView> WyvoQuadTreeAnnotationView::create(
    WyvoQuadTreeAnnotationRef annotation) {
    std::shared_ptr<WyvoQuadTreeAnnotationView> view(new WyvoQuadTreeAnnotationView(std::move(annotation)));
    // This order is required: setCount dereferences countLabel_, so calling it first would use a
    // null label.
    view->setupLabel();
    view->setCount(1);
    return view;
}

WyvoQuadTreeAnnotationView::WyvoQuadTreeAnnotationView(WyvoQuadTreeAnnotationRef annotation)
    : annotation_(std::move(annotation)) {
    // drawRect reads this contents scale back as s, so the path is built at the screen's pixel
    // density.
    layer()->setContentsScale(ui::Screen::main().scale());
    setBackgroundColor(ui::Color::clear());
}

void WyvoQuadTreeAnnotationView::setupLabel() {
    countLabel_ = std::make_shared<ui::Label>(cg::Rect::make(0, 0, 50, 50));
    countLabel_->setBackgroundColor(ui::Color::clear());
    countLabel_->setTextColor(ui::Color::black());
    countLabel_->setTextAlignment(ui::TextAlignment::center);
    countLabel_->setShadowColor(ui::Color::fromWhite(0, 0.75));
    countLabel_->setShadowOffset({0, -1});
    countLabel_->setAdjustsFontSizeToFitWidth(true);
    countLabel_->setNumberOfLines(1);
    countLabel_->setFont(ui::Font::systemFontOfSize(12));
    addSubview(countLabel_);
}

void WyvoQuadTreeAnnotationView::setCount(std::uint64_t count) {
    count_ = count;
    const float side =
        std::round(44.0f * static_cast<float>(ScaledValueForValue(static_cast<double>(count))));
    setFrame(cg::Rect::make(0, 0, side, side));
    const double inner = side / 1.3;
    countLabel_->setFrame(CenterRect(cg::Rect::make(0, 0, inner, inner), RectCenter(bounds())));
    countLabel_->setText(std::to_string(count));
    setNeedsDisplay();
}

void WyvoQuadTreeAnnotationView::drawRect(const cg::Rect& rect) {
    cg::Context* context = ui::UIGraphicsGetCurrentContext();
    if (!context) return;
    const double scale = layer()->contentsScale();
    // A scale that is zero, negative or not finite falls back to 1, which keeps the 1 / s
    // transform finite.
    const double s = std::isfinite(scale) && scale > 0 ? scale : 1;
    const double w = rect.size.width, h = rect.size.height;
    const double cx = w * s / 2, cy = h * s / 2;
    // With w = h = 44 and s = 2: the centre is (44, 44), the half sizes are 22, the body spans 22
    // to 66, and the roof tip sits at y = 44 − 28.6 = 15.4.
    const double hw = w * s / 4, hh = h * s / 4;

    cg::Path roofedSquare;
    roofedSquare.moveTo({cx + hw, cy + hh});
    roofedSquare.lineTo({cx - hw, cy + hh});
    roofedSquare.lineTo({cx - hw, cy - hh});
    roofedSquare.lineTo({cx, cy - 1.3 * hh});
    roofedSquare.lineTo({cx + hw, cy - hh});
    roofedSquare.close();

    // Device pixels of the view's own coordinates.
    context->saveGState();
    // Shrinking by 1 / s brings the pixel path back to points, and it makes the line width of 2
    // equal two device pixels.
    context->concatCTM(cg::AffineTransform::makeScale(1 / s, 1 / s));
    context->setFillColor(ui::layerColor(ui::Color::white()));
    context->setStrokeColor(ui::layerColor(ui::Color::black()));
    context->setLineWidth(2);
    context->fillPath(roofedSquare);
    context->strokePath(roofedSquare);
    context->restoreGState();
}

}  // namespace wyvo
