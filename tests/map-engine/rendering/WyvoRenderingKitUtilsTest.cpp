/*
 * Checks the static helpers of WyvoRenderingKitUtils against hand-computed values: hex colour
 * parsing, counter-rotation of a view transform, rectangle corners, even-odd point-in-polygon
 * tests and bounding boxes of point lists. Each test calls a helper directly and shares no state
 * with the others, so the tests can run in any order.
 */
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using wyvo::WyvoRenderingKitUtils;

namespace {

// One row of the colour table: the input text, whether any colour is expected, and the expected
// channels as integers that the loop divides by 255 before comparing.
struct HexCase {
    const char* text;
    bool valid;
    int r, g, b;  // 0..255
};

// Expected channels come from keeping only the low 24 bits of the hex value: "FFF" reads as
// 0x000FFF, so red 0, green 0x0F = 15 and blue 0xFF = 255, and "#0A0B0C0D0E0F102030" keeps
// 0x102030.
TEST(WyvoRenderingKitUtils, colorWithHexStringReadsTheLow24Bits) {
    const HexCase cases[] = {
        {"#00FF00", true, 0, 255, 0},
        {"00ff00", true, 0, 255, 0},
        {"#FF8000", true, 255, 128, 0},
        {"##123456", true, 0x12, 0x34, 0x56},
        {"FFF", true, 0, 15, 255},            // no short form
        {"0x00FF00", true, 0, 255, 0},
        {" #FFFFFF", true, 255, 255, 255},   // style sheets leave a blank after the colon
        {"\t\n#0000FF", true, 0, 0, 255},
        {"#AB123456", true, 0x12, 0x34, 0x56},   // bits above 24 are ignored
        {"#FFFFFFFFF123456", true, 0x12, 0x34, 0x56},
        {"#0A0B0C0D0E0F102030", true, 0x10, 0x20, 0x30},  // past 64 bits too
        {"+00FF00", true, 0, 255, 0},        // symbols are skipped
        {"", false, 0, 0, 0},
        {"#", false, 0, 0, 0},
        {" none", false, 0, 0, 0},
        {"zzz", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto color = WyvoRenderingKitUtils::colorWithHexString(c.text);
        // ASSERT rather than EXPECT because the lines below dereference the optional; on a
        // mismatch the whole test stops instead of reading a missing value.
        ASSERT_EQ(color.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_DOUBLE_EQ(color->red(), c.r / 255.0);
        EXPECT_DOUBLE_EQ(color->green(), c.g / 255.0);
        EXPECT_DOUBLE_EQ(color->blue(), c.b / 255.0);
        // Every valid row expects full opacity, since the text never supplies an alpha channel.
        EXPECT_DOUBLE_EQ(color->alpha(), 1.0);
    }
}

TEST(WyvoRenderingKitUtils, counterRotationUndoesTheViewsRotation) {
    for (double degrees : {0.0, 30.0, 90.0, -135.0, 179.0}) {
        SCOPED_TRACE(degrees);
        // Degrees to radians: 90 gives π/2, so the expected entries are a = 0, b = -1, c = 1, d =
        // 0.
        const double angle = degrees * M_PI / 180;
        // A rotated and scaled view: the scale must not leak into the counter-rotation.
        const cg::AffineTransform view = cg::AffineTransform::makeRotation(angle).scale(2, 2);
        const cg::AffineTransform undo = WyvoRenderingKitUtils::applyAngleTransFromUIView(&view, {5, 5});
        // A tolerance covers the trigonometry, while the translation below is compared exactly to
        // zero even though the point {5, 5} is passed in.
        EXPECT_NEAR(undo.a, std::cos(angle), 1e-6);
        EXPECT_NEAR(undo.b, -std::sin(angle), 1e-6);
        EXPECT_NEAR(undo.c, std::sin(angle), 1e-6);
        EXPECT_NEAR(undo.d, std::cos(angle), 1e-6);
        EXPECT_EQ(undo.tx, 0);
        EXPECT_EQ(undo.ty, 0);
    }
    // A null view yields the identity transform rather than failing.
    EXPECT_TRUE(WyvoRenderingKitUtils::applyAngleTransFromUIView(nullptr).isIdentity());
}

TEST(WyvoRenderingKitUtils, boundsToPointsListsTheCornersClockwiseFromTheOrigin) {
    // Origin (1, 2) and size 10×20 give the corners (1,2), (1+10,2), (11,2+20) and (1,22) in that
    // order.
    const auto corners = WyvoRenderingKitUtils::boundsToPoints(cg::Rect::make(1, 2, 10, 20));
    const std::vector<cg::Point> expected{{1, 2}, {11, 2}, {11, 22}, {1, 22}};
    EXPECT_EQ(corners, expected);
}

// Under the even-odd rule a point is inside when a ray from it crosses the outline an odd number
// of times: a rightward ray from (5,3) in the U crosses the arm edge at x=7 and the outer edge at
// x=10, two crossings, so it is outside.
TEST(WyvoRenderingKitUtils, pointInPolygonUsesTheEvenOddRule) {
    const std::vector<cg::Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A concave "U": the notch between the arms is outside.
    const std::vector<cg::Point> u{{0, 0}, {3, 0}, {3, 7}, {7, 7}, {7, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A self-intersecting bow tie drawn as one loop.
    const std::vector<cg::Point> bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    struct Case {
        const std::vector<cg::Point>* polygon;
        cg::Point p;
        bool inside;
    } cases[] = {
        {&square, {5, 5}, true}, {&square, {15, 5}, false}, {&square, {-1, 5}, false},
        {&u, {5, 3}, false},     {&u, {5, 8}, true},         {&u, {1, 3}, true},
        {&bowTie, {2, 5}, true}, {&bowTie, {5, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y);
        EXPECT_EQ(WyvoRenderingKitUtils::pointInPolygon(c.p, *c.polygon), c.inside);
    }
    // An empty polygon has no edges to cross, so no point is inside it.
    EXPECT_FALSE(WyvoRenderingKitUtils::pointInPolygon({0, 0}, {}));
}

TEST(WyvoRenderingKitUtils, boundingBoxOfPoints) {
    // Points (3,4) and (7,1) give min x 3, min y 1, width 7-3 = 4 and height 4-1 = 3.
    EXPECT_EQ(WyvoRenderingKitUtils::getBoundingBoxFromPoints({{3, 4}, {7, 1}}), cg::Rect::make(3, 1, 4, 3));
    EXPECT_EQ(WyvoRenderingKitUtils::getBoundingBoxFromPoints({{2, 2}}), cg::Rect::make(2, 2, 0, 0));
    // Maxima start at zero, so a point with negative coordinates still stretches the box to zero.
    EXPECT_EQ(WyvoRenderingKitUtils::getBoundingBoxFromPoints({{-4, -2}}), cg::Rect::make(-4, -2, 4, 2));

    // With no points the minima keep their start of +infinity, and width and height become the
    // zero maxima minus +infinity, that is -infinity.
    const cg::Rect empty = WyvoRenderingKitUtils::getBoundingBoxFromPoints({});
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(empty.origin.x, inf);
    EXPECT_EQ(empty.origin.y, inf);
    EXPECT_EQ(empty.size.width, -inf);
    EXPECT_EQ(empty.size.height, -inf);
}

}  // namespace
