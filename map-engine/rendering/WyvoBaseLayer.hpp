#pragma once
// A parsed floor map: a view whose subviews, back to front, are its named map layers.
//
// The map's shapes are filed by class: one layer per run of consecutive shapes of the same class, in
// document order. After them come the fixed layers, in this order:
//   "wayfindLayer"        routes
//   "unitLabels"          unit labels
//   "mapTextLabelLayer"   text map labels
//   "mapImageLabelLayer"  image map labels
// Layers made on demand later ("iconsLayer", item layers, "shapesLayer", ...) are added on top, except
// that "componentsLayer" is kept second from the top and "userLocationLayer" on top.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

inline constexpr std::string_view kWayfindLayerName = "wayfindLayer";
inline constexpr std::string_view kUnitLabelsLayerName = "unitLabels";
inline constexpr std::string_view kMapTextLabelLayerName = "mapTextLabelLayer";
inline constexpr std::string_view kMapImageLabelLayerName = "mapImageLabelLayer";
inline constexpr std::string_view kComponentsLayerName = "componentsLayer";
inline constexpr std::string_view kUserLocationLayerName = "userLocationLayer";
inline constexpr std::string_view kIconsLayerName = "iconsLayer";

class WyvoBaseLayer : public ui::View {
  public:
    using CompletionHandler = std::function<void(std::optional<ns::Error> error)>;

    // A base layer with a clear background.
    WyvoBaseLayer();
    WyvoBaseLayer(const cg::Rect& frame, std::int64_t mapId);

    // A new layer named `name` with the frame (0, 0, width, height) of this map, not yet added; null for
    // an empty name.
    std::shared_ptr<MapLayer> generateNewMapLayerWithName(const std::string& name) const;
    // Adds the layer on top, then brings "componentsLayer" and after it "userLocationLayer" to the front
    // when they exist. Null does nothing.
    void addNewMapLayer(const std::shared_ptr<MapLayer>& layer);

    // Files the shapes into layers and adds the fixed layers; calls the completion once, before
    // returning. No array at all is an error (nothing is added). A shape without a class goes into no
    // layer (it is logged) and the shapes after it start a new layer.
    void applyArrayOfShapes(const std::optional<std::vector<ShapeRef>>& shapes,
                            const CompletionHandler& completionHandler);

    // The first layer, back to front, with that name, ignoring letter case; null when there is none.
    std::shared_ptr<MapLayer> getLayerWithName(std::string_view name) const;
    // The layers, back to front.
    std::vector<std::shared_ptr<MapLayer>> getAllLayers() const;

    std::int64_t mapId() const { return mapId_; }
    void setMapId(std::int64_t mapId) { mapId_ = mapId; }
    // Kept for the host; the engine neither sets nor reads it.
    const ns::Dict& styleConfig() const { return styleConfig_; }
    void setStyleConfig(ns::Dict styleConfig) { styleConfig_ = std::move(styleConfig); }

  private:
    friend class MapLayer;
    // A layer came in or was renamed (noteLayer), or is leaving (forgetLayer): keeps the lists of layers
    // named "componentsLayer" and "userLocationLayer" (letter case ignored), so that adding a layer does
    // not look through every layer.
    void noteLayer(MapLayer& layer);
    void forgetLayer(const MapLayer& layer);
    // The first of the listed layers, back to front.
    std::shared_ptr<MapLayer> frontmostCandidate(const std::vector<std::weak_ptr<MapLayer>>& layers) const;

    std::int64_t mapId_ = 0;
    ns::Dict styleConfig_;
    std::vector<std::weak_ptr<MapLayer>> componentsLayers_;
    std::vector<std::weak_ptr<MapLayer>> userLocationLayers_;
};

using WyvoBaseLayerRef = std::shared_ptr<WyvoBaseLayer>;

}  // namespace wyvo
