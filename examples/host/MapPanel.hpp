// The example host's map-panel job: the AR screen's bottom panel with the ground floor's map in it, as the
// phone is held upright and then tilted towards flat.
#pragma once
#include <string>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Shows the ground floor in the engine's canvas, draws a route between two of its destinations, puts the
// canvas in a map panel on a 390 × 844 screen with the route's first instruction on the banner, and writes
// outDir/panel-upright.png (the phone held at 70°: the panel 0.45 of the screen) and, after tilting the
// phone to 25° and letting the panel's animation end, outDir/panel-tilted.png (0.85). The canvas stays in
// the panel afterwards, so run it last. False, with a message on standard error, on failure.
bool showMapPanel(const WyvoControllerRef& controller, const std::string& outDir);

}  // namespace wyvo::host
