#pragma once
// The device screen the views are shown on: its bounds in points and its scale (pixels per point). There
// is no real screen: the main screen starts as a 390 × 844 point phone screen at scale 3 and a host or
// test may set another. Main thread only.
#include "platform/graphics/Geometry.hpp"

namespace ui {

class Screen {
  public:
    static Screen& main();

    const cg::Rect& bounds() const { return bounds_; }
    // A null or negative-sized rectangle is refused.
    void setBounds(const cg::Rect& bounds);
    double scale() const { return scale_; }
    // Values that are not finite and above 0 are refused.
    void setScale(double scale);

    // Back to 390 × 844 at scale 3. For tests.
    void resetForTesting();

  private:
    Screen() = default;
    cg::Rect bounds_ = cg::Rect::make(0, 0, 390, 844);
    double scale_ = 3;
};

}  // namespace ui
