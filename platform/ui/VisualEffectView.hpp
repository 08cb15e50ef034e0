#pragma once
// A blur over what lies behind a view. There is no real blur: the view is drawn as the translucent tint
// of its effect's style, and subviews go into its content view. Main thread only.
#include <memory>
#include <optional>

#include "platform/ui/View.hpp"

namespace ui {

enum class BlurEffectStyle { extraLight, light, dark, regular, prominent };

class BlurEffect {
  public:
    explicit BlurEffect(BlurEffectStyle style) : style_(style) {}
    static std::shared_ptr<BlurEffect> effectWithStyle(BlurEffectStyle style) {
        return std::make_shared<BlurEffect>(style);
    }
    BlurEffectStyle style() const { return style_; }
    // The tint the blur is drawn as.
    Color tint() const;

  private:
    BlurEffectStyle style_;
};

class VisualEffectView : public View {
  public:
    explicit VisualEffectView(std::shared_ptr<BlurEffect> effect);

    const std::shared_ptr<BlurEffect>& effect() const { return effect_; }
    void setEffect(std::shared_ptr<BlurEffect> effect);
    // Where subviews go; it fills the view (made on first use).
    const ViewRef& contentView();

    void layoutSubviews() override;

  private:
    std::shared_ptr<BlurEffect> effect_;
    ViewRef contentView_;
};

}  // namespace ui
