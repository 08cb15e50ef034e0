/*
 * Builds and combines transforms by plain 2×3 row-vector matrix products. The instance methods
 * scale, rotate and translate all go through concat with the new operation as the first factor,
 * and every apply overload uses the same a, b, c, d, tx, ty mapping.
 */
#include "platform/graphics/AffineTransform.hpp"

#include <algorithm>
#include <cmath>

namespace cg {

AffineTransform AffineTransform::makeScale(Float sx, Float sy) {
    return {sx, 0, 0, sy, 0, 0};
}

AffineTransform AffineTransform::makeRotation(Float angle) {
    const Float s = std::sin(angle), co = std::cos(angle);
    // For angle π/2, s is 1 and co is about 0, so (1, 0) maps to about (0, 1): the x axis turns
    // onto the downward y axis.
    return {co, s, -s, co, 0, 0};
}

AffineTransform AffineTransform::makeTranslation(Float tx, Float ty) {
    return {1, 0, 0, 1, tx, ty};
}

AffineTransform AffineTransform::concat(const AffineTransform& t1, const AffineTransform& t2) {
    // The row-vector product t1 × t2; e.g. t1 a translation by (5, 0) and t2 a scale by 2 gives tx
    // = 5·2 = 10, so (1, 0) lands on (12, 0).
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransform::scale(Float sx, Float sy) const {
    return concat(makeScale(sx, sy), *this);
}

AffineTransform AffineTransform::rotate(Float angle) const {
    return concat(makeRotation(angle), *this);
}

AffineTransform AffineTransform::translate(Float x, Float y) const {
    return concat(makeTranslation(x, y), *this);
}

bool AffineTransform::isInvertible() const {
    const Float det = a * d - b * c;
    // A non-finite a, b, c or d always makes det infinite or NaN, so only tx and ty need their own
    // check.
    return det != 0 && std::isfinite(det) && std::isfinite(tx) && std::isfinite(ty);
}

AffineTransform AffineTransform::inverted(bool* invertible) const {
    const bool ok = isInvertible();
    if (invertible) *invertible = ok;
    if (!ok) return *this;
    const Float det = a * d - b * c;
    const Float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // E.g. scale (2, 4) with translation (6, 8) gives ia = 0.5, id = 0.25 and translation (−3,
    // −2), which takes (8, 12) back to (1, 1).
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

bool AffineTransform::isIdentity() const {
    return *this == identity();
}

Point AffineTransform::apply(Point p) const {
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

Size AffineTransform::apply(Size s) const {
    return {a * s.width + c * s.height, b * s.width + d * s.height};
}

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return Rect::null();
    const Point corners[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                              apply(Point{r.maxX(), r.maxY()}), apply(Point{r.minX(), r.maxY()})};
    Float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::make(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace cg
