// The example host's navigation-aids job: a route drawn with a label at every step, the map's scale in
// pixels, and whether a user at the route's start has left it.
#pragma once
#include <functional>
#include <string>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Shows a floor map and writes what the canvas shows as a PNG; false when that failed (reported).
using WriteFloorPNG = std::function<bool(const WyvoMapPtr& map, const std::string& pngPath)>;

// Routes from `from` to `to` around "Walls" and "Units", draws it with its step labels through a
// navigation object, prints each label with its map point, the pixels of one metre and the off-route
// answers for a user on the route and one 5 m beside it, and writes outDir/route-labels-<map id>.png for
// every leg. The route and its labels are cleared afterwards. False on failure.
bool writeStepLabelPNGs(WyvoController& controller, const WyvoDestinationPtr& from, const WyvoDestinationPtr& to,
                        const std::string& outDir, const WriteFloorPNG& writeFloor);

}  // namespace wyvo::host
