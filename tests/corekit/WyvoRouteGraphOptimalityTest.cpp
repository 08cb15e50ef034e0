// The route search against a plain Dijkstra over the venue document itself, on venues whose floors are
// drawn in frames of their own and whose movers may cost nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <queue>
#include <random>

#include "RouteFixture.hpp"
#include "corekit/WyvoRouteGraph.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using Json = nlohmann::json;

// The log capture lives only for the load call.
WyvoActiveVenuePtr load(const Json& doc) {
    ns::LogCapture quiet;
    return WyvoVenueLoader::load(doc.dump(), test::tinyFiles(), "/bundle").venue;
}

// indexOf turns waypoint ids into graph indices. A failed search counts as infinity, the same way
// the reference treats a waypoint it never reached.
double searchCost(const WyvoActiveVenuePtr& venue, std::int64_t from, std::int64_t to, std::int64_t access) {
    const auto& graph = *venue->routeGraph();
    const auto path = graph.search(graph.indexOf(from), graph.indexOf(to), access);
    return path ? path->cost : std::numeric_limits<double>::infinity();
}

// Costs as the venue format defines them: a path costs its length times the map's scale; a connection
// its path type's cost per level crossed (at least one), plus the straight length when both stops lie
// on one map.
std::map<std::int64_t, double> dijkstra(const Json& doc, std::int64_t from, std::int64_t access) {
    // Each waypoint id maps to its map and its position in pixels.
    struct Stop {
        std::int64_t map;
        double x, y;
    };
    std::map<std::int64_t, double> scale, level;
    std::map<std::int64_t, Stop> stops;
    std::map<std::int64_t, std::vector<std::pair<std::int64_t, double>>> next;
    std::map<std::int64_t, Json> types;
    for (const auto& t : doc["pathTypes"]) types[t["id"].get<std::int64_t>()] = t;
    // A path type without "accessibility" counts as 0 and is open to every caller. Stairs at 100
    // need access 100.
    auto allowed = [&](std::int64_t type) { return types[type].value("accessibility", 0) <= access; };
    // Levels are read from the first building's floors and keyed by map id.
    for (const auto& f : doc["buildings"][0]["floors"]) level[f["mapId"].get<std::int64_t>()] = f["level"].get<double>();
    for (const auto& m : doc["maps"]) {
        const auto id = m["id"].get<std::int64_t>();
        // Dividing mmPerPixel by 1000 gives metres per pixel, so 10 becomes 0.01 and 100 px is 1
        // m.
        scale[id] = m["mmPerPixel"].get<double>() / 1000;
        for (const auto& w : m["waypoints"]) stops[w[0].get<std::int64_t>()] = {id, w[1].get<double>(), w[2].get<double>()};
    }
    auto length = [&](std::int64_t a, std::int64_t b) {
        // The scale of a's map is used. This is only correct when both ends lie on one map, as
        // they do for paths.
        return std::hypot(stops[a].x - stops[b].x, stops[a].y - stops[b].y) * scale[stops[a].map];
    };
    for (const auto& m : doc["maps"])
        for (const auto& p : m["paths"]) {
            const auto a = p[0].get<std::int64_t>(), b = p[1].get<std::int64_t>();
            next[a].push_back({b, length(a, b)});
            next[b].push_back({a, length(a, b)});
        }
    // Every pair of a connection's stops gets its own edge. In the fixture, stairs 1 to 11 cost 2
    // × max(1, |0 − 1|) = 2 m.
    for (const auto& c : doc["connections"]) {
        const auto type = c["pathTypeId"].get<std::int64_t>();
        if (!allowed(type)) continue;
        const auto ids = c["waypointIds"].get<std::vector<std::int64_t>>();
        for (std::size_t i = 0; i < ids.size(); ++i)
            for (std::size_t j = i + 1; j < ids.size(); ++j) {
                const auto a = ids[i], b = ids[j];
                double cost = types[type].value("cost", 0.0) *
                              std::max(1.0, std::abs(level[stops[a].map] - level[stops[b].map]));
                // Stops on one map also pay the straight length. In the lift test, 4 to 5 costs 0
                // + 5000 px × 0.01 = 50 m.
                if (stops[a].map == stops[b].map) cost += length(a, b);
                next[a].push_back({b, cost});
                next[b].push_back({a, cost});
            }
    }
    // A waypoint missing from best is unreachable. The queue is ordered by smallest distance
    // first.
    std::map<std::int64_t, double> best{{from, 0}};
    using Item = std::pair<double, std::int64_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    open.push({0, from});
    while (!open.empty()) {
        const auto [d, u] = open.top();
        open.pop();
        // Outdated queue entries are skipped, because a shorter distance was pushed later. best[u]
        // exists for every popped u, since a push only ever follows an assignment.
        if (d > best[u]) continue;
        for (const auto& [v, cost] : next[u]) {
            if (!best.count(v) || d + cost < best[v]) {
                best[v] = d + cost;
                open.push({best[v], v});
            }
        }
    }
    return best;
}

