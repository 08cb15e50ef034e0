#pragma once
// A floor map: its SVG, size, scale, waypoints and walkable segments.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoCollection.hpp"
#include "corekit/WyvoWaypoint.hpp"

namespace wyvo {

// A walkable segment of a map between two waypoints.
struct WyvoMapPath {
    std::optional<std::int64_t> id;
    std::vector<std::int64_t> waypointIds;
    std::int64_t pathTypeId = 1;
};

struct WyvoMap {
    std::int64_t id = 0;
    std::string name;
    std::string svg;      // the SVG text of the map
    std::string svgFile;  // where it was read from: the path inside the bundle ("maps/level-0.svg")
    double width = 0;
    double height = 0;
    std::optional<double> mmPerPixel;  // pixels per metre = 1000 / mmPerPixel
    WyvoCollection<WyvoWaypoint> waypoints;
    WyvoCollection<WyvoMapPath> paths;
};

using WyvoMapPtr = std::shared_ptr<WyvoMap>;

}  // namespace wyvo
