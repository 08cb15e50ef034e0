#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ControllerTestSupport.hpp"
#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

// Geometry ------------------------------------------------------------------------------------------

TEST(WyvoNavigationLandmarkGeometry, segment_crossings) {
    struct Case {
        const char* name;
        Segment ray, segment;
        std::optional<cg::Point> expected;
    };
    const std::vector<Case> cases = {
        {"crossing", {{0, 0}, {10, 0}}, {{4, -5}, {4, 5}}, cg::Point{4, 0}},
        {"parallel", {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, std::nullopt},
        {"collinear_overlap_is_parallel", {{0, 0}, {10, 0}}, {{2, 0}, {8, 0}}, std::nullopt},
        {"end_point_is_that_point", {{0, 0}, {10, 10}}, {{10, 10}, {20, 0}}, cg::Point{10, 10}},
        {"touching_the_start", {{0, 0}, {10, 0}}, {{0, -3}, {0, 3}}, cg::Point{0, 0}},
        {"past_the_ray_end", {{0, 0}, {10, 0}}, {{11, -5}, {11, 5}}, std::nullopt},
        {"short_of_the_segment", {{0, 0}, {10, 0}}, {{5, 1}, {5, 5}}, std::nullopt},
        {"degenerate_ray", {{3, 3}, {3, 3}}, {{0, 0}, {6, 6}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = WyvoNavigation::getIntersectionWithRay(c.ray, c.segment);
        ASSERT_EQ(hit.has_value(), c.expected.has_value());
        if (hit) {
            EXPECT_EQ(*hit, *c.expected);
        }
    }
}

TEST(WyvoNavigationLandmarkGeometry, circles_and_segments) {
    // Inside means at most r away; the distance is taken in single precision.
    EXPECT_TRUE(WyvoNavigation::circleWithCenter({0, 0}, 5, {3, 4}));  // on the circle
    EXPECT_TRUE(WyvoNavigation::circleWithCenter({1, 1}, 0, {1, 1}));
    EXPECT_FALSE(WyvoNavigation::circleWithCenter({0, 0}, 5, {3, 4.001}));
    EXPECT_EQ(WyvoNavigation::dotProductOfPoint({2, 3}, {4, -5}), -7.0f);

    struct Case {
        const char* name;
        cg::Point a, b;
        bool meets;
    };
    const cg::Point c{10, 10};
    const std::vector<Case> cases = {
        {"end_inside", {12, 10}, {40, 10}, true},
        {"end_on_the_circle", {15, 10}, {40, 10}, true},
        {"passes_through", {0, 12}, {20, 12}, true},
        {"tangent", {0, 15}, {20, 15}, true},
        {"passes_by", {0, 16}, {20, 16}, false},
        {"points_at_it_but_stops_short", {-20, 10}, {0, 10}, false},
        {"starts_past_it", {20, 10}, {40, 10}, false},
        {"degenerate_outside", {30, 30}, {30, 30}, false},
        {"degenerate_inside", {11, 11}, {11, 11}, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(WyvoNavigation::doesSegmentWithPoint(k.a, k.b, c, 5), k.meets);
        EXPECT_EQ(WyvoNavigation::doesSegmentWithPoint(k.b, k.a, c, 5), k.meets);
    }
}

TEST(WyvoNavigationLandmarkGeometry, nearest_point_of_a_segment) {
    struct Case {
        const char* name;
        cg::Point p;
        Segment line;
        cg::Point nearest;
        float distance;
    };
    const std::vector<Case> cases = {
        {"foot_inside", {5, 5}, {{0, 0}, {10, 0}}, {5, 0}, 5},
        {"before_the_start_is_the_start", {-3, 4}, {{0, 0}, {10, 0}}, {0, 0}, 5},
        {"past_the_end_is_the_end", {13, -4}, {{0, 0}, {10, 0}}, {10, 0}, 5},
        {"no_length_is_the_end", {3, 4}, {{0, 0}, {0, 0}}, {0, 0}, 5},
        {"diagonal", {0, 10}, {{0, 0}, {10, 10}}, {5, 5}, std::sqrt(50.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cg::Point q{-1, -1};
        EXPECT_FLOAT_EQ(WyvoNavigation::distanceToSegment(c.p, c.line, &q), c.distance);
        EXPECT_EQ(q, c.nearest);
    }
    EXPECT_FLOAT_EQ(WyvoNavigation::distanceToSegment({5, 5}, {{0, 0}, {10, 0}}, nullptr), 5);
}

// The view cone -------------------------------------------------------------------------------------

TEST(WyvoSurroundingDefinition, reads_whole_numbers_and_keeps_defaults) {
    const auto defaults = WyvoSurroundingDefinition::initWithDictionary(ns::Dict{});
    ASSERT_TRUE(defaults->map);
    EXPECT_EQ(defaults->map->id, WyvoMap{}.id);
    EXPECT_EQ(defaults->point, (cg::Point{0, 0}));
    EXPECT_EQ(defaults->gazeDirection, 0);
    EXPECT_EQ(defaults->visualLimitRight, 60);
    EXPECT_EQ(defaults->visualLimitLeft, 60);
    EXPECT_EQ(defaults->visualRange, 250);
    EXPECT_TRUE(defaults->layersOfInterest.empty() && defaults->visualObstacles.empty());

    auto map = testing::makeMap(7, 100, 100);
    const auto set = WyvoSurroundingDefinition::initWithDictionary(
        ns::Dict{{"point", ns::Array{12.5, -3.25}},
                 {"gazeDirection", 47.9},
                 {"visualLimitRight", "30.7"},
                 {"visualLimitLeft", -10.9},
                 {"visualRange", ns::Dict{}},  // not a number: the default
                 {"layersOfInterest", ns::Array{"Units", 3, "Kiosks"}},
                 {"visualObstacles", "Walls"}},  // not an array: the default
        map);
    EXPECT_EQ(set->map, map);
    EXPECT_EQ(set->point, (cg::Point{12.5, -3.25}));
    EXPECT_EQ(set->gazeDirection, 47);
    EXPECT_EQ(set->visualLimitRight, 30);
    EXPECT_EQ(set->visualLimitLeft, -10);
    EXPECT_EQ(set->visualRange, 250);
    EXPECT_EQ(set->layersOfInterest, (std::vector<std::string>{"Units", "Kiosks"}));
    EXPECT_TRUE(set->visualObstacles.empty());
}

// The search ----------------------------------------------------------------------------------------

std::string num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
std::string rect(const std::string& cls, double x, double y, double w, double h) {
    return "<rect class=\"" + cls + "\" x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) +
           "\" height=\"" + num(h) + "\"/>\n";
}
std::string line(const std::string& cls, cg::Point a, cg::Point b) {
    return "<line class=\"" + cls + "\" x1=\"" + num(a.x) + "\" y1=\"" + num(a.y) + "\" x2=\"" + num(b.x) +
           "\" y2=\"" + num(b.y) + "\"/>\n";
}
std::string mapSVG(const std::string& shapes) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 300\">\n<style type=\"text/css\">\n"
           ".Units{fill:#EAF0F6;}\n.Walls{fill:#555555;}\n</style>\n" +
           shapes + "</svg>\n";
}

// A point `distance` px from p at `degrees` right (positive) or left (negative) of the gaze along +x.
cg::Point at(cg::Point p, double distance, double degrees) {
    const double radians = degrees * std::numbers::pi / 180;
    return {p.x + distance * std::cos(radians), p.y + distance * std::sin(radians)};
}

// The walker stands at (100, 100) on map 1 and looks along +x (a heading of 360).
const cg::Point kWalker{100, 100};

class WyvoNavigationLandmarksTest : public testing::EngineTest {
  protected:
    // Map 1 drawn from the shapes; amenity 5 stands at the given waypoints (ids 1, 2, ...).
    void build(const std::string& shapes, const std::vector<cg::Point>& iconSpots = {}) {
        venue = std::make_shared<WyvoActiveVenue>();
        venue->id = 9;
        auto building = std::make_shared<WyvoBuilding>();
        building->id = 1;
        map = testing::makeMap(1, 400, 300, mapSVG(shapes));
        testing::addFloors(*venue, *building, 1, {map});
        venue->buildings.add(building);
        std::vector<std::int64_t> ids;
        for (std::size_t i = 0; i < iconSpots.size(); ++i) {
            const auto id = static_cast<std::int64_t>(i + 1);
            map->waypoints.add(std::make_shared<WyvoWaypoint>(id, 1, iconSpots[i].x, iconSpots[i].y));
            ids.push_back(id);
        }
        if (!ids.empty()) {
            auto amenity = std::make_shared<WyvoAmenity>();
            amenity->id = 5;
            amenity->svg =
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\"><rect x=\"0\" y=\"0\" "
                "width=\"8\" height=\"8\"/></svg>";
            amenity->locations = {{1, ids}};
            venue->amenities.add(amenity);
        }
        controller =
            WyvoController::initWithCanvas(WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480)), venue);
        controller->showMap(map, nullptr);
        pump();
        if (!ids.empty()) {
            controller->loadIconsOnMapWithCompletion([](bool) {});
            pump();
        }
        navigation = WyvoNavigation::initWithController(controller, ns::Dict{});
    }

    // The bridge's cone (50 px, 30 degrees each side) unless told otherwise.
    WyvoSurroundingDefinitionRef cone(ns::Array interest, ns::Array obstacles = {}, int range = 50,
                                      int limit = 30, double gaze = 360, cg::Point from = kWalker) {
        return WyvoSurroundingDefinition::initWithDictionary(ns::Dict{{"point", ns::Array{from.x, from.y}},
                                                                      {"gazeDirection", gaze},
                                                                      {"visualLimitRight", limit},
                                                                      {"visualLimitLeft", limit},
                                                                      {"visualRange", range},
                                                                      {"layersOfInterest", interest},
                                                                      {"visualObstacles", obstacles}},
                                                             map);
    }

    std::shared_ptr<WyvoSurroundingElements> search(const WyvoSurroundingDefinitionRef& definition) {
        auto elements = navigation->getSurroundingElements(definition);
        EXPECT_TRUE(elements);
        return elements;
    }

    // The left edges of the shapes found, nearest first: each fixture's units have different ones.
    static std::vector<double> leftEdges(const WyvoSurroundingElements& elements) {
        std::vector<double> edges;
        for (const auto& item : elements.shapes)
            edges.push_back(std::round(item->shape->pathFrame.minX() * 10) / 10);
        return edges;
    }

    WyvoActiveVenuePtr venue;
    WyvoMapPtr map;
    WyvoControllerRef controller;
    WyvoNavigationRef navigation;
};

// A 10-px unit centred 40 px ahead and 10 degrees right, and one whose near edge is 60 px ahead.
const std::string kNearAndFarUnits = rect("Units", 134.4, 102, 10, 10) + rect("Units", 160, 95, 10, 10);

TEST_F(WyvoNavigationLandmarksTest, bridge_cone_finds_the_near_small_unit_with_its_nearest_edge) {
    build(kNearAndFarUnits);
    const auto found = search(cone({"Units"}));
    ASSERT_EQ(found->shapes.size(), 1u);
    const auto& unit = *found->shapes.front();
    EXPECT_EQ(unit.shape->pathFrame.minX(), 134.4f);
    EXPECT_EQ(unit.layerName, "Units");
    // The nearest point of its nearest edge is its top left corner.
    EXPECT_NEAR(unit.distance, std::hypot(34.4, 2.0), 1e-4);
    EXPECT_GT(unit.angle, 0);
    EXPECT_NEAR(unit.angle, std::atan2(2.0, 34.4) * 180 / std::numbers::pi, 1e-3);
    EXPECT_TRUE(found->icons.empty());

    // Seen from further back, the far unit too is out of range.
    EXPECT_TRUE(search(cone({"Units"}, {}, 50, 30, 360, {80, 100}))->shapes.empty());
    // A longer cone finds both, nearest first.
    EXPECT_EQ(leftEdges(*search(cone({"Units"}, {}, 250))), (std::vector<double>{134.4, 160}));
}

TEST_F(WyvoNavigationLandmarksTest, nothing_is_found_without_layers_a_definition_or_a_controller) {
    build(kNearAndFarUnits);
    const auto none = search(cone({}, {}, 250));
    EXPECT_TRUE(none->shapes.empty() && none->icons.empty());
    EXPECT_TRUE(search(nullptr)->shapes.empty());
    // Obstacle layers alone find nothing: they only block.
    EXPECT_TRUE(search(cone({}, {"Units"}, 250))->shapes.empty());
    const auto lone = WyvoNavigation::initWithController(nullptr, ns::Dict{});
    EXPECT_TRUE(lone->getSurroundingElements(cone({"Units"}))->shapes.empty());
}

TEST_F(WyvoNavigationLandmarksTest, odd_cones_find_nothing_or_something_but_never_fail) {
    build(kNearAndFarUnits, {at(kWalker, 20, 5)});
    ns::LogCapture quiet;
    // A cone without a map of the venue (the empty default map): nothing to look at.
    const auto mapless = navigation->getSurroundingElements(
        WyvoSurroundingDefinition::initWithDictionary(ns::Dict{{"layersOfInterest", ns::Array{"Units"}}}));
    EXPECT_TRUE(mapless->shapes.empty() && mapless->icons.empty());
    // A walker at no place sees nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto nowhere = search(cone({"Units", "iconsLayer"}, {"Walls"}, 50, 30, 360, {nan, nan}));
    EXPECT_TRUE(nowhere->shapes.empty() && nowhere->icons.empty());
    // Endless and backward cones finish.
    EXPECT_EQ(leftEdges(*search(cone({"Units"}, {}, std::numeric_limits<int>::max(), 30))),
              (std::vector<double>{134.4, 160}));
    search(cone({"Units", "iconsLayer"}, {"Units"}, -50, -30));
    search(cone({"Units", "iconsLayer"}, {"Units"}, 0, 0));
}

TEST_F(WyvoNavigationLandmarksTest, layer_names_match_without_regard_to_case_and_report_the_class) {
    build(kNearAndFarUnits);
    const auto found = search(cone({"uNITS", "units"}, {"UNITS"}));
    ASSERT_EQ(found->shapes.size(), 1u);
    EXPECT_EQ(found->shapes.front()->layerName, "Units");
}

TEST_F(WyvoNavigationLandmarksTest, units_on_the_gaze_and_outside_the_cone) {
    struct Case {
        const char* name;
        std::string shapes;
        std::vector<double> found;
    };
    const std::vector<Case> cases = {
        // Straight ahead and wider than the gaze: its near edge blocks the gaze, so it is seen although
        // both of its corners lie outside the cone.
        {"across_the_gaze_with_corners_outside", rect("Units", 130, 60, 10, 80), {130}},
        // Right beside the walker, 40 degrees off the gaze.
        {"beside_the_walker", rect("Units", 110, 115, 8, 8), {}},
        // Behind the walker.
        {"behind", rect("Units", 70, 95, 10, 10), {}},
        // A unit the walker stands in: its walls around the walker are in range.
        {"around_the_walker", rect("Units", 90, 90, 20, 20), {90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.shapes);
        EXPECT_EQ(leftEdges(*search(cone({"Units"}))), c.found);
    }
}

TEST_F(WyvoNavigationLandmarksTest, walls_hide_what_lies_behind_them) {
    const std::string unit = rect("Units", 134.4, 102, 10, 10);
    struct Case {
        const char* name;
        std::string walls;
        ns::Array obstacles;
        bool unitSeen;
    };
    const std::vector<Case> cases = {
        {"no_wall", "", {"Walls"}, true},
        {"wall_across_the_gaze", rect("Walls", 120, 90, 2, 25), {"Walls"}, false},
        {"wall_layer_not_named_blocks_nothing", rect("Walls", 120, 90, 2, 25), {}, true},
        // The wall ends short of the unit's far corner, which is seen past the wall's end.
        {"corner_seen_past_the_wall_end", rect("Walls", 120, 90, 2, 15), {"Walls"}, true},
        // A unit in front hides one behind it just like a wall.
        {"unit_in_front", rect("Units", 115, 95, 4, 30), {}, false},
        // Straight walls, as floor plans draw them: their frames have no width.
        {"vertical_line", line("Walls", {120, 90}, {120, 115}), {"Walls"}, false},
        {"vertical_path", "<path class=\"Walls\" d=\"M120 90 V115\"/>\n", {"Walls"}, false},
        // A polyline has no walls to block with, straight or not.
        {"polyline_is_no_wall", "<polyline class=\"Walls\" points=\"120,90 120,115\"/>\n", {"Walls"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(unit + c.walls);
        bool seen = false;
        for (double edge : leftEdges(*search(cone({"Units"}, c.obstacles)))) seen = seen || edge == 134.4;
        EXPECT_EQ(seen, c.unitSeen);
    }
}

TEST_F(WyvoNavigationLandmarksTest, straight_outlines_are_walls_and_landmarks) {
    struct Case {
        const char* name;
        std::string shapes;
        double gaze;
        int limit;
        std::vector<double> found;  // left edges of the units found
    };
    const std::vector<Case> cases = {
        // Looking down the screen at a unit 34.4 px below, behind a horizontal wall.
        {"horizontal_wall",
         rect("Units", 102, 134.4, 10, 10) + "<path class=\"Walls\" d=\"M90 120 H115\"/>\n", 90, 30, {}},
        {"no_wall_looking_down", rect("Units", 102, 134.4, 10, 10), 90, 30, {102}},
        // Units drawn as single straight lines across and beside the gaze.
        {"vertical_unit", line("Units", {130, 90}, {130, 110}), 360, 30, {130}},
        {"horizontal_unit", line("Units", {120, 105}, {140, 105}), 360, 30, {120}},
        // A cone without sides has a box of no height; the unit across the gaze still stops it.
        {"cone_without_sides", rect("Units", 130, 60, 10, 80), 0, 0, {130}},
        // A unit whose frame only touches the cone's box, where the gaze ends on its edge.
        {"touching_the_far_point", rect("Units", 150, 90, 10, 20), 360, 30, {150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.shapes);
        EXPECT_EQ(leftEdges(*search(cone({"Units"}, {"Walls"}, 50, c.limit, c.gaze))), c.found);
    }
}

TEST_F(WyvoNavigationLandmarksTest, a_wall_ending_at_a_corner_does_not_hide_that_corner) {
    // Only the unit's top left corner (120, 80) is in sight: its other corners lie behind the unit
    // itself or behind the short wall by the walker. A slanted wall ends at that corner; single
    // precision puts its meeting with the sight line a hair below and left of the corner.
    build(rect("Units", 120, 80, 20, 20) + line("Walls", {105, 85}, {120, 80}) +
          line("Walls", {98.5, 89.6}, {99.5, 95}));
    const cg::Point walker{93.51, 89.45};
    const auto found = search(cone({"Units"}, {"Walls"}, 50, 30, 340, walker));
    ASSERT_EQ(leftEdges(*found), std::vector<double>{120});
    EXPECT_NEAR(found->shapes.front()->distance, std::hypot(120 - walker.x, 80 - walker.y), 1e-4);
}

TEST_F(WyvoNavigationLandmarksTest, a_unit_with_several_visible_edges_is_listed_once) {
    // Seen from its corner side, two edges of the unit are visible; the walker at its left.
    build(rect("Units", 120, 110, 10, 10));
    const auto found = search(cone({"Units"}, {}, 50, 60));
    ASSERT_EQ(found->shapes.size(), 1u);
    // Its first visible edge in outline order (the top one) gives the distance.
    EXPECT_NEAR(found->shapes.front()->distance, std::hypot(20.0, 10.0), 1e-4);
}

TEST_F(WyvoNavigationLandmarksTest, icons_are_hidden_only_by_visible_outlines) {
    // The icon stands 45 px away, 15 degrees right. The first wall crosses the sight line to it and is
    // seen; the second crosses it too but is seen from nowhere: one of its ends lies 40 degrees right,
    // the other on the gaze line past the far point, both outside the cone.
    const cg::Point icon = at(kWalker, 45, 15);
    const std::string seenWall = line("Walls", at(kWalker, 35, 8), at(kWalker, 35, 22));
    const std::string unseenWall = line("Walls", at(kWalker, 30, 40), {160, 100});
    struct Case {
        const char* name;
        std::string walls;
        bool iconShown;
    };
    const std::vector<Case> cases = {
        {"open_view", "", true},
        {"behind_a_visible_wall", seenWall, false},
        {"behind_a_wall_seen_from_nowhere", unseenWall, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.walls, {icon, at(kWalker, 45, 35) /* outside the cone */});
        const auto found = search(cone({"Units", "iconsLayer"}, {"Walls"}));
        EXPECT_TRUE(found->shapes.empty());
        ASSERT_EQ(found->icons.size(), c.iconShown ? 1u : 0u);
        if (!c.iconShown) continue;
        const auto& item = *found->icons.front();
        EXPECT_EQ(item.icon->waypointId, "1");
        EXPECT_EQ(item.layerName, "iconsLayer");
        EXPECT_NEAR(item.distance, 45, 1e-3);
        EXPECT_NEAR(item.angle, 15, 1e-3);
    }
}

TEST_F(WyvoNavigationLandmarksTest, icons_are_listed_nearest_first) {
    build("", {at(kWalker, 40, -10), at(kWalker, 20, 5), at(kWalker, 30, 0.5)});
    const auto found = search(cone({"iconsLayer"}));
    std::vector<std::string> order;
    for (const auto& item : found->icons) order.push_back(item->icon->waypointId);
    EXPECT_EQ(order, (std::vector<std::string>{"2", "3", "1"}));
    EXPECT_LT(found->icons.back()->angle, 0);
}

// Instructions carry their cones and landmarks --------------------------------------------------------

TEST_F(WyvoNavigationLandmarksTest, turn_and_arrival_steps_carry_the_cone_and_the_landmarks) {
    // a(100,100) → b(140,100) → c(140,160): a right turn at b, then the arrival at c. A unit sits right of
    // the first stretch, one beyond the turn.
    build(rect("Units", 125, 104, 6, 6) + rect("Units", 145, 140, 8, 8));
    for (auto [id, x, y] : {std::tuple{1, 100.0, 100.0}, {2, 140.0, 100.0}, {3, 140.0, 160.0}})
        map->waypoints.add(std::make_shared<WyvoWaypoint>(id, 1, x, y));
    navigation =
        WyvoNavigation::initWithController(controller, ns::Dict{{"layersOfInterest", ns::Array{"Units"}},
                                                                {"visualRange", 50},
                                                                {"visualLimitLeft", 30},
                                                                {"visualLimitRight", 30},
                                                                {"visualObstacles", ns::Array{"Walls"}}});
    auto leg = std::make_shared<WyvoPathPerFloor>();
    leg->mapId = 1;
    for (std::int64_t id : {1, 2, 3}) {
        auto node = std::make_shared<WyvoPathNode>();
        node->nodeId = id;
        node->mapId = 1;
        leg->points.push_back(node);
    }
    const auto steps = navigation->createInstructionsFromPaths({leg});
    ASSERT_EQ(steps.size(), 2u);

    const auto& turn = *steps[0];
    ASSERT_TRUE(turn.surroundingDefinition);
    const auto& cone = *turn.surroundingDefinition;
    EXPECT_EQ(cone.map, map);
    EXPECT_EQ(cone.point, (cg::Point{100, 100}));
    EXPECT_EQ(cone.gazeDirection, 360);
    EXPECT_EQ(cone.visualRange, 50);
    EXPECT_EQ(cone.visualLimitLeft, 30);
    EXPECT_EQ(cone.visualLimitRight, 30);
    EXPECT_EQ(cone.layersOfInterest, std::vector<std::string>{"Units"});
    EXPECT_EQ(cone.visualObstacles, std::vector<std::string>{"Walls"});
    ASSERT_TRUE(turn.surroundingElements);
    EXPECT_EQ(leftEdges(*turn.surroundingElements), std::vector<double>{125});

    // The arrival looks from b to c (a heading of 90, straight down on screen).
    const auto& arrival = *steps[1];
    ASSERT_TRUE(arrival.surroundingDefinition && arrival.surroundingElements);
    EXPECT_EQ(arrival.surroundingDefinition->point, (cg::Point{140, 100}));
    EXPECT_EQ(arrival.surroundingDefinition->gazeDirection, 90);
    EXPECT_EQ(leftEdges(*arrival.surroundingElements), std::vector<double>{145});
}

TEST_F(WyvoNavigationLandmarksTest, steps_off_the_venue_maps_get_no_cone_but_empty_landmarks) {
    build(kNearAndFarUnits);
    const auto factory = navigation->instructionFactory();
    auto stray = std::make_shared<WyvoWaypoint>(1, 77, 0, 0);  // map 77 is not the venue's
    auto step = factory->createFromDirection(
        WyvoDirection::initWithA(stray, std::make_shared<WyvoWaypoint>(2, 77, 5, 0), nullptr, {}, {}));
    EXPECT_FALSE(step->surroundingDefinition);
    ASSERT_TRUE(step->surroundingElements);
    EXPECT_TRUE(step->surroundingElements->shapes.empty() && step->surroundingElements->icons.empty());

    // Without a target the gaze is 0 (along +x); the factory's own cone is the default one.
    auto alone = std::make_shared<WyvoInstruction>();
    alone->originPoint = std::make_shared<WyvoWaypoint>(3, 1, 100, 100);
    factory->setSurroundingDefinitionWithInstruction(alone);
    ASSERT_TRUE(alone->surroundingDefinition);
    EXPECT_EQ(alone->surroundingDefinition->gazeDirection, 0);
    factory->setSurroundingElementsWithInstruction(alone);
    EXPECT_EQ(leftEdges(*alone->surroundingElements), (std::vector<double>{134.4, 160}));
}

// Against an independent reference ------------------------------------------------------------------

// The same rules worked out in double precision with orientation tests, to compare random scenes with.
struct Reference {
    struct Found {
        const Shape* shape;
        double distance;
        double angle;
    };
    cg::Point p, f;
    double range;
    int limLeft, limRight;

    static double cross(cg::Point o, cg::Point a, cg::Point b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    }
    // Where the closed segments ab and cd cross; none when parallel.
    static std::optional<cg::Point> crossing(cg::Point a, cg::Point b, cg::Point c, cg::Point d) {
        const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
        const double denom = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
        if (denom == 0) return std::nullopt;
        if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0) || (d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0))
            return std::nullopt;
        const double t = d1 / (d1 - d2);
        return cg::Point{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    static double distanceTo(cg::Point p, cg::Point a, cg::Point b, cg::Point* nearest) {
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        double t = length2 == 0 ? 1 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
        t = std::clamp(t, 0.0, 1.0);
        *nearest = {a.x + t * dx, a.y + t * dy};
        return std::hypot(p.x - nearest->x, p.y - nearest->y);
    }
    // Degrees from the gaze, positive clockwise on screen (to the right).
    double angleOf(cg::Point x) const {
        const double gx = f.x - p.x, gy = f.y - p.y, vx = x.x - p.x, vy = x.y - p.y;
        return std::atan2(gx * vy - gy * vx, gx * vx + gy * vy) * 180 / std::numbers::pi;
    }
    bool inside(double angle) const {
        return (angle < 0 && -angle < limLeft) || (angle > 0 && angle < limRight);
    }

    struct Seg {
        cg::Point a, b;
        const Shape* owner;
    };
    std::vector<Found> run(const std::vector<Seg>& segments) const {
        // The gaze's first obstacle.
        std::optional<std::size_t> blocking;
        double nearest = 0;
        for (std::size_t i = 0; i < segments.size(); ++i)
            if (auto x = crossing(p, f, segments[i].a, segments[i].b)) {
                const double d = std::hypot(x->x - p.x, x->y - p.y);
                if (!blocking || d < nearest) blocking = i, nearest = d;
            }
        const auto sameCorner = [](cg::Point x, cg::Point m) {
            return std::ceil(x.x) == std::ceil(m.x) && std::ceil(x.y) == std::ceil(m.y);
        };
        const auto seen = [&](std::size_t self, cg::Point m) {
            for (std::size_t j = 0; j < segments.size(); ++j) {
                if (j == self) continue;
                if (auto x = crossing(p, m, segments[j].a, segments[j].b); x && !sameCorner(*x, m))
                    return false;
            }
            return true;
        };
        std::vector<Found> found;
        const auto accepted = [&](const Shape* s) {
            return std::any_of(found.begin(), found.end(), [&](const Found& x) { return x.shape == s; });
        };
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Seg& s = segments[i];
            if (s.owner && accepted(s.owner)) continue;
            bool visible = blocking && s.a == segments[*blocking].a && s.b == segments[*blocking].b;
            if (!visible && (inside(angleOf(s.a)) || inside(angleOf(s.b))))
                visible = seen(i, s.a) || seen(i, s.b);
            if (!visible || !s.owner) continue;
            cg::Point q;
            const double d = distanceTo(p, s.a, s.b, &q);
            found.push_back({s.owner, d, angleOf(q)});
        }
        std::stable_sort(found.begin(), found.end(),
                         [](auto& x, auto& y) { return x.distance < y.distance; });
        return found;
    }
};

TEST_F(WyvoNavigationLandmarksTest, random_scenes_agree_with_an_independent_reference) {
    std::mt19937 rng(2115);
    std::uniform_int_distribution<int> offset(-70, 70), side(3, 14), gazes(0, 359), coin(0, 1);
    int compared = 0, foundTotal = 0;
    for (int scene = 0; scene < 60; ++scene) {
        const cg::Point p{200.37, 150.61};
        std::string shapes;
        for (int i = 0; i < 12; ++i)
            shapes += rect("Units", p.x + offset(rng) - 0.37, p.y + offset(rng) - 0.61, side(rng), side(rng));
        // Slanted walls, and straight ones as floor plans mostly have them.
        for (int i = 0; i < 6; ++i) {
            const cg::Point a{p.x + offset(rng) + 0.5, p.y + offset(rng) + 0.25};
            const double dx = offset(rng) / 2.0 + 0.3, dy = offset(rng) / 2.0 + 0.7;
            const cg::Point b = i < 2 ? cg::Point{a.x + dx, a.y + dy}
                                : i < 4 ? cg::Point{a.x, a.y + dy}   // vertical
                                        : cg::Point{a.x + dx, a.y};  // horizontal
            shapes += line("Walls", a, b);
        }
        build(shapes);
        const int range = coin(rng) ? 50 : 90, limit = coin(rng) ? 30 : 60, gaze = gazes(rng);
        const auto definition = cone({"Units"}, {"Walls"}, range, limit, gaze, p);
        const auto got = search(definition);

        // The reference sees what the search gathers: in-range segments of the shapes whose outline
        // reaches the cone's box (edges included), the units' first, then the walls'.
        Reference ref{p, {}, double(range), limit, limit};
        const double g = gaze * std::numbers::pi / 180;
        ref.f = {static_cast<float>(p.x + range * std::cos(g)),
                 static_cast<float>(p.y + range * std::sin(g))};
        const auto corner = [&](double degrees) {
            const double r = degrees * std::numbers::pi / 180;
            return cg::Point{static_cast<float>(p.x + range * std::cos(r)),
                             static_cast<float>(p.y + range * std::sin(r))};
        };
        const cg::Point l = corner(gaze - limit), r = corner(gaze + limit);
        const double minX = std::min({p.x, l.x, ref.f.x, r.x}), maxX = std::max({p.x, l.x, ref.f.x, r.x});
        const double minY = std::min({p.y, l.y, ref.f.y, r.y}), maxY = std::max({p.y, l.y, ref.f.y, r.y});
        // Worked out from the outline's own points, not from the shape's frame.
        const auto reachesTheBox = [&](const std::vector<Segment>& outline) {
            double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
            for (const auto& s : outline)
                for (const cg::Point q : {s.start, s.end}) {
                    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
                    x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
                }
            return x0 <= maxX && minX <= x1 && y0 <= maxY && minY <= y1;
        };
        std::vector<Reference::Seg> segments;
        for (const char* layer : {"Units", "Walls"}) {
            controller->getShapesInLayerWithName(layer, map, [&](std::vector<ShapeRef> list, WyvoErrorPtr) {
                for (const auto& shape : list) {
                    const auto& outline = shape->getSegments();
                    if (!reachesTheBox(outline)) continue;
                    for (const auto& s : outline) {
                        cg::Point q;
                        if (Reference::distanceTo(p, s.start, s.end, &q) > range + 1e-4) continue;
                        segments.push_back(
                            {s.start, s.end, std::string(layer) == "Units" ? shape.get() : nullptr});
                    }
                }
            });
        }
        const auto expected = ref.run(segments);

        SCOPED_TRACE("scene " + std::to_string(scene));
        ASSERT_EQ(got->shapes.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(got->shapes[i]->shape.get(), expected[i].shape);
            EXPECT_NEAR(got->shapes[i]->distance, expected[i].distance, 1e-3);
            EXPECT_NEAR(got->shapes[i]->angle, expected[i].angle, 1e-2);
        }
        ++compared;
        foundTotal += static_cast<int>(expected.size());
    }
    EXPECT_EQ(compared, 60);
    EXPECT_GT(foundTotal, 60);  // the scenes are not empty views
}

}  // namespace
}  // namespace wyvo
