// The example host's route job: a route between two destinations of the venue, requested through the
// map controller (straightened around the maps' walls), drawn, and written as one PNG per floor crossed.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

struct RouteToPngResult {
    bool ok = false;
    std::string error;               // why it failed (no route, a map not shown, writing)
    std::vector<std::string> files;  // the PNGs written, one per leg, in walking order
    std::size_t legs = 0;
    float metres = 0;  // the route's length
};

// The easternmost destination on the venue's first map and the westernmost on its last map (by their
// first waypoints); both null when there is no such pair.
std::pair<WyvoDestinationPtr, WyvoDestinationPtr> destinationsOnDifferentFloors(const WyvoActiveVenue& venue);

// Routes from `from` to `to` (their first waypoints) with the given accessibility level around the
// "Walls" and "Units" layers (so that it keeps to the corridors), draws the route (the template's stroke, no
// fill) and writes outDir/route-<map id>.png for every leg, the whole map in view. Runs the main loop while
// it waits for the maps to show. The drawn route stays on the maps.
RouteToPngResult writeRoutePNGs(WyvoController& controller, const WyvoDestinationPtr& from,
                                const WyvoDestinationPtr& to, const std::string& outDir,
                                std::int64_t accessibility = 100);

}  // namespace wyvo::host
