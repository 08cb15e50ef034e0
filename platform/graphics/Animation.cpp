#include "platform/graphics/Animation.hpp"

#include <algorithm>

namespace ca {

double Animation::activeDuration() const {
    if (std::isinf(repeatCount) && repeatCount > 0) return std::numeric_limits<double>::infinity();
    const double once = duration > 0 ? duration : kDefaultAnimationDuration;
    const double repeats = std::isfinite(repeatCount) ? std::max(1.0, static_cast<double>(repeatCount)) : 1.0;
    return once * (autoreverses ? 2 : 1) * repeats;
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

}  // namespace ca
