// The canvas's zooming, scrolling and rotation, and the map moves the engine asks for.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {

namespace {

// Every throttle in this file compares times from this one main run loop clock.
double now() {
    return ns::RunLoop::main().now();
}

// True when `last` is unset or at least `interval` seconds before `t`.
bool isDue(const std::optional<double>& last, double t, double interval) {
    // Example: last 10.00, t 10.05, interval 0.1 gives 0.05 < 0.1, so not due; with no last time
    // it is always due.
    return !last || t - *last >= interval;
}

// The rotation of a view's transform, in radians.
double rotationOf(const ui::View& view) {
    const cg::AffineTransform t = view.transform();
    // For a rotation by θ scaled equally on both axes, a and b are cosθ and sinθ times the scale,
    // so atan2 ignores the zoom and returns θ in (−π, π].
    return std::atan2(t.b, t.a);
}

cg::AffineTransform rotationByDegrees(double degrees) {
    // Example: 90 degrees becomes π/2 radians.
    return cg::AffineTransform::makeRotation(degrees * std::numbers::pi / 180);
}

}  // namespace

// Zooming and scrolling -----------------------------------------------------------------------------------

std::shared_ptr<ui::View> WyvoCanvas::viewForZoomingInScrollView(ui::ScrollView& /*scrollView*/) {
    return rootView_;
}

void WyvoCanvas::scrollViewDidZoom(ui::ScrollView& /*scrollView*/) {
    // Zoom events closer together than kZoomRefreshInterval are dropped entirely, delegate
    // included; scrollViewDidEndZooming reports the final scale.
    const double t = now();
    if (!isDue(lastScaleFactorChange_, t, kZoomRefreshInterval)) return;
    if (auto delegate = mapDelegate())
        delegate->canvasScrollViewDidZoom(*this, static_cast<float>(zoomScale()));
    handleSVGIconsRotationAndScaleWithSpeed(0.1);
    handleAllRotationAndScale();
    // Labels have their own, separate throttle on top of this one.
    executeRotationsScale();
    // Stamped only after a pass that ran, so the interval counts from the last refresh, not the
    // last event.
    lastScaleFactorChange_ = t;
}

void WyvoCanvas::scrollViewDidEndZooming(ui::ScrollView& /*scrollView*/,
                                         const std::shared_ptr<ui::View>& /*view*/, double /*scale*/) {
    // Unthrottled, so the resting zoom always gets a full refresh.
    handleAllRotationAndScale();
    // Cleared first so that the last label pass of the zoom is never skipped by its own throttle.
    lastLabelChange_.reset();
    handleLabelsRotationAndScale();
    // A zoom event arriving just after the end is throttled against this time.
    lastScaleFactorChange_ = now();
    if (auto delegate = mapDelegate()) {
        const auto scale = static_cast<float>(zoomScale());
        // Both calls carry the same final scale, so a delegate that missed throttled events still
        // sees it.
        delegate->canvasScrollViewDidZoom(*this, scale);
        delegate->canvasScrollViewDidEndZoom(*this, scale);
    }
}

cg::Rect WyvoCanvas::scrollableContentRect() const {
    // Once the base view is rotated or scaled, its frame is the bounding box of the transformed
    // map, so scrolling covers that box in canvas coordinates.
    if (!baseView_ || !rootView_ || baseView_->transform().isIdentity())
        return ui::ScrollView::scrollableContentRect();
    return rootView_->convertRectToView(baseView_->frame(), this);
}

void WyvoCanvas::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto delegate = mapDelegate()) delegate->canvasScrollViewDidScroll(*this, scrollView);
}

void WyvoCanvas::scrollViewWillBeginDragging(ui::ScrollView& /*scrollView*/) {
    // Stops in-flight moves, such as a setMapTransform animation, from fighting the user's pan.
    stopTrackingUserLocation();
    layer()->removeAllAnimations();
    if (baseView_) baseView_->layer()->removeAllAnimations();
}

