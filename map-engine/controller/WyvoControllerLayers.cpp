// The map controller: layers, shapes and gestures, and the unit lookups.
#include <algorithm>
#include <cmath>
#include <utility>

#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/MapLayer.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

// Adds (once) or removes the name in the array under `key`; the array is made with its first name.
void rememberName(ns::Dict& states, const char* key, const std::string& name, bool keep) {
    ns::Array names = states.getArray(key);
    const auto it = std::find_if(names.begin(), names.end(),
                                 [&](const ns::Value& v) { return v.asString() && *v.asString() == name; });
    // The early return covers both settled cases. Keeping a name that is already there is a no-op,
    // so no duplicates are added. Dropping a name that is absent is also a no-op. In both cases
    // nothing is written back.
    if (keep == (it != names.end())) return;
    if (keep)
        names.emplace_back(name);
    else
        names.erase(it);
    // `names` is a local `ns::Array`, so the changed list only takes effect once it is stored
    // under `key` again.
    states.set(key, ns::Value(std::move(names)));
}

// The numbers of a meta list, as integers; nothing for a missing or non-array entry.
std::vector<std::int64_t> metaIds(const Shape& shape, const char* key) {
    std::vector<std::int64_t> ids;
    const ns::Value* list = shape.meta.find(key);
    if (!list || !list->asArray()) return ids;
    // Each element is converted with `longLongValue`. The result keeps the list's order and any
    // repeated ids.
    for (const ns::Value& v : *list->asArray()) ids.push_back(v.longLongValue());
    return ids;
}

}  // namespace

// Lookups ---------------------------------------------------------------------------------------------------

std::vector<ShapeRef> WyvoController::getShapesFromLayerName(const std::string& layerName,
                                                             const WyvoBaseLayerRef& baseLayer) {
    std::vector<ShapeRef> shapes;
    const auto layer = baseLayer ? baseLayer->getLayerWithName(layerName) : nullptr;
    if (!layer) return shapes;
    // Only direct sublayers that cast to `Shape` are collected; other sublayers are skipped. A
    // null base layer or a missing layer gives an empty vector.
    for (const auto& sublayer : layer->layer()->sublayers())
        if (auto shape = std::dynamic_pointer_cast<Shape>(sublayer)) shapes.push_back(std::move(shape));
    return shapes;
}

void WyvoController::getShapesInLayerWithName(const std::string& layerName, const WyvoMapPtr& map,
                                              const ShapesHandler& completionHandler) {
    // Without a handler there is no one to report to, so not even parsing is started.
    if (!completionHandler) return;
    if (!map) {
        completionHandler({}, WyvoError::initWithErrorType(5, std::nullopt, "map cannot be nil"));
        return;
    }
    // A map already parsed by the renderer is answered at once, inside this call.
    if (auto base = renderer()->searchForMapWithMapId(map->id)) {
        completionHandler(getShapesFromLayerName(layerName, base), nullptr);
        return;
    }
    // The callback captures the arguments by reference, so it has to run while they are still
    // alive.
    parseMap(map, [&](WyvoErrorPtr error) {
        if (error) {
            completionHandler({}, error);
            return;
        }
        // The map is searched for again after parsing. If it is still not found,
        // `getShapesFromLayerName` gets null and the handler receives an empty vector with no
        // error.
        completionHandler(getShapesFromLayerName(layerName, renderer()->searchForMapWithMapId(map->id)), nullptr);
    });
}

// Builds the union of every shape's `pathFrame`, skipping null shapes, with the arithmetic done in
// `float`. For example, frames (0,0,10,10) and (5,-2,10,4) give min (0,-2) and max (15,10), so the
// result is (0,-2,15,12).
cg::Rect WyvoController::getBoundsFromShapes(const std::vector<ShapeRef>& shapes) {
    bool any = false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& shape : shapes) {
        if (!shape) continue;
        const cg::Rect& f = shape->pathFrame;
        const float x = static_cast<float>(f.origin.x), y = static_cast<float>(f.origin.y);
        const float right = x + static_cast<float>(f.size.width), bottom = y + static_cast<float>(f.size.height);
        // The first usable frame seeds all four bounds, so the zero start values never pull the
        // box toward the origin.
        if (!any) {
            minX = x, minY = y, maxX = right, maxY = bottom;
            any = true;
            continue;
        }
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, right);
        maxY = std::max(maxY, bottom);
    }
    // With no shapes, or only null ones, the zero rect is returned.
    if (!any) return cg::Rect::zero();
    return cg::Rect::make(minX, minY, maxX - minX, maxY - minY);
}

