#pragma once
// Haptic feedback. There is no motor: the generator counts the impacts it was asked for, so tests can
// see them. Main thread only.
namespace ui {

enum class ImpactFeedbackStyle { light, medium, heavy, soft, rigid };

class ImpactFeedbackGenerator {
  public:
    explicit ImpactFeedbackGenerator(ImpactFeedbackStyle style = ImpactFeedbackStyle::medium) : style_(style) {}
    ImpactFeedbackStyle style() const { return style_; }
    void prepare() { ++prepareCount_; }
    void impactOccurred() { ++impactCount_; }
    int impactCount() const { return impactCount_; }
    int prepareCount() const { return prepareCount_; }

  private:
    ImpactFeedbackStyle style_;
    int impactCount_ = 0;
    int prepareCount_ = 0;
};

}  // namespace ui
