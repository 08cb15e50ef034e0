#pragma once
// Blur behind a view's content. Main thread only.
#include "platform/ui/View.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace wyvo {

// The tag of the blur view that addBlur adds.
inline constexpr int kBlurViewTag = 1111;

// Adds a blur of the style, the size of the view's bounds at this moment (it does not follow later
// changes), behind every other subview.
void addBlur(ui::View& view, ui::BlurEffectStyle blurStyle = ui::BlurEffectStyle::dark);
// Removes every direct subview that is a visual-effect view, whatever its tag; deeper ones stay.
void removeBlur(ui::View& view);

}  // namespace wyvo