// Walking 1→2→3 costs hypot(2500, 50) ≈ 2500.5 px × 2 × 0.01 ≈ 50.01 m. The same-floor lift edge
// 4↔5 costs 50 m. The way 1→4 (1 m), 4→11 and 11→5 (0 each, 0 × max(1, 1)), then 5→3 (1 m) costs
// 2.00 m.
TEST(RouteSearchOptimality, a_way_that_leaves_the_target_floor_and_comes_back_is_found_when_cheaper) {
    // Level 0 (1 px = 1 cm): S (0,0) to T (5000,0) by X, 50.01 m; or 1 m to the lift E1, a free ride
    // through level 1 to the lift E2, and 1 m to T: 2.00 m.
    const Json doc = Json::parse(R"({
      "id": 1, "name": "Lifts",
      "pathTypes": [{"id": 1, "name": "Walkway"}, {"id": 2, "name": "Lift", "cost": 0}],
      "maps": [
        {"id": 1, "svg": "m.svg", "width": 6000, "height": 600, "mmPerPixel": 10,
         "waypoints": [[1,0,0],[2,2500,50],[3,5000,0],[4,0,100],[5,5000,100]],
         "paths": [[1,2],[2,3],[1,4],[5,3]]},
        {"id": 2, "svg": "m.svg", "width": 600, "height": 600, "mmPerPixel": 10,
         "waypoints": [[11,300,300]], "paths": []}
      ],
      "buildings": [{"id": 10, "floors": [{"id": 100, "level": 0, "mapId": 1}, {"id": 101, "level": 1, "mapId": 2}]}],
      "connections": [{"pathTypeId": 2, "waypointIds": [4, 11, 5]}]
    })");
    const auto venue = load(doc);
    ASSERT_TRUE(venue);
    // The route search and the reference must both find the 2.00 m way through level 1.
    EXPECT_NEAR(searchCost(venue, 1, 3, 100), 2.00, 1e-4);
    EXPECT_NEAR(dijkstra(doc, 1, 100)[3], 2.00, 1e-4);
}