std::vector<std::string> WyvoController::getAllLayerNamesInMap(const WyvoMapPtr& map) {
    // Unlike the handler-based lookups, this never parses. A null or unparsed map gives an empty
    // list.
    const auto base = map ? renderer()->searchForMapWithMapId(map->id) : nullptr;
    return base ? WyvoCanvas::getAllLayerNamesInMap(base) : std::vector<std::string>{};
}

std::vector<std::string> WyvoController::getAllVisibleLayerNamesInMap(const WyvoMapPtr& map) {
    // Same rule as `getAllLayerNamesInMap`: a null or unparsed map gives an empty list.
    const auto base = map ? renderer()->searchForMapWithMapId(map->id) : nullptr;
    return base ? WyvoCanvas::getAllVisibleLayerNamesInMap(base) : std::vector<std::string>{};
}

std::vector<std::string> WyvoController::getAllHiddenLayerNamesInMap(const WyvoMapPtr& map) {
    // Same rule as above: nothing is parsed, and a null or unparsed map gives an empty list.
    const auto base = map ? renderer()->searchForMapWithMapId(map->id) : nullptr;
    return base ? WyvoCanvas::getAllHiddenLayerNamesInMap(base) : std::vector<std::string>{};
}

std::vector<WyvoWaypointPtr> WyvoController::getWaypointsFromShape(const ShapeRef& shape) const {
    std::vector<WyvoWaypointPtr> found;
    // The chain runs from the shape, through its parent layer (held weakly, so it may have
    // expired), to the parent map, and then to the venue's map with that id. A break anywhere
    // yields an empty list.
    const auto layer = shape ? shape->parentLayer.lock() : nullptr;
    const auto base = layer ? layer->parentMap() : nullptr;
    const WyvoMapPtr map = base && activeVenue_ ? activeVenue_->maps.getById(base->mapId()) : nullptr;
    if (!map) return found;
    // Ids from the "waypoint-unit" meta are resolved against this map's waypoints only; ids that
    // are not found are dropped.
    for (const std::int64_t id : metaIds(*shape, "waypoint-unit"))
        if (auto waypoint = map->waypoints.getById(id)) found.push_back(std::move(waypoint));
    return found;
}

std::vector<WyvoDestinationPtr> WyvoController::getDestinationsFromShape(const ShapeRef& shape) const {
    std::vector<WyvoDestinationPtr> found;
    const auto layer = shape ? shape->parentLayer.lock() : nullptr;
    const auto base = layer ? layer->parentMap() : nullptr;
    // The shape's map must still belong to the active venue, even though destinations are looked
    // up venue-wide below.
    if (!base || !activeVenue_ || !activeVenue_->maps.getById(base->mapId())) return found;
    // Ids come from the "data-unit" meta; ids with no matching destination are dropped.
    for (const std::int64_t id : metaIds(*shape, "data-unit"))
        if (auto destination = activeVenue_->destinations.getById(id)) found.push_back(std::move(destination));
    return found;
}

ShapeRef WyvoController::getShapeFromLayerName(const std::string& layerName, const WyvoWaypointPtr& waypoint,
                                               const WyvoBaseLayerRef& map) {
    // A waypoint without an id cannot match, so null is returned without scanning the layer.
    if (!waypoint || !waypoint->id) return nullptr;
    for (const auto& shape : getShapesFromLayerName(layerName, map)) {
        const auto ids = metaIds(*shape, "waypoint-unit");
        // The first shape in sublayer order whose "waypoint-unit" list holds the id wins.
        if (std::find(ids.begin(), ids.end(), *waypoint->id) != ids.end()) return shape;
    }
    return nullptr;
}

