// Path data → outline and segments, through the Path shape that runs the command loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/WyvoKPointsAndPathsParser.hpp"
#include "platform/foundation/Log.hpp"

using wyvo::Segment;

namespace {

struct PathCase {
    std::string data;
    std::vector<Segment> segments;
    std::optional<cg::Point> last;  // the outline's current point at the end; none when nothing was drawn
    cg::Rect box;                   // exact bounds of the outline
};

const cg::Rect kNull = cg::Rect::null();
cg::Rect box(double x, double y, double w, double h) {
    return cg::Rect::make(x, y, w, h);
}

const std::vector<PathCase> kCases = {
    // moves: implicit repetitions are lines, each a segment; the move itself records none
    {"M10,10 20,20", {{{10, 10}, {20, 20}}}, cg::Point{20, 20}, box(10, 10, 10, 10)},
    {"m10,10 20,20", {{{10, 10}, {30, 30}}}, cg::Point{30, 30}, box(10, 10, 20, 20)},
    {"M0 0 m5 5 l1 0", {{{5, 5}, {6, 5}}}, cg::Point{6, 5}, box(5, 5, 1, 0)},
    // lines: one segment per piece drawn, from where it starts to where it ends
    {"M0,0 L10,0 10,10", {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}}, cg::Point{10, 10}, box(0, 0, 10, 10)},
    {"M0,0 l10,0 10,10", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 10}}}, cg::Point{20, 10}, box(0, 0, 20, 10)},
    {"M0 0 L10 0 L10 10 Z",
     {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 0}}},
     cg::Point{0, 0},
     box(0, 0, 10, 10)},
    {"M10,10 H20 h5 V30 v-10",
     {{{10, 10}, {20, 10}}, {{20, 10}, {25, 10}}, {{25, 10}, {25, 30}}, {{25, 30}, {25, 20}}},
     cg::Point{25, 20},
     box(10, 10, 15, 20)},
    {"M0,0 H10 20", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, 0, 20, 0)},  // H repeats; a segment each
    // a relative command after a close starts at the subpath's start
    {"M10,10 L20,10 L20,20 z l5,0",
     {{{10, 10}, {20, 10}}, {{20, 10}, {20, 20}}, {{20, 20}, {10, 10}}, {{10, 10}, {15, 10}}},
     cg::Point{15, 10},
     box(10, 10, 10, 10)},
    // cubic curves; repetitions absolute for C, relative to the previous end for c
    {"M0,0 C0,10 10,10 10,0", {{{0, 0}, {10, 0}}}, cg::Point{10, 0}, box(0, 0, 10, 7.5)},
    {"M0,0 C0,10 10,10 10,0 10,10 20,10 20,0", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, 0, 20, 7.5)},
    {"M10,10 c0,10 10,10 10,0 0,10 10,10 10,0",
     {{{10, 10}, {20, 10}}, {{20, 10}, {30, 10}}},
     cg::Point{30, 10},
     box(10, 10, 20, 7.5)},
    // smooth cubic curves: the first control point mirrors the previous curve's second one
    {"M0,0 C0,0 10,0 10,10 S20,20 20,10",
     {{{0, 0}, {10, 10}}, {{10, 10}, {20, 10}}},
     cg::Point{20, 10},
     box(0, 0, 20, 17.5)},
    {"M0,0 C0,10 10,10 10,0 S20,-10 20,0 30,10 30,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -7.5, 30, 15)},
    {"M0,0 C0,10 10,10 10,0 s10,-10 10,0 10,10 10,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -7.5, 30, 15)},
    // quadratic curves and their smooth forms
    {"M0,0 Q5,10 10,0", {{{0, 0}, {10, 0}}}, cg::Point{10, 0}, box(0, 0, 10, 5)},
    {"M0,0 q5,10 10,0 5,-10 10,0", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, -5, 20, 10)},
    {"M0,0 Q5,10 10,0 T20,0 30,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -5, 30, 10)},
    {"M0,0 Q5,10 10,0 t10,0 10,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {20, 0}}, {{20, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -5, 30, 10)},
    {"M0,0 L10,0 T20,10", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 10}}}, cg::Point{20, 10}, box(0, 0, 20, 10)},
    // arcs: sweep 1 turns clockwise on screen (y down), radii too small grow until they fit
    {"M0,0 A10,10 0 0,1 20,0", {{{0, 0}, {10, -10}}, {{10, -10}, {20, 0}}}, cg::Point{20, 0}, box(0, -10, 20, 10)},
    {"M0,0 A5,5 0 0,1 20,0", {{{0, 0}, {10, -10}}, {{10, -10}, {20, 0}}}, cg::Point{20, 0}, box(0, -10, 20, 10)},
    {"M0,0 a10,10 0 0 0 20,0", {{{0, 0}, {10, 10}}, {{10, 10}, {20, 0}}}, cg::Point{20, 0}, box(0, 0, 20, 10)},
    {"M0,0 A20,10 90 0 1 0,40", {{{0, 0}, {10, 20}}, {{10, 20}, {0, 40}}}, cg::Point{0, 40}, box(0, 0, 10, 40)},
    {"M0,0 A10,0 0 0 1 10,10", {{{0, 0}, {10, 10}}}, cg::Point{10, 10}, box(0, 0, 10, 10)},  // ry 0: a line
    {"M0,0 a2 2 0 011 1", {{{0, 0}, {1, 1}}}, cg::Point{1, 1}, box(0, 0, 1, 1)},  // packed flags 0, 1
    {"M0,0 a10 10 0 0120 0", {{{0, 0}, {10, -10}}, {{10, -10}, {20, 0}}}, cg::Point{20, 0}, box(0, -10, 20, 10)},
    // an arc to its own start draws nothing but keeps its segment
    {"M5,5 A10,10 0 0 1 5,5 L6,5", {{{5, 5}, {6, 5}}}, cg::Point{6, 5}, box(5, 5, 1, 0)},
    // separators
    {"M10-20", {}, cg::Point{10, -20}, box(10, -20, 0, 0)},
    {"M10-20L.5.5", {{{10, -20}, {0.5, 0.5}}}, cg::Point{0.5, 0.5}, box(0.5, -20, 9.5, 20.5)},
    {"M.5.5 l1e1,0", {{{0.5, 0.5}, {10.5, 0.5}}}, cg::Point{10.5, 0.5}, box(0.5, 0.5, 10, 0)},
    {"M 1 , 2 \t\n L 3 4", {{{1, 2}, {3, 4}}}, cg::Point{3, 4}, box(1, 2, 2, 2)},
    // bad input ends cleanly
    {"M0,0 L10,x20", {{{0, 0}, {10, 0}}}, cg::Point{10, 0}, box(0, 0, 10, 0)},
    {"M0,0 L10,10 Z 5 5", {{{0, 0}, {10, 10}}, {{10, 10}, {0, 0}}}, cg::Point{0, 0}, box(0, 0, 10, 10)},
    {" 10 M0,0 L1,1", {}, std::nullopt, kNull},
    {"", {}, std::nullopt, kNull},
    {"ML10,10", {}, std::nullopt, kNull},  // M dropped; a line from nowhere is not drawn
    {"M0,0 L1,1 L", {{{0, 0}, {1, 1}}}, cg::Point{1, 1}, box(0, 0, 1, 1)},
    {"M0,0 L1,1 ,,; L2,2", {{{0, 0}, {1, 1}}, {{1, 1}, {2, 2}}}, cg::Point{2, 2}, box(0, 0, 2, 2)},
};