// A venue of a few floors, each drawn in its own frame (shifted far from the others), with walkways,
// stairs (not for everyone) and lifts, some free.
Json randomVenue(std::mt19937& rng) {
    // Both helpers draw from the same rng, so a given seed always produces the same sequence of
    // venues.
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Json doc = {{"id", 1}, {"name", "Random"}};
    doc["pathTypes"] = Json::array({{{"id", 1}, {"name", "Walkway"}},
                                    {{"id", 2}, {"name", "Stairs"}, {"accessibility", 100}, {"cost", uniform(0, 3)}},
                                    {{"id", 3}, {"name", "Lift"}, {"cost", pick(2) ? 0.0 : uniform(0, 10)}}});
    // Each venue has 2 to 4 floors.
    const int maps = 2 + pick(3);
    std::vector<std::vector<std::int64_t>> nodes(maps);
    doc["maps"] = Json::array();
    doc["buildings"] = Json::array({{{"id", 10}, {"floors", Json::array()}}});
    std::int64_t nextId = 1;
    for (int m = 0; m < maps; ++m) {
        // Each floor is offset by up to 20000 px, so different floors share no coordinate frame.
        // Edges between floors never use a length.
        const double dx = uniform(-20000, 20000), dy = uniform(-20000, 20000);
        Json map = {{"id", 100 + m}, {"svg", "m.svg"}, {"width", 60000}, {"height", 60000},
                    {"mmPerPixel", uniform(2, 40)}, {"waypoints", Json::array()}, {"paths", Json::array()}};
        // Each floor has 6 to 15 waypoints.
        const int count = 6 + pick(10);
        for (int i = 0; i < count; ++i) {
            const auto id = nextId++;
            nodes[m].push_back(id);
            map["waypoints"].push_back({id, dx + uniform(0, 3000), dy + uniform(0, 3000)});
            // Each new waypoint joins an earlier one, so the paths form a tree.
            if (i > 0) map["paths"].push_back({id, nodes[m][pick(i)]});  // a tree, so the floor is connected
        }
        // Up to count − 1 extra paths are added; self-loops are skipped, and repeated pairs can
        // occur.
        for (int e = pick(count); e > 0; --e) {
            const auto a = nodes[m][pick(count)], b = nodes[m][pick(count)];
            if (a != b) map["paths"].push_back({a, b});
        }
        doc["maps"].push_back(map);
        // A floor's level is its map index.
        doc["buildings"][0]["floors"].push_back({{"id", 200 + m}, {"level", m}, {"mapId", 100 + m}});
    }
    doc["connections"] = Json::array();
    // There are 1 to 2 × maps connections, each with 2 or 3 stops drawn from random floors.
    for (int c = 1 + pick(2 * maps); c > 0; --c) {
        Json stops = Json::array();
        for (int s = 2 + pick(2); s > 0; --s) {
            const int m = pick(maps);
            stops.push_back(nodes[m][pick(static_cast<int>(nodes[m].size()))]);
        }
        // Only the first two stops are compared; a connection whose first two stops are the same
        // is dropped.
        if (stops[0] == stops[1]) continue;
        doc["connections"].push_back({{"pathTypeId", 2 + pick(2)}, {"waypointIds", stops}});
    }
    return doc;
}

TEST(RouteSearchOptimality, costs_equal_a_plain_dijkstra_on_random_venues) {
    // The fixed seed makes every round reproducible.
    std::mt19937 rng(20261212);
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        const Json doc = randomVenue(rng);
        const auto venue = load(doc);
        ASSERT_TRUE(venue) << doc.dump();
        std::vector<std::int64_t> ids;
        for (const auto& m : doc["maps"])
            for (const auto& w : m["waypoints"]) ids.push_back(w[0].get<std::int64_t>());
        // Each venue is checked without the stairs (access 0) and with them (access 100), from 6
        // random sources each.
        for (const std::int64_t access : {0, 100}) {
            for (int k = 0; k < 6; ++k) {
                const auto from = ids[rng() % ids.size()];
                const auto reference = dijkstra(doc, from, access);
                for (const auto to : ids) {
                    const auto it = reference.find(to);
                    const double expected = it == reference.end() ? std::numeric_limits<double>::infinity() : it->second;
                    const double got = searchCost(venue, from, to, access);
                    // A target the reference cannot reach must be unreachable for the route search
                    // too.
                    if (std::isinf(expected)) {
                        EXPECT_TRUE(std::isinf(got)) << "round " << round << ": " << from << " -> " << to;
                    } else {
                        // The tolerance is relative to the cost, with a floor of 1e-4 for costs
                        // under 1 m.
                        EXPECT_NEAR(got, expected, 1e-4 * std::max(1.0, expected))
                            << "round " << round << ": " << from << " -> " << to << " at accessibility " << access;
                        ++compared;
                    }
                }
            }
        }
    }
    // This requires enough reachable pairs to have been compared, so the test cannot pass on
    // venues that are mostly unreachable.
    EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace wyvo
