/*
 * Recomputes running distances along a route and manages the per-map "wayfindLayer" that holds
 * route shape layers. reCalculateDistance walks the legs in order and carries each leg's final
 * total into the next leg's first node, so distances run from the start of the whole route.
 * wayfindLayerOf finds or creates the wayfind layer, and addWayfindSubLayer attaches records
 * through it. clearWayfindingPathForRoutes removes only sublayers tagged "optimal" or
 * "alternative" under kRouteKey, plus the step-label layer.
 */
#include "map-engine/controller/WyvoControllerPathHelpers.hpp"

#include <any>
#include <cmath>
#include <optional>
#include <string>

namespace wyvo {

void WyvoControllerPathHelpers::reCalculateDistance(const WyvoRoute& route,
                                                    const WyvoCollection<WyvoMap>& allMaps) {
    // Empty until a leg has been processed, so the route's first node keeps whatever distance it
    // already had.
    std::optional<float> carried;
    for (const auto& leg : route) {
        if (!leg || leg->points.empty()) continue;
        // Leg N+1 starts at leg N's total; every later node of the leg builds on this value.
        if (carried && leg->points.front()) leg->points.front()->distance = *carried;
        for (std::size_t i = 0; i + 1 < leg->points.size(); ++i) {
            const auto& f = leg->points[i];
            const auto& g = leg->points[i + 1];
            if (!f || !g) continue;
            std::optional<float> step;
            // The graph edge length is preferred; the first neighbour entry whose id matches g
            // wins.
            for (const auto& neighbor : f->neighbors) {
                if (neighbor.neighborId == g->nodeId) {
                    step = static_cast<float>(neighbor.distance);
                    break;
                }
            }
            // Without an edge, the 3D straight distance is used: (0,0,0) to (3,4,0) adds 5.
            if (!step) {
                const float dx = static_cast<float>(g->x) - static_cast<float>(f->x);
                const float dy = static_cast<float>(g->y) - static_cast<float>(f->y);
                const float dz = static_cast<float>(g->z) - static_cast<float>(f->z);
                step = std::sqrt(dx * dx + dy * dy + dz * dz);
            }
            g->distance = static_cast<float>(f->distance) + *step;
        }
        const auto& last = leg->points.back();
        // A null last node leaves the running total unchanged instead of resetting it.
        const float total = last ? static_cast<float>(last->distance) : carried.value_or(0.0f);
        carried = total;
        leg->pixelDistance = total;
        const auto map = allMaps.getById(static_cast<int>(leg->mapId));
        // Pixel total times scale, e.g. 200 px at 0.5 mm per pixel gives 100 mm; 0 when the map or
        // its scale is absent.
        leg->mmDistance = map && map->mmPerPixel ? total * static_cast<float>(*map->mmPerPixel) : 0.0f;
    }
}

std::shared_ptr<MapLayer> WyvoControllerPathHelpers::wayfindLayerOf(const WyvoBaseLayerRef& map) {
    if (!map) return nullptr;
    auto layer = map->getLayerWithName(kWayfindLayerName);
    if (!layer) {
        // A missing layer is created and added before interaction is switched off, so later
        // lookups by name find it.
        layer = map->generateNewMapLayerWithName(std::string(kWayfindLayerName));
        if (!layer) return nullptr;
        map->addNewMapLayer(layer);
        layer->setUserInteractionEnabled(false);
    }
    return layer;
}

void WyvoControllerPathHelpers::addWayfindSubLayer(const std::vector<WyvoWayfindSubLayer>& records) {
    for (const auto& record : records) {
        if (!record.pathLayer) continue;
        if (auto layer = wayfindLayerOf(record.mapLayer)) layer->layer()->addSublayer(record.pathLayer);
    }
}

void WyvoControllerPathHelpers::clearWayfindingPathForRoutes(const std::vector<WyvoBaseLayerRef>& maps) {
    for (const auto& map : maps) {
        if (!map) continue;
        if (auto layer = map->getLayerWithName(kWayfindLayerName)) {
            const auto sublayers = layer->layer()->sublayers();  // a copy: removal changes the list
            for (const auto& sublayer : sublayers) {
                const auto* kind = sublayer->valueForKey<std::string>(kRouteKey);
                // Layers with any other tag, or with no tag, are left attached.
                if (kind && (*kind == "alternative" || *kind == "optimal")) sublayer->removeFromSuperlayer();
            }
        }
        // The step-label layer goes regardless of whether a wayfind layer existed.
        if (auto steps = map->getLayerWithName(kDrawPathWithInstrLayerName)) steps->removeFromSuperview();
    }
}

}  // namespace wyvo
