// The example host's route-manager job: the AR layer's route manager on the 2D map, as the AR screen
// drives it. The user's marker stands at a ground-floor shop; the manager routes to a destination on the
// top floor, the marker then walks the route and the manager reports each step it reaches.
#pragma once
#include <string>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Places the marker at the door of the ground floor's first shop, routes to the first destination of
// the highest floor, prints the number of AR points of the route's first leg and the banner's list
// (flag, title, content), walks the marker along the route a few pixels per push (each push drained,
// on the main loop's own clock), prints each instruction reported on the way, and writes
// outDir/navigation-step-1.png and -2.png as the map shows the first two steps (the dashed route, the
// numbered step marker, the step turned to point up). The route is cleared at the end. False on failure.
bool walkRouteWithNavigationManager(const WyvoControllerRef& controller, const std::string& outDir);

}  // namespace wyvo::host
