#pragma once
// Gesture recognisers as records: what a view asked to be told about (taps, long presses, pans,
// rotations), with the settings that shape the gesture, its state, its weak delegate and one action.
// Nothing here watches touches: whatever stands for the touch system (the host, or GestureDriver in
// tests) sets a recogniser's state, location and values and then calls sendAction(). Main thread only.
#include <functional>
#include <memory>
#include <utility>

#include "platform/graphics/Geometry.hpp"

namespace ui {

class View;
class GestureRecognizer;

// The platform's numbering: began 1, changed 2, ended 3.
enum class GestureRecognizerState {
    possible = 0,
    began = 1,
    changed = 2,
    ended = 3,
    cancelled = 4,
    failed = 5
};

class GestureRecognizerDelegate {
  public:
    virtual ~GestureRecognizerDelegate() = default;
    // Whether the two may be recognised at the same time. Without a delegate: no.
    virtual bool shouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer& /*recognizer*/,
                                                                    GestureRecognizer& /*other*/) {
        return false;
    }
};

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_); }
    // Calls the action with this recogniser when it is enabled and has one.
    void sendAction();

    GestureRecognizerState state() const { return state_; }
    void setState(GestureRecognizerState state) { state_ = state; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The view the recogniser is attached to (set by the view that adds it), or null.
    std::shared_ptr<View> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<View>& view) { view_ = view; }

    // The touch, in the attached view's coordinates; locationInView converts it into `view`'s (null: the
    // window's). Without an attached view the stored point is returned unchanged.
    void setLocation(cg::Point locationInAttachedView) { location_ = locationInAttachedView; }
    cg::Point locationInView(const View* view) const;

    // This recogniser waits until `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
        mustFail_ = other;
    }
    std::shared_ptr<GestureRecognizer> failureRequirement() const { return mustFail_.lock(); }

  private:
    Action action_;
    GestureRecognizerState state_ = GestureRecognizerState::possible;
    bool enabled_ = true;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizer> mustFail_;
    cg::Point location_;
};

class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    double minimumPressDuration = 0.5;  // seconds
};

class PanGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;

    // How far the finger moved since the gesture began (or since the translation was last set), in the
    // coordinates of `view` (null: the window's). Without an attached view, the stored vector as it is.
    cg::Vector translationInView(const View* view) const;
    // Makes the translation, given in `view`'s coordinates, the current one; later moves add to it.
    void setTranslation(cg::Vector translation, const View* view);
    // Points per second in `view`'s coordinates.
    cg::Vector velocityInView(const View* view) const;

    // For whatever stands for the touch system: values in the attached view's coordinates.
    cg::Vector translationInAttachedView() const { return translation_; }
    void setTranslationInAttachedView(cg::Vector translation) { translation_ = translation; }
    void setVelocityInAttachedView(cg::Vector velocity) { velocity_ = velocity; }

  private:
    cg::Vector translation_;
    cg::Vector velocity_;
};

class RotationGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    // Radians turned since the gesture began, or since the rotation was last set.
    double rotation() const { return rotation_; }
    void setRotation(double rotation) { rotation_ = rotation; }
    // Radians per second.
    double velocity() const { return velocity_; }
    void setVelocity(double velocity) { velocity_ = velocity; }

  private:
    double rotation_ = 0;
    double velocity_ = 0;
};

class PinchGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    // The scale of the fingers' distance against where the gesture began.
    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

  private:
    double scale_ = 1;
};

using GestureRecognizerRef = std::shared_ptr<GestureRecognizer>;

}  // namespace ui
