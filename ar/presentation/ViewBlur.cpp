/*
 * Adds and removes blur views. addBlur tags its view and puts it below every other subview;
 * removeBlur finds them by type.
 */
#include "ar/presentation/ViewBlur.hpp"

#include <memory>
#include <vector>

namespace wyvo {

void addBlur(ui::View& view, ui::BlurEffectStyle blurStyle) {
    auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurEffect::effectWithStyle(blurStyle));
    blur->setTag(kBlurViewTag);
    blur->setFrame(view.bounds());
    view.insertSubview(blur, 0);
}

void removeBlur(ui::View& view) {
    // A copy, since removing subviews while walking the live list would change it.
    const std::vector<ui::ViewRef> subviews = view.subviews();
    for (const auto& sub : subviews)
        if (std::dynamic_pointer_cast<ui::VisualEffectView>(sub)) sub->removeFromSuperview();
}

}  // namespace wyvo
