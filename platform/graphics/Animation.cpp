/*
 * Computes an animation's active duration and makes the shared-pointer instances and copies of
 * each animation kind. A group's copy also copies each of its members.
 */
#include "platform/graphics/Animation.hpp"

#include <algorithm>

namespace ca {

double Animation::activeDuration() const {
    if (std::isinf(repeatCount) && repeatCount > 0) return std::numeric_limits<double>::infinity();
    const double once = duration > 0 ? duration : kDefaultAnimationDuration;
    // Duration 0, autoreversing, repeatCount 3 and speed 2 give 0.25 · 2 · 3 / 2 = 0.75 s; a NaN
    // or negative-infinite repeat count counts as one run.
    const double repeats = std::isfinite(repeatCount) ? std::max(1.0, static_cast<double>(repeatCount)) : 1.0;
    // The negated test also catches a NaN speed.
    if (!(speed > 0)) return std::numeric_limits<double>::infinity();
    return once * (autoreverses ? 2 : 1) * repeats / speed;
}

std::shared_ptr<BasicAnimation> BasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto a = std::make_shared<BasicAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::shared_ptr<Animation> BasicAnimation::copy() const {
    return std::make_shared<BasicAnimation>(*this);
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::animationWithKeyPath(std::string keyPath) {
    auto a = std::make_shared<KeyframeAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const {
    return std::make_shared<KeyframeAnimation>(*this);
}

std::shared_ptr<AnimationGroup> AnimationGroup::animation() {
    return std::make_shared<AnimationGroup>();
}

std::shared_ptr<Animation> AnimationGroup::copy() const {
    auto group = std::make_shared<AnimationGroup>(*this);
    for (auto& member : group->animations)
        if (member) member = member->copy();
    return group;
}

}  // namespace ca
