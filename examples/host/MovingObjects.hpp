// The example host's moving-object job: the user's marker and a red object that follows the walkable
// network to a destination on another floor, then a drawn route that follows a user who strays from it.
#pragma once
#include <functional>
#include <string>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Shows a floor map and writes what the canvas shows as a PNG; false when that failed (reported).
using WriteFloorPNG = std::function<bool(const WyvoMapPtr& map, const std::string& pngPath)>;

// Places the user's marker on the ground floor (confidence 40) and a red object snapping to waypoints,
// sends the object without a duration to a destination on Level 1, runs the main loop (on a clock of its
// own, so that the walk takes no real time, and at most 600 s of it) until the object arrives, prints
// every finished move and writes outDir/moving-<map id>.png for both floors. Then it draws a route,
// switches rerouting on, puts the user 150 px off the route and prints the new legs. False on failure.
bool showMovingObjects(WyvoController& controller, const std::string& outDir, const WriteFloorPNG& writeFloor);

}  // namespace wyvo::host
