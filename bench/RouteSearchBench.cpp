// Route search on generated venues: ~7,000 waypoints on 5 floors and ~90,000 on 10 floors.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "corekit/WyvoVenueLoader.hpp"
#include "platform/foundation/Log.hpp"
#include "tools/VenueGenerator.hpp"

namespace {

using namespace wyvo;

// Caches one venue per (floors, rooms) pair for the whole process, so the three 5/540 benchmarks
// share one venue and the three 10/3560 benchmarks share another.
WyvoActiveVenuePtr venueOf(int floors, int rooms) {
    static std::map<std::pair<int, int>, WyvoActiveVenuePtr> cache;
    // operator[] inserts an empty pointer on the first lookup of a key, so !v marks a size not yet
    // generated.
    auto& v = cache[{floors, rooms}];
    if (!v) {
        tools::VenueSettings settings;
        settings.floors = floors;
        settings.roomsPerFloor = rooms;
        settings.decorate = false;
        auto generated = tools::generateVenue(settings);
        ns::LogCapture quiet;
        v = WyvoVenueLoader::load(
                generated.venueJson(), [&](const std::string& rel) { return generated.file(rel); }, "/bench")
                .venue;
    }
    return v;
}

// Random pairs of waypoints anywhere in the venue (mostly on different floors).
void routes(benchmark::State& state, int floors, int rooms, std::int64_t accessibility) {
    auto venue = venueOf(floors, rooms);
    auto all = venue->getAllWaypoints();
    // Seed 7 fixes the 256 pairs. They are drawn from the whole venue before the timed loop, so
    // building them is not timed.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
    std::vector<std::pair<WyvoWaypointPtr, WyvoWaypointPtr>> pairs;
    for (int i = 0; i < 256; ++i) pairs.emplace_back(all[pick(rng)], all[pick(rng)]);
    std::size_t i = 0, legs = 0;
    for (auto _ : state) {
        // Pairs are reused in a cycle: iteration 300 uses pair 300 % 256 = 44.
        const auto& [a, b] = pairs[i++ % pairs.size()];
        // The accessibility value is passed through unchanged: 100 in the plain benchmarks and 0
        // in the stepFree ones.
        auto route = venue->wayfind(a, b, accessibility);
        // Legs are summed over all iterations and divided by the iteration count at the end, which
        // gives the average legs per route.
        legs += route.size();
        benchmark::DoNotOptimize(route);
    }
    state.counters["waypoints"] = static_cast<double>(all.size());
    state.counters["legs/route"] = static_cast<double>(legs) / static_cast<double>(state.iterations());
}

// Far corners: first waypoint of the ground floor to the last waypoint of the top floor.
void farthest(benchmark::State& state, int floors, int rooms) {
    auto venue = venueOf(floors, rooms);
    auto maps = venue->maps.getAll();
    // The first waypoint of the first map that getAll returns and the last waypoint of its last
    // map. The same pair is searched in every iteration.
    auto a = maps.front()->waypoints.getAll().front();
    auto b = maps.back()->waypoints.getAll().back();
    // Uses accessibility 100, the value of the non-stepFree runs.
    for (auto _ : state) benchmark::DoNotOptimize(venue->wayfind(a, b, 100));
}

// 540 rooms per floor is the ~7,000-waypoint venue and 3,560 rooms on 10 floors is the
// ~90,000-waypoint one, as the benchmark names put it.
void BM_Route_7k_5floors(benchmark::State& s) {
    routes(s, 5, 540, 100);
}
void BM_Route_7k_5floors_stepFree(benchmark::State& s) {
    routes(s, 5, 540, 0);
}
void BM_Route_7k_5floors_farthest(benchmark::State& s) {
    farthest(s, 5, 540);
}
void BM_Route_90k_10floors(benchmark::State& s) {
    routes(s, 10, 3560, 100);
}
void BM_Route_90k_10floors_stepFree(benchmark::State& s) {
    routes(s, 10, 3560, 0);
}
void BM_Route_90k_10floors_farthest(benchmark::State& s) {
    farthest(s, 10, 3560);
}

BENCHMARK(BM_Route_7k_5floors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Route_7k_5floors_stepFree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Route_7k_5floors_farthest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Route_90k_10floors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Route_90k_10floors_stepFree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Route_90k_10floors_farthest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
