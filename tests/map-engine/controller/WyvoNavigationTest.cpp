/*
 * Tests the turn-by-turn step list that WyvoNavigation builds from route legs, along with its
 * static bearing, relative-angle and distance helpers. Maps are built in memory, either from ASCII
 * art (drawnMap) or from explicit coordinates (placedMap). leg turns a string of letters into a
 * path over one map. The fixture places the maps as floors of one building, shows the first map on
 * a fresh controller and only then creates the navigation object. Each step is reduced to its
 * direction, text and pixel distance, so whole lists can be compared and printed when they differ.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/Log.hpp"
#include "tests/corekit/RouteFixture.hpp"
#include "tests/map-engine/controller/ControllerTestSupport.hpp"

namespace wyvo {
namespace {

// Waypoint maps drawn as text: every letter is a waypoint; one column is 10 px to the right and one
// line 20 px down, so two columns across look as long as one line down. Other characters only help
// the eye. Waypoint ids are the map id times 100 plus the letter's place in the alphabet.
std::int64_t waypointId(std::int64_t mapId, char letter) {
    // Letters count from 'a', so 'a' on map 1 is 100 and 'c' on map 2 is 202; a letter adds at
    // most 25, so ids of different maps never meet.
    return mapId * 100 + (letter - 'a');
}

// Position in the art gives the coordinates: in "a-----b" the b sits in column 6, so it lands at x
// 60, y 0. Every map is 400 by 400 whatever the art covers.
WyvoMapPtr drawnMap(std::int64_t mapId, const std::string& art) {
    auto map = testing::makeMap(mapId, 400, 400);
    std::istringstream lines(art);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
        for (std::size_t col = 0; col < line.size(); ++col) {
            // The cast keeps islower defined for bytes above 127; capitals, digits and drawing
            // marks place nothing.
            if (std::islower(static_cast<unsigned char>(line[col])))
                map->waypoints.add(std::make_shared<WyvoWaypoint>(
                    waypointId(mapId, line[col]), mapId, 10.0 * static_cast<double>(col), 20.0 * row));
        }
    }
    return map;
}

// A map of waypoints placed by coordinates: {letter, x, y}.
struct Placed {
    char letter;
    double x, y;
};
// Used where the art grid is too coarse, such as half-pixel positions or 10 px steps on both axes.
WyvoMapPtr placedMap(std::int64_t mapId, std::initializer_list<Placed> points) {
    auto map = testing::makeMap(mapId, 400, 400);
    for (const auto& p : points)
        map->waypoints.add(std::make_shared<WyvoWaypoint>(waypointId(mapId, p.letter), mapId, p.x, p.y));
    return map;
}

// The leg walking the letters in order on the map; a letter the map does not have makes a node of an
// unknown waypoint.
WyvoPathPerFloorPtr leg(const WyvoMapPtr& map, const std::string& letters, WyvoPathTypePtr mover = nullptr) {
    auto leg = std::make_shared<WyvoPathPerFloor>();
    leg->mapId = map->id;
    // The mover travels with the leg; the floor-change tests expect its name in the step that
    // leaves this leg's map.
    leg->mover = std::move(mover);
    for (char letter : letters) {
        auto node = std::make_shared<WyvoPathNode>();
        node->nodeId = waypointId(map->id, letter);
        node->mapId = map->id;
        // A letter with no waypoint still gets a node with the right id and map, but this helper
        // leaves its x and y unset.
        if (auto w = map->waypoints.getById(node->nodeId)) {
            node->x = w->x();
            node->y = w->y();
        }
        leg->points.push_back(node);
    }
    return leg;
}

WyvoPathTypePtr mover(const std::string& name) {
    auto type = std::make_shared<WyvoPathType>();
    // The id is fixed; the tests only read the name back, in step texts and in pathType.
    type->id = 3;
    type->name = name;
    return type;
}

struct Expected {
    std::string direction;
    std::string text;
    // Kept as a float and compared exactly, so each expected distance is the whole number the
    // navigation must produce after its rounding.
    float distance;
};

std::vector<Expected> described(const std::vector<std::shared_ptr<WyvoInstruction>>& steps) {
    std::vector<Expected> out;
    // List tests compare only direction, text and pixel distance; tests that need the origin,
    // decision and completion points check them one by one.
    for (const auto& s : steps) out.push_back({s->direction, s->text, s->pixelDistance});
    return out;
}

// One line per step, so a failing comparison prints both lists readably.
std::string show(const std::vector<Expected>& list) {
    std::string out;
    for (const auto& e : list)
        out += "  " + e.direction + " | " + e.text + " | " + std::to_string(e.distance) + "\n";
    return out;
}

bool operator==(const Expected& x, const Expected& y) {
    return x.direction == y.direction && x.text == y.text && x.distance == y.distance;
}

class WyvoNavigationTest : public testing::EngineTest {
  protected:
    // One building whose floors show the maps, in order, with the given names and levels; the first
    // map is shown so that the building is current.
    struct DrawnFloor {
        WyvoMapPtr map;
        std::string name;
        std::int64_t level;
    };
    // Floor ids count up from 10 in the order given, and every floor belongs to building 1. The
    // list must not be empty, since its first map is the one shown.
    WyvoNavigationRef navigationFor(const std::vector<DrawnFloor>& floors,
                                    std::optional<double> threshold = {}) {
        auto venue = std::make_shared<WyvoActiveVenue>();
        auto building = std::make_shared<WyvoBuilding>();
        building->id = 1;
        std::int64_t floorId = 10;
        for (const auto& f : floors) {
            venue->maps.add(f.map);
            // The map still joins the venue but no floor refers to it; floor_change_wording relies
            // on this to test a next map that sits on no floor.
            if (f.name == "(no floor)") continue;
            auto floor = std::make_shared<WyvoFloor>();
            floor->id = floorId++;
            floor->name = f.name;
            floor->level = f.level;
            floor->buildingId = 1;
            floor->map = f.map;
            building->floors.add(floor);
        }
        venue->buildings.add(building);
        return navigationOn(venue, floors.front().map, threshold);
    }
    WyvoNavigationRef navigationOn(const WyvoActiveVenuePtr& venue, const WyvoMapPtr& shown,
                                   std::optional<double> threshold = {}) {
        // Each call replaces the fixture's controller with a new one on a 320 by 480 canvas over
        // the given venue.
        controller =
            WyvoController::initWithCanvas(WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480)), venue);
        controller->showMap(shown, nullptr);
        // Pumping lets the controller finish showing the map before the navigation object is
        // created on it.
        pump();
        // nothing_without_a_controller_or_legs reads these option values back from the instruction
        // factory.
        auto navigation =
            WyvoNavigation::initWithController(controller, ns::Dict{{"layersOfInterest", ns::Array{"Units"}},
                                                                    {"visualRange", 50},
                                                                    {"visualLimitLeft", 30},
                                                                    {"visualLimitRight", 30}});
        // An empty optional keeps the default angle threshold; the cases that pass 50 expect a 22
        // degree bend to count as straight on.
        navigation->setAngleThreshold(threshold);
        return navigation;
    }

    WyvoControllerRef controller;
};

// Route fixtures: a small map drawn in the test, a walk over its letters, the steps expected.
struct RouteCase {
    const char* name;
    const char* art;
    const char* walk;
    std::optional<double> threshold;
    std::vector<Expected> expected;
};

TEST_F(WyvoNavigationTest, drawn_single_floor_routes_give_their_instruction_lists) {
    // Worked numbers: in right_angle_turn, a, b and c sit at (0,0), (60,0) and (60,40), giving 60
    // px to the turn and 40 px to arrive. In slight_bend, b to c runs from (100,0) to (200,20),
    // about 102 px at an 11 degree bend, so a single 202 px arrival results. In the shallow cases
    // c is at (150,20): a 22 degree bend over 54 px, which is a turn by default but folds into a
    // 154 px arrival at threshold 50. The 132 degree case heads west and then down to the right,
    // which reads as a left turn.
    const std::vector<RouteCase> cases = {
        {"right_angle_turn",
         "a-----b\n"
         "      |\n"
         "      c\n",
         "abc",
         std::nullopt,
         {{RIGHT, "Turn Right", 60}, {ARRIVE, "Arrive at your destination", 40}}},
        {"left_then_straight_then_right_adds_the_straight_stretch",
         "    d-------e\n"
         "    |\n"
         "    c\n"
         "    |\n"
         "a---b\n",
         "abcde",
         std::nullopt,
         {{LEFT, "Turn Left", 40}, {RIGHT, "Turn Right", 80}, {ARRIVE, "Arrive at your destination", 80}}},
        {"slight_bend_is_straight_on",
         "a---------b\n"
         "                    c\n",
         "abc",
         std::nullopt,
         {{ARRIVE, "Arrive at your destination", 202}}},
        {"doubling_back_is_a_u_turn",
         "a---------b\n"
         "  c\n",
         "abc",
         std::nullopt,
         {{UTURN, "Make a U-Turn", 100}, {ARRIVE, "Arrive at your destination", 82}}},
        {"shallow_turn_is_a_turn_by_default_but_straight_on_with_threshold_50",
         "a---------b\n"
         "               c\n",
         "abc",
         std::nullopt,
         {{RIGHT, "Turn Right", 100}, {ARRIVE, "Arrive at your destination", 54}}},
        {"shallow_turn_with_threshold_50",
         "a---------b\n"
         "               c\n",
         "abc",
         50,
         {{ARRIVE, "Arrive at your destination", 154}}},
        {"sharp_turn_of_132_degrees_with_threshold_50_is_a_turn",
         "b---------a\n"
         "  .\n"
         "    .\n"
         "      .\n"
         "        .\n"
         "         c\n",
         "abc",
         50,
         {{LEFT, "Turn Left", 100}, {ARRIVE, "Arrive at your destination", 135}}},
        {"zigzag_of_turns",
         "a---b\n"
         "    |\n"
         "    c---d\n"
         "        |\n"
         "        e\n",
         "abcde",
         std::nullopt,
         {{RIGHT, "Turn Right", 40},
          {LEFT, "Turn Left", 40},
          {RIGHT, "Turn Right", 40},
          {ARRIVE, "Arrive at your destination", 40}}},
        {"a_waypoint_that_is_not_on_the_map_drops_its_triples",
         "a---b\n"
         "    |\n"
         "    c---d\n",
         "abzcd",
         std::nullopt,
         {{ARRIVE, "Arrive at your destination", 40}}},
        {"two_points_arrive_at_once",
         "a---b\n",
         "ab",
         std::nullopt,
         {{ARRIVE, "Arrive at your destination", 40}}},
    };
    // Each case gets a fresh map 1 and a fresh controller, so no state carries between cases; a
    // failure names the case and prints both lists.
    for (const auto& c : cases) {
        const auto map = drawnMap(1, c.art);
        auto navigation = navigationFor({{map, "Ground", 0}}, c.threshold);
        // In left_then_straight_then_right, the 40 px from c to d add to the turn at d (80 px). In
        // the missing-waypoint case, every triple around z yields nothing, leaving only the
        // arrival over c to d (40 px).
        const auto got = described(navigation->createInstructionsFromPaths({leg(map, c.walk)}));
        EXPECT_TRUE(got == c.expected) << c.name << "\nexpected:\n"
                                       << show(c.expected) << "got:\n"
                                       << show(got);
    }
}

// At 10 px a side the angle is exactly right. The turn covers a to b with a, b and c as its
// origin, decision and completion points; the arrival runs from b to c with no decision point.
TEST_F(WyvoNavigationTest, right_angle_turn_points_and_reference_angle) {
    const auto map = placedMap(1, {{'a', 0, 0}, {'b', 10, 0}, {'c', 10, 10}});
    auto navigation = navigationFor({{map, "Ground", 0}});
    const auto steps = navigation->createInstructionsFromPaths({leg(map, "abc")});
    ASSERT_EQ(steps.size(), 2u);
    const auto& turn = *steps[0];
    EXPECT_EQ(turn.direction, RIGHT);
    EXPECT_EQ(turn.text, "Turn Right");
    EXPECT_FLOAT_EQ(turn.turnReferenceAngle, 45);
    EXPECT_EQ(turn.originPoint->id, waypointId(1, 'a'));
    EXPECT_EQ(turn.decisionPoint->id, waypointId(1, 'b'));
    EXPECT_EQ(turn.completionPoint->id, waypointId(1, 'c'));
    EXPECT_EQ(turn.pixelDistance, 10);

    const auto& arrive = *steps[1];
    EXPECT_FLOAT_EQ(arrive.turnReferenceAngle, 90);  // heading of the last segment: straight down on screen
    EXPECT_EQ(arrive.originPoint->id, waypointId(1, 'b'));
    EXPECT_EQ(arrive.decisionPoint, nullptr);
    EXPECT_EQ(arrive.completionPoint->id, waypointId(1, 'c'));
}

TEST_F(WyvoNavigationTest, straight_leg_arrives_after_the_straight_walk_and_the_rounded_last_segment) {
    // 10 + 10 unrounded, then 10.5 rounded up: 31 px.
    const auto map = placedMap(1, {{'a', 0, 0}, {'b', 10, 0}, {'c', 20, 0}, {'d', 30.5, 0}});
    auto navigation = navigationFor({{map, "Ground", 0}});
    const auto steps = navigation->createInstructionsFromPaths({leg(map, "abcd")});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->text, "Arrive at your destination");
    EXPECT_EQ(steps[0]->pixelDistance, 31);
    // 360 is the bearing this code gives for a step due east, as the geometry test also expects
    // from (5,5) to (15,5).
    EXPECT_FLOAT_EQ(steps[0]->turnReferenceAngle, 360);
}

// Ground walks right, then down twice, and hands over by elevator; upper walks right, then down
// once. Every grid step here is 40 px.
TEST_F(WyvoNavigationTest, floor_change_between_legs) {
    const auto ground = drawnMap(1,
                                 "a---b\n"
                                 "    |\n"
                                 "    c\n"
                                 "    |\n"
                                 "    d\n");
    const auto upper = drawnMap(2,
                                "e---f\n"
                                "    |\n"
                                "    g\n");
    auto navigation = navigationFor({{ground, "Level 1", 1}, {upper, "Level 2", 2}});
    const auto steps =
        navigation->createInstructionsFromPaths({leg(ground, "abcd", mover("Elevator")), leg(upper, "efg")});
    const std::vector<Expected> expected = {
        {RIGHT, "Turn Right", 40},
        {"up", "Take the Elevator up to Level 2", 0},  // the straight 40 px from b to c is not carried
        {RIGHT, "Turn Right", 40},
        {ARRIVE, "Arrive at your destination", 40},
    };
    EXPECT_TRUE(described(steps) == expected) << show(described(steps));
    // The floor-change step points only at the last node of the leg it leaves, d, and carries that
    // leg's mover and the next map's floor.
    const auto& change = *steps[1];
    EXPECT_EQ(change.completionPoint->id, waypointId(1, 'd'));
    EXPECT_EQ(change.originPoint, nullptr);
    EXPECT_EQ(change.decisionPoint, nullptr);
    EXPECT_EQ(change.pathType->name, "Elevator");
    EXPECT_EQ(change.nextFloor->name, "Level 2");
    EXPECT_EQ(change.turnReferenceAngle, 0);
    EXPECT_EQ(change.surroundingDefinition, nullptr);
}

// Each case varies only the levels, the mover and the next floor's name, and checks the first
// step's text; the last check keeps a missing name from showing up in the text.
TEST_F(WyvoNavigationTest, floor_change_wording) {
    struct Case {
        const char* name;
        const char* moverName;  // nullptr: no mover
        std::int64_t fromLevel, toLevel;
        const char* nextFloorName;  // "(no floor)": the map is on no floor of the building
        const char* expected;
    } cases[] = {
        {"higher_level_is_up", "Stairs", 0, 3, "Roof", "Take the Stairs up to Roof"},
        {"lower_level_is_down", "Escalator", 2, -1, "Basement", "Take the Escalator down to Basement"},
        {"equal_levels_read_down", "Elevator", 1, 1, "Mezzanine", "Take the Elevator down to Mezzanine"},
        {"mover_without_name", "", 0, 1, "Level 1", "Take the way up to Level 1"},
        {"no_mover", nullptr, 0, 1, "Level 1", "Take the way up to Level 1"},
        {"floor_without_name", "Elevator", 0, 1, "", "Take the Elevator up"},
        // The missing floor's level counts as 0.
        {"next_map_on_no_floor_from_above", "Elevator", 1, 0, "(no floor)", "Take the Elevator down"},
        {"next_map_on_no_floor_from_below", "Elevator", -1, 0, "(no floor)", "Take the Elevator up"},
    };
    for (const auto& c : cases) {
        const auto from = drawnMap(1, "a-b\n"), to = drawnMap(2, "c-d\n");
        // A next floor named "(no floor)" leaves map 2 without a floor, so that case's toLevel is
        // never used.
        auto navigation = navigationFor({{from, "From", c.fromLevel}, {to, c.nextFloorName, c.toLevel}});
        const auto steps = navigation->createInstructionsFromPaths(
            {leg(from, "ab", c.moverName ? mover(c.moverName) : nullptr), leg(to, "cd")});
        ASSERT_EQ(steps.size(), 2u) << c.name;
        EXPECT_EQ(steps[0]->text, c.expected) << c.name;
        EXPECT_EQ(steps[0]->text.find("(null)"), std::string::npos);
    }
}

// Both scenarios put a very short leg after a floor change from map 1.
TEST_F(WyvoNavigationTest, short_last_legs) {
    const auto ground = drawnMap(1, "a---b\n");
    const auto upper = drawnMap(2, "c\n");
    auto navigation = navigationFor({{ground, "Level 1", 1}, {upper, "Level 2", 2}});

    // One point: an arrival with nothing to walk and no decision or completion point.
    auto steps = navigation->createInstructionsFromPaths({leg(ground, "ab", mover("Lift")), leg(upper, "c")});
    ASSERT_EQ(steps.size(), 2u);
    const auto& arrive = *steps[1];
    EXPECT_EQ(arrive.direction, ARRIVE);
    EXPECT_EQ(arrive.text, "Arrive at your destination");
    EXPECT_EQ(arrive.pixelDistance, 0);
    EXPECT_EQ(arrive.turnReferenceAngle, 0);
    // The lone node is the arrival's origin; with no second node there is neither a decision point
    // nor a completion point.
    EXPECT_EQ(arrive.originPoint->id, waypointId(2, 'c'));
    EXPECT_EQ(arrive.decisionPoint, nullptr);
    EXPECT_EQ(arrive.completionPoint, nullptr);

    // No point at all: no arrival step.
    auto empty = std::make_shared<WyvoPathPerFloor>();
    empty->mapId = 2;
    steps = navigation->createInstructionsFromPaths({leg(ground, "ab", mover("Lift")), empty});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->direction, "up");
    // An empty leg on its own yields nothing, not even an arrival.
    EXPECT_TRUE(navigation->createInstructionsFromPaths({empty}).empty());
}

// Without a controller the navigation builds no steps and has no factory, even for a valid leg.
TEST_F(WyvoNavigationTest, nothing_without_a_controller_or_legs) {
    EXPECT_TRUE(WyvoNavigation::initWithController(nullptr, ns::Dict{})
                    ->createInstructionsFromPaths({leg(drawnMap(1, "a-b-c\n"), "abc")})
                    .empty());
    EXPECT_EQ(WyvoNavigation::initWithController(nullptr, ns::Dict{})->instructionFactory(), nullptr);

    const auto map = drawnMap(1, "a-b\n");
    auto navigation = navigationFor({{map, "Ground", 0}});
    EXPECT_TRUE(navigation->createInstructionsFromPaths({}).empty());
    EXPECT_TRUE(navigation->createInstructionsFromPaths({nullptr}).empty());
    // Null legs are not legs: the route below is one leg long and ends with its arrival.
    const auto steps = navigation->createInstructionsFromPaths({leg(map, "ab"), nullptr});
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0]->direction, ARRIVE);

    // The factory was made with the bridge's options, the controller and the navigation object.
    const auto& factory = navigation->instructionFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->visualRange(), 50);
    EXPECT_EQ(factory->visualLimitLeft(), 30);
    // controller is the fixture member set in navigationOn, so the factory must hold that same
    // controller.
    EXPECT_EQ(factory->controller(), controller);
    EXPECT_EQ(factory->navKit(), navigation);
}

TEST_F(WyvoNavigationTest, route_found_by_the_venue_across_floors) {
    // Ground: 6 -> 3 -> 4, the elevator, then 13 -> 12 upstairs (tests/corekit/RouteFixture.hpp).
    WyvoActiveVenuePtr venue;
    {
        ns::LogCapture quiet;  // the fixture's lone waypoint is reported
        venue = test::loadRouteVenue();
    }
    ASSERT_NE(venue, nullptr);
    auto navigation = navigationOn(venue, venue->maps.getById(1), 50);
    // The route has to come back as exactly one leg per floor for the step list below to hold.
    const auto route = venue->wayfind(venue->maps.getById(1)->waypoints.getById(6),
                                      venue->maps.getById(2)->waypoints.getById(12), 0);
    ASSERT_EQ(route.size(), 2u);
    const auto steps = navigation->createInstructionsFromPaths(route);
    const std::vector<Expected> expected = {
        {RIGHT, "Turn Right", 100},
        {"up", "Take the Elevator up", 0},  // the fixture's floors have no names
        {ARRIVE, "Arrive at your destination", 150},
    };
    EXPECT_TRUE(described(steps) == expected) << show(described(steps));
    ASSERT_EQ(steps.size(), 3u);
    // These ids come from the fixture as they are, with no map offset as waypointId adds.
    EXPECT_EQ(steps[0]->decisionPoint->id, 3);
    EXPECT_EQ(steps[1]->completionPoint->id, 4);
    EXPECT_EQ(steps[2]->originPoint->id, 13);
    EXPECT_EQ(steps[2]->completionPoint->id, 12);
}

// Bearings turn counterclockwise on screen, where y grows downward: east is 360 rather than 0, up
// is 90, west 180, down 270 and down-right 315.
TEST(WyvoNavigationGeometry, bearings_and_relative_angles) {
    const cg::Point o{5, 5};
    EXPECT_DOUBLE_EQ(WyvoNavigation::pointPairToBearingDegrees(o, {15, 5}), 360);
    EXPECT_DOUBLE_EQ(WyvoNavigation::pointPairToBearingDegrees(o, {5, -5}), 90);
    EXPECT_DOUBLE_EQ(WyvoNavigation::pointPairToBearingDegrees(o, {-5, 5}), 180);
    EXPECT_DOUBLE_EQ(WyvoNavigation::pointPairToBearingDegrees(o, {5, 15}), 270);
    EXPECT_DOUBLE_EQ(WyvoNavigation::pointPairToBearingDegrees(o, {15, 15}), 315);

    struct Case {
        float a, b, expected;
    } cases[] = {{360, 315, 45}, {90, 45, 45},   {45, 90, -45}, {10, 350, 20},
                 {350, 10, -20}, {0, 180, -180}, {30, 30, 0}};
    // Relative angles wrap into the range -180 to 180: 10 against 350 gives 20 rather than -340,
    // 350 against 10 gives -20, and headings 180 degrees apart give -180.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(WyvoNavigation::getRelativeAngleWithDegrees(c.a, c.b), c.expected)
            << c.a << " " << c.b;

    // A 3-4-5 triangle checks the straight-line distance.
    EXPECT_FLOAT_EQ(WyvoNavigation::distanceBetweenPoint({0, 0}, {3, 4}), 5);
}

}  // namespace
}  // namespace wyvo
