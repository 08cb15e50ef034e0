#pragma once
// What the controller asks of the canvas to place and move items, components and the user's marker.
// The commands carry objects, so they are typed records rather than dictionaries.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoMap.hpp"
#include "corekit/WyvoPoint.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoItemView.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

// Puts an item on a map, in a container of its size centred on `point` in the sub-layer `subLayer`
// (made when missing). The flags, when given, apply to the whole sub-layer.
struct WyvoAddItemCommand {
    WyvoMovingObjectRef movable;
    WyvoBaseLayerRef layer;
    cg::Point point;
    std::string subLayer;
    std::optional<bool> interactive;
    std::optional<bool> visible;
};

// Moves an item. `duration` −1: the time follows from the distance and the speed; 0: at once; below −1
// counts as 0. With route points (x, y in map pixels, z the map id) an item that snaps to the grid
// follows them from the first, one that snaps to waypoints from the second; others do not move.
struct WyvoUpdateItemCommand {
    WyvoMovingObjectRef movable;
    WyvoBaseLayerRef layer;  // the destination map's base layer
    WyvoMapPtr map;          // the destination map
    std::map<std::string, WyvoBaseLayerRef> allMaps;  // every parsed map by decimal id, for floor changes
    cg::Point point;
    float duration = -1;
    std::vector<WyvoPoint> wayfindData;
    float totalDistance = 0;

    // Filled by the canvas as the move goes on.
    WyvoItemViewRef view;        // the item's container
    float speed = 0;             // map pixels per second of a route move
    std::size_t index = 0;       // the route point the step aims at
    std::uint64_t generation = 0;  // which move of the item this is
};

struct WyvoRemoveItemCommand {
    WyvoMovingObjectRef movable;
    WyvoBaseLayerRef layer;
};

// Puts a view of the host on a map, in a container of its size centred on `point`.
struct WyvoAddComponentCommand {
    ui::ViewRef view;
    WyvoBaseLayerRef layer;
    cg::Point point;
    bool shouldRotate = false;
    bool shouldScale = false;
    std::string subLayer;
};

struct WyvoRemoveComponentCommand {
    ui::ViewRef view;
    WyvoBaseLayerRef layer;
};

// Moves the user's marker. No orientation: no heading; no confidence: 0.
struct WyvoUpdateUserLocationCommand {
    cg::Point position;
    WyvoMapPtr map;
    WyvoBaseLayerRef layer;
    WyvoUserLocationRef userLocation;
    std::optional<float> orientation;
    std::optional<float> confidence;
};

}  // namespace wyvo
