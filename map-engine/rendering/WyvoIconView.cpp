/*
 * Draws an icon view's shapes and restyles them. drawIconWithStyle picks the custom style,
 * completing a sizeless one with the parent's size. It then hands each layer-tagged shape its
 * layer style, scales the view against the parent's size and queues a redraw, in which drawRect
 * strokes and fills the shapes. The shape list is guarded by shapesMutex_, and readers get a copy
 * taken under it, so the drawing loop runs without the lock. setIsAnimated drives a scale pulse on
 * the layer, which drawIconWithStyle removes again.
 */
#include "map-engine/rendering/WyvoIconView.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"
#include "platform/graphics/Animation.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {

WyvoIconView::WyvoIconView(const cg::Rect& frame, std::shared_ptr<WyvoSVGParser> parent,
                           std::vector<ShapeRef> arrayOfShapes)
    : WyvoItemView(frame), linkToParent_(std::move(parent)), arrayOfShapes_(std::move(arrayOfShapes)) {}

WyvoIconView::~WyvoIconView() {
    // A view being destroyed has no superview left to leave; the rest of cleanUp applies.
    std::lock_guard lock(shapesMutex_);
    arrayOfShapes_.clear();
    linkToParent_.reset();
}

std::vector<ShapeRef> WyvoIconView::arrayOfShapes() const {
    std::lock_guard lock(shapesMutex_);
    // Returned by value: callers iterate a snapshot after the lock is released, and a later
    // setShapes leaves it unchanged.
    return arrayOfShapes_;
}

void WyvoIconView::setShapes(const std::vector<ShapeRef>& shapes) {
    std::lock_guard lock(shapesMutex_);
    arrayOfShapes_ = shapes;
}

void WyvoIconView::cleanUp() {
    {
        std::lock_guard lock(shapesMutex_);
        arrayOfShapes_.clear();
    }
    // The inner scope releases the lock first, so the shape list is not held locked while the view
    // leaves its superview.
    removeFromSuperview();
    linkToParent_.reset();
}

void WyvoIconView::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = ui::UIGraphicsGetCurrentContext();
    if (!context) return;
    for (const ShapeRef& shape : arrayOfShapes()) {
        // Shapes lacking a path or a style are skipped rather than drawn with the previous shape's
        // settings.
        if (!shape || !shape->bezierPath || !shape->SVGstyle) continue;
        const WyvoStyle& style = *shape->SVGstyle;
        // Line settings belong to each path (the defaults otherwise); colours to the context.
        context->setLineWidth(style.hasLineWidth() ? style.getLineWidth() : 1.0);
        context->setLineJoin(style.hasLineJoin() ? static_cast<ca::LineJoin>(style.getLineJoin())
                                                 : ca::LineJoin::miter);
        context->setMiterLimit(style.hasMiterLimit() ? style.getMiterLimit() : 10.0);
        // A colour that is flagged but missing (unreadable in the sheet) paints nothing rather than
        // whatever colour the previous shape left in the context.
        const bool stroke = style.hasStrokeColor() && style.getStrokeColor().has_value();
        const bool fill = style.hasFillColor() && style.getFillColor().has_value();
        // Both use the same path, so the fill paints over the inner half of the stroke.
        if (stroke) {
            context->setStrokeColor(ui::layerColor(*style.getStrokeColor()));
            context->strokePath(*shape->bezierPath);
        }
        if (fill) {
            context->setFillColor(ui::layerColor(*style.getFillColor()));
            context->fillPath(*shape->bezierPath, cg::FillRule::nonZero);
        }
    }
}

void WyvoIconView::drawIconWithStyle(const WyvoIconStyleRef& style) {
    layer()->removeAllAnimations();
    // Without a parent both sizes are 0, so sizeless styles are completed as 0×0 and the scaling
    // below is skipped.
    const float parentWidth = linkToParent_ ? linkToParent_->width() : 0.0f;
    const float parentHeight = linkToParent_ ? linkToParent_->height() : 0.0f;
    if (style) {
        // Both optionals must be present for the style to be kept as given.
        if (style->width && style->height) {
            customStyle = style;
        } else {
            // A sizeless style may be shared by icons of other sizes: this icon keeps its own completed
            // copy and the given style stays as it was.
            auto own = std::make_shared<WyvoIconStyle>(*style);
            own->width = static_cast<double>(parentWidth);
            own->height = static_cast<double>(parentHeight);
            customStyle = std::move(own);
        }
    } else if (customStyle && !(customStyle->width && customStyle->height)) {
        auto own = std::make_shared<WyvoIconStyle>(*customStyle);
        own->width = static_cast<double>(parentWidth);
        own->height = static_cast<double>(parentHeight);
        customStyle = std::move(own);
    }

    for (const ShapeRef& shape : arrayOfShapes()) {
        if (!shape) continue;
        // Shapes without an iconLayer entry, or with another layer name, keep their current style.
        const ns::Value* layerName = shape->meta.find("iconLayer");
        if (!layerName) continue;
        // Lowercased, so "Foreground" matches too.
        const std::string name = ns::lowercase(layerName->stringValue());
        if (name == "background")
            shape->setSVGStyle(style ? style->backgroundStyle : nullptr);
        else if (name == "middleground")
            shape->setSVGStyle(style ? style->middlegroundStyle : nullptr);
        else if (name == "foreground")
            shape->setSVGStyle(style ? style->foregroundStyle : nullptr);
    }

    if (style && style->width && style->height) {
        // A parent without a size gives no scale: the transform stays as it is.
        const float sx = static_cast<float>(*style->width) / parentWidth;
        const float sy = static_cast<float>(*style->height) / parentHeight;
        if (parentWidth != 0 && parentHeight != 0 && std::isfinite(sx) && std::isfinite(sy))
            setTransform(cg::AffineTransform::makeScale(sx, sy));
    }

    // Only a weak reference goes into the block, so if the view is gone before the main queue runs
    // it, no redraw is asked for.
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf] {
        if (auto self = weakSelf.lock()) self->setNeedsDisplay();
    });
}

void WyvoIconView::resetIconStyle() {
    // Without a parent this is drawIconWithStyle(nullptr), which clears the layer styles.
    drawIconWithStyle(linkToParent_ ? linkToParent_->defaultStyles() : nullptr);
}

void WyvoIconView::setIsAnimated(bool animated, float scale) {
    animatedState_ = animated;
    if (animated) {
        auto pulse = ca::BasicAnimation::animationWithKeyPath("transform.scale");
        pulse->fromValue = 1.0;
        pulse->toValue = static_cast<double>(scale);
        pulse->duration = 1;
        // With a one-second duration and autoreverse, one grow-and-shrink cycle takes two seconds.
        pulse->autoreverses = true;
        pulse->repeatCount = ca::Animation::kRepeatForever;
        pulse->timingFunction = ca::TimingFunction::easeInEaseOut;
        layer()->addAnimation(pulse, "animateScale");
    } else {
        layer()->removeAllAnimations();
    }
    setNeedsDisplay();
}

}  // namespace wyvo
