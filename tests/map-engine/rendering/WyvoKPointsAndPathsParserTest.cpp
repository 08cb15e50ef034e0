// Path data → outline and segments, through the Path shape that runs the command loop.
#include <gtest/gtest.h>

#include <optional>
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
    // moves: implicit repetitions are lines, but a move records no segment
    {"M10,10 20,20", {}, cg::Point{20, 20}, box(10, 10, 10, 10)},
    {"m10,10 20,20", {}, cg::Point{30, 30}, box(10, 10, 20, 20)},
    {"M0 0 m5 5 l1 0", {{{5, 5}, {6, 5}}}, cg::Point{6, 5}, box(5, 5, 1, 0)},
    // lines: one segment per command, from where it starts to where it ends
    {"M0,0 L10,0 10,10", {{{0, 0}, {10, 10}}}, cg::Point{10, 10}, box(0, 0, 10, 10)},
    {"M0,0 l10,0 10,10", {{{0, 0}, {20, 10}}}, cg::Point{20, 10}, box(0, 0, 20, 10)},
    {"M0 0 L10 0 L10 10 Z",
     {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 0}}},
     cg::Point{0, 0},
     box(0, 0, 10, 10)},
    {"M10,10 H20 h5 V30 v-10",
     {{{10, 10}, {20, 10}}, {{20, 10}, {25, 10}}, {{25, 10}, {25, 30}}, {{25, 30}, {25, 20}}},
     cg::Point{25, 20},
     box(10, 10, 15, 20)},
    {"M0,0 H10 20", {{{0, 0}, {10, 0}}}, cg::Point{10, 0}, box(0, 0, 10, 0)},  // H reads one number
    // a relative command after a close starts at the subpath's start
    {"M10,10 L20,10 L20,20 z l5,0",
     {{{10, 10}, {20, 10}}, {{20, 10}, {20, 20}}, {{20, 20}, {10, 10}}, {{10, 10}, {15, 10}}},
     cg::Point{15, 10},
     box(10, 10, 10, 10)},
    // cubic curves; repetitions absolute for C, relative to the previous end for c
    {"M0,0 C0,10 10,10 10,0", {{{0, 0}, {10, 0}}}, cg::Point{10, 0}, box(0, 0, 10, 7.5)},
    {"M0,0 C0,10 10,10 10,0 10,10 20,10 20,0", {{{0, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, 0, 20, 7.5)},
    {"M10,10 c0,10 10,10 10,0 0,10 10,10 10,0",
     {{{10, 10}, {30, 10}}},
     cg::Point{30, 10},
     box(10, 10, 20, 7.5)},
    // smooth cubic curves: the first control point mirrors the previous curve's second one
    {"M0,0 C0,0 10,0 10,10 S20,20 20,10",
     {{{0, 0}, {10, 10}}, {{10, 10}, {20, 10}}},
     cg::Point{20, 10},
     box(0, 0, 20, 17.5)},
    {"M0,0 C0,10 10,10 10,0 S20,-10 20,0 30,10 30,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -7.5, 30, 15)},
    {"M0,0 C0,10 10,10 10,0 s10,-10 10,0 10,10 10,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -7.5, 30, 15)},
    // quadratic curves and their smooth forms
    {"M0,0 Q5,10 10,0", {{{0, 0}, {10, 0}}}, cg::Point{10, 0}, box(0, 0, 10, 5)},
    {"M0,0 q5,10 10,0 5,-10 10,0", {{{0, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, -5, 20, 10)},
    {"M0,0 Q5,10 10,0 T20,0 30,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -5, 30, 10)},
    {"M0,0 Q5,10 10,0 t10,0 10,0",
     {{{0, 0}, {10, 0}}, {{10, 0}, {30, 0}}},
     cg::Point{30, 0},
     box(0, -5, 30, 10)},
    {"M0,0 L10,0 T20,10", {{{0, 0}, {10, 0}}, {{10, 0}, {20, 10}}}, cg::Point{20, 10}, box(0, 0, 20, 10)},
    // arcs: sweep 1 turns clockwise on screen (y down), radii too small grow until they fit
    {"M0,0 A10,10 0 0,1 20,0", {{{0, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, -10, 20, 10)},
    {"M0,0 A5,5 0 0,1 20,0", {{{0, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, -10, 20, 10)},
    {"M0,0 a10,10 0 0 0 20,0", {{{0, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, 0, 20, 10)},
    {"M0,0 A20,10 90 0 1 0,40", {{{0, 0}, {0, 40}}}, cg::Point{0, 40}, box(0, 0, 10, 40)},
    {"M0,0 A10,0 0 0 1 10,10", {{{0, 0}, {10, 10}}}, cg::Point{10, 10}, box(0, 0, 10, 10)},  // ry 0: a line
    {"M0,0 a2 2 0 011 1", {{{0, 0}, {1, 1}}}, cg::Point{1, 1}, box(0, 0, 1, 1)},  // packed flags 0, 1
    {"M0,0 a10 10 0 0120 0", {{{0, 0}, {20, 0}}}, cg::Point{20, 0}, box(0, -10, 20, 10)},
    // an arc to its own start draws nothing but keeps its segment
    {"M5,5 A10,10 0 0 1 5,5 L6,5", {{{5, 5}, {5, 5}}, {{5, 5}, {6, 5}}}, cg::Point{6, 5}, box(5, 5, 1, 0)},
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
    {"ML10,10", {{{0, 0}, {10, 10}}}, std::nullopt, kNull},  // M dropped; a line from nowhere is not drawn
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

TEST(WyvoKPointsAndPathsParser, smoothCurvesReflectWhateverCurveCameBefore) {
    struct Case {
        std::string data;
        cg::Point control;  // first control point of the last element
    };
    const std::vector<Case> cases = {
        {"M0,0 C0,0 10,0 10,10 S20,20 20,10", {10, 20}},  // mirror of (10, 0) about (10, 10)
        {"M0,0 Q5,5 10,0 S30,0 30,0", {20, 0}},           // a quadratic curve's second control is (0, 0)
        {"M0,0 A10,10 0 0 1 20,0 T30,0", {40, 0}},        // an arc's controls are (0, 0)
        {"M0,0 L10,5 S20,0 20,0", {10, 5}},               // no previous curve: the current point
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
