#pragma once
// The instruction banner: a dark strip with the instruction's symbol on the left and, beside it, the
// title above the direction text. Its labels are made on first use; make() builds the banner and lays the
// labels out by constraints. Main thread only.
#include <memory>

#include "ar/common/NavigationInstruction.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class NavigationInstructionsView : public ui::View {
  public:
    // Use make(): a banner needs to be shared before it can hold its labels.
    NavigationInstructionsView() = default;
    explicit NavigationInstructionsView(const cg::Rect& frame) : ui::View(frame) {}
    static std::shared_ptr<NavigationInstructionsView> make(const cg::Rect& frame = cg::Rect::zero());

    virtual const std::shared_ptr<ui::Label>& flagLabel();
    virtual const std::shared_ptr<ui::Label>& titleLabel();
    virtual const std::shared_ptr<ui::Label>& directionLabel();

    // Shows the title, the flag and the content, in that order; nothing else changes.
    virtual void updateNavigationInstruction(const NavigationInstruction& instruction);

  private:
    void setupViews();
    void setupConstraints();
    std::shared_ptr<ui::Label> flagLabel_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> directionLabel_;
};

}  // namespace wyvo
