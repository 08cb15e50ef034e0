/*
 * Parses floor maps into WyvoBaseLayers and caches them, together with their class styles, in
 * maps_ and basemapsStyle_ under the same decimal key. showMapWithId is built on parseMapWithId,
 * which in turn uses createNewMapWithFrame; every completion runs before its caller continues, so
 * the results are passed back through local variables captured by reference. On both the cached
 * path and the fresh path, clusteringMapWillChange runs while currentMap_ still holds the old map,
 * and scheduleClusteringRebuild runs last. The bulk operations walk every cached map, not only the
 * one shown.
 */
#include "map-engine/rendering/WyvoRendering.hpp"

#include <utility>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"

namespace wyvo {

namespace {

// Gives one key per id for both caches and for the notification payloads; for example, id 42
// becomes "42".
std::string keyOf(std::int64_t mapId) {
    return std::to_string(mapId);
}

void post(const char* name, ns::Dict userInfo) {
    ns::NotificationCenter::defaultCenter().post(name, userInfo);
}

}  // namespace

WyvoRendering::WyvoRendering() {
    ns::log(
        "WyvoRenderingKit Warning: WyvoRenderKit init method will not work. Please a MapView instance and "
        "pass "
        "it to initRenderKitForMapView:andDelegate:");
}

WyvoRendering::WyvoRendering(std::shared_ptr<WyvoCanvas> canvas) : canvas_(std::move(canvas)) {}

// Every parse goes through this one parser, so custom styles set on it apply to all later parses.
const std::shared_ptr<WyvoSVGParser>& WyvoRendering::parser() {
    if (!parser_) parser_ = std::make_shared<WyvoSVGParser>();
    return parser_;
}

// Showing and parsing -----------------------------------------------------------------------------------

void WyvoRendering::showMapWithId(std::int64_t mapId, std::string_view svg,
                                  const ShowCompletionHandler& completionHandler) {
    const std::string key = keyOf(mapId);
    if (auto cached = searchForMapWithMapId(mapId)) {
        // Runs before currentMap_ is reassigned, so the previous map is still current during the
        // call.
        clusteringMapWillChange(cached);
        currentMap_ = cached;
        if (canvas_) canvas_->showMap(cached);
        if (completionHandler) completionHandler(true, basemapsStyle_[key], std::nullopt);
        scheduleClusteringRebuild();
        return;
    }

    post(kParsingStartNotification, ns::Dict{{"mapId", key}});
    std::optional<ns::Error> failure;
    // The handler runs before parseMapWithId returns, so failure is already settled when the next
    // line checks it.
    parseMapWithId(mapId, svg, [&](std::optional<ns::Error> error) { failure = std::move(error); });
    if (failure) {
        post(kParsingFailedNotification,
             ns::Dict{{"mapId", key}, {"error", failure->localizedDescription()}});
        if (completionHandler) completionHandler(false, std::nullopt, failure);
        return;
    }
    // After a successful parse this key is present: createNewMapWithFrame reports success only
    // together with a non-null map.
    const std::shared_ptr<WyvoBaseLayer> map = maps_[key];
    clusteringMapWillChange(map);
    if (canvas_) canvas_->showMap(map);
    post(kParsingSuccessNotification, ns::Dict{{"mapId", key}});
    // The completion runs before currentMap_ changes, so a handler that reads currentMap() still
    // sees the previous map.
    if (completionHandler) completionHandler(false, basemapsStyle_[key], std::nullopt);
    currentMap_ = map;
    scheduleClusteringRebuild();
}

void WyvoRendering::parseMapWithId(std::int64_t mapId, std::string_view svg,
                                   const ParseCompletionHandler& completionHandler) {
    // An id that is already cached reports success without reading the SVG again.
    if (searchForMapWithMapId(mapId)) {
        if (completionHandler) completionHandler(std::nullopt);
        return;
    }
    std::optional<ns::Error> failure;
    cg::Rect frame;
    std::optional<std::vector<ShapeRef>> shapes;
    ns::Dict styles;
    parser()->parseMapWithSVG(svg, [&](cg::Rect f, std::optional<std::vector<ShapeRef>> s,
                                       std::optional<ns::Dict> st, std::optional<ns::Error> error) {
        frame = f;
        shapes = std::move(s);
        // When the parser gives no styles, styles stays empty, and that empty set is what gets
        // cached for the map.
        if (st) styles = std::move(*st);
        failure = std::move(error);
    });
    if (failure) {
        if (completionHandler) completionHandler(failure);
        return;
    }
    createNewMapWithFrame(frame, mapId, shapes, styles,
                          [&](std::shared_ptr<WyvoBaseLayer> map, std::optional<ns::Error> error) {
                              // The map is cached only when there is both a layer and no error.
                              if (map && !error) {
                                  const std::string key = keyOf(mapId);
                                  maps_[key] = std::move(map);
                                  basemapsStyle_[key] = styles;
                              }
                              failure = std::move(error);
                          });
    if (completionHandler) completionHandler(failure);
}

void WyvoRendering::createNewMapWithFrame(const cg::Rect& frame, std::int64_t mapId,
                                          const std::optional<std::vector<ShapeRef>>& shapes,
                                          const ns::Dict& styles,
                                          const CreateCompletionHandler& completionHandler) {
    auto map = std::make_shared<WyvoBaseLayer>(frame, mapId);
    std::optional<ns::Error> failure;
    map->applyArrayOfShapes(shapes, [&](std::optional<ns::Error> error) { failure = std::move(error); });
    // If applying the shapes fails, the new layer is dropped and a null map is passed on.
    if (failure) {
        if (completionHandler) completionHandler(nullptr, failure);
        return;
    }
    // The canvas background changes only when "Background" is a dictionary with a "fill" entry and
    // a canvas exists.
    if (const ns::Value* background = styles.find("Background"); background && background->asDict()) {
        // A fill that gives no colour ("none") clears the background.
        if (const ns::Value* fill = background->asDict()->find("fill"); fill && canvas_)
            canvas_->setBackgroundColor(WyvoRenderingKitUtils::colorWithHexString(fill->stringValue()));
    }
    if (completionHandler) completionHandler(map, std::nullopt);
}

// The order follows the string keys, so ids 9 and 10 come out as "10" before "9".
std::vector<std::shared_ptr<WyvoBaseLayer>> WyvoRendering::getParsedMaps() const {
    std::vector<std::shared_ptr<WyvoBaseLayer>> parsed;
    parsed.reserve(maps_.size());
    for (const auto& [key, map] : maps_) parsed.push_back(map);
    return parsed;
}

std::shared_ptr<WyvoBaseLayer> WyvoRendering::searchForMapWithMapId(std::int64_t mapId) const {
    const auto it = maps_.find(keyOf(mapId));
    return it == maps_.end() ? nullptr : it->second;
}

// Acting on every cached map
// -----------------------------------------------------------------------------------

void WyvoRendering::setStates(bool state, std::string_view layerName) {
    auto& states = WyvoRenderingKitGlobalStates::sharedInstance();
    // The names must match exactly; any other name leaves both global switches unchanged.
    if (layerName == kMapImageLabelLayerName) {
        states.setHideMapImageLabels(state);
    } else if (layerName == kMapTextLabelLayerName) {
        states.setHideMapTextLabels(state);
    }
}

void WyvoRendering::setHidden(bool hidden, std::string_view layerName) {
    for (const auto& [key, map] : maps_) {
        const auto layer = map->getLayerWithName(layerName);
        if (!layer) continue;
        for (const auto& subview : layer->subviews()) subview->setHidden(hidden);
        layer->setHidden(hidden);
    }
}

std::vector<std::string> WyvoRendering::getAllVisibleLayerNamesOnMap(
    const std::shared_ptr<ui::View>& map) const {
    std::vector<std::string> names;
    // Any view that is not a WyvoBaseLayer yields no names. Subviews that are not MapLayers, or
    // that have empty names, are skipped.
    if (!std::dynamic_pointer_cast<WyvoBaseLayer>(map)) return names;
    for (const auto& subview : map->subviews()) {
        const auto layer = std::dynamic_pointer_cast<MapLayer>(subview);
        if (layer && !layer->name().empty() && !layer->isHidden()) names.push_back(layer->name());
    }
    return names;
}

void WyvoRendering::shouldHideAllUnits(bool hide) {
    // The flag is recorded even when nothing is cached. Maps without a "unitLabels" layer are
    // skipped.
    unitsHidden_ = hide;
    for (const auto& [key, map] : maps_) {
        const auto labels = map->getLayerWithName(kUnitLabelsLayerName);
        if (!labels) continue;
        for (const auto& label : labels->subviews()) label->setHidden(hide);
    }
}

void WyvoRendering::resetAllStyles() {
    // Only the sublayers directly under each top-level subview's layer are checked for Shape.
    for (const auto& [key, map] : maps_)
        for (const auto& subview : map->subviews())
            for (const auto& sublayer : subview->layer()->sublayers())
                if (auto shape = std::dynamic_pointer_cast<Shape>(sublayer)) shape->resetShapeStyle();
}

void WyvoRendering::setMapStyles(std::optional<ns::Dict> styles) {
    // parser() first creates the parser if none exists, so styles set before any parse are kept.
    parser()->setCustomStyles(std::move(styles));
}

}  // namespace wyvo
