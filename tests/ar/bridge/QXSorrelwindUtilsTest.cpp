/*
 * Checks the geometry and id helpers of QXSorrelwindUtils against fixed cases and, for the
 * perpendicular foot, against a seeded random comparison. The geometry tests pin down the
 * conventions callers rely on: angles in degrees with screen y growing downward, the tolerance of
 * the on-line test, and closeness that needs the foot to fall on the segment. The id tests feed
 * getIdBy every kind of map item, bare or wrapped, then icon strings that do or do not parse, then
 * values that carry no id. Each test builds its own inputs, and no state is shared between them.
 */
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ar/bridge/QXSorrelwindUtils.hpp"
#include "corekit/WyvoAmenity.hpp"
#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoPathType.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"

namespace wyvo {
namespace {

using U = QXSorrelwindUtils;

// Upward on screen is negative y, so (0, -10) from the origin gives 90 degrees, (0, 10) gives -90,
// and (10, -10) gives 45.
TEST(QXSorrelwindUtils, angle_is_the_screen_heading_with_y_growing_downward) {
    const struct {
        cg::Point end;
        double degrees;
    } cases[] = {{{0, -10}, 90}, {{10, 0}, 0}, {{-10, 0}, 180}, {{0, 10}, -90}, {{10, -10}, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.end.x) + "," + std::to_string(c.end.y));
        EXPECT_NEAR(U::angle({0, 0}, c.end), c.degrees, 1e-12);
    }
    // A 3-4-5 triangle: the offsets are 3 and 4, so the distance is exactly 5.
    EXPECT_DOUBLE_EQ(U::getDistanceBetween({1, 2}, {4, 6}), 5);
}

TEST(QXSorrelwindUtils, the_foot_of_a_point_lies_on_vertical_horizontal_and_slanted_lines) {
    // On the vertical line x = 2 the foot keeps the point's y; on the horizontal line y = 5 it
    // keeps the point's x.
    EXPECT_EQ(U::getReflectPointOn({7, 3}, {2, 0}, {2, 10}), (cg::Point{2, 3}));
    EXPECT_EQ(U::getReflectPointOn({7, 3}, {0, 5}, {10, 5}), (cg::Point{7, 5}));
    // The foot of (0, 10) on the line y = x is (5, 5), the midpoint between the point and its
    // mirror (10, 0).
    const cg::Point foot = U::getReflectPointOn({0, 10}, {0, 0}, {10, 10});
    EXPECT_NEAR(foot.x, 5, 1e-12);
    EXPECT_NEAR(foot.y, 5, 1e-12);

    // Against an independent projection: the foot is where P - F is perpendicular to the line.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-500, 500);
    // The fixed seed 7 makes the 200 random cases the same on every run.
    for (int i = 0; i < 200; ++i) {
        const cg::Point P{coordinate(random), coordinate(random)}, S{coordinate(random), coordinate(random)},
            E{coordinate(random), coordinate(random)};
        const double dx = E.x - S.x, dy = E.y - S.y;
        // t is the projection parameter dot(P - S, E - S) / |E - S|^2, so S + t(E - S) is the foot
        // even when it lies outside the segment.
        const double t = ((P.x - S.x) * dx + (P.y - S.y) * dy) / (dx * dx + dy * dy);
        const cg::Point F = U::getReflectPointOn(P, S, E);
        // The 1e-6 tolerance leaves room for rounding with coordinates up to 500 in size.
        EXPECT_NEAR(F.x, S.x + t * dx, 1e-6);
        EXPECT_NEAR(F.y, S.y + t * dy, 1e-6);
    }
}

// The rule under test is that the cross product of (E - S) and (P - S) stays under 1 in size and P
// stays inside the segment's bounding box, bounds included.
TEST(QXSorrelwindUtils, a_point_is_on_a_line_within_a_unit_cross_product_and_the_segments_box) {
    EXPECT_TRUE(U::isPointOnLine({5, 0}, {0, 0}, {10, 0}));
    EXPECT_TRUE(U::isPointOnLine({10, 0}, {0, 0}, {10, 0}));     // bounds included
    // The cross product here is 10 * 0.09 = 0.9, which passes, but the flat segment's box has no
    // height, so y = 0.09 falls outside it.
    EXPECT_FALSE(U::isPointOnLine({5, 0.09}, {0, 0}, {10, 0}));  // near, but outside the flat box
    EXPECT_TRUE(U::isPointOnLine({5, 5.09}, {0, 0}, {10, 10}));  // cross product -0.9
    // The limit is strict: 10 * 5 - 10 * 5.1 = -1 is already rejected.
    EXPECT_FALSE(U::isPointOnLine({5, 5.1}, {0, 0}, {10, 10}));  // cross product -1
    EXPECT_FALSE(U::isPointOnLine({10.5, 0}, {0, 0}, {10, 0}));
}

// The distance check is inclusive: (5, 3) against y = 0 with radius 3 is close. A point whose foot
// lies past either end is never close, whatever the radius.
TEST(QXSorrelwindUtils, a_point_is_close_only_when_its_foot_falls_on_the_segment) {
    const struct {
        cg::Point P, S, E;
        double radius;
        bool close;
    } cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, 3, true},
        {{5, 3}, {0, 0}, {10, 0}, 2.9, false},
        {{5, -3}, {10, 0}, {0, 0}, 3, true},      // either side, either direction
        {{12, 0}, {0, 0}, {10, 0}, 1000, false},  // beyond the end: never
        {{-0.5, 1}, {0, 0}, {10, 0}, 1000, false},
        {{100, 112}, {100, 100}, {200, 100}, 12, true},
        {{100, 112.5}, {100, 100}, {200, 100}, 12, false},
        {{0, 10}, {0, 0}, {10, 10}, 7.1, true},  // slanted: foot (5, 5), distance 7.07
        {{0, 10}, {0, 0}, {10, 10}, 7.0, false},
        // A segment of no length: close only on its row, within the radius.
        {{3, 5}, {0, 5}, {0, 5}, 3, true},
        {{3.5, 5}, {0, 5}, {0, 5}, 3, false},
        {{0, 6}, {0, 5}, {0, 5}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.P.x) + "," + std::to_string(c.P.y) + " r " + std::to_string(c.radius));
        // With a zero-length segment, only points on the segment's row within the radius count, so
        // (0, 6) fails even though it is 1 away.
        EXPECT_EQ(U::isPointCloseToLine(c.P, c.S, c.E, c.radius), c.close);
    }
}