// Refreshing what is placed on the map -----------------------------------------------------------------

void WyvoCanvas::handleAllRotationAndScale() {
    handleSVGIconsRotationAndScaleWithSpeed(0.1);
    handleComponentRotationAndScale(false);
    handleItemRotationAndScale();
    handleUserLocationRotationAndScale();
}

void WyvoCanvas::executeRotationsScale() {
    const double t = now();
    // handleAllRotationAndScale leaves labels alone; they refresh only here, at most once per
    // kLabelRefreshInterval.
    if (!isDue(lastLabelChange_, t, kLabelRefreshInterval)) return;
    handleLabelsRotationAndScale();
    lastLabelChange_ = t;
}

// Rotation -----------------------------------------------------------------------------------

void WyvoCanvas::rotationGesture(ui::GestureRecognizer& recognizer) {
    auto* rotation = dynamic_cast<ui::RotationGestureRecognizer*>(&recognizer);
    if (!rotation || !baseView_) return;
    const double t = now();
    // Decided before any state handling, so one timestamp governs this whole event.
    const bool due = isDue(lastRotationFactorChange_, t, kRotationRefreshInterval);
    adjustAnchorPointForGestureRecognizer(recognizer);

    switch (recognizer.state()) {
        case ui::GestureRecognizerState::ended:
            // On release the pivot moved at gesture start is put back to the centre without
            // shifting the map.
            setOffsetOfBaseView();
            break;
        case ui::GestureRecognizerState::changed: {
            const double step = rotation->rotation();
            // Applied relative to the current transform because the recogniser's rotation is reset
            // to the step since the previous event.
            baseView_->setTransform(baseView_->transform().rotate(step));
            if (due) {
                handleAllRotationAndScale();
                executeRotationsScale();
                lastRotationFactorChange_ = t;
                // Only the step of a refreshed event is kept here, not the total.
                rotationAngle_ = static_cast<float>(step);
            }
            rotation->setRotation(0);  // each event carries only the step since the last one
            // Runs on every changed event, throttled or not, so canvasAngle_ sums every step.
            updateCanvasAngle(step);
            break;
        }
        default:
            break;
    }
}

void WyvoCanvas::adjustAnchorPointForGestureRecognizer(ui::GestureRecognizer& recognizer) {
    // Only at gesture start; moving the pivot mid-gesture would make the map jump.
    if (recognizer.state() != ui::GestureRecognizerState::began || !baseView_ || !rootView_) return;
    const cg::Size size = baseView_->bounds().size;
    // Guards the divisions below against a zero or NaN size.
    if (!(size.width > 0) || !(size.height > 0)) return;
    const cg::Point inBase = recognizer.locationInView(baseView_.get());
    const cg::Point inRoot = recognizer.locationInView(rootView_.get());
    // The pivot sits under the fingers: touch (250, 200) in bounds 1000 × 800 gives anchor (0.25,
    // 0.25).
    baseView_->setAnchorPoint({inBase.x / size.width, inBase.y / size.height});
    // Changing the anchor moves the frame; placing the centre at the same touch point in root
    // coordinates keeps the map still.
    baseView_->setCenter(inRoot);
}

void WyvoCanvas::updateCanvasAngle(double radians) {
    float angle = static_cast<float>(canvasAngle_ + radians * kDegreesPerRadian);
    // One correction per call: 350 + 20 = 370 becomes 10, −5 becomes 355, and exactly 360 is kept.
    if (angle > 360) {
        angle -= 360;
    } else if (angle < 0) {
        angle += 360;
    }
    canvasAngle_ = angle;
    if (auto delegate = mapDelegate()) delegate->canvasScrollViewDidRotateByDegrees(*this, canvasAngle_);
}

