/*
 * A zoomable, rotatable scroll view showing one floor map at a time. create() must be used, since
 * setupCanvas needs shared_from_this, which works only once the shared_ptr exists; setup sets zoom
 * limits, makes the canvas its own scroll delegate and installs the gestures. showMap swaps the
 * map under a fresh root and base view while keeping offset, zoom, anchor, centre and rotation,
 * then refreshes icons and labels; layout and hierarchy callbacks rerun the label pass.
 */
#include "map-engine/rendering/WyvoCanvas.hpp"

#include <algorithm>
#include <utility>

#include "map-engine/rendering/WyvoIconView.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

std::shared_ptr<WyvoCanvas> WyvoCanvas::create(const cg::Rect& frame) {
    std::shared_ptr<WyvoCanvas> canvas(new WyvoCanvas(frame));
    canvas->setupCanvas();
    return canvas;
}

WyvoCanvas::WyvoCanvas(const cg::Rect& frame) : ui::ScrollView(frame) {}

WyvoCanvas::~WyvoCanvas() = default;

void WyvoCanvas::setupCanvas() {
    restrictBounds_ = cg::Rect::zero();
    setMinimumZoomScale(0.3);
    setMaximumZoomScale(20);
    setZoomScale(0.5);

    const auto self = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(self));
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);

    isDoubleTapEnabled_ = false;
    canvasAngle_ = 0;
    visibleLabelLimit_ = 10;
    clusteringZoomScale_ = 5;
    {
        std::lock_guard lock(visibleTextLabelsMutex_);
        visibleTextLabels_.clear();
    }

    const std::weak_ptr<WyvoCanvas> weak = self;
    const std::weak_ptr<ui::GestureRecognizerDelegate> asDelegate = self;
    // Each action holds only a weak canvas, so a recognizer never keeps the canvas alive and a
    // call after its destruction does nothing.
    auto actionOf = [weak](void (WyvoCanvas::*handler)(ui::GestureRecognizer&)) {
        return [weak, handler](ui::GestureRecognizer& recognizer) {
            if (auto canvas = weak.lock()) ((*canvas).*handler)(recognizer);
        };
    };

    rotationGestureRecognizer_ =
        std::make_shared<ui::RotationGestureRecognizer>(actionOf(&WyvoCanvas::rotationGesture));
    rotationGestureRecognizer_->setDelegate(asDelegate);
    addGestureRecognizer(rotationGestureRecognizer_);

    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(actionOf(&WyvoCanvas::handleDoubleTap));
    doubleTap->numberOfTapsRequired = 2;
    doubleTap->numberOfTouchesRequired = 1;
    doubleTap->setDelegate(asDelegate);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>(actionOf(&WyvoCanvas::handleSingleTap));
    singleTap->numberOfTapsRequired = 1;
    singleTap->numberOfTouchesRequired = 1;
    singleTap->setDelegate(asDelegate);
    // The single tap waits for the double tap to fail, so a double tap never first fires the
    // single-tap handler.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>(actionOf(&WyvoCanvas::handleLongPress));
    // Only rotation and the two taps get this delegate, so the pan and long press are not covered
    // by the simultaneity answer below.
    longPress->minimumPressDuration = 2.0;
    auto pan = std::make_shared<ui::PanGestureRecognizer>(actionOf(&WyvoCanvas::handlePanning));
    addGestureRecognizer(pan);
    addGestureRecognizer(singleTap);
    addGestureRecognizer(doubleTap);
    addGestureRecognizer(longPress);
}

void WyvoCanvas::layoutIfNeeded() {
    ui::ScrollView::layoutIfNeeded();
    handleLabelsRotationAndScale();
}

void WyvoCanvas::didMoveToSuperview() {
    ui::ScrollView::didMoveToSuperview();
    handleLabelsRotationAndScale();
}

void WyvoCanvas::didMoveToWindow() {
    ui::ScrollView::didMoveToWindow();
    handleLabelsRotationAndScale();
}

// Showing a map -----------------------------------------------------------------------------------

