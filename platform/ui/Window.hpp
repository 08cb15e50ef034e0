#pragma once
// The root of a view hierarchy that is on screen: views below a window have it as their window() and
// hear didMoveToWindow when they come under it or leave it.
#include "platform/ui/View.hpp"

namespace ui {

class Window : public View {
  public:
    using View::View;
};

using WindowRef = std::shared_ptr<Window>;

}  // namespace ui