void WyvoCanvas::setOffsetOfBaseView() {
    if (!baseView_ || !rootView_) return;
    // The map point under the canvas's top-left corner, remembered before the anchor and centre
    // change.
    const cg::Point topLeft = convertPointToView(contentOffset(), baseView_.get());
    baseView_->setAnchorPoint({0.5, 0.5});
    const cg::Rect rootBounds = rootView_->bounds();
    baseView_->setCenter({rootBounds.midX(), rootBounds.midY()});
    // The same map point after re-centring, brought back to canvas coordinates, so scrolling there
    // keeps the view in place.
    const cg::Point inRoot = baseView_->convertPointToView(topLeft, rootView_.get());
    const cg::Point offset = rootView_->convertPointToView(inRoot, this);
    // An offset left of or above the content is brought back to its edge.
    setContentOffset({std::max(0.0, offset.x), std::max(0.0, offset.y)});
    handleAllRotationAndScale();
}

// Moving the map on request
// -----------------------------------------------------------------------------------

void WyvoCanvas::fitBoundsInView(const cg::Rect& rect) {
    // A zero-area rect passes when only one side is zero.
    if (rect.isNull() || (rect.size.width == 0 && rect.size.height == 0)) return;
    if (!baseView_ || !rootView_) return;
    // Setting the current offset again halts any deceleration before the zoom.
    setContentOffset(contentOffset());  // stops any scrolling
    // rect is in base view coordinates; zoomToRect works in the zooming root view's.
    zoomToRect(baseView_->convertRectToView(rect, rootView_.get()), false);
    handleAllRotationAndScale();
}

void WyvoCanvas::setZoomScaleMin(float minimum, float maximum) {
    // The weak pointer lets the canvas be destroyed before the queued block runs, which then does
    // nothing.
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    ns::MainQueue::async([weak, minimum, maximum] {
        if (auto canvas = weak.lock()) {
            canvas->setMinimumZoomScale(minimum);
            canvas->setMaximumZoomScale(maximum);
        }
    });
}

void WyvoCanvas::setMapTransform(const WyvoTransformRef& transform) {
    if (!transform || !baseView_) return;
    // A value copy, so the animation reads the request as it was at this call.
    const WyvoTransform request = *transform;
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    ui::View::animateWithDuration(
        request.duration, 0, ui::ViewAnimationOptions::allowUserInteraction,
        [&] {
            // Both x and y are needed; the map is re-centred there while its current rotation is
            // kept.
            if (request.x && request.y)
                setAnchorPoint({*request.x, *request.y}, baseView_,
                               static_cast<float>(rotationOf(*baseView_) * kDegreesPerRadian));
            if (request.scale && *request.scale > 0) setZoomScale(*request.scale);
            // Without a rotation, only the pan and zoom above are animated.
            if (!request.rotation) return;
            if (request.centerPoint) {
                // Cleared first so frame is the unrotated size that centerPoint is divided by.
                baseView_->setTransform(cg::AffineTransform::identity());
                const cg::Rect f = baseView_->frame();
                if (f.size.width > 0 && f.size.height > 0)
                    baseView_->setAnchorPoint(
                        {request.centerPoint->x / f.size.width, request.centerPoint->y / f.size.height});
            } else {
                // The map point in the middle of the canvas becomes the pivot.
                const cg::Rect b = bounds();
                const cg::Point middle = convertPointToView({b.midX(), b.midY()}, baseView_.get());
                // setAnchorPoint also scrolls this point to the middle before rotating.
                setAnchorPoint(middle, baseView_, static_cast<float>(*request.rotation));
            }
            // The rotation is absolute, not added to the current one; canvasAngle_ is set
            // unwrapped and no delegate is told.
            baseView_->setTransform(rotationByDegrees(*request.rotation));
            canvasAngle_ = static_cast<float>(*request.rotation);
        },
        [weak](bool /*finished*/) {
            if (auto canvas = weak.lock()) {
                // Once the animation settles, everything including labels is refreshed without
                // throttling.
                canvas->handleAllRotationAndScale();
                canvas->handleLabelsRotationAndScale();
            }
        });
}

