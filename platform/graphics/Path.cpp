/*
 * Builds and reads 2-D paths made of move, line, quadratic, cubic and close elements. The elements
 * live in one reference-counted block: one kind character per element and a flat run of their
 * points. A Path copies the block before writing whenever another holder shares it, and
 * PathElements views a block from a given kind and point onward. The builders check input in
 * beginSegment, which logs and drops non-finite points or segments with no current point and
 * reopens a closed subpath with a move. Readers walk the elements through forEachCurve for
 * bounding boxes and hit tests, and flattened samples curves into polylines within a tolerance.
 */
#include "platform/graphics/Path.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <string>

#include "platform/foundation/Log.hpp"

namespace cg {

namespace {

constexpr Float kTwoPi = 2 * std::numbers::pi;
// Floor for the flattening tolerance, so that a zero or negative tolerance cannot divide by zero
// in piecesFor.
constexpr Float kMinTolerance = 1e-6;
// Cap on the pieces of one curve, also taken when the ratio in piecesFor is huge or NaN.
constexpr int kMaxPiecesPerCurve = 1000;

bool isFinite(Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Sine and cosine with the rounding noise at multiples of pi/2 removed, so that arcs through the
// quadrant points pass through them exactly.
Float snappedSin(Float angle) {
    const Float v = std::sin(angle);
    // For example sin(pi) comes out near 1.2e-16 and becomes exactly 0, so a radius-10 arc ending
    // at pi lands on y equal to the centre's y rather than about 1e-15 off it.
    return std::abs(v) < 1e-14 ? 0.0 : v;
}
Float snappedCos(Float angle) {
    const Float v = std::cos(angle);
    return std::abs(v) < 1e-14 ? 0.0 : v;
}

// Equal up to rounding noise relative to the coordinates' size.
bool nearlySame(Point a, Point b) {
    // The scale is at least 1, so near the origin the tolerance is absolute (1e-12). Around 1e6
    // the allowed difference grows to 1e-6. Only a's coordinates set the scale.
    const Float scale = std::max({1.0, std::abs(a.x), std::abs(a.y)});
    return std::abs(a.x - b.x) <= 1e-12 * scale && std::abs(a.y - b.y) <= 1e-12 * scale;
}

Float coord(Point p, int axis) {
    return axis == 0 ? p.x : p.y;
}

Point lerp(Point a, Point b, Float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Point evalQuad(Point p0, Point p1, Point p2, Float t) {
    const Float mt = 1 - t;
    return {mt * mt * p0.x + 2 * mt * t * p1.x + t * t * p2.x,
            mt * mt * p0.y + 2 * mt * t * p1.y + t * t * p2.y};
}

// Bernstein weights of the cubic; they sum to 1 for any t.
Point evalCubic(Point p0, Point p1, Point p2, Point p3, Float t) {
    const Float mt = 1 - t;
    const Float w0 = mt * mt * mt, w1 = 3 * mt * mt * t, w2 = 3 * mt * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

// A curve of degree 1 to 3 given by its control points, start first.
struct Curve {
    std::array<Point, 4> p{};
    int degree = 1;

    // The last control point; for a quadratic, p[2].
    Point end() const { return p[static_cast<size_t>(degree)]; }
    Point at(Float t) const {
        // Parameters at or beyond the ends return the stored end points exactly, with no rounding
        // from the polynomial.
        if (t <= 0) return p[0];
        if (t >= 1) return end();
        switch (degree) {
            case 1:
                return lerp(p[0], p[1], t);
            case 2:
                return evalQuad(p[0], p[1], p[2], t);
            default:
                return evalCubic(p[0], p[1], p[2], p[3], t);
        }
    }

    // At most two parameters, ascending, held in place (a curve's extrema are worked out for every curve
    // of every outline read, so they make no list on the heap).
    struct Roots {
        std::array<Float, 2> t{};
        int count = 0;
        const Float* begin() const { return t.data(); }
        const Float* end() const { return t.data() + count; }
    };

    // Parameters in (0, 1) where the derivative along `axis` is zero, ascending.
    Roots extrema(int axis) const {
        Roots roots;
        // Only interior parameters are kept, because callers handle the end points themselves. A
        // quadratic yields at most one root and a cubic at most two, so the two slots are enough.
        auto keep = [&roots](Float t) {
            if (t > 0 && t < 1) roots.t[static_cast<std::size_t>(roots.count++)] = t;
        };
        const Float v0 = coord(p[0], axis), v1 = coord(p[1], axis);
        if (degree == 2) {
            const Float v2 = coord(p[2], axis);
            // The quadratic's derivative vanishes at t = (v0 - v1) / (v0 - 2·v1 + v2). For example
            // 0, 2, 0 gives denom -4 and t = 0.5.
            const Float denom = v0 - 2 * v1 + v2;
            if (denom != 0) keep((v0 - v1) / denom);
        } else if (degree == 3) {
            const Float v2 = coord(p[2], axis), v3 = coord(p[3], axis);
            // B'(t) / 3 = a·t² + b·t + c
            const Float a = -v0 + 3 * v1 - 3 * v2 + v3;
            const Float b = 2 * (v0 - 2 * v1 + v2);
            const Float c = v1 - v0;
            // With a zero leading term the derivative is linear. For example 0, 1, 1, 0 gives a =
            // 0, b = -2, c = 1, so t = 0.5.
            if (a == 0) {
                if (b != 0) keep(-c / b);
            } else {
                const Float disc = b * b - 4 * a * c;
                if (disc >= 0) {
                    // This q form avoids cancellation between b and the root of the discriminant;
                    // the roots are q/a and c/q. When q is 0, the second root would divide by zero
                    // and is skipped.
                    const Float q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
                    keep(q / a);
                    if (q != 0) keep(c / q);
                }
            }
            // The two roots come out in an order set by the signs of the coefficients, so they are
            // sorted here.
            if (roots.count == 2 && roots.t[1] < roots.t[0]) std::swap(roots.t[0], roots.t[1]);
        }
        return roots;
    }

    // The curve lies inside the hull of its control points, so these give cheap bounds for
    // rejecting it.
    Float hullMin(int axis) const {
        Float m = coord(p[0], axis);
        for (int i = 1; i <= degree; ++i) m = std::min(m, coord(p[static_cast<size_t>(i)], axis));
        return m;
    }
    Float hullMax(int axis) const {
        Float m = coord(p[0], axis);
        for (int i = 1; i <= degree; ++i) m = std::max(m, coord(p[static_cast<size_t>(i)], axis));
        return m;
    }
};

// Walks the drawn segments of a path, calling onCurve for each line and curve. With closeForFill,
// every subpath is closed with a straight line (as filling does); otherwise only explicit closes draw.
template <typename OnCurve>
void forEachCurve(const PathElements& elements, bool closeForFill, OnCurve onCurve) {
    Point start{}, last{};
    // Open means a subpath has started and no close has ended it yet.
    bool open = false;
    auto closeLine = [&] {
        // No zero-length closing line is emitted. Last always returns to the start, so the next
        // segment begins there.
        if (open && last != start) onCurve(Curve{{last, start}, 1});
        last = start;
    };
    for (const PathElement& e : elements) {
        switch (e.kind) {
            case PathElement::Kind::move:
                // When filling, starting a new subpath first closes the previous one.
                if (closeForFill) closeLine();
                start = last = e.points[0];
                open = true;
                break;
            case PathElement::Kind::line:
                onCurve(Curve{{last, e.points[0]}, 1});
                last = e.points[0];
                break;
            case PathElement::Kind::quad:
                onCurve(Curve{{last, e.points[0], e.points[1]}, 2});
                last = e.points[1];
                break;
            case PathElement::Kind::cubic:
                onCurve(Curve{{last, e.points[0], e.points[1], e.points[2]}, 3});
                last = e.points[2];
                break;
            case PathElement::Kind::close:
                closeLine();
                open = false;
                break;
        }
    }
    // Closes the final subpath when filling.
    if (closeForFill) closeLine();
}

struct Bounds {
    Float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    void add(Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // With no points added the result is the null rectangle, for example for an empty path.
    Rect rect() const { return any ? Rect::make(x0, y0, x1 - x0, y1 - y0) : Rect::null(); }
};

int piecesFor(const Curve& c, Float tolerance) {
    if (c.degree == 1) return 1;
    // Uniform steps of 1/n keep a C2 curve within |B''|max / (8 n²) of its chords.
    Float dd = 0;
    Float factor = 0;
    auto secondDiff = [](Point a, Point b, Point d) {
        return std::hypot(a.x - 2 * b.x + d.x, a.y - 2 * b.y + d.y);
    };
    if (c.degree == 2) {
        dd = secondDiff(c.p[0], c.p[1], c.p[2]);
        factor = 0.25;  // |B''| = 2·dd
    } else {
        dd = std::max(secondDiff(c.p[0], c.p[1], c.p[2]), secondDiff(c.p[1], c.p[2], c.p[3]));
        factor = 0.75;  // |B''| <= 6·dd
    }
    // Example: a quadratic through (0,0), (50,100), (100,0) has dd = 200; with tolerance 0.5,
    // sqrt(0.25·200/0.5) = 10 pieces.
    const Float n = std::ceil(std::sqrt(factor * dd / tolerance));
    if (n >= kMaxPiecesPerCurve || std::isnan(n)) return kMaxPiecesPerCurve;
    // A zero second difference (straight control points) gives n = 0, which becomes one piece.
    return n < 1 ? 1 : static_cast<int>(n);
}

}  // namespace

int PathElement::pointCount() const {
    switch (kind) {
        case Kind::move:
        case Kind::line:
            return 1;
        case Kind::quad:
            return 2;
        case Kind::cubic:
            return 3;
        case Kind::close:
            return 0;
    }
    return 0;
}

namespace {

int pointsOf(char kind) {
    // The number of points each stored kind character takes, as PathElements counts them.
    return PathElements::pointsOf(kind);
}

char kindChar(PathElement::Kind kind) {
    // The stored character is the enumerator's value cast to char, so the kinds must fit in one
    // char.
    return static_cast<char>(kind);
}

}  // namespace

// The sequence of elements -----------------------------------------------------------------------------

PathElements::Data* PathElements::Data::make(std::size_t kindCapacity, std::size_t pointCapacity,
                                             const Data* from) {
    // One allocation holds the header followed by room for the points and for the one-byte kinds.
    void* memory = ::operator new(sizeof(Data) + pointCapacity * sizeof(Point) + kindCapacity);
    Data* data = new (memory) Data;
    data->kindCapacity = static_cast<std::uint32_t>(kindCapacity);
    data->pointCapacity = static_cast<std::uint32_t>(pointCapacity);
    // Copying from another block assumes the new capacities are at least its counts. Every caller
    // here passes such capacities.
    if (from) {
        data->kindCount = from->kindCount;
        data->pointCount = from->pointCount;
        std::memcpy(static_cast<void*>(data->points()), from->points(), from->pointCount * sizeof(Point));
        std::memcpy(data->kinds(), from->kinds(), from->kindCount);
    }
    return data;
}

PathElements::DataRef::~DataRef() {
    // Only the holder that drops the count from 1 destroys the header. It frees the memory with
    // the operator delete that matches the operator new used in make.
    if (data_ && data_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        data_->~Data();
        ::operator delete(data_);
    }
}

PathElements::iterator PathElements::begin() const {
    // A path with no block gives equal default iterators, so it iterates as empty.
    if (!data_) return {};
    // Starts at this view's offsets, so a view made by from() skips the earlier elements.
    return {data_->kinds() + firstKind_, data_->points() + firstPoint_};
}

PathElements::iterator PathElements::end() const {
    if (!data_) return {};
    return {data_->kinds() + data_->kindCount, data_->points() + data_->pointCount};
}

PathElement PathElements::operator[](std::size_t index) const {
    iterator it = begin();
    // Elements differ in point count, so reaching an index takes a linear walk.
    for (std::size_t i = 0; i < index; ++i) ++it;
    return *it;
}

PathElement PathElements::back() const {
    // Steps back from the end by the last kind's point count; the sequence must not be empty.
    const char* kind = data_->kinds() + data_->kindCount - 1;
    return *iterator(kind, data_->points() + data_->pointCount - pointsOf(*kind));
}

PathElements PathElements::from(std::size_t index, std::size_t firstPoint) const {
    // Index counts elements and firstPoint counts points from this view's start. The caller must
    // pass the point count those elements take.
    return PathElements(data_, firstKind_ + index, firstPoint_ + firstPoint);
}

PathElements::operator std::vector<PathElement>() const {
    std::vector<PathElement> list;
    list.reserve(size());
    for (const PathElement& e : *this) list.push_back(e);
    return list;
}

bool operator==(const PathElements& a, const PathElements& b) {
    // Checking both counts first keeps std::equal from reading past the end of b.
    if (a.size() != b.size() || a.pointCount() != b.pointCount()) return false;
    return std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const PathElements& a, const std::vector<PathElement>& b) {
    if (a.size() != b.size()) return false;
    return std::equal(a.begin(), a.end(), b.begin());
}

// The path ---------------------------------------------------------------------------------------------

Path::Data& Path::mutableData() {
    // No other holder means no one else can be looking at the elements meanwhile.
    if (!data_)
        data_ = PathElements::DataRef(Data::make(0, 0));
    else if (data_.shared())
        data_ = PathElements::DataRef(Data::make(data_->kindCount, data_->pointCount, data_.get()));
    // The block is now this path's own, so writes through the reference change no other holder's
    // elements. A copy made here has no spare capacity.
    return *data_.get();
}

// Room for `kinds` more kinds and `points` more points in elements of this path's own: at least that many
// when `exact`, else growing by half again at least, so that appending one by one seldom copies.
Path::Data& Path::roomFor(std::size_t kinds, std::size_t points, bool exact) {
    Data* data = data_.get();
    const std::size_t kindCount = data ? data->kindCount : 0, pointCount = data ? data->pointCount : 0;
    const std::size_t kindCapacity = data ? data->kindCapacity : 0;
    const std::size_t pointCapacity = data ? data->pointCapacity : 0;
    const bool fits = kindCount + kinds <= kindCapacity && pointCount + points <= pointCapacity;
    // Room already there is reused only when no other holder sees the block.
    if (data && fits && !data_.shared()) return *data;
    const auto grown = [exact](std::size_t capacity, std::size_t needed) {
        // Growing by half plus 4 keeps one-by-one appends cheap: capacity 8 needing 9 becomes
        // max(9, 8 + 4 + 4) = 16. Exact mode never shrinks below the current capacity.
        return exact ? std::max(needed, capacity) : std::max(needed, capacity + capacity / 2 + 4);
    };
    // A shared block that has room is copied at the same capacities. Assigning the new DataRef
    // releases this path's hold on the old one.
    data_ = PathElements::DataRef(
        Data::make(fits ? kindCapacity : grown(kindCapacity, kindCount + kinds),
                   fits ? pointCapacity : grown(pointCapacity, pointCount + points), data));
    return *data_.get();
}

void Path::push(PathElement::Kind kind, std::initializer_list<Point> points) {
    Data& data = roomFor(1, points.size(), false);
    data.kinds()[data.kindCount++] = kindChar(kind);
    for (const Point& p : points) data.points()[data.pointCount++] = p;
}

void Path::reserve(std::size_t elements, std::size_t points) {
    const std::size_t kindCount = elementCount(), pointCount = this->pointCount();
    // A points count of 0 asks for as many points as elements.
    const std::size_t wantedPoints = points > 0 ? points : elements;
    // Reserve takes totals and turns them into room beyond the current counts.
    roomFor(elements > kindCount ? elements - kindCount : 0,
            wantedPoints > pointCount ? wantedPoints - pointCount : 0, true);
}

void Path::shrinkToFit() {
    if (!data_ || (data_->kindCapacity == data_->kindCount && data_->pointCapacity == data_->pointCount))
        return;
    // A copy holds just its elements (and leaves those of other holders alone).
    data_ = PathElements::DataRef(Data::make(data_->kindCount, data_->pointCount, data_.get()));
}

bool Path::closed() const {
    return data_ && data_->kindCount > 0 &&
           data_->kinds()[data_->kindCount - 1] == kindChar(PathElement::Kind::close);
}

// The point of the last move (every subpath starts with one); the origin for an empty path.
Point Path::subpathStart() const {
    if (!data_) return {};
    std::size_t point = data_->pointCount;
    // Walking back subtracts each kind's point count, so point ends at that element's first point.
    // For move, line, line: 3, then 2, then 1, then the move's point at index 0.
    for (std::size_t i = data_->kindCount; i-- > 0;) {
        const char kind = data_->kinds()[i];
        point -= static_cast<std::size_t>(pointsOf(kind));
        if (kind == kindChar(PathElement::Kind::move)) return data_->points()[point];
    }
    return {};
}

std::optional<Point> Path::currentPoint() const {
    // Every element but a close ends at its last point; after a close the subpath's start is current.
    if (isEmpty()) return std::nullopt;
    // After a close the current point is the closed subpath's start, not the last stored point.
    if (closed()) return subpathStart();
    return data_->points()[data_->pointCount - 1];
}

bool Path::operator==(const Path& other) const {
    return elements() == other.elements();
}

bool Path::beginSegment(const char* what, std::initializer_list<Point> points) {
    for (Point p : points) {
        if (!isFinite(p)) {
            ns::log(std::string("Path: ") + what + " with a non-finite coordinate ignored");
            return false;
        }
    }
    if (isEmpty()) {
        ns::log(std::string("Path: ") + what + " with no current point ignored");
        return false;
    }
    // A segment after a close opens a new subpath at the closed one's start point.
    if (closed()) push(PathElement::Kind::move, {subpathStart()});
    return true;
}

void Path::moveTo(Point p) {
    if (!isFinite(p)) {
        ns::log("Path: move with a non-finite coordinate ignored");
        return;
    }
    // Consecutive moves replace the last move's point rather than leaving an empty subpath;
    // mutableData first copies a shared block.
    if (data_ && data_->kindCount > 0 && data_->kinds()[data_->kindCount - 1] == kindChar(PathElement::Kind::move)) {
        Data& data = mutableData();
        data.points()[data.pointCount - 1] = p;
    } else {
        push(PathElement::Kind::move, {p});
    }
}

void Path::lineTo(Point p) {
    if (!beginSegment("line", {p})) return;
    push(PathElement::Kind::line, {p});
}

void Path::quadTo(Point control, Point end) {
    if (!beginSegment("quadratic curve", {control, end})) return;
    push(PathElement::Kind::quad, {control, end});
}

void Path::curveTo(Point control1, Point control2, Point end) {
    if (!beginSegment("cubic curve", {control1, control2, end})) return;
    push(PathElement::Kind::cubic, {control1, control2, end});
}

void Path::close() {
    // Empty paths and repeated closes add nothing.
    if (isEmpty() || closed()) return;
    push(PathElement::Kind::close, {});
}

void Path::addRect(const Rect& rect) {
    if (rect.isNull()) return;
    const Rect r = rect.standardized();
    // Five kinds (a move, three lines, a close) and four points.
    roomFor(5, 4, true);  // the room the rectangle takes, so that a path of it alone holds just that
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipseInRect(const Rect& rect) {
    if (rect.isNull()) return;
    const Float cx = rect.midX(), cy = rect.midY();
    const Float rx = rect.width() / 2, ry = rect.height() / 2;
    const Float kx = rx * ellipseKappa, ky = ry * ellipseKappa;
    // Six kinds (a move, four cubics, a close) and 1 + 4·3 = 13 points.
    roomFor(6, 13, true);  // the room the ellipse takes, so that a path of it alone holds just that
    // Starts at angle 0 on the right and first bends towards +y.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    curveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    curveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    curveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                  const AffineTransform& transform) {
    // Only the end angle is checked here; addArcSweep checks the rest, and a non-finite start
    // makes the sweep NaN, which it also rejects.
    if (!std::isfinite(endAngle)) {
        ns::log("Path: arc with a non-finite value ignored");
        return;
    }
    Float sweep = endAngle - startAngle;
    if (clockwise) {
        // Clockwise sweeps are made non-negative. Start 0 and end -pi/2 give -pi/2, which becomes
        // 3pi/2; anything of two pi or more becomes exactly one turn.
        if (sweep >= kTwoPi) {
            sweep = kTwoPi;
        } else if (sweep < 0) {
            sweep = std::fmod(sweep, kTwoPi);
            if (sweep < 0) sweep += kTwoPi;
        }
    } else {
        if (sweep <= -kTwoPi) {
            sweep = -kTwoPi;
        } else if (sweep > 0) {
            sweep = std::fmod(sweep, kTwoPi);
            if (sweep > 0) sweep -= kTwoPi;
        }
    }
    addArcSweep(center, radius, startAngle, sweep, transform);
}

void Path::addRelativeArc(Point center, Float radius, Float startAngle, Float delta,
                          const AffineTransform& transform) {
    if (!std::isfinite(delta)) {
        ns::log("Path: arc with a non-finite value ignored");
        return;
    }
    addArcSweep(center, radius, startAngle, std::clamp(delta, -kTwoPi, kTwoPi), transform);
}

void Path::addArcSweep(Point center, Float radius, Float startAngle, Float sweep, const AffineTransform& t) {
    if (!isFinite(center) || !std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(sweep)) {
        ns::log("Path: arc with a non-finite value ignored");
        return;
    }
    if (radius < 0) {
        ns::log("Path: arc with a negative radius ignored");
        return;
    }
    // Points are taken on the untransformed circle; the transform is applied to each final point.
    auto onCircle = [&](Float angle) {
        return Point{center.x + radius * snappedCos(angle), center.y + radius * snappedSin(angle)};
    };
    const Point start = t.apply(onCircle(startAngle));
    if (!isFinite(start)) {
        ns::log("Path: arc with a non-finite value ignored");
        return;
    }
    // With no current point the arc starts a subpath. A current point off the start is joined by a
    // line. A closed path gets a new subpath at its current point even when nothing more follows.
    if (const std::optional<Point> current = currentPoint(); !current) {
        moveTo(start);
    } else if (!nearlySame(*current, start)) {
        lineTo(start);
    } else if (closed()) {
        moveTo(*current);
    }
    // A zero sweep or radius adds only the connection to the start point.
    if (sweep == 0 || radius == 0) return;

    // Pieces of at most a quarter turn, each a cubic whose tangents match the circle at both ends.
    const int n = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
    const Float step = sweep / n;
    // Distance of each control point along the tangent; a quarter turn of radius 1 gives about
    // 0.552. A negative sweep makes k negative, which turns the tangents round.
    const Float k = 4.0 / 3.0 * std::tan(step / 4) * radius;
    Float a0 = startAngle;
    Point p0 = onCircle(a0);
    const bool fullTurn = std::abs(sweep) == kTwoPi;
    for (int i = 1; i <= n; ++i) {
        // Each angle is computed from the start, so rounding in the step does not add up over the
        // pieces.
        const Float a1 = startAngle + sweep * i / n;
        // A full turn ends exactly on its start point.
        const Point p1 = (i == n && fullTurn) ? onCircle(startAngle) : onCircle(a1);
        const Point c1{p0.x - k * std::sin(a0), p0.y + k * std::cos(a0)};
        const Point c2{p1.x + k * std::sin(a1), p1.y - k * std::cos(a1)};
        curveTo(t.apply(c1), t.apply(c2), t.apply(p1));
        a0 = a1;
        p0 = p1;
    }
}

void Path::append(const Path& other) {
    if (&other == this) {
        const Path copy = other;  // appending a path to itself reads a fixed copy
        append(copy);
        return;
    }
    // Elements are replayed through the builders, so their checks apply. For example a leading
    // move replaces a trailing move of this path.
    for (const PathElement& e : other.elements()) {
        switch (e.kind) {
            case PathElement::Kind::move:
                moveTo(e.points[0]);
                break;
            case PathElement::Kind::line:
                lineTo(e.points[0]);
                break;
            case PathElement::Kind::quad:
                quadTo(e.points[0], e.points[1]);
                break;
            case PathElement::Kind::cubic:
                curveTo(e.points[0], e.points[1], e.points[2]);
                break;
            case PathElement::Kind::close:
                close();
                break;
        }
    }
}

Path Path::transformed(const AffineTransform& t) const {
    // The copy shares this path's block, so mutableData copies it and this path stays unchanged.
    Path out = *this;
    if (out.isEmpty()) return out;
    Data& data = out.mutableData();
    for (std::uint32_t i = 0; i < data.pointCount; ++i) data.points()[i] = t.apply(data.points()[i]);
    return out;
}

void Path::forEachElement(const std::function<void(const PathElement&)>& visit) const {
    if (!visit) return;
    for (const PathElement& e : elements()) visit(e);
}

Rect Path::boundingBox() const {
    Bounds b;
    for (const PathElement& e : elements()) {
        // Moves are added so that a lone move still counts: a path holding only a move to (5,5)
        // gives a zero-size rectangle there.
        if (e.kind == PathElement::Kind::move) b.add(e.points[0]);
    }
    forEachCurve(elements(), false, [&b](const Curve& c) {
        b.add(c.p[0]);
        b.add(c.end());
        // A line's end points, already added, bound it.
        if (c.degree == 1) return;  // a straight piece has no extrema (nearly all of a map's pieces)
        for (int axis = 0; axis < 2; ++axis) {
            for (Float t : c.extrema(axis)) b.add(c.at(t));
        }
    });
    return b.rect();
}

Rect Path::controlPointBounds() const {
    Bounds b;
    for (const PathElement& e : elements()) {
        // Every stored point counts, control points included, so this box can be larger than
        // boundingBox.
        for (int i = 0; i < e.pointCount(); ++i) b.add(e.points[static_cast<size_t>(i)]);
    }
    return b.rect();
}

bool Path::contains(Point pt, FillRule rule) const {
    if (!isFinite(pt)) return false;
    int winding = 0;
    int crossings = 0;
    auto cross = [&](int direction) {
        winding += direction;
        ++crossings;
    };
    forEachCurve(elements(), true, [&](const Curve& c) {
        // Cast a ray from pt towards +x; count pieces that cross the line y = pt.y with y in the
        // half-open range [lower end, upper end) at an x greater than pt.x.
        if (pt.y < c.hullMin(1) || pt.y > c.hullMax(1) || c.hullMax(0) <= pt.x) return;
        const bool allRight = c.hullMin(0) > pt.x;
        // Splits at the y-extrema into pieces monotonic in y.
        std::vector<Float> cuts{0};
        for (Float t : c.extrema(1)) cuts.push_back(t);
        cuts.push_back(1);
        for (size_t i = 0; i + 1 < cuts.size(); ++i) {
            Float lo = cuts[i], hi = cuts[i + 1];
            const Float ylo = c.at(lo).y, yhi = c.at(hi).y;
            if (ylo == yhi) continue;
            // The half-open range counts a vertex shared by two pieces once. A piece rising from
            // y=0 to 5 excludes 5, and the next, rising from 5 to 10, includes it.
            if (pt.y < std::min(ylo, yhi) || pt.y >= std::max(ylo, yhi)) continue;
            const int direction = yhi > ylo ? 1 : -1;
            // A hull wholly right of the point means a crossing without solving for x.
            if (allRight) {
                cross(direction);
                continue;
            }
            Float x = 0;
            if (c.degree == 1) {
                const Point a = c.p[0], b = c.p[1];
                x = a.x + (pt.y - a.y) * (b.x - a.x) / (b.y - a.y);
            } else {
                // The piece is monotonic in y: bisect for the parameter where y == pt.y.
                for (int iter = 0; iter < 200; ++iter) {
                    const Float mid = (lo + hi) / 2;
                    // Stops once the midpoint no longer splits the range in floating point.
                    if (mid <= lo || mid >= hi) break;
                    const Float y = c.at(mid).y;
                    // While y has not yet reached pt.y in the piece's direction, the lower bound
                    // moves up.
                    if ((y < pt.y) == (direction > 0))
                        lo = mid;
                    else
                        hi = mid;
                }
                x = c.at((lo + hi) / 2).x;
            }
            if (x > pt.x) cross(direction);
        }
    });
    // Even-odd uses the parity of the crossings, nonzero their signed sum. Inside two nested
    // squares drawn the same way, winding is 2 (inside) while 2 crossings are even (outside).
    return rule == FillRule::evenOdd ? (crossings % 2) != 0 : winding != 0;
}

std::vector<Polyline> Path::flattened(Float tolerance) const {
    const Float tol = tolerance > kMinTolerance ? tolerance : kMinTolerance;
    std::vector<Polyline> out;
    Polyline line;
    auto finish = [&] {
        // Subpaths with fewer than two points are dropped, for example a lone move.
        if (line.points.size() >= 2) out.push_back(std::move(line));
        line = Polyline{};
    };
    Point last{};
    for (const PathElement& e : elements()) {
        switch (e.kind) {
            case PathElement::Kind::move:
                finish();
                last = e.points[0];
                line.points.push_back(last);
                break;
            case PathElement::Kind::line:
                last = e.points[0];
                line.points.push_back(last);
                break;
            case PathElement::Kind::quad:
            case PathElement::Kind::cubic: {
                const Curve c = e.kind == PathElement::Kind::quad
                                    ? Curve{{last, e.points[0], e.points[1]}, 2}
                                    : Curve{{last, e.points[0], e.points[1], e.points[2]}, 3};
                // Each curve is sampled at i/n for i from 1 to n-1, and then its exact end point
                // is added.
                const int n = piecesFor(c, tol);
                for (int i = 1; i < n; ++i) line.points.push_back(c.at(static_cast<Float>(i) / n));
                last = c.end();
                line.points.push_back(last);
                break;
            }
            case PathElement::Kind::close:
                // A close only marks the polyline as closed; no closing point is added.
                line.closed = true;
                finish();
                break;
        }
    }
    // Emits the last subpath, which may not end with a close.
    finish();
    return out;
}

}  // namespace cg
