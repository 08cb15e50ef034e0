// Route requests through the map controller on a generated venue (~7,000 waypoints on 5 floors): the
// search alone, and the search with the legs straightened around the maps' walls. Times are per request.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "corekit/WyvoVenueLoader.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/Log.hpp"
#include "tools/VenueGenerator.hpp"

namespace {

using namespace wyvo;

// Holds the loaded venue, a controller over it, and the waypoint pairs that the timed loop cycles
// through.
struct Setup {
    WyvoActiveVenuePtr venue;
    WyvoControllerRef controller;
    std::vector<std::pair<WyvoWaypointPtr, WyvoWaypointPtr>> pairs;
};

// Built once: the venue, a controller with every floor map parsed, and fixed random waypoint pairs.
Setup& setup() {
    // A function-local static built by a lambda, so the venue, controller and pairs are made once
    // on the first call and shared by both benchmarks. setup() runs before each timing loop, so
    // generating and loading are never timed.
    static Setup s = [] {
        Setup made;
        tools::VenueSettings settings;
        settings.floors = 5;
        settings.roomsPerFloor = 540;
        settings.decorate = false;
        auto generated = tools::generateVenue(settings);
        ns::LogCapture quiet;
        made.venue =
            WyvoVenueLoader::load(
                generated.venueJson(), [&](const std::string& rel) { return generated.file(rel); }, "/bench")
                .venue;
        made.controller =
            WyvoController::initWithCanvas(WyvoCanvas::create(cg::Rect::make(0, 0, 800, 600)), made.venue);
        // Each floor map is parsed here, before any timing, with a callback that ignores both the
        // layer and the error.
        for (const auto& map : made.venue->maps.getAll())
            made.controller->checkParseMapWithId(map->id,
                                                 [](std::shared_ptr<WyvoBaseLayer>, WyvoErrorPtr) {});
        auto all = made.venue->getAllWaypoints();
        // A fixed seed gives the same 128 pairs on every run. A pair may repeat, and both of its
        // ends may be the same waypoint.
        std::mt19937 rng(11);
        std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
        for (int i = 0; i < 128; ++i) made.pairs.emplace_back(all[pick(rng)], all[pick(rng)]);
        return made;
    }();
    return s;
}

void request(benchmark::State& state, bool straighten) {
    auto& s = setup();
    // Both variants go through the same call: {"Walls"} asks for the legs to be straightened
    // around that layer, and nullopt leaves them as searched.
    const std::optional<std::vector<std::string>> walls =
        straighten ? std::optional<std::vector<std::string>>{std::vector<std::string>{"Walls"}}
                   : std::nullopt;
    std::size_t i = 0, nodes = 0;
    for (auto _ : state) {
        // Cycles through the pairs in order: iteration 130 uses pair 130 % 128 = 2.
        const auto& [a, b] = s.pairs[i++ % s.pairs.size()];
        auto route = s.controller->wayfindBetweenWaypoint(a, b, 100, walls);
        // Points are summed over every leg of every iteration and divided by the iteration count
        // afterwards, which gives the average number of points per route.
        for (const auto& leg : route) nodes += leg->points.size();
        benchmark::DoNotOptimize(route);
    }
    // Counted after the loop, so walking the venue's waypoints is not timed.
    state.counters["waypoints"] = static_cast<double>(s.venue->getAllWaypoints().size());
    state.counters["nodes/route"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
}

void BM_RouteRequest_7k_5floors(benchmark::State& s) {
    request(s, false);
}
void BM_RouteRequest_7k_5floors_straightened(benchmark::State& s) {
    request(s, true);
}

BENCHMARK(BM_RouteRequest_7k_5floors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RouteRequest_7k_5floors_straightened)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