void expectNear(cg::Point actual, cg::Point expected, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << where;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << where;
}

}  // namespace

TEST(WyvoKPointsAndPathsParser, pathDataGivesSegmentsLastPointAndBounds) {
    for (const PathCase& c : kCases) {
        ns::LogCapture quiet;
        wyvo::Path shape({}, "path", "Walls", {}, nullptr, c.data, true);
        const cg::Rect frame = shape.drawPath();
        const std::string where = "path data \"" + c.data + "\"";

        ASSERT_TRUE(shape.segments().has_value()) << where;
        const std::vector<Segment>& segments = *shape.segments();
        ASSERT_EQ(segments.size(), c.segments.size()) << where;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            expectNear(segments[i].start, c.segments[i].start, where + " segment " + std::to_string(i));
            expectNear(segments[i].end, c.segments[i].end, where + " segment " + std::to_string(i));
        }

        ASSERT_TRUE(shape.bezierPath.has_value()) << where;
        const auto last = shape.bezierPath->currentPoint();
        ASSERT_EQ(last.has_value(), c.last.has_value()) << where;
        if (last) expectNear(*last, *c.last, where + " last point");

        EXPECT_EQ(frame, shape.pathFrame) << where;
        if (c.box.isNull()) {
            EXPECT_TRUE(frame.isNull()) << where;
        } else {
            ASSERT_FALSE(frame.isNull()) << where;
            expectNear(frame.origin, c.box.origin, where + " bounds origin");
            EXPECT_NEAR(frame.size.width, c.box.size.width, 1e-9) << where;
            EXPECT_NEAR(frame.size.height, c.box.size.height, 1e-9) << where;
        }
    }
}