void WyvoCanvas::resetMapTransform() {
    if (!baseView_) return;
    // Rotation is cleared first so the frame read next is unrotated.
    baseView_->setTransform(rotationByDegrees(0));
    canvasAngle_ = 0;
    const cg::Rect f = baseView_->frame();
    // A zero-size rect at the frame's middle centres the map before the fixed 0.5 zoom is applied.
    zoomToRect(cg::Rect::make(f.midX(), f.midY(), 0, 0), false);
    setZoomScale(0.5);
    handleAllRotationAndScale();
}

// The view argument is ignored; baseView_ is always the one moved.
void WyvoCanvas::setAnchorPoint(cg::Point point, const std::shared_ptr<ui::View>& /*view*/, float degrees) {
    if (!baseView_) return;
    const double zoom = zoomScale();
    const cg::Size size = bounds().size;
    // Centres point (unzoomed content coordinates): point (400, 300), zoom 2, bounds 375 × 667
    // gives offset (612.5, 266.5).
    setContentOffset({point.x * zoom - size.width / 2, point.y * zoom - size.height / 2});

    // Identity first so frame and the anchor fraction are computed on the unrotated map.
    baseView_->setTransform(cg::AffineTransform::identity());
    const cg::Rect visible = getVisibleRect();
    const cg::Rect f = baseView_->frame();
    if (f.size.width > 0 && f.size.height > 0) {
        baseView_->setAnchorPoint({visible.midX() / f.size.width, visible.midY() / f.size.height});
        // The anchor moved the frame; move it back so that nothing jumps.
        const cg::Point moved = baseView_->frame().origin;
        const cg::Point c = baseView_->center();
        baseView_->setCenter({c.x - (moved.x - f.origin.x), c.y - (moved.y - f.origin.y)});
    }
    // The rotation now turns around the visible centre.
    baseView_->setTransform(rotationByDegrees(degrees));
}

cg::Point WyvoCanvas::applyTransform(const cg::AffineTransform& t, cg::Point p) {
    // Example: a 90° rotation (a 0, b 1, c −1, d 0) maps (1, 0) to (0, 1).
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

void WyvoCanvas::zoomToPoint(cg::Point point, double scale, bool animated) {
    // Clamped into the scroll view's zoom limits before validation; a non-finite or non-positive
    // result or point returns without moving.
    const double clamped = std::min(std::max(scale, minimumZoomScale()), maximumZoomScale());
    const double zoom = zoomScale();
    if (!std::isfinite(clamped) || !(clamped > 0) || !std::isfinite(point.x) || !std::isfinite(point.y))
        return;
    const cg::Point offset = contentOffset();
    // A canvas point becomes an unzoomed content point: point (100, 200), offset (300, 400), zoom
    // 2 gives (200, 300).
    const cg::Point centre{(point.x + offset.x) / zoom, (point.y + offset.y) / zoom};
    // The rect the canvas shows at the new scale: frame 375 × 667 at scale 3 is 125 × 222.3,
    // centred on that point.
    const cg::Size size{frame().size.width / clamped, frame().size.height / clamped};
    const cg::Rect rect{{centre.x - size.width / 2, centre.y - size.height / 2}, size};
    if (!animated) {
        zoomToRect(rect, false);
        return;
    }
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    // Lasts 0.55 seconds with no delay.
    ui::View::animateWithDuration(
        0.55, 0, 1.0, 0.6, ui::ViewAnimationOptions::allowUserInteraction, [&] { zoomToRect(rect, false); },
        [weak, clamped](bool /*finished*/) {
            auto canvas = weak.lock();
            if (!canvas) return;
            // Reports the clamped scale to the scroll view's delegate, so end-of-zoom handling
            // also runs after this programmatic zoom.
            if (auto delegate = canvas->delegate())
                delegate->scrollViewDidEndZooming(*canvas, canvas->zoomingView(), clamped);
        });
}

}  // namespace wyvo
