/*
 * Keeps each view's subview list in step with its layer's sublayers and reports geometry changes
 * to ViewAnimation. Geometry setters write to the layer first and then compare old and new values,
 * so a change inside an animation block leaves a layer animation behind. Hierarchy edits all go
 * through insertAt and placeLayer, which run the move hooks around the change. A view must be
 * owned by a shared_ptr before it can take subviews, because superview_ and the layer's back link
 * are weak pointers to it. Point conversion walks each view's ancestor chain up to its root and
 * back down.
 */
#include "platform/ui/View.hpp"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/Window.hpp"

namespace ui {

namespace {

using ViewChain = std::vector<std::shared_ptr<const View>>;

}  // namespace

// The layer holds its view weakly, so once the view is gone the layer draws nothing.
void ViewLayer::drawContent(cg::Context& context) const {
    if (auto view = view_.lock()) view->displayInContext(context);
}

// The layer is made here, so layer_ is never null, even before the view is shared.
View::View() : layer_(std::make_shared<ViewLayer>()) {}

// The frame goes straight to the layer, so no animation is recorded; needsLayout_ already starts
// out true.
View::View(const cg::Rect& frame) : View() {
    layer_->setFrame(frame);
}

View::~View() = default;

// The layer learns its view once the view is owned by a shared_ptr: whoever reaches the layer does so
// through layer() or through a superview's addSubview, both of which link it first.
void View::linkLayer() const {
    // The link is set once and later calls return at once. It cannot be made in the constructor,
    // where weak_from_this is still empty.
    if (!layer_->view_.expired()) return;
    if (auto self = std::const_pointer_cast<View>(weak_from_this().lock())) layer_->view_ = self;
}

const std::shared_ptr<ViewLayer>& View::layer() const {
    linkLayer();
    return layer_;
}

// Geometry -----------------------------------------------------------------------------------

void View::setFrame(const cg::Rect& frame) {
    // The old values are captured before the layer changes so that recordChange gets both ends. A
    // move that keeps the size records "position" only and does not mark layout.
    if (frame.isNull()) return;
    const cg::Rect oldBounds = layer_->bounds();
    const cg::Point oldPosition = layer_->position();
    layer_->setFrame(frame);
    if (layer_->position() != oldPosition)
        ViewAnimation::recordChange(*layer_, "position", oldPosition, layer_->position());
    if (layer_->bounds() != oldBounds)
        ViewAnimation::recordChange(*layer_, "bounds", oldBounds, layer_->bounds());
    if (layer_->bounds().size != oldBounds.size) setNeedsLayout();
}

// Unlike setFrame, a null rectangle is not refused here.
void View::setBounds(const cg::Rect& bounds) {
    const cg::Rect oldBounds = layer_->bounds();
    layer_->setBounds(bounds);
    if (bounds != oldBounds) ViewAnimation::recordChange(*layer_, "bounds", oldBounds, bounds);
    if (bounds.size != oldBounds.size) setNeedsLayout();
}

void View::setCenter(cg::Point center) {
    const cg::Point oldPosition = layer_->position();
    layer_->setPosition(center);
    if (center != oldPosition) ViewAnimation::recordChange(*layer_, "position", oldPosition, center);
}

// The layer keeps a 3D transform, so the comparison is made on that form after the affine one is
// applied.
void View::setTransform(const cg::AffineTransform& transform) {
    const ca::Transform3D old = layer_->transform();
    layer_->setAffineTransform(transform);
    if (layer_->transform() != old)
        ViewAnimation::recordChange(*layer_, "transform", old, layer_->transform());
}

void View::setAlpha(double alpha) {
    const double old = layer_->opacity();
    // Opacity is stored as a float and compared after the write. For example, setting 0.5 when the
    // opacity is already 0.5f records nothing.
    layer_->setOpacity(static_cast<float>(alpha));
    if (layer_->opacity() != old)
        ViewAnimation::recordChange(*layer_, "opacity", old, double{layer_->opacity()});
}

void View::setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    // The view keeps its own Color, and the layer gets the converted value or none.
    layer_->setBackgroundColor(color ? std::optional<ca::Color>(layerColor(*color)) : std::nullopt);
}

