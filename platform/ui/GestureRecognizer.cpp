/*
 * Dispatches a recogniser's action and converts its stored location, translation and velocity from
 * the attached view's coordinates into another view's. The attached view is reached through a weak
 * pointer. When it is gone, the raw stored values are returned.
 */
#include "platform/ui/GestureRecognizer.hpp"

#include <utility>

#include "platform/ui/View.hpp"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) : action_(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::sendAction() {
    if (!enabled_ || !action_) return;
    // Calling through action_ directly would run a function object that setAction had already
    // destroyed. The local copy keeps the callable alive until it returns.
    const Action action = action_;  // the action may replace itself
    action(*this);
}

cg::Point GestureRecognizer::locationInView(const View* view) const {
    const std::shared_ptr<View> attached = view_.lock();
    if (!attached) return location_;
    return attached->convertPointToView(location_, view);
}

namespace {

// A vector of the attached view's space seen from `view`: the difference of the two converted ends.
cg::Vector convertVector(cg::Vector vector, const View& from, const View* to) {
    // Converting both ends and subtracting cancels any offset of the mapping, so only scale and
    // rotation act on the vector. Under a mapping that shifts by (10,0) and doubles sizes, (1,1)
    // becomes (2,2).
    const cg::Point origin = from.convertPointToView({0, 0}, to);
    const cg::Point end = from.convertPointToView({vector.dx, vector.dy}, to);
    return {end.x - origin.x, end.y - origin.y};
}

}  // namespace

cg::Vector PanGestureRecognizer::translationInView(const View* view) const {
    const std::shared_ptr<View> attached = this->view();
    return attached ? convertVector(translation_, *attached, view) : translation_;
}

void PanGestureRecognizer::setTranslation(cg::Vector translation, const View* view) {
    const std::shared_ptr<View> attached = this->view();
    if (!attached) {
        translation_ = translation;
        return;
    }
    // The inverse of translationInView: both ends are converted from `view` into the attached
    // view, and their difference is stored. Reading back with the same view gives about the vector
    // that was passed in.
    const cg::Point origin = attached->convertPointFromView({0, 0}, view);
    const cg::Point end = attached->convertPointFromView({translation.dx, translation.dy}, view);
    translation_ = {end.x - origin.x, end.y - origin.y};
}

cg::Vector PanGestureRecognizer::velocityInView(const View* view) const {
    const std::shared_ptr<View> attached = this->view();
    return attached ? convertVector(velocity_, *attached, view) : velocity_;
}

}  // namespace ui