TEST(QXSorrelwindUtils, ids_come_from_each_kind_of_map_item_and_nothing_else) {
    auto waypoint = std::make_shared<WyvoWaypoint>(11, 1, 0, 0);
    auto destination = std::make_shared<WyvoDestination>();
    destination->id = 12;
    auto amenity = std::make_shared<WyvoAmenity>();
    amenity->id = 13;
    auto pathType = std::make_shared<WyvoPathType>();
    pathType->id = 14;
    // This shape is given the explicit id 15, unlike shapes read from a map.
    auto shape = std::make_shared<Shape>(ns::Value(15), "s", "Units", ns::Dict{}, nullptr, false);
    auto icon = std::make_shared<WyvoIconView>();
    icon->pathTypeId = "12a";
    icon->amenityTypeId = "7";
    auto object = std::make_shared<WyvoMovingObject>();
    object->setId(16);

    EXPECT_EQ(U::getIdBy(waypoint), 11);
    EXPECT_EQ(U::getIdBy(destination), 12);
    EXPECT_EQ(U::getIdBy(amenity), 13);
    EXPECT_EQ(U::getIdBy(pathType), 14);
    EXPECT_EQ(U::getIdBy(shape), 15);
    EXPECT_EQ(U::getIdBy(icon), 7);  // the path-type id does not parse: the amenity id
    // Passing the icon as a plain view, or the moving object inside a canvas element, yields the
    // same id, so getIdBy reaches the concrete type behind the wrapper.
    EXPECT_EQ(U::getIdBy(std::static_pointer_cast<ui::View>(icon)), 7);
    EXPECT_EQ(U::getIdBy(object), 16);
    EXPECT_EQ(U::getIdBy(WyvoCanvasElement(std::static_pointer_cast<ui::View>(object))), 16);
    EXPECT_EQ(U::getIdBy(WyvoCanvasElement(ShapeRef(shape))), 15);

    const struct {
        std::string pathTypeId, amenityTypeId;
        std::optional<std::int64_t> id;
    } icons[] = {{"3", "7", 3},
                 {"-4", "", -4},
                 {"+5", "", 5},
                 {"", "", std::nullopt},
                 {"1.5", "x", std::nullopt},
                 {" 3", "", std::nullopt},
                 {"99999999999999999999", "8", 8}};
    // A leading sign is accepted. Whitespace and decimals are rejected. A path-type id too large
    // for 64 bits falls back to the amenity id, and when neither string parses the result is
    // empty.
    for (const auto& c : icons) {
        SCOPED_TRACE(c.pathTypeId + "/" + c.amenityTypeId);
        icon->pathTypeId = c.pathTypeId;
        icon->amenityTypeId = c.amenityTypeId;
        EXPECT_EQ(U::getIdBy(icon), c.id);
    }

    // A numeric string is not parsed; only map items give ids.
    EXPECT_EQ(U::getIdBy(std::string("12")), std::nullopt);
    EXPECT_EQ(U::getIdBy(std::any()), std::nullopt);
    EXPECT_EQ(U::getIdBy(WyvoWaypointPtr()), std::nullopt);
    EXPECT_EQ(U::getIdBy(std::make_shared<ui::View>()), std::nullopt);
    EXPECT_EQ(U::getIdBy(WyvoCanvasElement()), std::nullopt);
    // A shape read from a map has no id.
    EXPECT_EQ(U::getIdBy(std::make_shared<Shape>()), std::nullopt);

    // Looking up an item with no source gives an empty result.
    EXPECT_FALSE(U::getItemBy(12, nullptr).has_value());
}

}  // namespace
}  // namespace wyvo
