#pragma once
// The example host's look at the AR screen's small views: the ground floor's destinations in the order of
// the destination search, one search's rows, and a picture of a phone screen with the instruction banner
// (showing the first instruction of a route on that floor), the tracking badge and the search list.
#include <string>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Prints the lists and writes "<outDir>/ar-views.png" (390 × 844). False, with a message on standard
// error, when the picture could not be written.
bool showARViews(const WyvoControllerRef& controller, const std::string& outDir);

}  // namespace wyvo::host
