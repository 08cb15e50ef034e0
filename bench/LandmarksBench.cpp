// Turn-by-turn instructions with landmarks for routes on a generated venue (5 floors of 540 rooms): the
// instructions alone (no landmark layers), with the bridge's cone (50 px, 30 degrees each side, "Units")
// and with the default cone (250 px, 60 degrees) and "Walls" as obstacles. Times are per route; the
// landmark search costs the difference to the first.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "corekit/WyvoVenueLoader.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoNavigation.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/Log.hpp"
#include "tools/VenueGenerator.hpp"

namespace {

using namespace wyvo;

struct Setup {
    WyvoActiveVenuePtr venue;
    WyvoControllerRef controller;
    std::vector<WyvoRoute> routes;
};

// Built once: the venue, a controller with every floor map parsed, and routes between fixed random
// waypoint pairs, straightened around the walls.
Setup& setup() {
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
        for (const auto& map : made.venue->maps.getAll())
            made.controller->checkParseMapWithId(map->id,
                                                 [](std::shared_ptr<WyvoBaseLayer>, WyvoErrorPtr) {});
        auto all = made.venue->getAllWaypoints();
        std::mt19937 rng(24);
        std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
        const std::vector<std::string> walls{"Walls"};
        while (made.routes.size() < 64) {
            auto route = made.controller->wayfindBetweenWaypoint(all[pick(rng)], all[pick(rng)], 100, walls);
            if (!route.empty()) made.routes.push_back(std::move(route));
        }
        return made;
    }();
    return s;
}

void instructions(benchmark::State& state, const ns::Dict& options) {
    auto& s = setup();
    auto navigation = WyvoNavigation::initWithController(s.controller, options);
    navigation->setAngleThreshold(50);
    std::size_t i = 0, steps = 0, landmarks = 0;
    for (auto _ : state) {
        const auto list = navigation->createInstructionsFromPaths(s.routes[i++ % s.routes.size()]);
        for (const auto& step : list) {
            ++steps;
            if (step->surroundingElements)
                landmarks +=
                    step->surroundingElements->shapes.size() + step->surroundingElements->icons.size();
        }
        benchmark::DoNotOptimize(list);
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["steps/route"] = static_cast<double>(steps) / runs;
    state.counters["landmarks/route"] = static_cast<double>(landmarks) / runs;
}

void BM_Instructions_NoLandmarkLayers(benchmark::State& s) {
    instructions(s, ns::Dict{{"layersOfInterest", ns::Array{}}});
}
void BM_Instructions_BridgeCone(benchmark::State& s) {
    instructions(s, ns::Dict{{"layersOfInterest", ns::Array{"Units"}},
                             {"visualRange", 50},
                             {"visualLimitLeft", 30},
                             {"visualLimitRight", 30}});
}
void BM_Instructions_DefaultConeWithWalls(benchmark::State& s) {
    instructions(s, ns::Dict{{"visualObstacles", ns::Array{"Walls"}}});
}

BENCHMARK(BM_Instructions_NoLandmarkLayers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Instructions_BridgeCone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Instructions_DefaultConeWithWalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
