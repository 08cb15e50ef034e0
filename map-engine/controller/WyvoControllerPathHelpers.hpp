#pragma once
// Route helpers of the controller: running distances of a route, and attaching and clearing the layers
// of optimal and alternative routes.
#include <memory>
#include <vector>

#include "corekit/WyvoCollection.hpp"
#include "corekit/WyvoMap.hpp"
#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "platform/graphics/ShapeLayer.hpp"

namespace wyvo {

// Keys set on the layers of optimal and alternative routes.
inline constexpr const char* kRouteKey = "route";                      // "optimal" or "alternative"
inline constexpr const char* kPathPerFloorKey = "PathPerFloorObject";  // the leg drawn (WyvoPathPerFloorPtr)
inline constexpr const char* kRouteIndexKey = "routeIndex";  // int: 0 the best route, k alternative k
inline constexpr const char* kLegIndexKey = "legIndex";      // int: the leg's place in its route
inline constexpr std::string_view kDrawPathWithInstrLayerName = "drawPathWithInstrLayer";

// A route layer waiting to be attached to its map.
struct WyvoWayfindSubLayer {
    ca::ShapeLayerRef pathLayer;
    WyvoBaseLayerRef mapLayer;
};

struct WyvoControllerPathHelpers {
    // Rewrites each node's running distance from the start of the route (a leg starts where the one
    // before ended; the first node keeps its own value), each leg's pixelDistance (the running total at
    // its last node) and mmDistance (that times the mmPerPixel of the leg's map; 0 when unknown). A step
    // between graph neighbours is the edge's length, otherwise the straight distance.
    static void reCalculateDistance(const WyvoRoute& route, const WyvoCollection<WyvoMap>& allMaps);

    // Attaches every record's layer to the "wayfindLayer" of its map (made, not interactive, when
    // missing).
    static void addWayfindSubLayer(const std::vector<WyvoWayfindSubLayer>& records);
    // Removes the optimal and alternative route layers and the step-label layer from each map; other
    // route layers stay.
    static void clearWayfindingPathForRoutes(const std::vector<WyvoBaseLayerRef>& maps);

    // The map's "wayfindLayer", made, added and set not interactive when it has none; null for no map.
    static std::shared_ptr<MapLayer> wayfindLayerOf(const WyvoBaseLayerRef& map);
};

}  // namespace wyvo
