#pragma once
// The example host's turn-by-turn list: the instructions of a route, one line each.
#include <cstdio>

#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Builds the route's instructions as the AR layer does (landmark search on "Units", turn threshold 50)
// and prints one line per instruction: direction, text, distance in map pixels and metres, then one
// line per landmark in view (name, distance in map pixels, angle left or right of the gaze). Floor
// names come from the controller's current building. Prints "(no instructions)" for an empty list.
void printInstructions(const WyvoRoute& route, const WyvoControllerRef& controller, std::FILE* out = stdout);

}  // namespace wyvo::host