void WyvoCanvas::showMap(const std::shared_ptr<WyvoBaseLayer>& map) {
    if (!map || map == currentMap_) return;
    {
        std::lock_guard lock(visibleTextLabelsMutex_);
        visibleTextLabels_.clear();
    }

    // What survives the change of floor.
    const cg::Point offset = contentOffset();
    const double zoom = zoomScale();
    const cg::Point anchor = baseView_ ? baseView_->anchorPoint() : cg::Point{};
    const cg::Point centre = baseView_ ? baseView_->center() : cg::Point{};

    const cg::Size mapSize = map->frame().size;
    cg::Size size = mapSize;
    // Example: restrict bounds (100, 50, 400, 300) on a 1000 × 800 map put the map at (-100, -50)
    // with content 400 × 300, so only that window scrolls; zero bounds show the whole map.
    if (restrictBounds_ == cg::Rect::zero()) {
        map->setFrame({{0, 0}, mapSize});
    } else {
        map->setFrame({{-restrictBounds_.origin.x, -restrictBounds_.origin.y}, mapSize});
        size = restrictBounds_.size;
    }
    setContentSize(size);

    cg::AffineTransform rotation = cg::AffineTransform::identity();
    if (baseView_) {
        // Read before the old base view goes, so the rotation carries to the new floor.
        rotation = baseView_->transform();
        removeMapFromCanvas();
        baseView_->removeFromSuperview();
        if (rootView_) rootView_->removeFromSuperview();
    }
    const cg::Rect viewFrame{{0, 0}, size};
    rootView_ = std::make_shared<ui::View>(viewFrame);
    baseView_ = std::make_shared<ui::View>(viewFrame);
    rootView_->addSubview(baseView_);
    addSubview(rootView_);
    baseView_->setTransform(rotation);

    currentMap_ = map;
    baseView_->addSubview(map);

    // Must follow setContentSize, since its ratios are taken from the content size.
    resetMinimumZoomScale();

    setZoomScale(static_cast<float>(zoom));
    setContentOffset(offset);
    baseView_->setAnchorPoint(anchor);
    baseView_->setCenter(centre);

    if (!iconsArray_.empty()) addIconsToMap();

    if (labelType_ == 1) {
        // With clustering on, labels are gathered only above clusteringZoomScale_ (5 after setup);
        // at or below it no pass is scheduled.
        if (!clustering_ || zoomScale() > static_cast<float>(clusteringZoomScale_)) {
            const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
            ns::MainQueue::after(kLabelPassDelay, [weak] {
                if (auto canvas = weak.lock()) {
                    canvas->gatherVisibleLabels();
                    canvas->handleLabelsRotationAndScale();
                }
            });
        }
    } else {
        handleLabelsRotationAndScale();
    }

    handleSVGIconsRotationAndScaleWithSpeed(0.1);
}

void WyvoCanvas::removeMapFromCanvas() {
    if (!baseView_) return;
    // A copy of the list is walked, since each removal changes the base view's subviews.
    const auto subviews = baseView_->subviews();
    for (const auto& subview : subviews) subview->removeFromSuperview();
}

void WyvoCanvas::resetMinimumZoomScale() {
    const double minimum = minimumZoomScale();
    const cg::Size content = contentSize();
    const cg::Rect canvasFrame = frame();
    const float widthRatio =
        content.width == 0 ? 1.0f : static_cast<float>(canvasFrame.size.width / content.width);
    const float heightRatio =
        content.height == 0 ? 1.0f : static_cast<float>(canvasFrame.size.height / content.height);
    // A ratio of 0 or less (a canvas without size) says nothing about the map: the minimum stays.
    std::optional<float> larger;
    for (float ratio : {widthRatio, heightRatio})
        if (ratio > 0) larger = larger ? std::max(*larger, ratio) : ratio;
    if (!larger) return;
    const std::weak_ptr<WyvoCanvas> weak = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    // The larger ratio is the zoom at which the map covers the canvas on both axes, and the
    // minimum only ever drops to it. A 375 × 667 canvas over 5000 × 4000 gives 0.075 and 0.167, so
    // a 0.3 minimum becomes 0.167; over 1000 × 800 it stays 0.3.
    ns::MainQueue::async([weak, ratio = *larger, minimum] {
        if (auto canvas = weak.lock())
            canvas->setMinimumZoomScale(std::min(static_cast<double>(ratio), minimum));
    });
}

void WyvoCanvas::setCanvasLabelType(const ns::Dict& options) {
    labelType_ = options.getInt("labelType");
    clustering_ = options.getBool("clustering");
}

cg::Rect WyvoCanvas::getVisibleRect() const {
    if (!baseView_) return cg::Rect::zero();
    // Maps the canvas's bounds into the base view's coordinate space; a zero rect before any map
    // is shown.
    return convertRectToView(bounds(), baseView_.get());
}

bool WyvoCanvas::shouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& /*recognizer*/,
                                                                    ui::GestureRecognizer& /*other*/) {
    // Lets the rotation and tap recognizers run alongside any other recognizer rather than
    // excluding it.
    return true;
}

}  // namespace wyvo
