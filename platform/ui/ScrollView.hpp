#pragma once
// A view that scrolls and zooms its content, in the platform's manner.
//
// Scrolling: the content offset is the origin of the view's bounds, so the content (the subviews) moves
// the other way. Setting it in code is not limited to the content; moves made by dragging are kept
// within [0, content size - bounds size] in each direction. A subclass whose content reaches outside
// that (a view turned inside the zooming view) names the part to keep within (scrollableContentRect);
// an offset is then kept within [its origin, its far edge - bounds size], its origin where it is
// smaller than the bounds.
//
// Zooming: the delegate names the zooming view (viewForZoomingInScrollView). A zoom scale z gives that
// view the transform scale(z), places its frame at the origin of the content and makes the content size
// its bounds size times z. The zoom scale is kept between the minimum and the maximum; it is stored even
// while there is no zooming view and applied to the zooming view at the next zoom. Zooms keep the
// content offset within the content. Each zoom tells the delegate scrollViewDidZoom; a zoom that ends
// (an animated one, or a pinch) also scrollViewDidEndZooming.
//
// Animated changes run as view animation blocks of kAnimationDuration seconds: the model changes at once
// and the block is recorded (ViewAnimation). Main thread only.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/View.hpp"

namespace ui {

class ScrollView;

// Every method is optional: the defaults do nothing (and name no zooming view).
class ScrollViewDelegate {
  public:
    virtual ~ScrollViewDelegate() = default;
    virtual std::shared_ptr<View> viewForZoomingInScrollView(ScrollView& /*scrollView*/) { return nullptr; }
    virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidZoom(ScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndZooming(ScrollView& /*scrollView*/, const std::shared_ptr<View>& /*view*/,
                                         double /*scale*/) {}
    virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
};

class ScrollView : public View {
  public:
    static constexpr double kAnimationDuration = 0.3;

    ScrollView();
    explicit ScrollView(const cg::Rect& frame);
    ~ScrollView() override;

    // Held weakly.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Scrolling. Every change of the offset tells the delegate scrollViewDidScroll.
    cg::Point contentOffset() const { return bounds().origin; }
    void setContentOffset(cg::Point offset, bool animated = false);
    cg::Size contentSize() const { return contentSize_; }
    void setContentSize(cg::Size size) { contentSize_ = size; }

    // Zooming. Scales that are not positive and finite are refused; others are brought into
    // [minimumZoomScale, maximumZoomScale].
    double zoomScale() const { return zoomScale_; }
    // Zooms about the middle of the visible part of the content.
    void setZoomScale(double scale, bool animated = false);
    double minimumZoomScale() const { return minimumZoomScale_; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    // Limits that are not finite or are negative are refused. A zoom scale outside new limits stays until
    // the next zoom.
    void setMinimumZoomScale(double scale);
    void setMaximumZoomScale(double scale);
    // Zooms so that `rect` (in the zooming view's coordinates) fits the bounds, at the largest scale that
    // shows all of it within the limits (a side of length 0 sets no bound), and centres it as far as the
    // content allows. A null rectangle does nothing.
    void zoomToRect(const cg::Rect& rect, bool animated);
    // The delegate's zooming view, or null.
    std::shared_ptr<View> zoomingView();

    bool showsHorizontalScrollIndicator() const { return showsHorizontalScrollIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalScrollIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalScrollIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalScrollIndicator_ = shows; }

    // The scroll view's own recognisers. While the pan recogniser is disabled, dragging moves nothing
    // and tells the delegate nothing; while the pinch recogniser is disabled, pinching likewise.
    const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const {
        return panGestureRecognizer_;
    }
    const std::shared_ptr<PinchGestureRecognizer>& pinchGestureRecognizer() const {
        return pinchGestureRecognizer_;
    }

    // Touches on the scroll view itself, as the touch system (or a test) reports them.
    // A drag step moves the content with the finger (the offset by -translation, kept within the
    // content); the first step of a drag tells the delegate scrollViewWillBeginDragging.
    void dragBy(cg::Vector translation);
    void endDragging();
    bool isDragging() const { return dragging_; }
    // A pinch step: zoom to `scale`, keeping the content point under `location` (in this view's bounds
    // coordinates) where it is. endPinching tells the delegate scrollViewDidEndZooming.
    void pinch(double scale, cg::Point location);
    void endPinching();
    bool isZooming() const { return zooming_; }

  protected:
    // The part of the content, in this view's bounds coordinates, that drags and zooms keep the visible
    // part within: by default the content size from the origin.
    virtual cg::Rect scrollableContentRect() const;

  private:
    double clampedScale(double scale) const;
    cg::Point clampedOffset(cg::Point offset) const;
    // Gives the zooming view the scale and sets the content size; false without a zooming view.
    bool applyZoom(double scale);
    void moveContentOffset(cg::Point offset);
    void zoomAbout(double scale, cg::Point contentPoint, cg::Point onScreen);
    void tellDidZoom();
    void tellDidEndZooming();
    // Runs `change` at once, or inside an animation block when `animated` (then `finish` runs when the
    // block completes).
    void perform(bool animated, const std::function<void()>& change, std::function<void()> finish = {});

    std::weak_ptr<ScrollViewDelegate> delegate_;
    cg::Size contentSize_;
    double zoomScale_ = 1;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    bool showsHorizontalScrollIndicator_ = true;
    bool showsVerticalScrollIndicator_ = true;
    bool dragging_ = false;
    bool zooming_ = false;
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer_ = std::make_shared<PanGestureRecognizer>();
    std::shared_ptr<PinchGestureRecognizer> pinchGestureRecognizer_ =
        std::make_shared<PinchGestureRecognizer>();
};

using ScrollViewRef = std::shared_ptr<ScrollView>;

}  // namespace ui
