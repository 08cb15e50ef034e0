#pragma once
// Route choice by tap. The drawing of a best route with its alternatives tags each leg's layer in the
// map's "wayfindLayer" with "route" ("optimal" or "alternative"), the leg, the route's number and the
// leg's place in its route. A tap within reach of a drawn stroke (its width plus 5, so 2.5 map pixels
// beside it) chooses that route: a tapped alternative (the top one when several are hit) swaps roles
// with the optimal route on every parsed map (z position 2 / 1, "route", fill, stroke and width), other
// alternatives stay as they are; the chosen route's legs come back in leg order. Where the optimal
// route is hit it wins, and nothing changes. Layers without "route" (the plain drawing, callers' own)
// are never chosen.
//
// One object serves one tap. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "corekit/WyvoMap.hpp"
#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/ShapeLayer.hpp"

namespace wyvo {

class WyvoChangeRoute {
  public:
    // Styles and optimalPath start empty.
    static std::shared_ptr<WyvoChangeRoute> initWithRendererObject(std::shared_ptr<WyvoRendering> renderer,
                                                                   WyvoMapPtr currentMap);

    // The legs of the route made (or kept) optimal by a tap at the point (map pixels of currentMap), in
    // leg order; nullopt when the tap hit no route.
    std::optional<WyvoRoute> selectRoute(cg::Point point);
    // "optimal" when the optimal route is hit, "alternative" when only alternatives are (the top one is
    // remembered for selectOptimalPathOnAllMaps), "" when no route is hit; nullopt when the map is not
    // parsed, has no interactive "wayfindLayer", or no optimal route is drawn on any parsed map.
    std::optional<std::string> selectOptimalPath(cg::Point point, const WyvoMapPtr& map);
    // "optimal": collects the optimal route's legs and changes nothing. "alternative": the alternative
    // last hit by selectOptimalPath becomes optimal and the optimal route alternative, on every parsed
    // map, and its legs are collected (nothing happens when none was hit). optimalPath holds the legs in
    // leg order.
    void selectOptimalPathOnAllMaps(const std::string& kind);
    // Reads the looks of the first optimal and the first alternative layer found into the two styles
    // (each only while still empty).
    void getCurrentOptimalPathStyle();
    // The layer takes the optimal or alternative role: z position 2 or 1, "route", and that style's
    // fill, stroke and width (nothing changes without that style).
    void styleLayer(const ca::ShapeLayerRef& layer, bool isOptimal);
    // A style with the layer's stroke and fill colours and line width.
    static WyvoStyleRef getStyleOf(const ca::ShapeLayer& layer);

    const std::shared_ptr<WyvoRendering>& renderer() const { return renderer_; }
    void setRenderer(std::shared_ptr<WyvoRendering> renderer) { renderer_ = std::move(renderer); }
    const WyvoMapPtr& currentMap() const { return currentMap_; }
    void setCurrentMap(WyvoMapPtr map) { currentMap_ = std::move(map); }
    const WyvoStyleRef& optimalPathStyle() const { return optimalPathStyle_; }
    void setOptimalPathStyle(WyvoStyleRef style) { optimalPathStyle_ = std::move(style); }
    const WyvoStyleRef& alternativePathStyle() const { return alternativePathStyle_; }
    void setAlternativePathStyle(WyvoStyleRef style) { alternativePathStyle_ = std::move(style); }
    const std::optional<WyvoRoute>& optimalPath() const { return optimalPath_; }
    void setOptimalPath(std::optional<WyvoRoute> path) { optimalPath_ = std::move(path); }

  private:
    WyvoChangeRoute(std::shared_ptr<WyvoRendering> renderer, WyvoMapPtr currentMap);

    std::shared_ptr<WyvoRendering> renderer_;
    WyvoMapPtr currentMap_;
    WyvoStyleRef optimalPathStyle_;
    WyvoStyleRef alternativePathStyle_;
    std::optional<WyvoRoute> optimalPath_;
    // The alternative layer a tap hit last, and its route's number when the drawing tagged one.
    ca::ShapeLayerRef tappedAlternative_;
    std::optional<int> tappedRouteIndex_;
};

using WyvoChangeRouteRef = std::shared_ptr<WyvoChangeRoute>;

}  // namespace wyvo
