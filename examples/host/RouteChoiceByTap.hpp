// The example host's route-choice job: the best route between two destinations drawn with its
// alternatives, a finger tapping one alternative on the engine's canvas, what the host then hears (the
// tap notification's name and the chosen route's legs), and each floor written with the routes swapped.
#pragma once
#include <functional>
#include <string>

#include "map-engine/controller/Wyvo.hpp"

namespace wyvo::host {

// Shows the map, fits it in view and writes the canvas to the PNG path; false (and a line on stderr)
// when that fails.
using FloorWriter = std::function<bool(const WyvoMapPtr& map, const std::string& pngPath)>;

// Routes between the two destinations (up to two alternatives), draws them (optimal red above gray
// alternatives), taps the first alternative where no other route is near, prints what the engine
// reports and writes outDir/route-choice-<map id>.png for every floor the routes cross. The engine's
// delegate is borrowed for the tap and given back. False when something fails; a venue offering no
// alternative is reported and counts as done.
bool chooseRouteByTap(Wyvo& engine, const WyvoDestinationPtr& from, const WyvoDestinationPtr& to,
                      const std::string& outDir, const FloorWriter& writeFloor);

}  // namespace wyvo::host
