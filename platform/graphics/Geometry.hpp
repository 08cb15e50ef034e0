#pragma once
// Points, sizes and rectangles in the platform's manner (y grows downwards on screen).
#include <algorithm>
#include <cmath>
#include <limits>

namespace cg {

using Float = double;

struct Point {
    Float x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    Float width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Vector {
    Float dx = 0, dy = 0;
    bool operator==(const Vector&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    static Rect null() {
        constexpr Float inf = std::numeric_limits<Float>::infinity();
        return {{inf, inf}, {0, 0}};
    }
    static Rect zero() { return {}; }
    static Rect make(Float x, Float y, Float w, Float h) { return {{x, y}, {w, h}}; }

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

    // A rect with non-negative width and height covering the same area.
    Rect standardized() const {
        Rect r = *this;
        if (r.size.width < 0) { r.origin.x += r.size.width; r.size.width = -r.size.width; }
        if (r.size.height < 0) { r.origin.y += r.size.height; r.size.height = -r.size.height; }
        return r;
    }
    Float minX() const { return standardized().origin.x; }
    Float minY() const { return standardized().origin.y; }
    Float maxX() const { Rect r = standardized(); return r.origin.x + r.size.width; }
    Float maxY() const { Rect r = standardized(); return r.origin.y + r.size.height; }
    Float midX() const { Rect r = standardized(); return r.origin.x + r.size.width / 2; }
    Float midY() const { Rect r = standardized(); return r.origin.y + r.size.height / 2; }
    Float width() const { return std::abs(size.width); }
    Float height() const { return std::abs(size.height); }

    bool operator==(const Rect&) const = default;

    // Half-open: the minimum edges are inside, the maximum edges are not.
    bool contains(Point p) const;
    bool contains(const Rect& r) const;
    // True only when the two overlap with positive width and height.
    bool intersects(const Rect& r) const;
    Rect intersection(const Rect& r) const;  // null when they do not intersect
    Rect unionWith(const Rect& r) const;     // a null rect is the identity of union
    Rect insetBy(Float dx, Float dy) const;  // null when the result would have negative size
    Rect offsetBy(Float dx, Float dy) const;
    Rect integral() const;
};

inline bool nearlyEqual(Float a, Float b, Float eps = 1e-9) { return std::abs(a - b) <= eps; }

}  // namespace cg