void WyvoController::getShapeInLayer(const std::string& layerName, const WyvoWaypointPtr& waypoint,
                                     const ShapeHandler& completionHandler) {
    if (!completionHandler) return;
    // The waypoint's `mapId` picks the map to search. A waypoint lacking it is rejected with the
    // same message as a null waypoint.
    if (!waypoint || !waypoint->mapId) {
        completionHandler(nullptr, WyvoError::initWithErrorType(5, std::nullopt, "waypoint cannot be nil"));
        return;
    }
    const std::int64_t mapId = *waypoint->mapId;
    if (auto base = renderer()->searchForMapWithMapId(mapId)) {
        completionHandler(getShapeFromLayerName(layerName, waypoint, base), nullptr);
        return;
    }
    // The map to parse is found in the active venue by the waypoint's `mapId`. This callback also
    // captures by reference.
    parseMap(activeVenue_ ? activeVenue_->maps.getById(mapId) : nullptr, [&](WyvoErrorPtr error) {
        if (error) {
            completionHandler(nullptr, error);
            return;
        }
        completionHandler(getShapeFromLayerName(layerName, waypoint, renderer()->searchForMapWithMapId(mapId)),
                          nullptr);
    });
}

// Hiding and interactivity ----------------------------------------------------------------------------------

void WyvoController::setLayerHidden(const std::string& layerName, bool hidden) {
    // An empty name is ignored, and nothing is recorded in the states.
    if (layerName.empty()) return;
    for (const auto& map : renderer()->getParsedMaps()) {
        std::weak_ptr<WyvoBaseLayer> weakMap = map;
        // One main-queue task is posted per parsed map. Each task holds the map weakly, so a map
        // released before the task runs is skipped.
        ns::MainQueue::async([weakMap, layerName, hidden] {
            if (auto layer = WyvoCanvas::getMapLayerWithName(layerName, weakMap.lock())) layer->setHidden(hidden);
        });
    }
    // The state is recorded at once, in lowercase, even though the layers change later.
    // `addMovingObject` checks this lowercased "invisible" list, so items added afterwards to this
    // layer start hidden.
    rememberName(statesDictionary_, "invisible", ns::lowercase(layerName), hidden);
}

void WyvoController::hideLayer(const std::string& layerName) {
    setLayerHidden(layerName, true);
}

void WyvoController::showLayer(const std::string& layerName) {
    setLayerHidden(layerName, false);
}

void WyvoController::setLayerInteractivity(const std::string& layerName, bool interactive) {
    if (layerName.empty()) return;
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    // Unlike hiding, all the work runs in the task, including the state update. The "interactive"
    // list therefore changes only once the task has run, and not at all if the controller is gone
    // by then.
    ns::MainQueue::async([weakSelf, layerName, interactive] {
        auto self = weakSelf.lock();
        if (!self) return;
        for (const auto& map : self->renderer()->getParsedMaps()) {
            if (auto layer = WyvoCanvas::getMapLayerWithName(layerName, map)) {
                // Both flags are set, so the layer's own interactivity and its touch handling stay
                // in step.
                layer->setInteractive(interactive);
                layer->setUserInteractionEnabled(interactive);
            }
        }
        // The lowercased name here matches what `addMovingObject` looks up when it decides whether
        // a new item is interactive.
        rememberName(self->statesDictionary_, "interactive", ns::lowercase(layerName), interactive);
    });
}

void WyvoController::enableLayerInteractivityForLayerName(const std::string& layerName) {
    setLayerInteractivity(layerName, true);
}

void WyvoController::disableLayerInteractivityForLayerName(const std::string& layerName) {
    setLayerInteractivity(layerName, false);
}

// Host shapes -----------------------------------------------------------------------------------------------

void WyvoController::drawShape(const ShapeRef& shape, const WyvoMapPtr& map, const WyvoStyleRef& style,
                               const std::optional<std::string>& layerName) {
    if (!shape || !map) return;
    // The style is applied or reset before the map is checked. A shape whose map then fails to
    // parse still carries the new style.
    if (style)
        shape->setSVGStyle(style);
    else
        shape->resetShapeStyle();
    if (auto base = renderer()->searchForMapWithMapId(map->id)) {
        addShape(shape, base, layerName);
        return;
    }
    parseMap(map, [&](WyvoErrorPtr error) {
        if (error) {
            // A parse failure is only logged, because `drawShape` has no handler to report it to.
            ns::log("Shape could not be drawn: map " + std::to_string(map->id) + " could not be parsed");
            return;
        }
        addShape(shape, renderer()->searchForMapWithMapId(map->id), layerName);
    });
}

