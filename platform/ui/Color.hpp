#pragma once
// An RGBA colour with components in [0, 1] (values outside are clamped; NaN reads as 0).
namespace ui {

class Color {
  public:
    constexpr Color() = default;  // clear: (0, 0, 0, 0)

    static Color fromRGBA(double red, double green, double blue, double alpha = 1.0);
    static Color fromWhite(double white, double alpha = 1.0);
    // Hue, saturation and brightness in [0, 1] (a hue of 1 is red again), as RGB.
    static Color fromHSBA(double hue, double saturation, double brightness, double alpha = 1.0);
    static Color redColor() { return fromRGBA(1, 0, 0); }
    static Color greenColor() { return fromRGBA(0, 1, 0); }

    static Color clear() { return {}; }
    static Color black() { return fromWhite(0); }
    static Color white() { return fromWhite(1); }
    static Color gray() { return fromWhite(0.5); }
    static Color darkGray() { return fromWhite(1.0 / 3.0); }
    static Color lightGray() { return fromWhite(2.0 / 3.0); }

    double red() const { return red_; }
    double green() const { return green_; }
    double blue() const { return blue_; }
    double alpha() const { return alpha_; }

    Color withAlpha(double alpha) const;

    // Every component within eps of the other's.
    bool nearlyEquals(const Color& other, double eps = 1e-6) const;
    bool operator==(const Color&) const = default;

  private:
    double red_ = 0, green_ = 0, blue_ = 0, alpha_ = 0;
};

}  // namespace ui
