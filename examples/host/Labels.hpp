#pragma once
// The example host's labels: the engine puts each unit's destination (its name, or its logo) in the
// unit's label box and the venue's map labels on every floor it shows (the start-up options ask for
// them); the host refits them to its zoom before a floor is drawn, draws a floor at zoom 2, and draws a
// floor in fixed-size label mode on a canvas of its own, whose shown names must not overlap.
#include <string>

#include "map-engine/controller/WyvoController.hpp"

namespace wyvo::host {

// Refits the labels of the shown map to the canvas's zoom. Call with the map shown, before drawing it.
void prepareLabels(WyvoController& controller, const WyvoMapPtr& map);

// The map shown at zoom `zoom` about its middle, labels placed, written as a PNG.
bool writeZoomedFloorPNG(WyvoController& controller, const WyvoMapPtr& map, const std::string& pngPath,
                         double zoom);

struct FixedLabelsResult {
    bool ok = false;
    std::size_t labels = 0, admitted = 0, faded = 0, shown = 0;
    std::string error;
};
// The map on a canvas of its own in fixed-size label mode (point labels at the units' waypoints, at
// most `limit` shown) at the whole-floor zoom, written as a PNG; fails when two shown names overlap.
FixedLabelsResult writeFixedSizeLabelsPNG(const WyvoActiveVenue& venue, const WyvoMapPtr& map,
                                          const std::string& pngPath, int limit);

}  // namespace wyvo::host