// Hierarchy -----------------------------------------------------------------------------------

std::shared_ptr<Window> View::window() const {
    // A view with no superview is its own root, and it has a window only if it is one.
    std::shared_ptr<View> top = superview();
    if (!top) {
        if (!isWindow()) return nullptr;
        // If the view is not shared-owned, the lock yields null and so does this method.
        return std::static_pointer_cast<Window>(std::const_pointer_cast<View>(weak_from_this().lock()));
    }
    while (auto up = top->superview()) top = std::move(up);
    return top->isWindow() ? std::static_pointer_cast<Window>(top) : nullptr;
}

bool View::isDescendantOfView(const View* view) const {
    // A view counts as a descendant of itself.
    if (!view) return false;
    if (view == this) return true;
    for (auto up = superview(); up; up = up->superview())
        if (up.get() == view) return true;
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view) return;
    // Adding a view again to the same superview only reorders it, with no hooks and no layout
    // mark.
    if (view->superview().get() == this) {
        bringSubviewToFront(view);
        return;
    }
    insertAt(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, std::size_t index) {
    if (!view) return;
    // A move within the list runs no hooks and marks no layout. The index is clamped after the
    // erase: for [a,b,c], moving a to 5 gives [b,c] and then index 2, so the result is [b,c,a].
    if (view->superview().get() == this) {
        const auto it = std::find(subviews_.begin(), subviews_.end(), view);
        if (it == subviews_.end()) return;
        subviews_.erase(it);
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
        placeLayer(view, index);
        return;
    }
    insertAt(view, index);
}

void View::insertAt(const std::shared_ptr<View>& view, std::size_t index) {
    // Refusing this view and its ancestors keeps the tree free of cycles of strong pointers.
    if (view.get() == this || isDescendantOfView(view.get())) return;
    // A shared self is needed because the subview's superview_ is a weak pointer to us.
    const std::shared_ptr<View> self = weak_from_this().lock();
    if (!self) {
        ns::log("View: a view that is not held by a shared_ptr cannot take subviews");
        return;
    }
    // Both layers are linked before attaching, so drawing through the layer tree reaches the
    // views.
    linkLayer();
    view->linkLayer();
    // The window is read before the move so that a change can be detected after it.
    const std::shared_ptr<Window> oldWindow = view->window();
    view->willMoveToSuperview(self);
    // The old superview loses the view from its list here; its layer leaves the old superlayer in
    // placeLayer.
    if (auto old = view->superview()) {
        auto& list = old->subviews_;
        list.erase(std::remove(list.begin(), list.end(), view), list.end());
        old->setNeedsLayout();
    }
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->superview_ = self;
    placeLayer(view, index);
    setNeedsLayout();
    // A move between two views of one window sends no didMoveToWindow.
    if (window() != oldWindow) view->notifyWindowChange();  // the view's window is now ours
    view->didMoveToSuperview();
}

// Puts the subview's layer right below the layer of the next subview above it that is among our
// sublayers, or on top.
void View::placeLayer(const std::shared_ptr<View>& view, std::size_t index) {
    // The layer is removed first, so the sublayer positions searched below no longer count it.
    // Subview index and sublayer index can differ when other sublayers sit between them: with
    // sublayers [La, X, Lc], inserting b at index 1 finds Lc at position 2, which gives [La, X,
    // Lb, Lc].
    view->layer_->removeFromSuperlayer();
    const auto& sublayers = layer_->sublayers();
    for (std::size_t i = index + 1; i < subviews_.size(); ++i) {
        const auto above = std::find(sublayers.begin(), sublayers.end(), subviews_[i]->layer_);
        if (above != sublayers.end()) {
            layer_->insertSublayer(view->layer_, static_cast<std::size_t>(above - sublayers.begin()));
            return;
        }
    }
    layer_->addSublayer(view->layer_);
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    // A view whose superview is not this one is ignored.
    if (!view || view->superview().get() != this) return;
    const auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    subviews_.erase(it);
    subviews_.push_back(view);
    placeLayer(view, subviews_.size() - 1);
}

