/*
 * Checks the controller's geometry helpers: the bounds of a point list, a polygon built through
 * points, and a polygon's centroid. The expected values pin down edge cases: the bounds' maxima
 * start at zero, an empty list gives infinite bounds, and a polygon without area has its centroid
 * at the origin.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "map-engine/controller/WyvoControllerKitUtils.hpp"

namespace wyvo {
namespace {

TEST(WyvoControllerKitUtilsTest, bounds_start_their_maxima_at_zero_and_are_infinite_for_no_points) {
    // Minima 10 and 5, maxima 30 and 20, so the size is 20 by 15.
    EXPECT_EQ(WyvoControllerKitUtils::getBoundsFromPoints({{10, 20}, {30, 5}}),
              cg::Rect::make(10, 5, 20, 15));
    // With the maxima starting at 0, the single point (-4, -2) spans to (0, 0), a size of 4 by 2.
    EXPECT_EQ(WyvoControllerKitUtils::getBoundsFromPoints({{-4, -2}}), cg::Rect::make(-4, -2, 4, 2));
    // The minima stay at plus infinity, so the width is 0 minus infinity.
    const cg::Rect none = WyvoControllerKitUtils::getBoundsFromPoints({});
    EXPECT_TRUE(std::isinf(none.origin.x) && none.origin.x > 0);
    EXPECT_TRUE(std::isinf(none.size.width) && none.size.width < 0);
}

TEST(WyvoControllerKitUtilsTest, a_polygon_through_points_keeps_them_and_has_their_outline) {
    EXPECT_EQ(WyvoControllerKitUtils::getPolygonFromPoints({}), nullptr);
    auto polygon = WyvoControllerKitUtils::getPolygonFromPoints({{10, 10}, {30, 10}, {30, 40}});
    ASSERT_NE(polygon, nullptr);
    // Points are kept as text relative to the first point, with six decimals: (30, 10) - (10, 10)
    // = (20, 0).
    EXPECT_EQ(polygon->points[1], (PointPair{"20.000000", "0.000000"}));
    EXPECT_EQ(polygon->coordinates.size(), 3u);
    // The absolute points give back the input.
    EXPECT_EQ(polygon->getAbsolutePoints()[2], (cg::Point{30, 40}));
    // Three points close into three segments.
    EXPECT_EQ(polygon->getSegments().size(), 3u);
    EXPECT_FALSE(polygon->isInteractive);
}

TEST(WyvoControllerKitUtilsTest, the_centroid_balances_the_area_and_is_zero_without_one) {
    auto square = WyvoControllerKitUtils::getPolygonFromPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(WyvoControllerKitUtils::getCentroidOfPolygon(*square), (cg::Point{5, 5}));
    auto ell = WyvoControllerKitUtils::getPolygonFromPoints(
        {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    const cg::Point c = WyvoControllerKitUtils::getCentroidOfPolygon(*ell);
    // The L is the 20 by 20 square less its 10 by 10 corner: (400 * 10 - 100 * 15) / 300 = 25 / 3
    // for both coordinates.
    EXPECT_NEAR(c.x, 25.0 / 3, 1e-4);
    EXPECT_NEAR(c.y, 25.0 / 3, 1e-4);
    // Two points, and three points on one line, have no area; the centroid is then the origin.
    auto two = WyvoControllerKitUtils::getPolygonFromPoints({{0, 0}, {10, 10}});
    EXPECT_EQ(WyvoControllerKitUtils::getCentroidOfPolygon(*two), (cg::Point{0, 0}));
    auto flat = WyvoControllerKitUtils::getPolygonFromPoints({{0, 0}, {5, 0}, {10, 0}});
    EXPECT_EQ(WyvoControllerKitUtils::getCentroidOfPolygon(*flat), (cg::Point{0, 0}));
}

}  // namespace
}  // namespace wyvo
