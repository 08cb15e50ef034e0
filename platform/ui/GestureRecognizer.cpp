#include "platform/ui/GestureRecognizer.hpp"

#include <utility>

#include "platform/ui/View.hpp"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) : action_(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::sendAction() {
    if (!enabled_ || !action_) return;
    const Action action = action_;  // the action may replace itself
    action(*this);
}

cg::Point GestureRecognizer::locationInView(const View* view) const {
    const std::shared_ptr<View> attached = view_.lock();
    if (!attached) return location_;
    return attached->convertPointToView(location_, view);
}

}  // namespace ui