void View::removeFromSuperview() {
    const std::shared_ptr<View> parent = superview();
    if (!parent) return;
    // Erasing from the parent's list may drop the last strong reference, so this one keeps the
    // view alive until the method returns.
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    const std::shared_ptr<Window> oldWindow = window();
    willMoveToSuperview(nullptr);
    auto& list = parent->subviews_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }),
               list.end());
    parent->setNeedsLayout();
    // After the reset, window() is null unless this view is itself a window.
    superview_.reset();
    layer_->removeFromSuperlayer();
    if (window() != oldWindow) notifyWindowChange();
    didMoveToSuperview();
}

void View::notifyWindowChange() {
    didMoveToWindow();
    // The list is copied because a hook may add or remove subviews during the walk. The parent is
    // told before its subviews.
    const auto subviews = subviews_;
    for (const auto& sub : subviews) sub->notifyWindowChange();
}

void View::willMoveToSuperview(const std::shared_ptr<View>& /*newSuperview*/) {}
void View::didMoveToSuperview() {}
void View::didMoveToWindow() {}

// Layout and drawing -----------------------------------------------------------------------------------

void View::layoutIfNeeded() {
    // The flag is cleared before layoutSubviews, so a setNeedsLayout made during it stays set for
    // the next pass. Constraint placement and the recursion into subviews run every time.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    LayoutEngine::placeSubviews(*this);
    const auto subviews = subviews_;  // layout may change the list
    for (const auto& sub : subviews) sub->layoutIfNeeded();
}

void View::layoutSubviews() {}

void View::drawRect(const cg::Rect& /*rect*/) {}

// The mark is cleared before drawing, so a setNeedsDisplay made inside drawRect survives. The save
// and restore keep drawRect's state changes out of the caller's context.
void View::displayInContext(cg::Context& context) {
    needsDisplay_ = false;
    GraphicsContextScope scope(context);
    context.saveGState();
    drawRect(bounds());
    context.restoreGState();
}

// Gesture recognisers -----------------------------------------------------------------------------------

void View::addGestureRecognizer(const GestureRecognizerRef& recognizer) {
    // A recogniser already attached to another view is first detached from it.
    if (!recognizer) return;
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) !=
        gestureRecognizers_.end())
        return;
    // A recogniser belongs to one view at a time.
    if (const auto previous = recognizer->view(); previous && previous.get() != this)
        previous->removeGestureRecognizer(recognizer);
    gestureRecognizers_.push_back(recognizer);
    recognizer->setView(weak_from_this().lock());
}

void View::removeGestureRecognizer(const GestureRecognizerRef& recognizer) {
    const auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) return;
    // The copy keeps the recogniser alive through setView, even when the argument refers to the
    // erased element itself.
    const GestureRecognizerRef removed = *it;
    gestureRecognizers_.erase(it);
    removed->setView(nullptr);
}

// Conversion -----------------------------------------------------------------------------------

