/*
 * Tests how cg::Path builds outlines from moves, lines, quadratic and cubic curves, arcs, ellipses
 * and rects, and how it reads them back. They check exact bounding boxes against control-point
 * bounds, and point containment under the nonZero and evenOdd fill rules. Other tests cover
 * appending, transforming, copies that share elements until one changes, the element sequence a
 * path hands out, and flattening to polylines. Each test builds its own paths. The two helpers
 * compare rects and points within a tolerance, and tag each failure with a label naming the case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "GraphicsTestSupport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/graphics/Path.hpp"

namespace cg {
namespace {

using ca::test::kPi;

using Kind = PathElement::Kind;

// Compares the four edges rather than origin and size, each within tol. A tol of 0 demands exactly
// equal edges.
void expectRectNear(const Rect& actual, const Rect& expected, double tol, const std::string& what) {
    EXPECT_NEAR(actual.minX(), expected.minX(), tol) << what;
    EXPECT_NEAR(actual.minY(), expected.minY(), tol) << what;
    EXPECT_NEAR(actual.maxX(), expected.maxX(), tol) << what;
    EXPECT_NEAR(actual.maxY(), expected.maxY(), tol) << what;
}

// The fixed 1e-9 tolerance absorbs the rounding of cos and sin for points on the radius-10 and
// radius-5 circles used below.
void expectPointNear(Point actual, Point expected, const std::string& what = {}) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

// Outlines of straight pieces (nearly all of a map's) are bounded by exactly their points: several
// subpaths, closes, repeated and collinear points, values far apart in size.
TEST(PathTest, BoundingBoxOfStraightOutlinesIsTheBoxOfTheirPoints) {
    // The fixed seed makes all 2000 random rounds the same on every run.
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> coordinate(-1e4, 1e4);
    std::uniform_int_distribution<int> step(0, 9);
    for (int round = 0; round < 2000; ++round) {
        Path p;
        p.moveTo({coordinate(random), coordinate(random)});
        // Gives 1 to 40 pieces, cycling with the round, so both short and long outlines occur.
        const int pieces = 1 + round % 40;
        for (int i = 0; i < pieces; ++i) {
            // Draws a value in 0..9: 0 closes (one time in ten), 1 starts a new subpath and 2..9
            // draw lines. Value 9 also shrinks x by 1e-9, so tiny and large coordinates mix; for
            // example, x = 5000 becomes 5e-6.
            const int what = step(random);
            const Point to{coordinate(random) * (what == 9 ? 1e-9 : 1), coordinate(random)};
            if (what == 0) {
                p.close();
            } else if (what == 1) {
                p.moveTo(to);
            } else {
                p.lineTo(to);
            }
        }
        // ASSERT stops at the first mismatch and reports its round, which the fixed seed lets you
        // replay.
        ASSERT_EQ(p.boundingBox(), p.controlPointBounds()) << "round " << round;
    }
}

TEST(PathTest, BoundingBoxIsExactAndLeavesOutControlPoints) {
    struct Case {
        const char* name;
        std::function<void(Path&)> build;
        Rect expected;
        double tol;
    };
    // h ≈ 7.071 is both x and |y| of a radius-10 circle at ±45°.
    const double h = 10 / std::sqrt(2.0);
    const double sx = 5 / std::sqrt(3.0);  // extreme x of the S-shaped cubic below
    const Case cases[] = {
        {"quad",
         [](Path& p) {
             p.moveTo({0, 0});
             // y(t) = 20t(1−t) peaks at t = 0.5 with y = 5, which is half the control point's
             // height.
             p.quadTo({5, 10}, {10, 0});
         },
         Rect::make(0, 0, 10, 5), 1e-12},
        {"cubic arch",
         [](Path& p) {
             p.moveTo({0, 0});
             // y(t) = 30t(1−t) peaks at 7.5 at t = 0.5, while the control points reach y = 10.
             p.curveTo({0, 10}, {10, 10}, {10, 0});
         },
         Rect::make(0, 0, 10, 7.5), 1e-12},
        {"cubic S (two x extrema)",
         [](Path& p) {
             // x(t) = 30t(1−t)(1−2t) has extremes at t = (3 ∓ √3)/6, where t(1−t) = 1/6 and 1−2t =
             // ±1/√3. That gives x = ±5/√3 ≈ ±2.89.
             p.moveTo({0, 0});
             p.curveTo({10, 0}, {-10, 10}, {0, 10});
         },
         Rect::make(-sx, 0, 2 * sx, 10), 1e-12},
        {"half circle clockwise",
         [](Path& p) {
             // Clockwise here means the angle increases, so the half circle passes π/2 at y = +10.
             // The counter-clockwise case passes −π/2 at y = −10.
             p.addArc({0, 0}, 10, 0, kPi, true);
         },
         Rect::make(-10, 0, 20, 10), 1e-9},
        {"half circle counter-clockwise",
         [](Path& p) {
             p.addArc({0, 0}, 10, 0, kPi, false);
         },
         Rect::make(-10, -10, 20, 10), 1e-9},
        {"arc across the +x axis",
         [](Path& p) {
             // The sweep crosses angle 0, so the right edge is x = 10, not the end points' x = h.
             p.addArc({0, 0}, 10, -kPi / 4, kPi / 4, true);
         },
         Rect::make(h, -h, 10 - h, 2 * h), 1e-9},
        {"arc from 10 degrees to 100",
         [](Path& p) {
             // The sweep crosses 90°, so maxY is the full radius, 10. The looser 3e-3 tolerance
             // allows for the cubic quarter-circle pieces straying up to 0.027 % of the radius,
             // which is 0.0027 at radius 10.
             p.addArc({0, 0}, 10, kPi / 18, kPi / 1.8, true);
         },
         Rect::make(10 * std::cos(kPi / 1.8), 10 * std::sin(kPi / 18),
                    10 * (std::cos(kPi / 18) - std::cos(kPi / 1.8)), 10 - 10 * std::sin(kPi / 18)),
         3e-3},
        {"ellipse", [](Path& p) { p.addEllipseInRect(Rect::make(1, 2, 8, 4)); }, Rect::make(1, 2, 8, 4),
         1e-12},
        {"rotated ellipse",
         [](Path& p) {
             Path e;
             e.addEllipseInRect(Rect::make(-10, -5, 20, 10));
             // Rotated 30°, the half-width is √(100·cos² + 25·sin²) = √81.25 and the half-height
             // is √(100·sin² + 25·cos²) = √43.75.
             p = e.transformed(AffineTransform::makeRotation(kPi / 6));
         },
         Rect::make(-std::sqrt(81.25), -std::sqrt(43.75), 2 * std::sqrt(81.25), 2 * std::sqrt(43.75)), 5e-3},
        {"move points count",
         [](Path& p) {
             // The trailing lone move still widens the box to x = 20 and y = 1, so the expected
             // box is exact with tol 0.
             p.moveTo({-5, -5});
             p.lineTo({0, 0});
             p.moveTo({20, 1});
         },
         Rect::make(-5, -5, 25, 6), 0},
    };
    for (const Case& c : cases) {
        Path p;
        c.build(p);
        expectRectNear(p.boundingBox(), c.expected, c.tol, c.name);
    }

    // The same arch as above: its control-point box reaches y = 10, while its exact box stops at
    // 7.5.
    Path arch;
    arch.moveTo({0, 0});
    arch.curveTo({0, 10}, {10, 10}, {10, 0});
    EXPECT_EQ(arch.controlPointBounds(), Rect::make(0, 0, 10, 10));
    // Both kinds of bounds of an empty path are the null rect.
    EXPECT_TRUE(Path().boundingBox().isNull());
    EXPECT_TRUE(Path().controlPointBounds().isNull());
}

TEST(PathTest, ArcDirectionAndSweep) {
    struct Case {
        double start, end;
        bool clockwise;
        int cubics;  // quarter-turn pieces
        Point last;
    };
    const Case cases[] = {
        {kPi / 2, kPi, true, 1, {-10, 0}},   // below the centre to its left
        {kPi / 2, kPi, false, 3, {-10, 0}},  // the long way round
        {0, 2 * kPi, true, 4, {10, 0}},      // full circle
        {0, 5 * kPi, true, 4, {10, 0}},      // more than a turn: one full circle
        {2 * kPi, 0, false, 4, {10, 0}},     // full circle, angle decreasing
        {kPi, 0, true, 2, {10, 0}},          // negative difference wraps forwards
        {0, 0, true, 0, {10, 0}},            // nothing but the start point
    };
    for (const Case& c : cases) {
        Path p;
        p.addArc({0, 0}, 10, c.start, c.end, c.clockwise);
        const std::string what = std::to_string(c.start) + "->" + std::to_string(c.end);
        // A path holds one move plus one cubic per quarter turn or part of one. For example, π/2 →
        // π counter-clockwise runs the long way round, through 3π/2 of sweep, which is 3 cubics.
        ASSERT_EQ(p.elements().size(), static_cast<size_t>(c.cubics + 1)) << what;
        EXPECT_EQ(p.elements()[0].kind, Kind::move);
        // The move sits at the start angle on the circle even when the sweep is capped or wraps.
        expectPointNear(p.elements()[0].points[0], {10 * std::cos(c.start), 10 * std::sin(c.start)}, what);
        expectPointNear(*p.currentPoint(), c.last, what);
    }

    Path relative;
    // Starts at angle 0, at (7, 5), and sweeps −π/2 to angle −π/2: (5, 5 − 2) = (5, 3).
    relative.addRelativeArc({5, 5}, 2, 0, -kPi / 2);
    expectPointNear(*relative.currentPoint(), {5, 3});
}

TEST(PathTest, ArcAfterCurrentPointIsJoinedByALine) {
    Path p;
    p.moveTo({0, 0});
    // The arc starts at angle π, at (15, 0), which differs from the current point (0, 0). So a
    // line joins them before the two quarter cubics: move, line, cubic, cubic.
    p.addArc({20, 0}, 5, kPi, 2 * kPi, true);
    ASSERT_EQ(p.elements().size(), 4u);
    EXPECT_EQ(p.elements()[1].kind, Kind::line);
    expectPointNear(p.elements()[1].points[0], {15, 0});

    // An arc that starts at the current point adds no line.
    Path q;
    q.moveTo({25, 0});
    q.addArc({20, 0}, 5, 0, kPi / 2, true);
    EXPECT_EQ(q.elements().size(), 2u);

    // A transformed unit arc (how elliptical arcs are drawn): scale then translate.
    Path e;
    e.moveTo({0, 0});
    // The unit arc starts at angle π, at (−1, 0). Scaling by (10, 4) gives (−10, 0), and
    // translating by (10, 0) gives (0, 0), the current point. The end angle 3π/2 maps (0, −1) to
    // (0, −4) and then to (10, −4).
    e.addRelativeArc({0, 0}, 1, kPi, kPi / 2, AffineTransform::makeTranslation(10, 0).scale(10, 4));
    EXPECT_EQ(e.elements().size(), 2u);  // starts at (0, 0): no line
    expectPointNear(*e.currentPoint(), {10, -4});
}

TEST(PathTest, EllipseAndRectElements) {
    Path p;
    p.addEllipseInRect(Rect::make(0, 0, 20, 10));
    // One move, four quarter cubics and a close.
    ASSERT_EQ(p.elements().size(), 6u);
    expectPointNear(p.elements()[0].points[0], {20, 5});
    expectPointNear(p.elements()[1].points[2], {10, 10});  // visually clockwise: down first
    // The first control point sits straight below the start, so the curve leaves it with a
    // vertical tangent.
    EXPECT_EQ(p.elements()[1].points[0], (Point{20, 5 + 5 * Path::ellipseKappa}));
    EXPECT_EQ(p.elements()[5].kind, Kind::close);

    Path r;
    // A negative size is read as the rect spanning (0, 0) to (4, 4), and it is drawn from its min
    // corner.
    r.addRect(Rect::make(4, 4, -4, -4));
    std::vector<Point> pts;
    std::vector<Kind> kinds;
    // Only moves and lines carry one point, so the close contributes a kind but no point.
    r.forEachElement([&](const PathElement& e) {
        kinds.push_back(e.kind);
        if (e.pointCount() == 1) pts.push_back(e.points[0]);
    });
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::move, Kind::line, Kind::line, Kind::line, Kind::close}));
    EXPECT_EQ(pts, (std::vector<Point>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    // A null rect adds no elements.
    r.addRect(Rect::null());
    EXPECT_EQ(r.elements().size(), 5u);
}

TEST(PathTest, CloseSemantics) {
    Path p;
    p.moveTo({1, 1});
    p.moveTo({0, 0});  // replaces the lone move
    p.lineTo({10, 0});
    p.lineTo({10, 10});
    p.close();
    p.close();  // already closed: nothing
    EXPECT_EQ(p.elements().size(), 4u);
    // The close leaves the current point at the subpath's start, (0, 0).
    EXPECT_EQ(p.currentPoint(), (Point{0, 0}));

    // A line after close starts a new subpath at the closed subpath's start.
    p.lineTo({-5, 0});
    ASSERT_EQ(p.elements().size(), 6u);
    EXPECT_EQ(p.elements()[4], (PathElement{Kind::move, {Point{0, 0}}}));
    EXPECT_EQ(p.elements()[5], (PathElement{Kind::line, {Point{-5, 0}}}));
    p.close();
    EXPECT_EQ(p.currentPoint(), (Point{0, 0}));
}

TEST(PathTest, SegmentWithoutCurrentPointIsIgnoredWithLogLine) {
    // LogCapture collects the lines logged while it exists, so they can be compared as strings.
    ns::LogCapture capture;
    Path p;
    p.lineTo({1, 1});
    p.quadTo({1, 1}, {2, 2});
    p.curveTo({1, 1}, {2, 2}, {3, 3});
    // A close with no current point is dropped without a log line, which is why only three lines
    // are expected.
    p.close();
    EXPECT_TRUE(p.isEmpty());
    EXPECT_FALSE(p.currentPoint().has_value());
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Path: line with no current point ignored",
                                        "Path: quadratic curve with no current point ignored",
                                        "Path: cubic curve with no current point ignored"}));
    capture.clear();
    p.moveTo({0, 0});
    // A NaN coordinate and an infinite end angle are each rejected with one log line. Only the
    // move survives.
    p.lineTo({NAN, 1});
    p.addArc({0, 0}, 1, 0, INFINITY, true);
    EXPECT_EQ(p.elements().size(), 1u);
    EXPECT_EQ(capture.lines().size(), 2u);
}

Path pentagram() {
    Path p;
    for (int k = 0; k < 5; ++k) {
        // Each step turns 144°, so every line skips a vertex and the five edges cross one another.
        // The first vertex, (0, −10), is the top tip.
        const double a = -kPi / 2 + k * 4 * kPi / 5;
        const Point v{10 * std::cos(a), 10 * std::sin(a)};
        if (k == 0)
            p.moveTo(v);
        else
            p.lineTo(v);
    }
    p.close();
    return p;
}

TEST(PathTest, ContainsSelfIntersectingStar) {
    const Path star = pentagram();
    struct Case {
        Point p;
        bool nonZero, evenOdd;
    };
    const Case cases[] = {
        {{0, 0}, true, false},                             // the inner pentagon is wound twice
        {{0, 1.5}, true, false},  {{0, -8}, true, true},   // inside the top tip
        {{0, -11}, false, false}, {{9, 0}, false, false},  // between two tips
        {{20, 0}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(star.contains(c.p, FillRule::nonZero), c.nonZero) << c.p.x << "," << c.p.y;
        EXPECT_EQ(star.contains(c.p, FillRule::evenOdd), c.evenOdd) << c.p.x << "," << c.p.y;
    }
}

TEST(PathTest, ContainsRingOfTwoCircles) {
    Path reversed;
    // The outer circle and the radius-5 arc run in opposite directions, so their windings cancel
    // inside the inner circle under nonZero. The same-direction pair below adds up to 2 there
    // instead.
    reversed.addEllipseInRect(Rect::make(-10, -10, 20, 20));
    reversed.addRelativeArc({0, 0}, 5, 0, -2 * kPi);
    reversed.close();
    Path same;
    same.addEllipseInRect(Rect::make(-10, -10, 20, 20));
    same.addEllipseInRect(Rect::make(-5, -5, 10, 10));
    struct Case {
        Point p;
        bool reversedNonZero, sameNonZero, evenOdd;
    };
    const Case cases[] = {
        {{0, 0}, false, true, false},
        {{4.99, 0}, false, true, false},
        {{0, -5.01}, true, true, true},
        {{7, 7}, true, true, true},
        {{7.2, 7.2}, false, false, false},  // just outside the outer circle
                                            // (radius 10.18)
        {{9.99, 0}, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reversed.contains(c.p, FillRule::nonZero), c.reversedNonZero) << c.p.x << "," << c.p.y;
        EXPECT_EQ(same.contains(c.p, FillRule::nonZero), c.sameNonZero) << c.p.x << "," << c.p.y;
        EXPECT_EQ(reversed.contains(c.p, FillRule::evenOdd), c.evenOdd) << c.p.x << "," << c.p.y;
        EXPECT_EQ(same.contains(c.p, FillRule::evenOdd), c.evenOdd) << c.p.x << "," << c.p.y;
    }
}

TEST(PathTest, ContainsFollowsCurvesAndEdgesLikeRect) {
    Path hump;  // closed by filling: the chord from (10, 0) back to (0, 0)
    hump.moveTo({0, 0});
    // x(t) = 10t and y(t) = 20t(1−t). The peak is 5 at x = 5, and at x = 1 (t = 0.1), y = 1.8.
    hump.quadTo({5, 10}, {10, 0});
    EXPECT_TRUE(hump.contains({5, 4.99}));
    EXPECT_FALSE(hump.contains({5, 5.01}));
    EXPECT_TRUE(hump.contains({1, 1.7}));  // y(x=1) = 1.8 on the curve
    EXPECT_FALSE(hump.contains({1, 1.9}));

    // Points on the outline of a rect path follow the half-open rule of Rect::contains.
    const Rect r = Rect::make(0, 0, 10, 10);
    Path rect;
    rect.addRect(r);
    // Steps of 0.5 are exact in binary, so the grid lands exactly on the corners and on every
    // edge.
    for (double x = -1; x <= 11; x += 0.5) {
        for (double y = -1; y <= 11; y += 0.5) {
            EXPECT_EQ(rect.contains({x, y}, FillRule::evenOdd), r.contains(Point{x, y})) << x << "," << y;
        }
    }
    // An empty path contains no point.
    EXPECT_FALSE(Path().contains({0, 0}));
}

TEST(PathTest, AppendAndTransformed) {
    Path a;
    a.moveTo({0, 0});
    a.lineTo({1, 0});
    Path b;
    b.addRect(Rect::make(5, 5, 1, 1));
    a.append(b);
    // 2 elements plus the rect's move, three lines and close makes 7. The current point is the
    // rect's start, (5, 5), after its close.
    EXPECT_EQ(a.elements().size(), 7u);
    EXPECT_EQ(a.currentPoint(), (Point{5, 5}));
    EXPECT_EQ(a.boundingBox(), Rect::make(0, 0, 6, 6));

    // Scale is applied before translate: (5, 5) → (10, 10) → (20, 30).
    const AffineTransform t = AffineTransform::makeTranslation(10, 20).scale(2, 2);
    const Path moved = a.transformed(t);
    EXPECT_EQ(moved.boundingBox(), t.apply(a.boundingBox()));
    EXPECT_EQ(moved.currentPoint(), (Point{20, 30}));
    // Iterating a const transformed path must compile and run.
    moved.forEachElement([](const PathElement&) {});
    EXPECT_EQ(a.elements().size(), 7u);  // the original is untouched
}

// Copies share their elements until one changes; every kind of change reaches only the path changed.
TEST(PathTest, CopiesChangeIndependently) {
    Path original;
    original.moveTo({0, 0});
    original.lineTo({4, 0});
    original.lineTo({4, 3});
    const std::vector<PathElement> before = original.elements();

    // Plain function pointers work because none of the lambdas capture anything.
    const std::vector<std::pair<const char*, void (*)(Path&)>> changes = {
        {"move",
         [](Path& p) {
             p.moveTo({9, 9});
         }},
        {"line",
         [](Path& p) {
             p.lineTo({1, 1});
         }},
        {"quad",
         [](Path& p) {
             p.quadTo({1, 1}, {2, 2});
         }},
        {"cubic",
         [](Path& p) {
             p.curveTo({1, 1}, {2, 2}, {3, 3});
         }},
        {"close", [](Path& p) { p.close(); }},
        {"rect", [](Path& p) { p.addRect(Rect::make(0, 0, 1, 1)); }},
        {"append", [](Path& p) { p.append(p); }},
        {"reserve and shrink",
         [](Path& p) {
             p.reserve(64);
             p.shrinkToFit();
         }},
    };
    for (const auto& [what, change] : changes) {
        // Covers both copy construction and copy assignment. Each must separate from the original
        // on the first change.
        Path copy = original;
        Path assigned;
        assigned = original;
        change(copy);
        change(assigned);
        EXPECT_EQ(original.elements(), before) << what;
        EXPECT_EQ(original.currentPoint(), (Point{4, 3})) << what;
        EXPECT_EQ(copy, assigned) << what;
        // reserve and shrinkToFit alter only capacity, so that copy still equals the original's
        // elements. Every other change alters them.
        if (std::string(what) != "reserve and shrink") {
            EXPECT_NE(copy.elements(), before) << what;
        } else {
            EXPECT_EQ(copy.elements(), before) << what;
        }
    }

    // The original changing leaves an earlier copy as it was.
    const Path kept = original;
    // Changing the original after copying must not reach kept, which still shares its elements.
    original.lineTo({0, 3});
    EXPECT_EQ(kept.elements(), before);
    EXPECT_EQ(original.elements().size(), before.size() + 1);

    // Appending a path to itself doubles it.
    Path twice = kept;
    // Appending to itself must read the elements from before the append began, so the result is
    // exactly two runs of before.
    twice.append(twice);
    ASSERT_EQ(twice.elements().size(), 2 * before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(twice.elements()[before.size() + i], before[i]);

    // A moved-from path is empty and usable.
    Path from = kept;
    Path to = std::move(from);
    EXPECT_EQ(to.elements(), before);
    // Assigning a fresh path puts the moved-from object in a known state before reuse.
    from = Path();
    EXPECT_TRUE(from.isEmpty());
    from.moveTo({1, 2});
    EXPECT_EQ(from.elements().size(), 1u);
}

// A path keeps each element as its kind and the points it uses; the sequence it hands out rebuilds the
// elements and keeps them when the path changes or goes.
TEST(PathTest, ElementSequenceReadsBackEveryKindAndOutlivesThePath) {
    const std::vector<PathElement> expected = {
        {Kind::move, {Point{1, 2}}},
        {Kind::cubic, {Point{3, 4}, Point{5, 6}, Point{7, 8}}},
        {Kind::quad, {Point{9, 10}, Point{11, 12}}},
        {Kind::line, {Point{13, 14}}},
        {Kind::close, {}},
        {Kind::move, {Point{1, 2}}},  // a line after a close starts again at the subpath's start
        {Kind::line, {Point{15, 16}}},
    };
    // Declared outside the block so that it outlives the path it is taken from.
    PathElements kept;
    {
        Path path;
        path.moveTo({1, 2});
        path.curveTo({3, 4}, {5, 6}, {7, 8});
        path.quadTo({9, 10}, {11, 12});
        path.lineTo({13, 14});
        path.close();
        EXPECT_EQ(path.currentPoint(), (Point{1, 2}));
        path.lineTo({15, 16});
        EXPECT_EQ(path.currentPoint(), (Point{15, 16}));
        EXPECT_EQ(path.elementCount(), expected.size());
        // 1 + 3 + 2 + 1 + 0 + 1 + 1 = 9 points across the seven elements.
        EXPECT_EQ(path.pointCount(), 9u);

        kept = path.elements();
        ASSERT_EQ(kept.size(), expected.size());
        std::size_t points = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(kept[i], expected[i]) << i;
            const std::vector<PathElement> tail(expected.begin() + static_cast<std::ptrdiff_t>(i),
                                                expected.end());
            // from takes an element index together with the number of points used by the elements
            // before it. For example, the quad at i = 2 starts after 1 + 3 = 4 points.
            EXPECT_EQ(kept.from(i, points), tail) << i;
            points += static_cast<std::size_t>(expected[i].pointCount());
        }
        EXPECT_EQ(kept.back(), expected.back());
        path.lineTo({0, 0});  // changes the path, not the sequence taken before
        EXPECT_EQ(path.elements().size(), expected.size() + 1);
    }
    // The path is gone by now, so kept must hold its own elements.
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(std::vector<PathElement>(kept), expected);
}

TEST(PathTest, FlattenedStaysWithinTolerance) {
    Path p;
    p.moveTo({-200, 0});  // a lone move: left out
    // The ellipse is a radius-100 circle. It becomes the closed polyline, and the following move
    // and line become the open one.
    p.addEllipseInRect(Rect::make(-100, -100, 200, 200));
    p.moveTo({0, 0});
    p.lineTo({1, 1});
    const double tol = 0.1;
    const std::vector<Polyline> lines = p.flattened(tol);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].closed);
    EXPECT_FALSE(lines[1].closed);
    EXPECT_EQ(lines[1].points, (std::vector<Point>{{0, 0}, {1, 1}}));
    const std::vector<Point>& ring = lines[0].points;
    EXPECT_GT(ring.size(), 20u);
    const double approx = 0.03;  // the cubic quarter circle itself strays up to 0.027 % of the radius
    // Every vertex lies near the radius, and each chord's midpoint may dip inside the circle by at
    // most the flattening tolerance plus the cubic's own error.
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point a = ring[i], b = ring[(i + 1) % ring.size()];
        EXPECT_NEAR(std::hypot(a.x, a.y), 100, approx);
        const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
        EXPECT_GT(std::hypot(mid.x, mid.y), 100 - tol - approx) << i;
    }
}

}  // namespace
}  // namespace cg
