#pragma once
// View animation blocks, recorded rather than played: while a block runs, every change of an animatable
// view property (frame, bounds, center, transform, alpha) takes effect at once and leaves a basic
// animation from the old to the new value on the view's layer (keyed by its key path: "position",
// "bounds", "transform", "opacity"). The block's completion runs on the main run loop once the delay and
// the duration have passed; it hears finished = false when one of the block's layer animations was
// removed before its end. A duration of 0 or less animates nothing and completes on the next turn. A
// block run inside another block takes the enclosing block's duration (its own is not used).
// Main thread only.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Animation.hpp"
#include "platform/graphics/Layer.hpp"

namespace ui {

enum class ViewAnimationOptions : unsigned {
    none = 0,
    allowUserInteraction = 1u << 1,
    beginFromCurrentState = 1u << 2,
    curveEaseInOut = 0u << 16,
    curveEaseIn = 1u << 16,
    curveEaseOut = 2u << 16,
    curveLinear = 3u << 16,
};

constexpr ViewAnimationOptions operator|(ViewAnimationOptions a, ViewAnimationOptions b) {
    return static_cast<ViewAnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
// True when every bit of `option` is set in `options` (the curves are read with curveOf).
constexpr bool hasOption(ViewAnimationOptions options, ViewAnimationOptions option) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) == static_cast<unsigned>(option);
}
constexpr ViewAnimationOptions curveOf(ViewAnimationOptions options) {
    return static_cast<ViewAnimationOptions>(static_cast<unsigned>(options) & (3u << 16));
}

// One animation block as it was asked for.
struct ViewAnimationRecord {
    double duration = 0;
    double delay = 0;
    ViewAnimationOptions options = ViewAnimationOptions::none;
    bool spring = false;
    double springDamping = 0;   // spring blocks only
    double springVelocity = 0;  // spring blocks only
    // What the block animated: the key path of every layer animation it added, in order.
    std::vector<std::string> keyPaths;
};

class ViewAnimation {
  public:
    // Runs `animations` as one block (see above) and schedules `completion` (may be empty).
    static void run(ViewAnimationRecord record, const std::function<void()>& animations,
                    std::function<void(bool finished)> completion);

    // The block being run, or null outside any block.
    static const ViewAnimationRecord* current();

    // Called by views when an animatable property changes: inside a block with a positive duration it
    // adds the animation to the layer; outside a block it does nothing.
    static void recordChange(ca::Layer& layer, const std::string& keyPath, ca::AnimationValue from,
                             ca::AnimationValue to);

    // The most recent blocks, oldest first (at most kHistoryLimit are kept).
    static std::vector<ViewAnimationRecord> history();
    static constexpr std::size_t kHistoryLimit = 256;
    static void resetForTesting();
};

}  // namespace ui