namespace {

// From a view's bounds coordinates to its superview's, and back.
cg::Point toSuperview(const View& view, cg::Point p) {
    // The anchor's spot in bounds space is subtracted, then the transform is applied, then the
    // position is added. Bounds (0,0,100,50), anchor (0.5,0.5), position (200,100) and identity
    // turn (0,0) into (-50,-25) and then (150,75).
    const ca::Layer& layer = *view.layer();
    const cg::Rect b = layer.bounds();
    const cg::Point a = layer.anchorPoint(), pos = layer.position();
    const cg::Point q = layer.transform().apply(
        {p.x - (b.origin.x + a.x * b.size.width), p.y - (b.origin.y + a.y * b.size.height)});
    return {pos.x + q.x, pos.y + q.y};
}

cg::Point fromSuperview(const View& view, cg::Point p) {
    const ca::Layer& layer = *view.layer();
    const cg::Rect b = layer.bounds();
    const cg::Point a = layer.anchorPoint(), pos = layer.position();
    // The inverse of toSuperview: the position is removed, the inverse transform is applied, and
    // the anchor's spot in bounds space is added back.
    const cg::Point q = layer.transform().inverted().apply({p.x - pos.x, p.y - pos.y});
    return {q.x + b.origin.x + a.x * b.size.width, q.y + b.origin.y + a.y * b.size.height};
}

// The view and its ancestors, the root last.
ViewChain chainOf(const View& view) {
    ViewChain chain;
    std::shared_ptr<const View> self = view.weak_from_this().lock();
    // A view not owned by a shared_ptr gets a non-owning pointer with an empty owner, so the walk
    // still works.
    chain.push_back(self ? self : std::shared_ptr<const View>(std::shared_ptr<const View>{}, &view));
    while (auto up = chain.back()->superview()) chain.push_back(std::move(up));
    return chain;
}

cg::Point upToRoot(const ViewChain& chain, cg::Point p) {
    // The root's own placement is not applied, so the result is in the root's bounds coordinates.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) p = toSuperview(*chain[i], p);
    return p;
}

cg::Point downFromRoot(const ViewChain& chain, cg::Point p) {
    // The loop starts below the root and ends at the view itself; a chain of one runs no step.
    for (std::size_t i = chain.size() - 1; i-- > 0;) p = fromSuperview(*chain[i], p);
    return p;
}

cg::Point convert(const View& from, cg::Point p, const View* to) {
    const ViewChain source = chainOf(from);
    p = upToRoot(source, p);
    // A null target stands for the root, so the root's bounds coordinates are returned.
    if (!to) return p;
    const ViewChain target = chainOf(*to);
    // Different roots: the point goes out through the source root's placement and in through the
    // target root's.
    if (source.back() != target.back()) {
        // Two hierarchies meet in the space their roots are placed in.
        p = fromSuperview(*target.back(), toSuperview(*source.back(), p));
    }
    return downFromRoot(target, p);
}

template <class ConvertPoint>
cg::Rect convertRect(const cg::Rect& rect, ConvertPoint&& convertPoint) {
    // All four corners are mapped because a rotating transform moves any of them outward; the
    // result is their bounding box. Standardizing first turns a negative width or height into
    // positive sizes before the corners are taken.
    if (rect.isNull()) return rect;
    const cg::Rect r = rect.standardized();
    const cg::Point corners[4] = {
        {r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
    cg::Float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i) {
        const cg::Point p = convertPoint(corners[i]);
        // The first corner seeds the bounds, so the zero starting values never count.
        x0 = i ? std::min(x0, p.x) : p.x;
        x1 = i ? std::max(x1, p.x) : p.x;
        y0 = i ? std::min(y0, p.y) : p.y;
        y1 = i ? std::max(y1, p.y) : p.y;
    }
    return cg::Rect::make(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

cg::Point View::convertPointToView(cg::Point point, const View* view) const {
    return convert(*this, point, view);
}

cg::Point View::convertPointFromView(cg::Point point, const View* view) const {
    // A null view stands for the root: the point is taken down from the root's bounds coordinates.
    if (view) return convert(*view, point, this);
    return downFromRoot(chainOf(*this), point);
}

cg::Rect View::convertRectToView(const cg::Rect& rect, const View* view) const {
    return convertRect(rect, [&](cg::Point p) { return convertPointToView(p, view); });
}

cg::Rect View::convertRectFromView(const cg::Rect& rect, const View* view) const {
    return convertRect(rect, [&](cg::Point p) { return convertPointFromView(p, view); });
}

// Animation blocks -----------------------------------------------------------------------------------

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
    // Delay 0 and no options.
    animateWithDuration(duration, 0, ViewAnimationOptions::none, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, ViewAnimationOptions options,
                               const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
    ViewAnimationRecord record;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    ViewAnimation::run(std::move(record), animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, double springDamping, double springVelocity,
                               ViewAnimationOptions options, const std::function<void()>& animations,
                               std::function<void(bool finished)> completion) {
    ViewAnimationRecord record;
    record.duration = duration;
    record.delay = delay;
    record.options = options;
    // timingFor ignores the curve options of a spring block.
    record.spring = true;
    record.springDamping = springDamping;
    record.springVelocity = springVelocity;
    ViewAnimation::run(std::move(record), animations, std::move(completion));
}

}  // namespace ui
