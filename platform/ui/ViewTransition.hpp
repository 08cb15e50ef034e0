#pragma once
// Transitions of a view's content (a cross-dissolve between what it showed and what it shows), recorded
// rather than played: the changes take effect at once, the record is kept, and the completion runs on
// the main run loop once the duration has passed. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;

enum class TransitionKind { crossDissolve };

struct ViewTransitionRecord {
    std::weak_ptr<View> view;
    TransitionKind kind = TransitionKind::crossDissolve;
    double duration = 0;
};

class ViewTransition {
  public:
    static void transitionWithView(const std::shared_ptr<View>& view, double duration, TransitionKind kind,
                                   const std::function<void()>& animations,
                                   std::function<void(bool finished)> completion = {});
    // The most recent transitions, oldest first (at most kHistoryLimit are kept).
    static std::vector<ViewTransitionRecord> history();
    static constexpr std::size_t kHistoryLimit = 256;
    static void resetForTesting();
};

}  // namespace ui
