/*
 * Applies a transition's changes at once, appends a record to a process-wide deque capped at
 * kHistoryLimit entries, and schedules the completion on the main run loop.
 */
#include "platform/ui/ViewTransition.hpp"

#include <algorithm>
#include <deque>

#include "platform/foundation/RunLoop.hpp"

namespace ui {
namespace {
std::deque<ViewTransitionRecord>& records() {
    static std::deque<ViewTransitionRecord> history;
    return history;
}
}  // namespace

void ViewTransition::transitionWithView(const std::shared_ptr<View>& view, double duration, TransitionKind kind,
                                        const std::function<void()>& animations,
                                        std::function<void(bool finished)> completion) {
    if (animations) animations();
    records().push_back({view, kind, duration});
    while (records().size() > kHistoryLimit) records().pop_front();
    if (!completion) return;
    // Negative durations are clamped to zero, and the completion always receives true.
    ns::RunLoop::main().after(std::max(0.0, duration),
                              [completion = std::move(completion)] { completion(true); });
}

std::vector<ViewTransitionRecord> ViewTransition::history() { return {records().begin(), records().end()}; }

void ViewTransition::resetForTesting() { records().clear(); }

}  // namespace ui
