#pragma once
// The arithmetic of the canvas's visible-label pass, inline so that the compiler keeps it inside the
// pass's loops over thousands of labels. Each function gives exactly the numbers of the operation it
// stands for: the same arithmetic in the same order, or a check that the shortcut cannot differ.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo::labelpass {

// t1 then t2: cg::AffineTransform::concat(t1, t2).
inline cg::AffineTransform concat(const cg::AffineTransform& t1, const cg::AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

// The box around the rectangle's corners under the transform: t.apply(r).
inline cg::Rect boxUnder(const cg::AffineTransform& t, const cg::Rect& r) {
    if (r.isNull()) return cg::Rect::null();
    auto apply = [&t](double x, double y) { return cg::Point{t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty}; };
    const cg::Point corners[4] = {apply(r.minX(), r.minY()), apply(r.maxX(), r.minY()), apply(r.maxX(), r.maxY()),
                                  apply(r.minX(), r.maxY())};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const cg::Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return cg::Rect::make(x0, y0, x1 - x0, y1 - y0);
}

// Whether the rectangles overlap with positive width and height: a.intersects(b).
inline bool overlaps(const cg::Rect& a, const cg::Rect& b) {
    if (a.isNull() || b.isNull()) return false;
    return std::max(a.minX(), b.minX()) < std::min(a.maxX(), b.maxX()) &&
           std::max(a.minY(), b.minY()) < std::min(a.maxY(), b.maxY());
}

// Whether the point lies in the rectangle, its minimum edges in and its maximum edges out:
// r.contains(p).
inline bool holds(const cg::Rect& r, cg::Point p) {
    if (r.isNull()) return false;
    const cg::Rect s = r.standardized();
    return p.x >= s.origin.x && p.x < s.origin.x + s.size.width && p.y >= s.origin.y &&
           p.y < s.origin.y + s.size.height;
}

// The straight-line distance between two points as a float: static_cast<float>(std::hypot(dx, dy)),
// as the SDK measures distances. The square root of the sum of squares is within a few units of the
// last place of hypot; when it lies far from the middle between two floats (all but about one case
// in ten million), both round to the same float. Otherwise, and for very large, very small or not
// finite values, hypot itself answers.
inline float distance(cg::Point a, cg::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double squares = dx * dx + dy * dy;
    if (squares >= 1e-60 && squares <= 1e60) {
        const double root = std::sqrt(squares);
        // The 29 low bits of the root's significand are what a float leaves out; the middle between
        // two floats is where they read 2^28.
        constexpr std::uint64_t kLeftOut = (std::uint64_t{1} << 29) - 1, kMiddle = std::uint64_t{1} << 28;
        const std::uint64_t low = std::bit_cast<std::uint64_t>(root) & kLeftOut;
        if ((low > kMiddle ? low - kMiddle : kMiddle - low) > 64) return static_cast<float>(root);
    }
    return static_cast<float>(std::hypot(dx, dy));
}

}  // namespace wyvo::labelpass
