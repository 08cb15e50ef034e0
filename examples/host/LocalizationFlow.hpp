// The example host's localization job: the AR layer's localization and route flow without its screens,
// on the sample files. The host plays the screen's part as an application's AR screen would.
#pragma once
#include <string>

namespace wyvo::host {

// Runs the flow for venue 1, building 10, floor 100 of the sample venue at `venueFolder`: a token
// service on loopback, the floor's stored AR map from samples/ar/ar-maps.json, cloud anchors resolved by
// the simulated service (samples/ar/anchors.json) as the recorded opening (samples/ar/walk-opening.json)
// passes them, a WyvoManager for the 2D map, and the view model between them. The user then picks a
// shop, walks the route's arrows to it and closes. Prints each state as the host hears it, the chosen
// destination and its route's point count, every instruction of the banner, the arrival and the
// close's clean-up. Runs on a manual clock (frames take no real time); background start-ups (token,
// session, map data) finish in real time, bounded. False on failure.
bool runLocalizationFlow(const std::string& venueFolder, const std::string& arSamplesFolder);

}  // namespace wyvo::host
