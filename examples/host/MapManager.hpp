// The example host's map-manager job: what an application does with the AR layer's indoor map. It builds a
// WyvoConfig for the venue, makes a WyvoManager from it and drives it only as the AR screen would.
#pragma once
#include <string>

namespace wyvo::host {

// Starts the map of the venue at `host` (customer 1, venue 1) and sizes its view as the map panel does,
// then prints the start-up outcome, the number of ground-floor destinations and the first few in AR metres
// relative to the entrance (220, 220), has a finger tap a shop's unit on the map view and prints the
// destination id the map reports, routes there and prints the route's AR point count, writes
// outDir/map-manager-route.png (the floor with the shop's units highlighted and the dashed route) and
// cleans up ("Wyvo cleanup completed"). False on failure.
bool runMapManager(const std::string& host, const std::string& outDir);

}  // namespace wyvo::host
