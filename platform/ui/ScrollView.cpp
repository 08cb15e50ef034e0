/*
 * Implements scrolling, zooming and the drag and pinch steps of the scroll view. The offset lives
 * in the bounds origin, and in this file only moveContentOffset changes it, telling the delegate
 * each time. setZoomScale, zoomToRect and pinch differ only in which content point they keep and
 * where it should show; each hands these to zoomAbout, which scales the delegate's zooming view
 * through applyZoom, moves the offset and reports scrollViewDidZoom. perform runs a change
 * directly or inside an animation block.
 */
#include "platform/ui/ScrollView.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/graphics/AffineTransform.hpp"

namespace ui {

namespace {

bool isUsableScale(double scale) {
    return std::isfinite(scale) && scale > 0;
}

bool isFinite(cg::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

ScrollView::ScrollView() = default;

ScrollView::ScrollView(const cg::Rect& frame) : View(frame) {}

ScrollView::~ScrollView() = default;

// Scrolling -----------------------------------------------------------------------------------

void ScrollView::setContentOffset(cg::Point offset, bool animated) {
    // Offsets set in code are not clamped; only non-finite ones are refused.
    if (!isFinite(offset)) return;
    perform(animated, [&] { moveContentOffset(offset); });
}

void ScrollView::moveContentOffset(cg::Point offset) {
    const cg::Rect b = bounds();
    // An unchanged offset neither sets the bounds nor tells the delegate.
    if (offset == b.origin) return;
    setBounds({offset, b.size});
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

cg::Rect ScrollView::scrollableContentRect() const {
    return {{0, 0}, contentSize_};
}

cg::Point ScrollView::clampedOffset(cg::Point offset) const {
    const cg::Size b = bounds().size;
    const cg::Rect content = scrollableContentRect();
    const double minX = content.origin.x, minY = content.origin.y;
    // Bounds 390 × 844 over content 1000 × 800 give maxX = 610 and maxY = max(0, -44) = 0, so y is
    // held at 0.
    const double maxX = std::max(minX, minX + content.size.width - b.width);
    const double maxY = std::max(minY, minY + content.size.height - b.height);
    return {std::clamp(offset.x, minX, maxX), std::clamp(offset.y, minY, maxY)};
}

// Zooming -----------------------------------------------------------------------------------

void ScrollView::setMinimumZoomScale(double scale) {
    // A limit of 0 is accepted, but a zoom clamped to it is then refused by the callers'
    // isUsableScale check.
    if (std::isfinite(scale) && scale >= 0) minimumZoomScale_ = scale;
}

void ScrollView::setMaximumZoomScale(double scale) {
    if (std::isfinite(scale) && scale >= 0) maximumZoomScale_ = scale;
}

double ScrollView::clampedScale(double scale) const {
    // The maximum is applied first, so when the minimum is above the maximum the minimum wins:
    // with min 2 and max 1, a scale of 1.5 becomes 2.
    if (scale > maximumZoomScale_) scale = maximumZoomScale_;
    if (scale < minimumZoomScale_) scale = minimumZoomScale_;
    return scale;
}

std::shared_ptr<View> ScrollView::zoomingView() {
    auto d = delegate();
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

bool ScrollView::applyZoom(double scale) {
    // The scale is stored before the zooming view is looked up, so it is kept even when there is
    // none.
    zoomScale_ = scale;
    const std::shared_ptr<View> view = zoomingView();
    if (!view) return false;
    view->setTransform(cg::AffineTransform::makeScale(scale, scale));
    const cg::Rect b = view->bounds();
    const cg::Point a = view->anchorPoint();
    // With anchor (0.5, 0.5), bounds 200 × 100 and scale 2, the centre is (200, 100), which puts
    // the frame's origin at (0, 0); the content size becomes 400 × 200.
    view->setCenter({a.x * b.size.width * scale, a.y * b.size.height * scale});
    contentSize_ = {b.size.width * scale, b.size.height * scale};
    return true;
}

// `contentPoint` is in the zooming view's coordinates; after the zoom it shows at `onScreen` (measured
// from the visible top-left corner), as far as the content allows.
void ScrollView::zoomAbout(double scale, cg::Point contentPoint, cg::Point onScreen) {
    if (!applyZoom(scale)) return;
    // Content point (100, 50) at scale 2, to show at (195, 422), gives offset (5, -322) before
    // clamping.
    moveContentOffset(
        clampedOffset({contentPoint.x * scale - onScreen.x, contentPoint.y * scale - onScreen.y}));
    tellDidZoom();
}

void ScrollView::setZoomScale(double scale, bool animated) {
    if (!isUsableScale(scale)) return;
    scale = clampedScale(scale);
    if (!isUsableScale(scale)) return;
    const cg::Size b = bounds().size;
    const cg::Point o = contentOffset();
    const double old = zoomScale_;
    const cg::Point middle{b.width / 2, b.height / 2};
    // zoomScale_ only ever takes scales that passed isUsableScale, so old is positive. Offset
    // (100, 0) with bounds 390 × 844 at old scale 1 gives the content centre (295, 422).
    const cg::Point centre{(o.x + middle.x) / old, (o.y + middle.y) / old};
    perform(
        animated, [&] { zoomAbout(scale, centre, middle); }, [this] { tellDidEndZooming(); });
}

void ScrollView::zoomToRect(const cg::Rect& rect, bool animated) {
    if (rect.isNull()) return;
    const cg::Rect r = rect.standardized();
    const cg::Size b = bounds().size;
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    // A side of length 0 gives infinity, so the other side decides; when both are 0 the scale
    // falls to the maximum.
    const double sx = r.size.width > 0 ? b.width / r.size.width : unbounded;
    const double sy = r.size.height > 0 ? b.height / r.size.height : unbounded;
    // Bounds 390 × 844 and a 195 × 200 rectangle give sx = 2 and sy = 4.22, so the scale is 2.
    double scale = std::min(sx, sy);
    if (std::isinf(scale)) scale = maximumZoomScale_;
    scale = clampedScale(scale);
    if (!isUsableScale(scale)) return;
    const cg::Point centre{r.midX(), r.midY()};
    perform(
        animated,
        [&] {
            zoomAbout(scale, centre, {b.width / 2, b.height / 2});
        },
        [this] { tellDidEndZooming(); });
}

void ScrollView::tellDidZoom() {
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::tellDidEndZooming() {
    if (auto d = delegate()) d->scrollViewDidEndZooming(*this, zoomingView(), zoomScale_);
}

void ScrollView::perform(bool animated, const std::function<void()>& change, std::function<void()> finish) {
    if (!animated) {
        change();
        return;
    }
    std::function<void(bool)> completion;
    if (finish) {
        // finish runs only if the scroll view still exists when the block completes; the bool the
        // completion receives is ignored.
        completion = [weak = weak_from_this(), finish = std::move(finish)](bool) {
            if (weak.lock()) finish();
        };
    }
    View::animateWithDuration(kAnimationDuration, 0, ViewAnimationOptions::none, change,
                              std::move(completion));
}

// Touches -----------------------------------------------------------------------------------

void ScrollView::dragBy(cg::Vector translation) {
    if (!panGestureRecognizer_->isEnabled()) return;
    if (!std::isfinite(translation.dx) || !std::isfinite(translation.dy)) return;
    if (!dragging_) {
        // Only the first step of a drag tells the delegate; endDragging clears the flag, so the
        // next drag tells it again.
        dragging_ = true;
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    }
    const cg::Point o = contentOffset();
    // The offset moves against the finger: a translation of (10, 0) lowers x by 10.
    moveContentOffset(clampedOffset({o.x - translation.dx, o.y - translation.dy}));
}

void ScrollView::endDragging() {
    dragging_ = false;
}

void ScrollView::pinch(double scale, cg::Point location) {
    if (!pinchGestureRecognizer_->isEnabled()) return;
    if (!isUsableScale(scale) || !isFinite(location)) return;
    scale = clampedScale(scale);
    if (!isUsableScale(scale)) return;
    zooming_ = true;
    const cg::Point o = contentOffset();
    const double old = zoomScale_;
    // location is in bounds coordinates. With offset (50, 0), location (250, 100) and old scale 1,
    // content point (250, 100) should show at (200, 100); at scale 2 the offset becomes (300, 100)
    // before clamping.
    zoomAbout(scale, {location.x / old, location.y / old}, {location.x - o.x, location.y - o.y});
}

void ScrollView::endPinching() {
    // Without a pinch in progress this does nothing and tells the delegate nothing.
    if (!zooming_) return;
    zooming_ = false;
    tellDidEndZooming();
}

}  // namespace ui
