/*
 * Holds the single main screen's bounds and scale, refusing invalid values, with a reset to
 * defaults for tests.
 */
#include "platform/ui/Screen.hpp"

#include <cmath>

namespace ui {

Screen& Screen::main() {
    static Screen* screen = new Screen();
    return *screen;
}

void Screen::setBounds(const cg::Rect& bounds) {
    // Writing !(w >= 0) also refuses NaN sizes.
    if (bounds.isNull() || !(bounds.size.width >= 0) || !(bounds.size.height >= 0)) return;
    bounds_ = bounds;
}

void Screen::setScale(double scale) {
    if (std::isfinite(scale) && scale > 0) scale_ = scale;
}

void Screen::resetForTesting() {
    bounds_ = cg::Rect::make(0, 0, 390, 844);
    scale_ = 3;
}

}  // namespace ui
