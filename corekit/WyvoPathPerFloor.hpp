#pragma once
// One leg of a route: the part of it on one map, in walking order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoPathType.hpp"
#include "corekit/WyvoPoint.hpp"

namespace wyvo {

// An edge of the walking graph out of a route node.
struct WyvoNodeNeighbor {
    std::int64_t neighborId = 0;
    double distance = 0;  // map pixels; 0 for a change of floor
};

struct WyvoPathNode {
    std::int64_t nodeId = 0;  // the waypoint id
    double x = 0;
    double y = 0;
    double z = 0;  // the level of the node's floor
    std::int64_t mapId = 0;
    double distance = 0;  // running distance from the start of the route, map pixels
    std::vector<WyvoNodeNeighbor> neighbors;
};

using WyvoPathNodePtr = std::shared_ptr<WyvoPathNode>;

struct WyvoPathPerFloor {
    std::int64_t mapId = 0;
    std::vector<WyvoPathNodePtr> points;  // never empty
    std::vector<WyvoPoint> mapPoints;     // the nodes as points, z = map id
    float cost = 0;                       // route cost of the leg, including the floor change that ends it
    std::shared_ptr<WyvoPathType> mover;  // the mover that leaves this leg's floor; absent on the last leg
    std::int64_t accessibility = 0;
    std::optional<std::vector<std::string>> obstacles;
    float pixelDistance = 0;  // running distance at the leg's last node
    float mmDistance = 0;     // pixelDistance times the map's mmPerPixel
};

using WyvoPathPerFloorPtr = std::shared_ptr<WyvoPathPerFloor>;
using WyvoRoute = std::vector<WyvoPathPerFloorPtr>;

}  // namespace wyvo