TEST(WyvoKPointsAndPathsParser, smoothCurvesReflectOnlyACurveOfTheirOwnKind) {
    struct Case {
        std::string data;
        cg::Point control;  // first control point of the last element
    };
    const std::vector<Case> cases = {
        {"M0,0 C0,0 10,0 10,10 S20,20 20,10", {10, 20}},  // mirror of (10, 0) about (10, 10)
        {"M0,0 S0,0 10,10 S20,20 20,10", {20, 20}},       // S after S mirrors too
        {"M0,0 Q5,10 10,0 T20,0", {15, -10}},             // T after Q
        {"M0,0 Q5,10 10,0 T20,0 T30,0", {25, 10}},        // T after T
        {"M0,0 Q5,5 10,0 S30,0 30,0", {10, 0}},           // S after Q: the current point
        {"M0,0 C0,10 10,10 10,0 T20,0", {10, 0}},         // T after C: the current point
        {"M0,0 A10,10 0 0 1 20,0 T30,0", {20, 0}},        // after an arc: the current point
        {"M0,0 A10,10 0 0 1 20,0 S30,0 30,0", {20, 0}},
        {"M0,0 L10,5 S20,0 20,0", {10, 5}},               // after a line: the current point
        {"M0,0 C0,10 10,10 10,0 Z S20,-8 20,0", {0, 0}},  // a close ends the curve before it
        {"M0,0 Q5,10 10,0 z t20,0", {0, 0}},
    };
    for (const Case& c : cases) {
        wyvo::Path shape({}, "path", "", {}, nullptr, c.data, false);
        shape.drawPath();
        ASSERT_FALSE(shape.bezierPath->elements().empty()) << c.data;
        expectNear(shape.bezierPath->elements().back().points[0], c.control, c.data);
    }
}

