/*
 * Rectangle queries and set operations that accept rects with negative sizes by standardizing them
 * first, and that treat a null rect (infinite origin) as the absence of any area. A null rect is
 * contained in nothing and intersects nothing, and the union ignores it. Results built with make
 * always have non-negative sizes.
 */
#include "platform/graphics/Geometry.hpp"

namespace cg {

// Works on the standardized rect, so (10,10,-4,-4) covers x 6 to 10: x=6 is inside and x=10 is
// not.
bool Rect::contains(Point p) const {
    if (isNull()) return false;
    const Rect r = standardized();
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

// minX and maxX standardize, so the sign of either size does not matter; a zero-size rect on the
// edge still counts as contained.
bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    // Strict comparisons mean rects that only share an edge do not intersect: for (0,0,10,10) and
    // (10,0,5,5), max(minX) is 10 and min(maxX) is 10, and 10 < 10 fails.
    return std::max(minX(), other.minX()) < std::min(maxX(), other.maxX()) &&
           std::max(minY(), other.minY()) < std::min(maxY(), other.maxY());
}

Rect Rect::intersection(const Rect& other) const {
    if (!intersects(other)) return null();
    const Float x0 = std::max(minX(), other.minX());
    const Float y0 = std::max(minY(), other.minY());
    const Float x1 = std::min(maxX(), other.maxX());
    const Float y1 = std::min(maxY(), other.maxY());
    return make(x0, y0, x1 - x0, y1 - y0);
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.isNull() ? null() : other.standardized();
    if (other.isNull()) return standardized();
    const Float x0 = std::min(minX(), other.minX());
    const Float y0 = std::min(minY(), other.minY());
    const Float x1 = std::max(maxX(), other.maxX());
    const Float y1 = std::max(maxY(), other.maxY());
    return make(x0, y0, x1 - x0, y1 - y0);
}

// A negative inset grows the rect. Insetting (0,0,10,10) by 6 leaves a width of -2, so the result
// is null.
Rect Rect::insetBy(Float dx, Float dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Written as !(>= 0) so that a NaN size also gives null.
    if (!(r.size.width >= 0) || !(r.size.height >= 0)) return null();
    return r;
}

Rect Rect::offsetBy(Float dx, Float dy) const {
    if (isNull()) return null();
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

// Grows outwards to whole numbers: (0.5,0.5,1,1) spans 0.5 to 1.5 and becomes (0,0,2,2).
Rect Rect::integral() const {
    if (isNull()) return null();
    const Float x0 = std::floor(minX());
    const Float y0 = std::floor(minY());
    const Float x1 = std::ceil(maxX());
    const Float y1 = std::ceil(maxY());
    return make(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace cg