void WyvoController::addShape(const ShapeRef& shape, const WyvoBaseLayerRef& baseLayer,
                              const std::optional<std::string>& layerName) {
    if (!shape || !baseLayer) return;
    // A missing or empty layer name falls back to "shapesLayer".
    const std::string name = layerName && !layerName->empty() ? *layerName : std::string("shapesLayer");
    std::weak_ptr<WyvoBaseLayer> weakBase = baseLayer;
    ns::MainQueue::async([weakBase, shape, name] {
        auto base = weakBase.lock();
        if (!base) return;
        auto layer = base->getLayerWithName(name);
        // The layer is created on first use, set non-interactive, and added to the map before the
        // shape goes in.
        if (!layer) {
            layer = base->generateNewMapLayerWithName(name);
            if (!layer) return;
            layer->setInteractive(false);
            base->addNewMapLayer(layer);
        }
        layer->addShapeLayer(shape);
    });
}

void WyvoController::removeShape(const ShapeRef& shape) {
    // A shape not attached to any layer is left alone.
    if (shape && shape->superlayer()) shape->removeFromSuperlayer();
}

// Gestures --------------------------------------------------------------------------------------------------

void WyvoController::enableRotationGestures() {
    // Rotation is toggled immediately on the calling thread, whereas pan and pinch changes go
    // through `switchLater` on the main queue.
    if (stage_ && stage_->rotationGestureRecognizer()) stage_->rotationGestureRecognizer()->setEnabled(true);
}

void WyvoController::disableRotationGestures() {
    if (stage_ && stage_->rotationGestureRecognizer()) stage_->rotationGestureRecognizer()->setEnabled(false);
}

namespace {
// `pan` selects the pan recognizer and otherwise the pinch recognizer. The change runs on the main
// queue and is dropped if the canvas is gone by then.
void switchLater(const WyvoCanvasRef& stage, bool pan, bool enabled) {
    if (!stage) return;
    std::weak_ptr<WyvoCanvas> weakStage = stage;
    ns::MainQueue::async([weakStage, pan, enabled] {
        auto canvas = weakStage.lock();
        if (!canvas) return;
        if (pan)
            canvas->panGestureRecognizer()->setEnabled(enabled);
        else
            canvas->pinchGestureRecognizer()->setEnabled(enabled);
    });
}
}  // namespace

void WyvoController::enablePanGestures() { switchLater(stage_, true, true); }
void WyvoController::disablePanGestures() { switchLater(stage_, true, false); }
void WyvoController::enableScaleGestures() { switchLater(stage_, false, true); }
void WyvoController::disableScaleGestures() { switchLater(stage_, false, false); }

void WyvoController::enableDoubleTapGesturesWithOptions(const ns::Dict& options) {
    // The options are passed through unchanged. Nothing happens while there is no stage.
    if (stage_) stage_->enableDoubleTapGesturesWithOptions(options);
}

void WyvoController::disableDoubleTapGestures() {
    if (stage_) stage_->disableDoubleTapGestures();
}

// Units -----------------------------------------------------------------------------------------------------

std::optional<std::vector<ShapeRef>> WyvoController::getUnitShapesFromBaseLayer(const WyvoBaseLayerRef& baseLayer) {
    // `nullopt` means the map has no "Units" layer, which differs from an existing layer with no
    // shapes, where an empty vector is returned.
    if (!baseLayer || !baseLayer->getLayerWithName("Units")) return std::nullopt;
    return getShapesFromLayerName("Units", baseLayer);
}

void WyvoController::getUnitsFromMap(const WyvoMapPtr& map, const UnitsHandler& completionHandler) {
    if (!completionHandler) return;
    if (!map) {
        // On error the handler gets an empty vector, not `nullopt`.
        completionHandler(std::vector<ShapeRef>{}, WyvoError::initWithErrorType(5, std::nullopt, "map cannot be nil"));
        return;
    }
    if (auto base = renderer()->searchForMapWithMapId(map->id)) {
        // This can pass `nullopt` with no error when the parsed map has no "Units" layer.
        completionHandler(getUnitShapesFromBaseLayer(base), nullptr);
        return;
    }
    parseMap(map, [&](WyvoErrorPtr error) {
        if (error) {
            completionHandler(std::vector<ShapeRef>{}, error);
            return;
        }
        // If the map is still not found after parsing, `getUnitShapesFromBaseLayer` gets null and
        // yields `nullopt`.
        completionHandler(getUnitShapesFromBaseLayer(renderer()->searchForMapWithMapId(map->id)), nullptr);
    });
}

}  // namespace wyvo
