#pragma once
// A view in the platform's manner. A view owns a layer that holds its geometry and look; the layers of
// its subviews live among its layer's sublayers in subview order (other sublayers may sit between
// them). A view holds its subviews strongly and its superview weakly; views are shared objects made with
// std::make_shared. Main thread only.
//
// Geometry: `bounds` is the view's own coordinate space; `center` is where the anchor point sits in the
// superview's space; `transform` turns and scales about the anchor point; `frame` is derived from them
// (the bounding box when the transform is not the identity). Converting points between views goes
// through each view's bounds origin, anchor point, position and transform.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Context.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Layer.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/LayoutAnchor.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace ui {

class View;
class Window;

// The layer of a view: its content is whatever the view's drawRect paints.
class ViewLayer : public ca::Layer, public ca::ContentDrawing {
  public:
    std::shared_ptr<View> view() const { return view_.lock(); }
    void drawContent(cg::Context& context) const override;

  private:
    friend class View;
    std::weak_ptr<View> view_;
};

class View : public std::enable_shared_from_this<View> {
  public:
    View();
    explicit View(const cg::Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The view's layer (never null).
    const std::shared_ptr<ViewLayer>& layer() const;

    // Geometry.
    cg::Rect frame() const { return layer_->frame(); }
    virtual void setFrame(const cg::Rect& frame);
    cg::Rect bounds() const { return layer_->bounds(); }
    virtual void setBounds(const cg::Rect& bounds);
    cg::Point center() const { return layer_->position(); }
    virtual void setCenter(cg::Point center);
    cg::AffineTransform transform() const { return layer_->affineTransform(); }
    virtual void setTransform(const cg::AffineTransform& transform);
    cg::Point anchorPoint() const { return layer_->anchorPoint(); }
    void setAnchorPoint(cg::Point anchor) { layer_->setAnchorPoint(anchor); }

    // Look and behaviour.
    bool isHidden() const { return layer_->isHidden(); }
    void setHidden(bool hidden) { layer_->setHidden(hidden); }
    double alpha() const { return layer_->opacity(); }
    void setAlpha(double alpha);
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // Hierarchy.
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window at the root of the hierarchy, or null.
    std::shared_ptr<Window> window() const;
    bool isDescendantOfView(const View* view) const;  // a view is a descendant of itself

    // Adds on top. A view already among the subviews is only brought to the front; null, the view itself
    // and its ancestors are refused.
    void addSubview(const std::shared_ptr<View>& view);
    // Puts the view at `index` of the subviews (clamped to the count), with the rules of addSubview
    // except that a view already among the subviews moves to that index.
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void bringSubviewToFront(const std::shared_ptr<View>& view);  // not a subview: nothing
    void removeFromSuperview();

    // Hooks, called around every change of superview (also to none) and of window.
    virtual void willMoveToSuperview(const std::shared_ptr<View>& newSuperview);
    virtual void didMoveToSuperview();
    virtual void didMoveToWindow();

    // Layout: a view needs layout when it is made, when its size changes, when its subviews change and
    // when asked. layoutIfNeeded lays out this view (layoutSubviews) when it needs it, then its subviews.
    void setNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    virtual void layoutIfNeeded();
    virtual void layoutSubviews();

    // Drawing: drawRect paints the view's content into UIGraphicsGetCurrentContext() in the view's own
    // coordinates; renderers call it (through the layer) each time they draw the view. setNeedsDisplay
    // marks the view until it is drawn next.
    virtual void drawRect(const cg::Rect& rect);
    void setNeedsDisplay() { needsDisplay_ = true; }
    bool needsDisplay() const { return needsDisplay_; }
    // Pushes the context, draws the view's content and clears the display mark.
    void displayInContext(cg::Context& context);

    // Conversion between the coordinates of this view and another view of the same or another hierarchy;
    // null stands for the window (the root of this view's hierarchy). A null rectangle stays null.
    cg::Point convertPointToView(cg::Point point, const View* view) const;
    cg::Point convertPointFromView(cg::Point point, const View* view) const;
    cg::Rect convertRectToView(const cg::Rect& rect, const View* view) const;
    cg::Rect convertRectFromView(const cg::Rect& rect, const View* view) const;

    // Gesture recognisers attached to this view, in the order they were added. Adding one again does
    // nothing; null is refused. An added recogniser reports this view as its view until it is removed.
    void addGestureRecognizer(const GestureRecognizerRef& recognizer);
    void removeGestureRecognizer(const GestureRecognizerRef& recognizer);
    const std::vector<GestureRecognizerRef>& gestureRecognizers() const { return gestureRecognizers_; }

    // View animation blocks (see ViewAnimation.hpp).
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    static void animateWithDuration(double duration, double delay, ViewAnimationOptions options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});
    // A spring block: damping ratio and initial velocity are recorded with it.
    static void animateWithDuration(double duration, double delay, double springDamping,
                                    double springVelocity, ViewAnimationOptions options,
                                    const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});


    // Tags, touches and layout by constraints (LayoutConstraint.hpp) -------------------------------
    // A number that finds the view with viewWithTag (0 by default).
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // This view when it has the tag, else the first match among the descendants, depth first.
    std::shared_ptr<View> viewWithTag(int tag) const;
    // True when touches can reach the view: neither it nor an ancestor is hidden, nearly transparent
    // (alpha below 0.01) or takes no touches.
    bool receivesTouches() const;
    // The size the view's content wants; kNoIntrinsicMetric in an axis without one (the default).
    static constexpr double kNoIntrinsicMetric = -1;
    virtual cg::Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
    // The smallest size the view's constraints give it around its content, axis by axis: a width or
    // height constraint of its own with a constant; else, for each subview placed by constraints whose
    // two edges are tied to the view's two edges, the subview's natural length (its own constant size,
    // its intrinsic size, or its own fitting size) with the insets, the largest of them; else the view's
    // intrinsic size; else the view's current length.
    cg::Size systemLayoutSizeFitting() const;
    // False: the view's frame is set from the active constraints whose first item it is, at every
    // layout pass of its superview. True (the default): constraints leave its frame alone.
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    // The active constraints whose first item this view is, in activation order.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    LayoutXAxisAnchor leadingAnchor() const { return {anchorOwner(), LayoutAttribute::leading}; }
    LayoutXAxisAnchor trailingAnchor() const { return {anchorOwner(), LayoutAttribute::trailing}; }
    LayoutXAxisAnchor leftAnchor() const { return {anchorOwner(), LayoutAttribute::left}; }
    LayoutXAxisAnchor rightAnchor() const { return {anchorOwner(), LayoutAttribute::right}; }
    LayoutXAxisAnchor centerXAnchor() const { return {anchorOwner(), LayoutAttribute::centerX}; }
    LayoutYAxisAnchor topAnchor() const { return {anchorOwner(), LayoutAttribute::top}; }
    LayoutYAxisAnchor bottomAnchor() const { return {anchorOwner(), LayoutAttribute::bottom}; }
    LayoutYAxisAnchor centerYAnchor() const { return {anchorOwner(), LayoutAttribute::centerY}; }
    LayoutDimension widthAnchor() const { return {anchorOwner(), LayoutAttribute::width}; }
    LayoutDimension heightAnchor() const { return {anchorOwner(), LayoutAttribute::height}; }

  private:
    // True for a window: window() asks this of the root instead of a dynamic cast, which every
    // subview added (two per addition) would pay for.
    virtual bool isWindow() const { return false; }
    std::weak_ptr<View> anchorOwner() const;
    void linkLayer() const;
    void insertAt(const std::shared_ptr<View>& view, std::size_t index);
    void placeLayer(const std::shared_ptr<View>& view, std::size_t index);
    void notifyWindowChange();
    // From this view's bounds coordinates to the root's bounds coordinates, and back.
    cg::Point toRoot(cg::Point point, const View** root) const;
    cg::Point fromRoot(cg::Point point, const View** root) const;

    std::shared_ptr<ViewLayer> layer_;
    std::weak_ptr<View> superview_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<GestureRecognizerRef> gestureRecognizers_;
    std::optional<Color> backgroundColor_;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = true;
    bool needsDisplay_ = false;
    // Tags and constraints.
    int tag_ = 0;
    bool translatesAutoresizingMask_ = true;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;  // active ones whose first item this is
    friend class LayoutConstraint;
    friend class LayoutEngine;
};

using ViewRef = std::shared_ptr<View>;

}  // namespace ui
