#pragma once
// A point of a map's walking graph.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct WyvoWaypoint {
    std::optional<std::int64_t> id;     // absent only on a blank waypoint
    std::optional<std::int64_t> mapId;  // the map the waypoint lies on
    std::vector<double> coordinates;    // [x, y] in map pixels

    WyvoWaypoint() = default;
    WyvoWaypoint(std::int64_t id_, std::int64_t mapId_, double x, double y) : id(id_), mapId(mapId_), coordinates{x, y} {}

    double x() const { return coordinates.size() > 0 ? coordinates[0] : 0; }
    double y() const { return coordinates.size() > 1 ? coordinates[1] : 0; }
    cg::Point point() const { return {x(), y()}; }
};

using WyvoWaypointPtr = std::shared_ptr<WyvoWaypoint>;

// Where a destination, amenity or path type stands on one map.
struct WyvoLocation {
    std::int64_t mapId = 0;
    std::vector<std::int64_t> waypointIds;
};

}  // namespace wyvo
