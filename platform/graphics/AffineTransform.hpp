#pragma once
// A 2-D affine transform in the platform's row-vector form:
//   x' = a·x + c·y + tx,   y' = b·x + d·y + ty.
// With y growing downwards on screen, a positive rotation angle turns things visually clockwise.
#include "platform/graphics/Geometry.hpp"

namespace cg {

struct AffineTransform {
    Float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform make(Float a, Float b, Float c, Float d, Float tx, Float ty) {
        return {a, b, c, d, tx, ty};
    }
    static AffineTransform makeScale(Float sx, Float sy);
    static AffineTransform makeRotation(Float angle);  // radians
    static AffineTransform makeTranslation(Float tx, Float ty);

    // t1 then t2: concat(t1, t2).apply(p) == t2.apply(t1.apply(p)).
    static AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2);

    // Each of these puts the new operation before the existing transform:
    // t.rotate(r).apply(p) == t.apply(makeRotation(r).apply(p)).
    AffineTransform scale(Float sx, Float sy) const;
    AffineTransform rotate(Float angle) const;
    AffineTransform translate(Float tx, Float ty) const;

    // The inverse; a transform that cannot be inverted (determinant 0 or not finite) is returned
    // unchanged and *invertible (when given) is set to false.
    AffineTransform inverted(bool* invertible = nullptr) const;
    bool isInvertible() const;
    bool isIdentity() const;

    Point apply(Point p) const;
    Size apply(Size s) const;  // the linear part only: (a·w + c·h, b·w + d·h)
    // The bounding box of the four transformed corners; a null rect stays null.
    Rect apply(const Rect& r) const;

    bool operator==(const AffineTransform&) const = default;
};

}  // namespace cg
