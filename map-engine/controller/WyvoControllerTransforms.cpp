// The map controller: moving the map.
#include <memory>

#include "map-engine/controller/WyvoController.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

// Returns before the transform is applied, because the work is posted to the main queue. The block
// holds the canvas weakly, so it does nothing if the canvas is gone by the time it runs.
void WyvoController::setMapTransform(const WyvoTransformRef& transform) {
    std::weak_ptr<WyvoCanvas> canvas = stage_;
    ns::MainQueue::async([canvas, transform] {
        if (auto stage = canvas.lock()) stage->setMapTransform(transform);
    });
}

// Posted to the main queue like setMapTransform, and it also does nothing if the canvas no longer
// exists when the block runs.
void WyvoController::resetMapTransform() {
    std::weak_ptr<WyvoCanvas> canvas = stage_;
    ns::MainQueue::async([canvas] {
        if (auto stage = canvas.lock()) stage->resetMapTransform();
    });
}

// Unlike the transform setters, this runs at once on the calling thread, and does nothing without
// a canvas.
void WyvoController::fitBoundsInView(const cg::Rect& rect) {
    if (stage_) stage_->fitBoundsInView(rect);
}

// A positive duration runs the immediate overload inside a linear view animation with no delay;
// the block holds the controller weakly. A zero or negative duration fits at once.
void WyvoController::fitBoundsInView(const cg::Rect& rect, double duration) {
    if (duration > 0) {
        std::weak_ptr<WyvoController> weakSelf = weak_from_this();
        ui::View::animateWithDuration(duration, 0, ui::ViewAnimationOptions::curveLinear, [weakSelf, rect] {
            if (auto self = weakSelf.lock()) self->fitBoundsInView(rect);
        });
    } else {
        fitBoundsInView(rect);
    }
}

void WyvoController::setMinScale(double minScale, double maxScale) {
    if (stage_) stage_->setZoomScaleMin(static_cast<float>(minScale), static_cast<float>(maxScale));
}

// A positive fraction grows the zoom by that share; a negative one shrinks it by half that share.
// At zoom 2, 0.2 gives 2.4 and -0.2 gives 1.8; 0 keeps 2. The result is rounded through float and
// applied asynchronously through setMapTransform, with a duration of 0.3 when none above zero is
// given.
void WyvoController::scaleMapByPercent(double fraction, double duration) {
    if (!stage_) return;
    const double zoom = stage_->zoomScale();
    double scale = zoom;
    if (fraction > 0)
        scale = zoom + zoom * fraction;
    else if (fraction < 0)
        scale = zoom + zoom * fraction * 0.5;  // zooming out goes half as fast
    setMapTransform(std::make_shared<WyvoTransform>(std::nullopt, std::nullopt,
                                                    static_cast<double>(static_cast<float>(scale)),
                                                    std::nullopt, std::nullopt, duration > 0 ? duration : 0.3));
}

}  // namespace wyvo
