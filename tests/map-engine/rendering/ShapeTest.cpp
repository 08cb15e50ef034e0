/*
 * Tests that each map shape kind, once its `createShape` has run, builds the outline, frame and
 * segments its fields describe, and that styles, copies, holes and number rounding act on that
 * built state. A shape that was never built has no outline, so bounds tests fail and styling logs
 * a line but still sets the layer. `createSVGStyleFrom` and `setSVGStyle` write colours and widths
 * onto the layer, and `resetShapeStyle` writes the initial style back into whatever style is
 * current. The last test pins `sixDecimals` to the number its own six-decimal text reads back as.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "map-engine/rendering/Circle.hpp"
#include "map-engine/rendering/Ellipse.hpp"
#include "map-engine/rendering/Line.hpp"
#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/Polygon.hpp"
#include "map-engine/rendering/Polyline.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"

namespace wyvo {

namespace {

// Builds a point list from pairs of number texts. For polygons and polylines, each pair after the
// first is read as an offset from the first point, not from the point before it: (1,1), (2,0),
// (2,3) draw (1,1), (3,1), (3,4).
PointList points(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    PointList list;
    for (const auto& [x, y] : pairs) list.push_back({x, y});
    return list;
}

// Keeps the end point of each move, line or curve, so curve control points are skipped and a close
// adds nothing.
std::vector<cg::Point> drawnPoints(const cg::Path& path) {
    std::vector<cg::Point> pts;
    for (const cg::PathElement& e : path.elements())
        if (e.kind != cg::PathElement::Kind::close)
            pts.push_back(e.points[static_cast<std::size_t>(e.pointCount() - 1)]);
    return pts;
}

// An empty path counts as open.
bool isClosed(const cg::Path& path) {
    return !path.elements().empty() && path.elements().back().kind == cg::PathElement::Kind::close;
}

// A rectangle at x 1, y 2, width 3, height 4. The transform is set before `createShape`, so the
// segments built there already follow it.
std::shared_ptr<Rectangle> rectangle(const std::string& transform) {
    auto r = std::make_shared<Rectangle>(ns::Value(), "rect", "Units", ns::Dict{}, nullptr, 1, 2, 3, 4, true);
    if (!transform.empty()) r->setTransformShapeStr(transform);
    r->createShape();
    return r;
}

// A style sheet with one rule, keyed by the class name it applies to.
ns::Dict rule(const std::string& className, ns::Dict properties) {
    return ns::Dict{{className, ns::Value(std::move(properties))}};
}

}  // namespace

TEST(Shape, eachKindBuildsItsOutlineFrameAndSegments) {
    struct Case {
        std::string what;
        std::shared_ptr<Shape> shape;
        std::vector<cg::Point> outline;  // the points drawn, in order
        bool closed;
        cg::Rect frame;
        std::vector<Segment> segments;
    };
    // Each polygon and polyline below uses offsets from its first point. A line yields a segment
    // there and one back; a polyline and an empty polygon yield no segments; the empty polygon's
    // frame stays null.
    const std::vector<Case> cases = {
        {"polygon",
         std::make_shared<Polygon>(ns::Value(), "polygon", "Units", ns::Dict{}, nullptr,
                                   points({{"10", "10"}, {"10", "0"}, {"10", "10"}}), true),
         {{10, 10}, {20, 10}, {20, 20}},
         true,
         cg::Rect::make(10, 10, 10, 10),
         {{{10, 10}, {20, 10}}, {{20, 10}, {20, 20}}, {{20, 20}, {10, 10}}}},
        {"line",
         std::make_shared<Line>(ns::Value(), "line", "Walls", ns::Dict{}, nullptr,
                                points({{"0", "0"}, {"5", "5"}}), true),
         {{0, 0}, {5, 5}},
         false,
         cg::Rect::make(0, 0, 5, 5),
         {{{0, 0}, {5, 5}}, {{5, 5}, {0, 0}}}},
        {"one-point line",
         std::make_shared<Line>(ns::Value(), "line", "", ns::Dict{}, nullptr, points({{"3", "4"}}), true),
         {{3, 4}},
         false,
         cg::Rect::make(3, 4, 0, 0),
         {{{3, 4}, {3, 4}}}},
        {"polyline",
         std::make_shared<Polyline>(ns::Value(), "polyline", "", ns::Dict{}, nullptr,
                                    points({{"1", "1"}, {"2", "0"}, {"2", "3"}}), true),
         {{1, 1}, {3, 1}, {3, 4}},
         false,
         cg::Rect::make(1, 1, 2, 3),
         {}},
        {"rectangle",
         rectangle(""),
         {{1, 2}, {4, 2}, {4, 6}, {1, 6}},
         true,
         cg::Rect::make(1, 2, 3, 4),
         {{{1, 2}, {4, 2}}, {{4, 2}, {4, 6}}, {{4, 6}, {1, 6}}, {{1, 6}, {1, 2}}}},
        {"path",
         std::make_shared<Path>(ns::Value(), "path", "", ns::Dict{}, nullptr, "M0 0 L10 0 L10 10 Z", true),
         {{0, 0}, {10, 0}, {10, 10}},
         true,
         cg::Rect::make(0, 0, 10, 10),
         {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10, 10}, {0, 0}}}},
        {"empty polygon",
         std::make_shared<Polygon>(ns::Value(), "polygon", "", ns::Dict{}, nullptr, PointList{}, true),
         {},
         false,
         cg::Rect::null(),
         {}},
    };
    for (const Case& c : cases) {
        // Outline, frame and segments exist only after this call. Before it, `bezierPath` is empty
        // and no segments have been worked out.
        c.shape->createShape();
        ASSERT_TRUE(c.shape->bezierPath.has_value()) << c.what;
        EXPECT_EQ(drawnPoints(*c.shape->bezierPath), c.outline) << c.what;
        EXPECT_EQ(isClosed(*c.shape->bezierPath), c.closed) << c.what;
        EXPECT_EQ(c.shape->pathFrame, c.frame) << c.what;
        EXPECT_EQ(c.shape->getSegments(), c.segments) << c.what;
        // With no style applied, the layer takes the shape's default black fill.
        EXPECT_EQ(c.shape->path(), c.shape->bezierPath) << c.what;  // the outline is the layer path
        EXPECT_EQ(c.shape->fillColor(), ca::Color::black()) << c.what;
    }
}

TEST(Shape, ovalsAreInscribedInTheirBoxesAndHaveNoSegments) {
    // The last two numbers span the whole box, not half of it: 8 by 4 centred on (10, 10) gives
    // origin (10-4, 10-2) = (6, 8).
    Ellipse ellipse(ns::Value(), "ellipse", "", ns::Dict{}, nullptr, 10, 10, 8, 4, false);
    ellipse.createShape();
    EXPECT_EQ(ellipse.pathFrame, cg::Rect::make(6, 8, 8, 4));
    EXPECT_TRUE(ellipse.getSegments().empty());

    // Radius 2 about (5, 5) gives a 4 by 4 box at (3, 3). The `fill` and `strokeWidth` fields, set
    // before `createShape`, reach the layer through it.
    Circle circle(ns::Value(), "circle", "", ns::Dict{}, nullptr, 5, 5, 2, false);
    circle.fill = ui::Color::fromRGBA(1, 0, 0);
    circle.strokeWidth = 3;
    circle.createShape();
    EXPECT_EQ(circle.pathFrame, cg::Rect::make(3, 3, 4, 4));
    EXPECT_EQ(circle.fillColor(), ca::Color::make(1, 0, 0));
    EXPECT_EQ(circle.lineWidth(), 3);
    EXPECT_FALSE(circle.isWithinBounds(cg::Rect::make(0, 0, 100, 100)));  // no segments, never within
}

TEST(Shape, rectangleSegmentsFollowAMatrixTransformOnly) {
    const std::vector<Segment> plain = {
        {{1, 2}, {4, 2}}, {{4, 2}, {4, 6}}, {{4, 6}, {1, 6}}, {{1, 6}, {1, 2}}};
    const std::vector<Segment> moved = {
        {{11, 22}, {14, 22}}, {{14, 22}, {14, 26}}, {{14, 26}, {11, 26}}, {{11, 26}, {11, 22}}};
    struct Case {
        std::string transform;
        std::vector<Segment> segments;
    };
    // Only `matrix(...)` with exactly six blank-separated numbers moves the segments. Any other
    // text leaves the plain corners. `matrix(0 1 -1 0 0 0)` maps (x, y) to (-y, x), so (1, 2)
    // becomes (-2, 1).
    const std::vector<Case> cases = {
        {"matrix(1 0 0 1 10 20)", moved},
        {"matrix( 1  0 0\n1 10 20 )", moved},  // blank runs do not shift the numbers
        {"rotate(45)", plain},                 // not a matrix
        {"matrix(1 0 0 1 10)", plain},         // five numbers
        {"matrix(1,0,0,1,10,20)", plain},      // commas do not separate here
        {"matrix(0 1 -1 0 0 0)",
         {{{-2, 1}, {-2, 4}}, {{-2, 4}, {-6, 4}}, {{-6, 4}, {-6, 1}}, {{-6, 1}, {-2, 1}}}},
    };
    for (const Case& c : cases) {
        auto r = rectangle(c.transform);
        EXPECT_EQ(r->getSegments(), c.segments) << c.transform;
        EXPECT_EQ(r->pathFrame, cg::Rect::make(1, 2, 3, 4)) << c.transform;  // the outline is never moved
    }
}

TEST(Shape, withinBoundsTestsOnlySegmentEnds) {
    // Offsets from (0, 0) make the corners (0,0), (100,0), (100,100) and (0,100). The box at (90,
    // 90) holds the corner (100, 100).
    auto square =
        std::make_shared<Polygon>(ns::Value(), "polygon", "Units", ns::Dict{}, nullptr,
                                  points({{"0", "0"}, {"100", "0"}, {"100", "100"}, {"0", "100"}}), true);
    square->createShape();
    EXPECT_FALSE(
        square->isWithinBounds(cg::Rect::make(40, 40, 10, 10)));  // encloses it, but no corner inside
    EXPECT_TRUE(square->isWithinBounds(cg::Rect::make(90, 90, 20, 20)));
    EXPECT_FALSE(square->isWithinBounds(cg::Rect::make(200, 200, 20, 20)));

    Polygon unbuilt(ns::Value(), "polygon", "", ns::Dict{}, nullptr, points({{"5", "5"}}), true);
    EXPECT_FALSE(unbuilt.isWithinBounds(cg::Rect::make(0, 0, 10, 10)));  // no segments computed yet
}

TEST(Shape, arcHelperTakesDegreesAndTurnsClockwiseOnScreen) {
    // The angles are in degrees, 90 to 180 clockwise about (10, 10) with radius 5. The arc runs
    // from the bottom point to the left point and spans a 5 by 5 quarter box.
    const cg::Path arc = Shape::createArcPathWithPoint({10, 10}, 5, 90, 180, true);
    ASSERT_FALSE(arc.elements().empty());
    const cg::Point start = arc.elements().front().points[0];
    EXPECT_NEAR(start.x, 10, 1e-9);  // below the centre (y grows downwards)
    EXPECT_NEAR(start.y, 15, 1e-9);
    EXPECT_NEAR(arc.currentPoint()->x, 5, 1e-9);  // left of it
    EXPECT_NEAR(arc.currentPoint()->y, 10, 1e-9);
    const cg::Rect box = arc.boundingBox();
    EXPECT_NEAR(box.origin.x, 5, 1e-9);
    EXPECT_NEAR(box.origin.y, 10, 1e-9);
    EXPECT_NEAR(box.size.width, 5, 1e-9);
    EXPECT_NEAR(box.size.height, 5, 1e-9);

    const cg::Path other = Shape::createArcPathWithPoint({10, 10}, 5, 90, 180, false);  // the long way round
    EXPECT_NEAR(other.boundingBox().size.width, 10, 1e-9);
}

TEST(Shape, sheetStyleSetsLayerAndGrowsFrameByLineWidth) {
    struct Case {
        std::string what;
        ns::Dict properties;
        float lineWidth;
        cg::Rect frame;  // starting from (10, 10, 10, 10)
    };
    // The frame grows by half the line width on each side, but only when the rule gives a width.
    // Width 2 moves the origin 10 to 9 and the size 10 to 12. A zero width counts as 1, giving 9.5
    // and 11.
    const std::vector<Case> cases = {
        {"stroke-width 2", {{"stroke-width", "2"}}, 2, cg::Rect::make(9, 9, 12, 12)},
        {"strokeWidth wins", {{"stroke-width", "2"}, {"strokeWidth", 4}}, 4, cg::Rect::make(8, 8, 14, 14)},
        {"zero counts as 1", {{"stroke-width", "0"}}, 1, cg::Rect::make(9.5, 9.5, 11, 11)},
        {"no width", {{"fill", "#FF0000"}}, 1, cg::Rect::make(10, 10, 10, 10)},
    };
    for (const Case& c : cases) {
        Polygon shape(ns::Value(), "polygon", "Units", ns::Dict{}, nullptr,
                      points({{"10", "10"}, {"10", "0"}, {"10", "10"}, {"0", "10"}}), true);
        shape.createShape();
        // The style comes from the rule keyed by the shape's class. The resulting style object
        // becomes both the current and the initial style, and it gets the outline as its path.
        shape.createSVGStyleFrom(rule("Units", c.properties));
        ASSERT_NE(shape.SVGstyle, nullptr) << c.what;
        EXPECT_EQ(shape.SVGstyle, shape.initialStyle) << c.what;  // the same object
        EXPECT_EQ(shape.SVGstyle->getLineWidth(), c.lineWidth) << c.what;
        EXPECT_EQ(shape.lineWidth(), c.lineWidth) << c.what;
        EXPECT_EQ(shape.pathFrame, c.frame) << c.what;
        EXPECT_TRUE(shape.SVGstyle->getPath().has_value()) << c.what;
    }

    // A shape whose class has no rule gets the defaults: clear fill and stroke, invisible.
    Circle unstyled(ns::Value(), "circle", "Nothing", ns::Dict{}, nullptr, 0, 0, 1, false);
    // The class `Nothing` has no rule in the sheet, so both colours come out clear.
    unstyled.createShape();
    unstyled.createSVGStyleFrom(rule("Units", {{"fill", "#FF0000"}}));
    EXPECT_EQ(unstyled.fillColor(), ca::Color::clear());
    EXPECT_EQ(unstyled.strokeColor(), ca::Color::clear());

    // An empty outline keeps its null frame.
    Polygon empty(ns::Value(), "polygon", "Units", ns::Dict{}, nullptr, PointList{}, true);
    // A null frame is not grown, even by a width of 4.
    empty.createShape();
    empty.createSVGStyleFrom(rule("Units", {{"stroke-width", "4"}}));
    EXPECT_TRUE(empty.pathFrame.isNull());

    // Without an outline the style still applies, with a log line.
    ns::LogCapture log;
    // `createShape` is never called here, so there is no outline. The style is still written to
    // the layer after the log line.
    Circle noOutline(ns::Value(), "circle", "Units", ns::Dict{}, nullptr, 0, 0, 1, false);
    noOutline.createSVGStyleFrom(rule("Units", {{"fill", "#00FF00"}}));
    EXPECT_TRUE(log.contains("Wyvo SDK: no CGPath"));
    EXPECT_EQ(noOutline.fillColor(), ca::Color::make(0, 1, 0));
}

TEST(Shape, setAndResetStyle) {
    auto initial = std::make_shared<WyvoStyle>();
    initial->setFillColor(ui::Color::fromRGBA(0, 0, 1));
    Polygon shape(ns::Value(), "polygon", "Units", ns::Dict{}, initial, points({{"0", "0"}, {"1", "1"}}),
                  true);
    shape.createShape();

    auto highlight = std::make_shared<WyvoStyle>();
    highlight->setFillColor(ui::Color::fromRGBA(1, 0, 0));
    highlight->setLineWidth(5);
    highlight->setOpacity(0.5);
    // Only attributes the new style sets are written to the layer. The initial style stays as it
    // was given.
    shape.setSVGStyle(highlight);
    EXPECT_EQ(shape.fillColor(), ca::Color::make(1, 0, 0));
    EXPECT_EQ(shape.lineWidth(), 5);
    EXPECT_EQ(shape.opacity(), 0.5f);
    EXPECT_FALSE(shape.strokeColor().has_value());  // unset attributes leave the layer alone
    EXPECT_TRUE(highlight->getPath().has_value());
    EXPECT_EQ(shape.initialStyle, initial);

    shape.resetShapeStyle();  // initial style with only a fill
    EXPECT_EQ(shape.fillColor(), ca::Color::make(0, 0, 1));
    EXPECT_EQ(shape.strokeColor(), ca::Color::clear());
    EXPECT_EQ(shape.lineWidth(), 1);
    EXPECT_EQ(shape.opacity(), 1.0f);
    // the restored values are written into the current style
    EXPECT_EQ(shape.SVGstyle, highlight);
    // `highlight` itself now holds the initial blue fill, a clear stroke and opacity 1. Any later
    // holder of this object sees those values.
    EXPECT_EQ(highlight->getFillColor(), ui::Color::fromRGBA(0, 0, 1));
    EXPECT_EQ(highlight->getStrokeColor(), ui::Color::clear());
    EXPECT_EQ(highlight->getOpacity(), 1.0f);

    Circle bare(ns::Value(), "circle", "", ns::Dict{}, nullptr, 0, 0, 1, false);
    bare.resetShapeStyle();  // no initial style, no current style
    EXPECT_EQ(bare.fillColor(), ca::Color::black());
    EXPECT_EQ(bare.strokeColor(), ca::Color::black());
    EXPECT_EQ(bare.lineWidth(), 1);

    ns::LogCapture log;
    // The fill comes out blue, not red, because the reset above rewrote `highlight`. Without an
    // outline the call logs first and still applies the style.
    bare.setSVGStyle(highlight);
    EXPECT_TRUE(log.contains("Wyvo setSVGStyle path is empty."));
    EXPECT_EQ(bare.fillColor(), ca::Color::make(0, 0, 1));
}

TEST(Shape, copyTakesExactlyTheListedFields) {
    auto style = std::make_shared<WyvoStyle>();
    auto original = std::make_shared<Circle>(ns::Value(7), "circle", "Units",
                                             ns::Dict{{"data-unit", ns::Array{1, 2}}}, style, 5, 5, 2, true);
    original->strokeWidth = 2;
    original->strokeOpacity = 0.5;
    original->fill = ui::Color::white();
    original->setTransformShapeStr("matrix(1 0 0 1 0 0)");
    original->setTransformationMatrix(cg::AffineTransform::makeScale(2, 2));
    original->createShape();

    // The copy shares the style objects (pointer equality below) and takes the built outline and
    // frame. Segments, the transform and its text, the name and the circle's radius start empty or
    // zero.
    const std::shared_ptr<Shape> copy = original->copy();
    auto circle = std::dynamic_pointer_cast<Circle>(copy);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(copy->pathFrame, original->pathFrame);
    EXPECT_EQ(copy->bezierPath, original->bezierPath);
    EXPECT_EQ(copy->id, ns::Value(7));
    EXPECT_EQ(copy->meta, original->meta);
    EXPECT_EQ(copy->strokeWidth, 2);
    EXPECT_EQ(copy->strokeOpacity, 0.5);
    EXPECT_EQ(copy->className, "Units");
    EXPECT_EQ(copy->fill, ui::Color::white());
    EXPECT_EQ(copy->initialStyle, style);
    EXPECT_EQ(copy->SVGstyle, style);
    EXPECT_TRUE(copy->isInteractive);
    // not copied
    EXPECT_FALSE(copy->path().has_value());
    EXPECT_FALSE(copy->segments().has_value());
    EXPECT_FALSE(copy->hasTransformationMatrix());
    EXPECT_TRUE(copy->transformShapeStr.empty());
    EXPECT_TRUE(copy->name().empty());
    EXPECT_EQ(circle->radius, 0);
}

TEST(Shape, holesAreCutByTheEvenOddRuleAndMetaTakesOnlyArrays) {
    cg::Path outer, hole;
    outer.addRect(cg::Rect::make(0, 0, 10, 10));
    hole.addRect(cg::Rect::make(3, 3, 4, 4));
    Shape shape;
    shape.strokeWidth = 2;
    shape.strokeOpacity = 0.25;
    // The hole turns the fill rule to even-odd, so points inside the hole fall outside the fill.
    // `strokeWidth` sets the line width, and `strokeOpacity` sets the layer opacity.
    shape.createMultiShapeWithPath(outer, {hole});
    EXPECT_EQ(shape.fillRule(), cg::FillRule::evenOdd);
    ASSERT_TRUE(shape.path().has_value());
    EXPECT_TRUE(shape.path()->contains({1, 1}, shape.fillRule()));
    EXPECT_FALSE(shape.path()->contains({5, 5}, shape.fillRule()));
    EXPECT_EQ(shape.fillColor(), ca::Color::black());
    EXPECT_EQ(shape.lineWidth(), 2);
    EXPECT_EQ(shape.opacity(), 0.25f);

    // Only array values are stored in `meta`, so the text value under `waypoint-unit` is dropped.
    // Passing no dictionary afterwards empties `meta`.
    shape.updateMetaWithData(ns::Array{3}, "data-unit");
    shape.updateMetaWithData(ns::Value("4"), "waypoint-unit");
    EXPECT_EQ(shape.meta, (ns::Dict{{"data-unit", ns::Array{3}}}));
    shape.setMetaWithDictionary(std::nullopt);
    EXPECT_TRUE(shape.meta.empty());
}

// Point lists keep numbers, not texts: each number must be exactly what its six-decimal text reads back as.
// Checked bit for bit against the text itself, over chosen values and a sweep of floats of every size.
TEST(Shape, six_decimal_rounding_equals_reading_the_written_text) {
    // The reference rounds by writing the number as text and reading it back as a float. It is
    // compared byte for byte, so signed zeros and NaN bit patterns must match too.
    const auto viaText = [](double v) { return ns::floatValue(ns::formatF(v)); };
    const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const double chosen[] = {0,       -0.0,      0.1,        -0.1,      1e-7,         -1e-7,    5e-7,
                             2.5e-6,  0.0000015, 123.456789, 8388607.5, 8388608,      1e30,     -3.4e38,
                             1.0 / 3, 0.1 + 0.2, 1e-300,     12345.678, std::nan(""), INFINITY, -INFINITY};
    for (double v : chosen) EXPECT_TRUE(same(Shape::sixDecimals(v), viaText(v))) << v;
    // A xorshift generator with shifts 13, 7 and 17 gives a fixed, repeatable sweep of 200000
    // values.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const int exponent = static_cast<int>(state % 48) - 24;  // 2^-24 .. 2^23
        // The top 24 bits give a mantissa in [0, 1), and bit 39, just below them, picks the sign.
        // Values therefore stay below 2^23 in size, from tiny up to large.
        const double mantissa = static_cast<double>(state >> 40) / static_cast<double>(1ull << 24);
        const float v =
            static_cast<float>(std::ldexp(mantissa, exponent)) * ((state >> 39) & 1 ? -1.0f : 1.0f);
        ASSERT_TRUE(same(Shape::sixDecimals(v), viaText(v))) << v;
    }
}

}  // namespace wyvo
