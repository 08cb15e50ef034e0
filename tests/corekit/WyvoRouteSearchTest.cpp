/*
 * Tests route search over the fixture venue from loadRouteVenue. Each parameterised case picks a
 * start and a target waypoint and an accessibility value, may block edges, entries or exits on the
 * venue grid, and then compares a text rendering of the legs and their movers. Further tests check
 * per-leg running distances, costs, map points and neighbour lists, and the empty answers for
 * unknown or blank waypoints. The last test checks the asynchronous wayfind, which delivers a best
 * route and alternatives only when the main run loop is run.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "RouteFixture.hpp"
#include "corekit/WyvoRouteGraph.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {
namespace {

using test::loadRouteVenue;

// Linear search over every waypoint of the venue. It returns nullptr when no waypoint has the id,
// and wayfind then gets that nullptr as its start or target.
WyvoWaypointPtr wp(const WyvoActiveVenuePtr& venue, std::int64_t id) {
    for (const auto& w : venue->getAllWaypoints()) {
        if (w->id == id) return w;
    }
    return nullptr;
}

// "1:2,1 | 2:11,12" — map id, then the node ids of each leg.
std::string describe(const WyvoRoute& route) {
    std::ostringstream out;
    for (std::size_t i = 0; i < route.size(); ++i) {
        if (i) out << " | ";
        out << route[i]->mapId << ":";
        // The comma goes before every point but the first, so a leg of one point prints as "1:6"
        // and an empty route prints as "", which is what the no-route cases expect.
        for (std::size_t k = 0; k < route[i]->points.size(); ++k) out << (k ? "," : "") << route[i]->points[k]->nodeId;
    }
    return out.str();
}

// One route-search case: waypoint ids, the accessibility value, an optional grid change, and the
// expected describe() text and mover list.
struct RouteCase {
    const char* name;
    // Cases with accessibility 0 expect the elevator where the same trip at 100 takes the stairs.
    std::int64_t from, to, accessibility;
    // Run on the grid before the search; nullptr leaves the grid as loaded.
    std::function<void(WyvoASGrid&)> blocks;
    const char* legs;
    const char* movers;  // mover names of the legs, "-" for none
};

class RouteSearch : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteSearch, gives_the_expected_legs) {
    ns::LogCapture quiet;
    const auto& c = GetParam();
    auto venue = loadRouteVenue();
    ASSERT_TRUE(venue);
    // The grid change must come before wayfind, since the search reads the blocks from the grid.
    if (c.blocks) c.blocks(*venue->getGrid());
    const auto route = venue->wayfind(wp(venue, c.from), wp(venue, c.to), c.accessibility);
    EXPECT_EQ(describe(route), c.legs);
    std::string movers;
    // A leg's mover name, or "-" when the leg has no mover; in these cases the leg on the target
    // floor never has one.
    for (std::size_t i = 0; i < route.size(); ++i) movers += (i ? "," : "") + (route[i]->mover ? route[i]->mover->name : std::string("-"));
    EXPECT_EQ(movers, c.movers);
}

// Blocks the edge between two nodes found by id; the detour case blocks (3, 2), and that also
// stops the search going from 2 to 3.
void blockEdge(WyvoASGrid& g, std::int64_t a, std::int64_t b) { g.shouldBlockEdgeBetweenNode(g.getNodeById(a), g.getNodeById(b), true); }

// For example, two_floors_by_stairs leaves map 1 at node 1 and enters map 2 at node 11 with Stairs
// on the first leg. Blocking entry to node 4 at accessibility 0 leaves no route at all, so both
// strings are empty. A start equal to the target gives one leg of one point.
INSTANTIATE_TEST_SUITE_P(
    Fixture, RouteSearch,
    ::testing::Values(
        RouteCase{"same_floor", 1, 4, 100, nullptr, "1:1,2,3,4", "-"},
        RouteCase{"two_floors_by_stairs", 2, 12, 100, nullptr, "1:2,1 | 2:11,12", "Stairs,-"},
        RouteCase{"accessibility_takes_the_elevator", 2, 12, 0, nullptr, "1:2,3,4 | 2:13,12", "Elevator,-"},
        RouteCase{"blocked_edge_forces_a_detour", 1, 3, 100, [](WyvoASGrid& g) { blockEdge(g, 3, 2); }, "1:1,5,6,3", "-"},
        RouteCase{"blocked_stairs_edge_sends_the_walker_to_the_elevator", 2, 12, 100,
                  [](WyvoASGrid& g) { blockEdge(g, 1, 11); }, "1:2,3,4 | 2:13,12", "Elevator,-"},
        RouteCase{"blocked_entry_closes_the_only_accessible_way", 2, 12, 0,
                  [](WyvoASGrid& g) { g.shouldBlockEntryToNode(g.getNodeById(4), true); }, "", ""},
        RouteCase{"blocked_exit_keeps_the_walker_in", 1, 3, 100,
                  [](WyvoASGrid& g) { g.shouldBlockExitFromNode(g.getNodeById(1), true); }, "", ""},
        RouteCase{"unblocking_restores_the_direct_way", 1, 3, 100,
                  [](WyvoASGrid& g) {
                      blockEdge(g, 2, 3);
                      // Unblocking the same pair must give back the direct way 1,2,3, so a block
                      // is fully undone.
                      g.shouldBlockEdgeBetweenNode(g.getNodeById(2), g.getNodeById(3), false);
                  },
                  "1:1,2,3", "-"},
        RouteCase{"no_route_to_a_lone_waypoint", 1, 9, 100, nullptr, "", ""},
        RouteCase{"start_is_the_target", 6, 6, 100, nullptr, "1:6", "-"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RouteLegs, carry_running_distances_points_costs_and_neighbours) {
    ns::LogCapture quiet;
    auto venue = loadRouteVenue();
    const auto route = venue->wayfind(wp(venue, 2), wp(venue, 12), 100);
    // The walker route from 2 to 12 takes the stairs and so has one leg per floor.
    ASSERT_EQ(route.size(), 2u);
    // Distances in pixels from the start of the route; a floor change adds none.
    std::vector<double> distances;
    for (const auto& leg : route)
        for (const auto& n : leg->points) distances.push_back(n->distance);
    // Node 2 is at 0 and node 1 at 100. Node 11 stays at 100 because the stairs edge adds no
    // pixels, and node 12 is at 250, so the second leg's 150 pixels build on the first leg's 100.
    EXPECT_EQ(distances, (std::vector<double>{0, 100, 100, 250}));
    EXPECT_FLOAT_EQ(route[0]->pixelDistance, 100);
    // 100 pixels give 1000 mm, so map 1 of the fixture has 10 mm per pixel.
    EXPECT_FLOAT_EQ(route[0]->mmDistance, 1000);
    // pixelDistance is the running value at the leg's end, 250, not the leg's own 150.
    EXPECT_FLOAT_EQ(route[1]->pixelDistance, 250);
    // Costs in metres: 1 m walk + 2 m stairs, then 1.5 m.
    EXPECT_FLOAT_EQ(route[0]->cost, 3);
    EXPECT_FLOAT_EQ(route[1]->cost, 1.5);
    ASSERT_EQ(route[1]->mapPoints.size(), 2u);
    // The last map point is node 12 at (150, 0), with map id 2 as its third coordinate.
    EXPECT_EQ(route[1]->mapPoints[1], WyvoPoint(150, 0, 2));
    EXPECT_EQ(route[1]->points[0]->z, 1);  // level of map 2's floor
    // Node 1 has edges to 2, 5 (on its map) and 11 (stairs).
    const auto& n1 = route[0]->points[1];
    ASSERT_EQ(n1->nodeId, 1);
    std::vector<std::pair<std::int64_t, double>> neighbours;
    for (const auto& nb : n1->neighbors) neighbours.emplace_back(nb.neighborId, nb.distance);
    // Sorted, so the order in which the neighbour list is built does not matter; the stairs edge
    // to 11 has distance 0, which matches the flat running distance above.
    std::sort(neighbours.begin(), neighbours.end());
    EXPECT_EQ(neighbours, (std::vector<std::pair<std::int64_t, double>>{{2, 100}, {5, 100}, {11, 0}}));
}

TEST(RouteLegs, unknown_or_blank_waypoints_give_no_route) {
    ns::LogCapture quiet;
    auto venue = loadRouteVenue();
    // A waypoint whose id the grid does not hold, as the getNodeById check below confirms.
    auto stranger = std::make_shared<WyvoWaypoint>(12345, 1, 0, 0);
    EXPECT_TRUE(venue->wayfind(stranger, wp(venue, 1), 100).empty());
    // A default-constructed waypoint and a null pointer must also give an empty route, not a
    // crash.
    EXPECT_TRUE(venue->wayfind(std::make_shared<WyvoWaypoint>(), wp(venue, 1), 100).empty());
    EXPECT_TRUE(venue->wayfind(nullptr, wp(venue, 1), 100).empty());
    EXPECT_EQ(venue->getGrid()->getNodeById(12345), nullptr);
    venue->getGrid()->shouldBlockEntryToNode(nullptr, true);  // ignored
}

// SetUp resets the main run loop and gives it a manual clock, so callbacks queued by wayfind run
// only when the test runs the loop; TearDown resets it again so nothing queued reaches later
// tests.
class AlternativeRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

TEST_F(AlternativeRoutes, arrive_once_on_the_main_queue_after_the_call) {
    ns::LogCapture quiet;
    auto venue = loadRouteVenue();
    struct Answer {
        int calls = 0;
        std::string best;
        std::vector<std::string> alternatives;
    };
    // Each answer records how many times its callback ran, the best route as text, and every
    // alternative as text.
    auto ask = [&](std::int64_t from, std::int64_t to, ns::Dict options, Answer& answer) {
        venue->wayfind(wp(venue, from), wp(venue, to), options, 100, [&answer](WyvoRoute r, std::vector<WyvoRoute> a) {
            ++answer.calls;
            answer.best = describe(r);
            for (const auto& alt : a) answer.alternatives.push_back(describe(alt));
        });
    };
    Answer strict, loose, none;
    ask(1, 3, ns::Dict{}, strict);                     // the detour costs 4 m against 2 m: too dear
    // The detour's ratio of 4 m to 2 m is 2, which is within 2.5, so 1,5,6,3 comes back as an
    // alternative here.
    ask(1, 3, ns::Dict{{"maxStretch", 2.5}}, loose);
    ask(1, 9, ns::Dict{}, none);
    // No callback may run inside wayfind itself; all three wait for the main queue.
    EXPECT_EQ(strict.calls + loose.calls + none.calls, 0);
    // Running the loop until idle delivers each queued answer, and each must arrive exactly once.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(strict.calls, 1);
    EXPECT_EQ(strict.best, "1:1,2,3");
    EXPECT_TRUE(strict.alternatives.empty());
    EXPECT_EQ(loose.calls, 1);
    EXPECT_EQ(loose.alternatives, std::vector<std::string>{"1:1,5,6,3"});
    EXPECT_EQ(none.calls, 1);
    // Even with no route there is one call, with an empty best route and no alternatives.
    EXPECT_EQ(none.best, "");
    EXPECT_TRUE(none.alternatives.empty());
}

}  // namespace
}  // namespace wyvo
