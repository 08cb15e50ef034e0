#pragma once
// The example host on a generated venue whose unit names sit at their waypoints and cluster at low
// zoom: the bundle is written into the output folder and started with the display mode on; the first
// floor is written at the whole-floor zoom (counted markers) and at zoom 6 (names, at most 40 shown,
// none overlapping), and the clusters are printed with the labels they hold.
#include <string>

namespace wyvo::host {

// 0 when every step worked; otherwise prints why and gives 1.
int showGeneratedVenue(const std::string& outDir);

}  // namespace wyvo::host
