/*
 * Shared state holds a stack of blocks being run and a bounded history of finished ones. run
 * pushes a block and runs the closure, during which view setters call recordChange, which adds an
 * animation to the layer and notes its key path in the innermost block. run then pops the block,
 * stores it in the history and schedules the completion. Each block shares an interrupted flag
 * with its layer animations, and any of them ending early sets it.
 */
#include "platform/ui/ViewAnimation.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>

#include "platform/foundation/RunLoop.hpp"

namespace ui {

namespace {

struct ActiveBlock {
    ViewAnimationRecord record;
    // The animations hold the flag weakly; the scheduled completion holds it strongly until it
    // runs.
    std::shared_ptr<bool> interrupted;
};

struct State {
    std::vector<ActiveBlock> active;  // innermost last
    std::deque<ViewAnimationRecord> history;
};

State& state() {
    static State s;
    return s;
}

ca::TimingFunction timingFor(const ViewAnimationRecord& record) {
    // A spring block always uses the default timing, whatever curve its options name.
    if (record.spring) return ca::TimingFunction::defaultTiming;
    switch (curveOf(record.options)) {
        case ViewAnimationOptions::curveLinear:
            return ca::TimingFunction::linear;
        case ViewAnimationOptions::curveEaseIn:
            return ca::TimingFunction::easeIn;
        case ViewAnimationOptions::curveEaseOut:
            return ca::TimingFunction::easeOut;
        default:
            return ca::TimingFunction::easeInEaseOut;
    }
}

}  // namespace

void ViewAnimation::run(ViewAnimationRecord record, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion) {
    // Key paths given by the caller are dropped, so the record lists only what this block added.
    record.keyPaths.clear();
    // A block run inside another takes the enclosing block's duration, as the platform's nested blocks do.
    if (!state().active.empty()) record.duration = state().active.back().record.duration;
    auto interrupted = std::make_shared<bool>(false);
    state().active.push_back({std::move(record), interrupted});
    if (animations) animations();
    // Nested runs inside the closure push and pop their own blocks, so the top is this block
    // again.
    ViewAnimationRecord done = std::move(state().active.back().record);
    state().active.pop_back();

    // Negative values count as zero: a delay of -1 and a duration of 0.3 wait 0.3.
    const double wait = std::max(0.0, done.delay) + std::max(0.0, done.duration);
    auto& history = state().history;
    history.push_back(done);
    while (history.size() > kHistoryLimit) history.pop_front();

    if (!completion) return;
    ns::RunLoop::main().after(
        wait, [completion = std::move(completion), interrupted] { completion(!*interrupted); });
}

const ViewAnimationRecord* ViewAnimation::current() {
    return state().active.empty() ? nullptr : &state().active.back().record;
}

void ViewAnimation::recordChange(ca::Layer& layer, const std::string& keyPath, ca::AnimationValue from,
                                 ca::AnimationValue to) {
    if (state().active.empty()) return;
    ActiveBlock& block = state().active.back();
    // The negated test also refuses a NaN duration.
    if (!(block.record.duration > 0)) return;
    auto animation = ca::BasicAnimation::animationWithKeyPath(keyPath);
    animation->fromValue = std::move(from);
    animation->toValue = std::move(to);
    animation->duration = block.record.duration;
    animation->timingFunction = timingFor(block.record);
    std::weak_ptr<bool> interrupted = block.interrupted;
    animation->completion = [interrupted](bool finished) {
        // A normal finish leaves the flag alone; only an early removal sets it.
        if (auto flag = interrupted.lock(); flag && !finished) *flag = true;
    };
    layer.addAnimation(animation, keyPath);
    block.record.keyPaths.push_back(keyPath);
}

std::vector<ViewAnimationRecord> ViewAnimation::history() {
    return {state().history.begin(), state().history.end()};
}

void ViewAnimation::resetForTesting() {
    state().active.clear();
    state().history.clear();
}

}  // namespace ui