TEST(WyvoKPointsAndPathsParser, readersOnlyActOnTheirOwnLetter) {
    const wyvo::WyvoKPointsAndPathsParser reader;
    cg::Path path;
    ns::Scanner line("Q1,2 3,4");
    EXPECT_EQ(reader.readLinetoCommand(line, path, {7, 8}, false), (cg::Point{7, 8}));
    ns::Scanner curve("L1,2");
    EXPECT_TRUE(wyvo::SVGCurveEqualToCurve(reader.readCurvetoCommand(curve, path, {7, 8}, false),
                                           wyvo::SVGCurveZero));
    EXPECT_TRUE(path.isEmpty());

    ns::Scanner pair(" 3 ,\t-4.5e1x");
    EXPECT_EQ(reader.readCoordinatePair(pair), (cg::Point{3, -45}));
    ns::Scanner bad("x");
    double v = 99;
    reader.readCoordinate(bad, v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(bad.scanLocation(), 0u);
}

TEST(WyvoKPointsAndPathsParser, lineWithoutCurrentPointIsLoggedAndIconTransformApplies) {
    {
        ns::LogCapture log;
        wyvo::Path shape({}, "path", "", {}, nullptr, "L5,5", false);
        shape.drawPath();
        EXPECT_TRUE(log.contains("no current point"));
        EXPECT_TRUE(shape.bezierPath->isEmpty());
    }
    // An icon path that has its matrix before the outline is built is drawn under it.
    wyvo::Path icon({}, "path", "SVGIcon", {}, nullptr, "M0,0 L10,0", false);
    icon.setTransformationMatrix(cg::AffineTransform::makeTranslation(5, 7));
    EXPECT_EQ(icon.drawPath(), cg::Rect::make(5, 7, 10, 0));
    EXPECT_EQ(icon.getSegments().front(), (Segment{{0, 0}, {10, 0}}));  // segments stay in path-data space
    wyvo::Path mapPath({}, "path", "Walls", {}, nullptr, "M0,0 L10,0", false);
    mapPath.setTransformationMatrix(cg::AffineTransform::makeTranslation(5, 7));
    EXPECT_EQ(mapPath.drawPath(), cg::Rect::make(0, 0, 10, 0));
}

// What SVG draws, worked out by hand from the SVG path rules: where the outline ends, its bounds, and
// points it must pass through. Arcs are circles or ellipses whose centres follow from the chord; a cubic
// curve's middle is (P0 + 3·P1 + 3·P2 + P3) / 8 and a quadratic one's (P0 + 2·P1 + P2) / 4.
TEST(WyvoKPointsAndPathsParser, drawsWhatSvgDraws) {
    struct Case {
        std::string data;
        cg::Point end;
        cg::Rect bounds;
        std::vector<cg::Point> through;
    };
    const double k = 32.0 / 9;  // depth of a cubic from y = 0 with controls at y 0 and -8: 24·(2/3)²·(1/3)
    const std::vector<Case> cases = {
        // every command repeats its parameters: arcs (two half circles of radius 5 above the x axis) ...
        {"M0 0A5 5 0 0 1 10 0 5 5 0 0 1 20 0",
         {20, 0},
         box(0, -5, 20, 5),
         {{5, -5}, {15, -5}, {1.4644661, -3.5355339}}},
        {"M0 0a5 5 0 0 1 10 0 5 5 0 0 1 10 0", {20, 0}, box(0, -5, 20, 5), {{5, -5}, {15, -5}}},
        {"M0 0A5 5 0 0110 0 5,5,0,0,1,20,0", {20, 0}, box(0, -5, 20, 5), {{5, -5}, {15, -5}}},
        // ... a full circle written as two arcs ...
        {"M0 0A5 5 0 0 1 10 0 5 5 0 0 1 0 0", {0, 0}, box(0, -5, 10, 10), {{5, -5}, {10, 0}, {5, 5}}},
        // ... horizontal and vertical lines ...
        {"M0 0H10 20", {20, 0}, box(0, 0, 20, 0), {}},
        {"M0 0h10 20", {30, 0}, box(0, 0, 30, 0), {}},
        {"M0 0h10-15", {-5, 0}, box(-5, 0, 15, 0), {{10, 0}}},
        {"M0 0V10 20", {0, 20}, box(0, 0, 0, 20), {}},
        {"M0 0v10 20", {0, 30}, box(0, 0, 0, 30), {}},
        {"M5 5H10 0V20 10", {0, 10}, box(0, 5, 10, 15), {{0, 20}}},
        // ... quadratic curves
        {"M0 0Q5 10 10 0 15 -10 20 0", {20, 0}, box(0, -5, 20, 10), {{5, 5}, {15, -5}}},
        // T after C and S after Q or an arc start at the current point: a straight T, an S that leaves flat
        {"M0 0C0 10 10 10 10 0T20 0", {20, 0}, box(0, 0, 20, 7.5), {{5, 7.5}, {15, 0}}},
        {"M0 0Q5 10 10 0S20 -8 20 0", {20, 0}, box(0, -k, 20, 5 + k), {{5, 5}, {15, -3}}},
        {"M0 0A5 5 0 0 1 10 0S20 -8 20 0", {20, 0}, box(0, -5, 20, 5), {{5, -5}, {15, -3}}},
        // an arc from (0, 0) to (10, 10) with radii too small: the half circle about (5, 5), then T straight
        {"M0 0A5 5 0 0 1 10 10T20 0",
         {20, 0},
         box(0, 5 - std::sqrt(50.0), 20, 5 + std::sqrt(50.0)),
         {{5, 5 - std::sqrt(50.0)}, {5 + std::sqrt(50.0), 5}, {15, 5}}},
        // a close ends the curve before it: the next smooth curve starts at the subpath's start
        {"M0 0C0 10 10 10 10 0ZS20 -8 20 0", {20, 0}, box(0, -k, 20, 7.5 + k), {{5, 7.5}, {10, -3}}},
        {"M0 0Q5 10 10 0zT20 0", {20, 0}, box(0, 0, 20, 5), {{5, 5}, {15, 0}}},
        // radii far beyond the squares a double holds: huge ones give a straight line, tiny ones a half
        // circle (or ellipse, keeping their ratio) on the chord
        {"M0 0A1e155 1e155 0 0 1 10 0", {10, 0}, box(0, 0, 10, 0), {{5, 0}}},
        {"M0 0A1e200 3e200 30 0 0 10 0", {10, 0}, box(0, 0, 10, 0), {{5, 0}}},
        {"M0 0a1e300 1e300 0 0 1 0 10", {0, 10}, box(0, 0, 0, 10), {{0, 5}}},
        {"M0 0A1e-155 1e-155 0 0 1 10 0", {10, 0}, box(0, -5, 10, 5), {{5, -5}}},
        {"M0 0A1e-320 1e-320 0 0 1 10 0", {10, 0}, box(0, -5, 10, 5), {{5, -5}}},
        {"M0 0A1e-155 2e-155 0 0 1 10 0", {10, 0}, box(0, -10, 10, 10), {{5, -10}}},
    };
    // Cubic pieces stand in for arcs: they stray from the true ellipse by less than 3e-4 of its radius.
    const double tolerance = 2e-3;
    for (const Case& c : cases) {
        SCOPED_TRACE("path data \"" + c.data + "\"");
        ns::LogCapture log;
        wyvo::Path shape({}, "path", "Walls", {}, nullptr, c.data, true);
        const cg::Rect frame = shape.drawPath();
        ASSERT_TRUE(shape.bezierPath && shape.bezierPath->currentPoint());
        EXPECT_NEAR(shape.bezierPath->currentPoint()->x, c.end.x, 1e-9);
        EXPECT_NEAR(shape.bezierPath->currentPoint()->y, c.end.y, 1e-9);
        EXPECT_NEAR(frame.minX(), c.bounds.minX(), tolerance);
        EXPECT_NEAR(frame.minY(), c.bounds.minY(), tolerance);
        EXPECT_NEAR(frame.maxX(), c.bounds.maxX(), tolerance);
        EXPECT_NEAR(frame.maxY(), c.bounds.maxY(), tolerance);
        EXPECT_FALSE(log.contains("non-finite"));

        std::vector<cg::Point> points;
        for (const cg::Polyline& line : shape.bezierPath->flattened(1e-4))
            points.insert(points.end(), line.points.begin(), line.points.end());
        for (const cg::Point& p : c.through) {
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                const cg::Point a = points[i], b = points[i + 1];
                const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                const double t =
                    len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
                nearest = std::min(nearest, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
            }
            EXPECT_LT(nearest, tolerance) << "through (" << p.x << ", " << p.y << ")";
        }
    }
}

// A huge arc the long way round stays finite: an ellipse about 2e155 across, above the chord (sweep 1).
TEST(WyvoKPointsAndPathsParser, hugeLargeArcStaysFinite) {
    ns::LogCapture log;
    wyvo::Path shape({}, "path", "Walls", {}, nullptr, "M0 0A1e155 1e155 0 1 1 10 0", true);
    const cg::Rect frame = shape.drawPath();
    EXPECT_FALSE(log.contains("non-finite"));
    ASSERT_TRUE(shape.bezierPath->currentPoint());
    EXPECT_EQ(*shape.bezierPath->currentPoint(), (cg::Point{10, 0}));
    EXPECT_NEAR(frame.size.width / 2e155, 1, 1e-9);
    EXPECT_NEAR(frame.size.height / 2e155, 1, 1e-9);
    EXPECT_NEAR(frame.minY() / -2e155, 1, 1e-9);
}

// Random arcs checked against plain geometry. In the frame where the ellipse is a circle (turn by −φ,
// divide by the radii) the drawn points lie on a circle through both ends with its centre on the chord's
// perpendicular bisector (radius 1, or half the chord when the radii are too small), they turn the way
// the sweep flag says (angles increasing for 1), and they cover the smaller or the larger part of that
// circle as the large-arc flag says.
TEST(WyvoKPointsAndPathsParser, randomArcsLieOnTheirEllipse) {
    std::mt19937 random(16);
    std::uniform_real_distribution<double> coordinate(-50, 50), radius(0.5, 60), degrees(-400, 400);
    auto text = [](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", v);
        return std::string(buffer);
    };
    auto value = [](const std::string& s) { return std::strtod(s.c_str(), nullptr); };
    for (int i = 0; i < 400; ++i) {
        const std::string x1 = text(coordinate(random)), y1 = text(coordinate(random));
        const std::string x2 = text(coordinate(random)), y2 = text(coordinate(random));
        const std::string rxText = text(radius(random)), ryText = text(radius(random));
        const std::string phiText = text(degrees(random));
        const bool largeArc = random() % 2 == 1, sweep = random() % 2 == 1;
        const std::string data = "M" + x1 + "," + y1 + " A" + rxText + " " + ryText + " " + phiText + " " +
                                 (largeArc ? "1 " : "0 ") + (sweep ? "1 " : "0 ") + x2 + "," + y2;
        SCOPED_TRACE(data);
        const cg::Point p1{value(x1), value(y1)}, p2{value(x2), value(y2)};
        const double rx = value(rxText), ry = value(ryText), phi = value(phiText) * std::numbers::pi / 180;

        auto toCircle = [&](cg::Point p) {
            const double x = std::cos(phi) * p.x + std::sin(phi) * p.y;
            const double y = -std::sin(phi) * p.x + std::cos(phi) * p.y;
            return cg::Point{x / rx, y / ry};
        };
        const cg::Point q1 = toCircle(p1), q2 = toCircle(p2);
        const cg::Point middle{(q1.x + q2.x) / 2, (q1.y + q2.y) / 2};
        const double half = std::hypot(q2.x - q1.x, q2.y - q1.y) / 2;
        if (half < 1e-6) continue;
        const double r = std::max(half, 1.0);
        const double offset = std::sqrt(std::max(r * r - half * half, 0.0));
        const cg::Point across{-(q2.y - q1.y) / (2 * half), (q2.x - q1.x) / (2 * half)};
        const cg::Point centres[] = {{middle.x + offset * across.x, middle.y + offset * across.y},
                                     {middle.x - offset * across.x, middle.y - offset * across.y}};

        wyvo::Path shape({}, "path", "Walls", {}, nullptr, data, true);
        shape.drawPath();
        ASSERT_TRUE(shape.bezierPath->currentPoint());
        EXPECT_NEAR(shape.bezierPath->currentPoint()->x, p2.x, 1e-9);
        EXPECT_NEAR(shape.bezierPath->currentPoint()->y, p2.y, 1e-9);
        std::vector<cg::Point> points;
        for (const cg::Polyline& line : shape.bezierPath->flattened(1e-3))
            for (const cg::Point& p : line.points) points.push_back(toCircle(p));
        ASSERT_GE(points.size(), 2u);

        // The centre whose circle the points follow best.
        double best = std::numeric_limits<double>::infinity();
        cg::Point c{};
        for (const cg::Point& candidate : centres) {
            double worst = 0;
            for (const cg::Point& q : points)
                worst = std::max(worst, std::abs(std::hypot(q.x - candidate.x, q.y - candidate.y) - r));
            if (worst < best) best = worst, c = candidate;
        }
        EXPECT_LT(best, 1e-3 * r);

        double turned = 0;
        for (std::size_t k = 0; k + 1 < points.size(); ++k) {
            const double ax = points[k].x - c.x, ay = points[k].y - c.y;
            const double bx = points[k + 1].x - c.x, by = points[k + 1].y - c.y;
            turned += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
        }
        const double smaller = 2 * std::asin(std::min(half / r, 1.0));
        EXPECT_NEAR(turned, (largeArc ? 2 * std::numbers::pi - smaller : smaller) * (sweep ? 1 : -1), 1e-6);
    }
}
