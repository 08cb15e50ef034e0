#pragma once
// A mutable path of straight lines and Bézier curves in the platform's manner (y grows downwards).
//
// Conventions:
// - Every subpath starts with a move. A move right after a move replaces it. After `close` the current
//   point is the start of the closed subpath, and a following line or curve starts a new subpath there
//   (the path then holds an explicit move to that point).
// - A line or curve with no current point is ignored and a log line says so. Any element with a
//   coordinate that is not finite is ignored the same way.
// - Arcs: angles are in radians, measured from the +x axis towards +y. With y pointing down this means
//   `clockwise == true` makes the angle increase, which on screen sweeps visually clockwise (an arc from
//   pi/2 to pi drawn clockwise runs from below the centre to its left). An arc added while there is a
//   current point is joined to it by a straight line to the arc's start (left out when the arc starts
//   at the current point, up to rounding); otherwise it starts a new subpath. Arcs pass exactly through
//   the points at multiples of pi/2, and a full turn ends exactly where it started.
// - Ellipses and rects are added as closed subpaths that start at (maxX, midY) and (minX, minY) and run
//   with increasing angle (visually clockwise on screen).
// - Containment: a point exactly on the outline counts as if it were moved by an infinitesimal amount
//   towards +x and +y. For an axis-aligned rect this is the same half-open rule as Rect::contains: the
//   minimum edges are inside, the maximum edges are not. Every subpath is closed implicitly for filling.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"

namespace cg {

enum class FillRule { nonZero, evenOdd };

struct PathElement {
    enum class Kind { move, line, quad, cubic, close };
    Kind kind = Kind::move;
    // move, line: [0] is the point; quad: [0] control, [1] end; cubic: [0] and [1] controls, [2] end.
    std::array<Point, 3> points{};

    int pointCount() const;
    bool operator==(const PathElement&) const = default;
};

// One subpath flattened into straight pieces.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;  // the subpath ended with close: its last point joins its first
    bool operator==(const Polyline&) const = default;
};

// Copies of a path share its elements until one of them changes (the change then works on a copy of its
// own), so a layer's path and an outline kept beside it cost one list of elements.
class Path {
  public:
    // The factor that places the control points of a quarter ellipse: 4/3·(√2 − 1).
    static constexpr Float ellipseKappa = 0.55228474983079339840;

    void moveTo(Point p);
    void lineTo(Point p);
    void quadTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    void close();

    void addRect(const Rect& r);           // a null rect adds nothing
    void addEllipseInRect(const Rect& r);  // four cubic quarter arcs; a null rect adds nothing

    // A circular arc from startAngle to endAngle. The sweep is endAngle − startAngle brought into
    // [0, 2pi) for clockwise (angle increasing) or (−2pi, 0] otherwise; a difference of a whole turn
    // or more in the drawing direction gives a full circle. `transform` maps the arc's points (it lets
    // a caller draw elliptical arcs from a unit circle). A negative radius is ignored with a log line.
    void addArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                const AffineTransform& transform = AffineTransform::identity());
    // A circular arc from startAngle sweeping delta radians (positive = angle increasing); |delta| is
    // limited to one full turn.
    void addRelativeArc(Point center, Float radius, Float startAngle, Float delta,
                        const AffineTransform& transform = AffineTransform::identity());

    // Adds the other path's subpaths after this path's.
    void append(const Path& other);
    Path transformed(const AffineTransform& t) const;

    // Room for that many elements, so that building a path of known length allocates once.
    void reserve(std::size_t elements) { mutableElements().reserve(elements); }
    // Gives back room reserved beyond the elements held.
    void shrinkToFit();
    bool isEmpty() const { return elements().empty(); }
    std::optional<Point> currentPoint() const { return current_; }
    const std::vector<PathElement>& elements() const { return elements_ ? *elements_ : noElements(); }
    void forEachElement(const std::function<void(const PathElement&)>& visit) const;

    // The exact bounds of the drawn geometry (curve extrema, not control points); a path's move
    // points count. An empty path gives the null rect.
    Rect boundingBox() const;
    // The bounds of every point of the path, control points included; null for an empty path.
    Rect controlPointBounds() const;

    bool contains(Point p, FillRule rule = FillRule::nonZero) const;

    // Each subpath as a polyline whose points lie within `tolerance` of the curves (a tolerance that is
    // not positive is taken as the smallest one supported). Subpaths of a single point are left out.
    std::vector<Polyline> flattened(Float tolerance = 0.1) const;

    bool operator==(const Path& other) const;

  private:
    static const std::vector<PathElement>& noElements();
    // The elements for a change: made when absent, copied first when shared with another path.
    std::vector<PathElement>& mutableElements();

    bool beginSegment(const char* what, std::initializer_list<Point> points);
    void addArcSweep(Point center, Float radius, Float startAngle, Float sweep,
                     const AffineTransform& transform);

    std::shared_ptr<std::vector<PathElement>> elements_;  // null: no elements
    std::optional<Point> current_;
    Point subpathStart_{};
    bool closed_ = false;  // the last element is a close
};

}  // namespace cg
