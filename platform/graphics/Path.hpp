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
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

// The elements of a path as a read-only sequence of PathElement values. A path keeps each element as its
// kind and the points it uses (no room for unused points), so the sequence makes each PathElement as it
// is read: iterate for whole passes; operator[] walks from the start. The sequence holds the elements it
// was made from, so it stays valid (and unchanged) when the path changes or goes.
class PathElements {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PathElement;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = PathElement;

        iterator() = default;
        PathElement operator*() const {
            PathElement e;
            e.kind = static_cast<PathElement::Kind>(*kind_);
            const int n = pointsOf(*kind_);
            for (int i = 0; i < n; ++i) e.points[static_cast<std::size_t>(i)] = point_[i];
            return e;
        }
        iterator& operator++() {
            point_ += pointsOf(*kind_);
            ++kind_;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const iterator& other) const { return kind_ == other.kind_; }

      private:
        friend class PathElements;
        iterator(const char* kind, const Point* point) : kind_(kind), point_(point) {}
        const char* kind_ = nullptr;
        const Point* point_ = nullptr;
    };
    using const_iterator = iterator;
    using value_type = PathElement;
    using size_type = std::size_t;

    PathElements() = default;
    // How many points an element of that kind (as stored, one character) uses.
    static int pointsOf(char kind) {
        static constexpr int kPoints[] = {1, 1, 2, 3, 0};  // move, line, quad, cubic, close
        return kPoints[static_cast<unsigned char>(kind)];
    }

    iterator begin() const;
    iterator end() const;
    std::size_t size() const { return data_ ? data_->kindCount - firstKind_ : 0; }
    bool empty() const { return size() == 0; }
    // Every point of the elements, in order (a cubic's three, a close's none).
    std::size_t pointCount() const { return data_ ? data_->pointCount - firstPoint_ : 0; }
    PathElement operator[](std::size_t index) const;
    PathElement front() const { return *begin(); }
    PathElement back() const;
    // The elements from `index` on, whose first point is the point numbered `firstPoint` (both as counted
    // by size() and pointCount() when that element was added).
    PathElements from(std::size_t index, std::size_t firstPoint) const;

    operator std::vector<PathElement>() const;  // NOLINT: a sequence converts to a list of its elements
    friend bool operator==(const PathElements& a, const PathElements& b);
    friend bool operator==(const PathElements& a, const std::vector<PathElement>& b);

    // The elements of a path, in one allocation shared by the paths (and sequences) that hold them: this
    // header, room for the points, then room for the kinds (one PathElement::Kind a character).
    struct alignas(Point) Data {
        mutable std::atomic<std::uint32_t> holders{1};
        std::uint32_t kindCount = 0, kindCapacity = 0;
        std::uint32_t pointCount = 0, pointCapacity = 0;

        // New elements with room for that many kinds and points, holding a copy of `from` (may be null).
        static Data* make(std::size_t kindCapacity, std::size_t pointCapacity, const Data* from = nullptr);
        Point* points() { return reinterpret_cast<Point*>(this + 1); }
        const Point* points() const { return reinterpret_cast<const Point*>(this + 1); }
        char* kinds() { return reinterpret_cast<char*>(points() + pointCapacity); }
        const char* kinds() const { return reinterpret_cast<const char*>(points() + pointCapacity); }
    };
    static_assert(sizeof(Data) % alignof(Point) == 0);
    // A holder of Data: copies share it, the last one frees it.
    class DataRef {
      public:
        DataRef() = default;
        explicit DataRef(Data* data) : data_(data) {}  // takes over the one hold `make` gives
        DataRef(const DataRef& other) : data_(other.data_) {
            if (data_) data_->holders.fetch_add(1, std::memory_order_relaxed);
        }
        DataRef(DataRef&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
        DataRef& operator=(DataRef other) noexcept {
            std::swap(data_, other.data_);
            return *this;
        }
        ~DataRef();
        Data* get() const { return data_; }
        Data* operator->() const { return data_; }
        explicit operator bool() const { return data_ != nullptr; }
        // Whether another holder shares the elements.
        bool shared() const { return data_->holders.load(std::memory_order_acquire) > 1; }

      private:
        Data* data_ = nullptr;
    };

  private:
    friend class Path;
    explicit PathElements(DataRef data, std::size_t firstKind = 0, std::size_t firstPoint = 0)
        : data_(std::move(data)), firstKind_(firstKind), firstPoint_(firstPoint) {}
    DataRef data_;
    std::size_t firstKind_ = 0;
    std::size_t firstPoint_ = 0;
};

// Copies of a path share its elements until one of them changes (the change then works on a copy of its
// own), so a layer's path and an outline kept beside it cost one list of elements. The current point,
// the start of the subpath and whether it is closed follow from the elements, so a path is one pointer.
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

    // Room for that many elements and points (as many points as elements unless told), so that building
    // a path of known length seldom allocates.
    void reserve(std::size_t elements, std::size_t points = 0);
    // Gives back room reserved beyond the elements held.
    void shrinkToFit();
    bool isEmpty() const { return !data_ || data_->kindCount == 0; }
    std::optional<Point> currentPoint() const;
    PathElements elements() const { return PathElements(data_); }
    // elements().size() and elements().pointCount(), without making the sequence.
    std::size_t elementCount() const { return data_ ? data_->kindCount : 0; }
    std::size_t pointCount() const { return data_ ? data_->pointCount : 0; }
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
    using Data = PathElements::Data;
    // The elements for a change: made when absent, copied first when shared with another path.
    Data& mutableData();
    Data& roomFor(std::size_t kinds, std::size_t points, bool exact);
    void push(PathElement::Kind kind, std::initializer_list<Point> points);
    bool closed() const;
    Point subpathStart() const;

    bool beginSegment(const char* what, std::initializer_list<Point> points);
    void addArcSweep(Point center, Float radius, Float startAngle, Float sweep,
                     const AffineTransform& transform);

    PathElements::DataRef data_;  // null: no elements
};

}  // namespace cg
