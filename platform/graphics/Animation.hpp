#pragma once
// Animation records. Nothing is interpolated here: a layer keeps the records it is given (by key, in
// the order they were added) and a renderer draws the layer's model values. What an animation does
// over time is only its completion: it runs on the main run loop when the animation's active duration
// has passed (finished = true), or as soon as the animation is removed or replaced before that
// (finished = false). An animation that repeats forever completes only when it is removed.
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Transform3D.hpp"

namespace ca {

// The duration an animation of duration 0 takes, as a transaction would give it.
inline constexpr double kDefaultAnimationDuration = 0.25;

enum class TimingFunction { defaultTiming, linear, easeIn, easeOut, easeInEaseOut };

// What an animation shows outside its active time: nothing (removed), its last value (forwards), its
// first value before it starts (backwards), or both.
enum class FillMode { removed, forwards, backwards, both };

// A value an animation runs from, to or through. Colours travel as numbers of their components by key
// path ("backgroundColor" is not animated in this SDK).
using AnimationValue = std::variant<std::monostate, double, cg::Point, cg::Size, cg::Rect, Transform3D>;

class Animation {
  public:
    virtual ~Animation() = default;
    // A copy with every field, completion included. Layers store copies, as the platform does.
    virtual std::shared_ptr<Animation> copy() const = 0;

    std::string keyPath;
    double duration = 0;  // seconds; 0 takes kDefaultAnimationDuration
    bool autoreverses = false;
    // How many times the animation runs; 0 means once. std::numeric_limits<float>::infinity() repeats
    // forever.
    float repeatCount = 0;
    TimingFunction timingFunction = TimingFunction::defaultTiming;
    FillMode fillMode = FillMode::removed;
    // Rate of the animation's local time: 2 runs twice as fast; 0 (or less, or not a number) stands still.
    float speed = 1;
    bool removedOnCompletion = true;
    std::function<void(bool finished)> completion;

    static constexpr float kRepeatForever = std::numeric_limits<float>::infinity();

    // Duration × (2 when autoreversing) × max(1, repeat count) / speed; +infinity when it repeats forever
    // or stands still.
    double activeDuration() const;

  protected:
    Animation() = default;
    Animation(const Animation&) = default;
    Animation& operator=(const Animation&) = default;
};

using AnimationRef = std::shared_ptr<Animation>;

class BasicAnimation final : public Animation {
  public:
    static std::shared_ptr<BasicAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<Animation> copy() const override;

    AnimationValue fromValue;
    AnimationValue toValue;
};

class KeyframeAnimation final : public Animation {
  public:
    static std::shared_ptr<KeyframeAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<Animation> copy() const override;

    std::vector<AnimationValue> values;
    // Where each value is reached, as fractions of the duration (empty: evenly spaced). Used only when it
    // holds one time per value.
    std::vector<double> keyTimes;
    // The pacing between consecutive values, one per segment (empty: the animation's timing function).
    std::vector<TimingFunction> timingFunctions;
};

// Animations that run together on one layer over the group's duration; each keeps its own key path,
// duration and timing inside the group's time.
class AnimationGroup final : public Animation {
  public:
    static std::shared_ptr<AnimationGroup> animation();
    // A copy whose member animations are copies too.
    std::shared_ptr<Animation> copy() const override;

    std::vector<AnimationRef> animations;
};

}  // namespace ca
