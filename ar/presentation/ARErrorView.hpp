#pragma once
// The tracking badge: a small translucent black panel with a red dot and the word "Limited". It starts
// hidden; the screen shows it when tracking is limited and hides it again after a localization. Every
// layout pass applies its look (setupUI) and lays out the dot and the word by constraints, and leaves
// its hidden flag alone. Main thread only.
#include <memory>

#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class ARErrorView : public ui::View {
  public:
    ARErrorView();
    explicit ARErrorView(const cg::Rect& frame);

    const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<ui::View>& colorView() const { return colorView_; }

    // Adds the dot and the word, and gives the badge, the dot and the word their look.
    virtual void setupUI();
    void layoutSubviews() override;

  private:
    std::shared_ptr<ui::Label> statusLabel_ = std::make_shared<ui::Label>();
    std::shared_ptr<ui::View> colorView_ = std::make_shared<ui::View>();
    bool constraintsMade_ = false;
};

}  // namespace wyvo
