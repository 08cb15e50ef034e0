/*
 * Checks Helpers' two-way conversion between 2D map points and AR positions, its zero results when
 * the scale is absent or unusable, the text joiner, the angle converters and the planar distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ar/common/Helpers.hpp"

using wyvo::Helpers;

TEST(Helpers, MapPointsAndARPositionsConvertBothWays) {
    const cg::Point start{100, 200};
    // The expected numbers match (start − point) / scale on the ground plane: x = (100 − 50) / 50
    // = 1 and z = (200 − 100) / 50 = 2, with y left at 0.
    const scn::SCNVector3 ar = Helpers::convertAndGetPointIn3D(start, {50, 100}, 50);
    EXPECT_EQ(ar.x, 1);
    EXPECT_EQ(ar.y, 0);
    EXPECT_EQ(ar.z, 2);
    // The way back inverts it: 100 − 1·50 = 50 and 200 − 2·50 = 100.
    EXPECT_EQ(Helpers::convertAndGetPositionIn2D(start, {1, 0, 2}, 50), (cg::Point{50, 100}));
    // The height plays no part on the way back.
    EXPECT_EQ(Helpers::convertAndGetPositionIn2D(start, {1, 7, 2}, 50), (cg::Point{50, 100}));
}

TEST(Helpers, WithoutAUsableScaleConversionsGiveZero) {
    const double inf = std::numeric_limits<double>::infinity();
    // Absent, zero, negative, infinite and NaN scales must all fall back to a zero result rather
    // than dividing through.
    const std::optional<double> scales[] = {std::nullopt, 0.0, -50.0, inf, -inf, std::nan("")};
    for (const auto& k : scales) {
        // Labels each failure with the scale that caused it, or "absent" for nullopt.
        SCOPED_TRACE(k ? std::to_string(*k) : "absent");
        const scn::SCNVector3 ar = Helpers::convertAndGetPointIn3D({100, 200}, {50, 100}, k);
        EXPECT_TRUE(ar.x == 0 && ar.y == 0 && ar.z == 0);
        EXPECT_EQ(Helpers::convertAndGetPositionIn2D({100, 200}, {1, 0, 2}, k), (cg::Point{0, 0}));
    }
}

TEST(Helpers, MergeTextWith) {
    // Absent and empty parts are skipped, so the separator appears only between the two parts that
    // hold text.
    EXPECT_EQ(Helpers::mergeTextWith(" and ", "A", std::nullopt, "", "B"), "A and B");
    EXPECT_EQ(Helpers::mergeTextWith(" and ", std::nullopt, ""), "");
    EXPECT_EQ(Helpers::mergeTextWith(" and "), "");
    EXPECT_EQ(
        Helpers::mergeTextWith(", ", std::vector<std::optional<std::string>>{"x", "y", std::nullopt, "z"}),
        "x, y, z");
    // An empty separator just concatenates, and std::string and literal arguments can be mixed.
    EXPECT_EQ(Helpers::mergeTextWith("", std::string("a"), "b"), "ab");
}

TEST(Helpers, AnglesAndDistance) {
    EXPECT_DOUBLE_EQ(Helpers::toDegrees(std::numbers::pi), 180);
    EXPECT_DOUBLE_EQ(Helpers::toRadians(90), std::numbers::pi / 2);
    // A 3-4-5 triangle: dx = 3 and dy = 4 give 5.
    EXPECT_DOUBLE_EQ(wyvo::distance({1, 1}, {4, 5}), 5);
}
