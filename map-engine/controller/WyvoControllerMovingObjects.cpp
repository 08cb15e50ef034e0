// The controller's moving objects, components and the user's marker: snapping positions to the
// walkable network or the kept route, moving objects along routes, and rerouting the user.
#include <algorithm>
#include <cfloat>
#include <string>

#include "corekit/WyvoUtils.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

bool listed(const ns::Array& names, const std::string& name) {
    // Only string entries are compared, and the match is exact. Callers pass lowercased names to
    // match how the states lists are written.
    return std::any_of(names.begin(), names.end(),
                       [&](const ns::Value& v) { return v.isString() && *v.asString() == name; });
}

template <class Command, class Send>
void queueToCanvas(const WyvoCanvasRef& stage, Command command, Send send) {
    // With no stage the command is dropped. Otherwise it is moved into the task, and the canvas is
    // held weakly so a released canvas skips it.
    if (!stage) return;
    const std::weak_ptr<WyvoCanvas> weak = stage;
    ns::MainQueue::async([weak, command = std::move(command), send] {
        if (auto canvas = weak.lock()) send(*canvas, command);
    });
}

bool holdsObject(const ui::View& view, const WyvoMovingObject& object) {
    // The view counts as holding the object if it is the object itself or if its first subview is.
    // Only that first subview is checked.
    if (&view == &object) return true;
    const auto& subviews = view.subviews();
    return !subviews.empty() && subviews.front().get() == &object;
}

}  // namespace

// Snapping ------------------------------------------------------------------------------------------------

WyvoWaypointPtr WyvoController::getNearestWaypointWithWyvoPoint(const std::optional<WyvoPoint>& point) const {
    // The waypoint search uses the map named by the point's `mapId` in the active venue. Null is
    // returned when there is no point, no venue, or no such map.
    if (!point || !activeVenue_) return nullptr;
    const auto map = activeVenue_->maps.getById(point->mapId());
    if (!map) return nullptr;
    return WyvoActiveVenue::getClosestWaypointInArray(map->waypoints.getAll(), {point->x, point->y});
}

cg::Point WyvoController::applySnapToGridWithPoint(cg::Point point, const WyvoMapPtr& map) const {
    if (!map) return point;
    std::optional<float> best;
    cg::Point nearest = point;
    // Each path whose waypoints resolve to exactly two usable ends is treated as one segment. The
    // point is projected onto the closest segment, and on equal distances the earlier segment is
    // kept.
    for (const auto& path : map->paths.getAll()) {
        if (!path) continue;
        std::vector<WyvoWaypointPtr> ends;
        for (const std::int64_t id : path->waypointIds) {
            auto waypoint = map->waypoints.getById(id);
            if (waypoint && waypoint->coordinates.size() >= 2) ends.push_back(waypoint);
        }
        // Paths with some ids unresolved, with waypoints lacking two coordinates, or with more
        // than two usable ends are skipped. If every path is skipped, the point comes back
        // unchanged.
        if (ends.size() != 2) continue;
        // x is taken from the first coordinate and y from the last.
        const cg::Point a{ends[0]->coordinates.front(), ends[0]->coordinates.back()};
        const cg::Point b{ends[1]->coordinates.front(), ends[1]->coordinates.back()};
        cg::Point onSegment;
        const float distance = WyvoUtils::distanceToLine(point, a, b, &onSegment);
        if (!best || distance < *best) {
            best = distance;
            nearest = onSegment;
        }
    }
    return nearest;
}

cg::Point WyvoController::applySnapToWaypointWithPoint(cg::Point point, const WyvoMapPtr& map) const {
    if (!map) return point;
    // The map's id goes in as the third `WyvoPoint` argument, so the search runs on this map.
    const auto waypoint =
        getNearestWaypointWithWyvoPoint(WyvoPoint(point.x, point.y, static_cast<double>(map->id)));
    // Without a nearest waypoint, the point is kept as it is.
    return waypoint ? waypoint->point() : point;
}

std::optional<WyvoController::DistanceToPath> WyvoController::getShortestDistanceToPathWith(
    cg::Point point, const WyvoMapPtr& map) const {
    if (!map) return std::nullopt;
    // Only the kept "wayfindPaths" route is used. `nullopt` means either that no route is kept or
    // that none of its legs lies on this map.
    const auto kept = currentPathsPerFloor_.find("wayfindPaths");
    if (kept == currentPathsPerFloor_.end()) return std::nullopt;
    const auto leg = std::find_if(kept->second.begin(), kept->second.end(),
                                  [&](const WyvoPathPerFloorPtr& l) { return l && l->mapId == map->id; });
    if (leg == kept->second.end()) return std::nullopt;
    const auto& points = (*leg)->mapPoints;
    // A leg with fewer than two points reports `FLT_MAX`. That fails any snap threshold, but it
    // counts as strayed in `applyRerouteOfwayfindingPath`.
    if (points.size() < 2) return DistanceToPath{FLT_MAX, {0, 0}};
    DistanceToPath best{FLT_MAX, {0, 0}};
    bool found = false;
    // With n points there are n−1 segments, and the nearest projection over all of them wins.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        cg::Point onSegment;
        const float distance = WyvoUtils::distanceToLine(point, {points[i].x, points[i].y},
                                                         {points[i + 1].x, points[i + 1].y}, &onSegment);
        if (!found || distance < best.shortestDistance) {
            best = {distance, onSegment};
            found = true;
        }
    }
    return best;
}

cg::Point WyvoController::applySnapToWayfindingPathWithPoint(cg::Point point, const WyvoMapPtr& map) const {
    const auto distance = getShortestDistanceToPathWith(point, map);
    const float threshold = WyvoUserLocation::sharedInstance()->snapToWayfindingPathThreshold();
    // The point snaps only within the user-location threshold. With a threshold of 5, a distance
    // of 3 snaps onto the route, while a distance of 7 keeps the point.
    if (distance && distance->shortestDistance <= threshold) return distance->shortestIntersect;
    return point;
}

cg::Point WyvoController::snapPoint(cg::Point point, const WyvoMapPtr& map, const WyvoMovingObject& settings) const {
    // Only one snap applies, in this order: grid, then waypoint, then the kept route.
    if (settings.snapToGrid()) return applySnapToGridWithPoint(point, map);
    if (settings.snapToWaypoint()) return applySnapToWaypointWithPoint(point, map);
    if (settings.shouldSnapToWayfindingPath() && !keptRouteIsEmpty())
        return applySnapToWayfindingPathWithPoint(point, map);
    return point;
}

// Moving objects ------------------------------------------------------------------------------------------

void WyvoController::addMovingObject(const WyvoMovingObjectRef& object, const WyvoMapPtr& map, cg::Point point,
                                     const std::string& layerName) {
    // An empty layer name is ignored, since the item's layer comes from it.
    if (!object || !map || layerName.empty()) return;
    // The body runs once the map is parsed. The callback captures by reference.
    checkParseMapWithId(map->id, [&](std::shared_ptr<WyvoBaseLayer> base, WyvoErrorPtr error) {
        if (!base || error) return;
        object->setLayerName(layerName);
        object->setMapId(map->id);
        const std::string lower = ns::lowercase(layerName);
        // Names are lowercased to match the lists written by `setLayerHidden` and
        // `setLayerInteractivity`. A layer hidden earlier therefore gives a new item that starts
        // hidden.
        const bool interactive = listed(statesDictionary_.getArray("interactive"), lower);
        const bool visible = !listed(statesDictionary_.getArray("invisible"), lower);
        const cg::Point snapped = snapPoint(point, map, *object);
        // The object's stored position is the snapped one, set before the canvas draws it.
        object->setPosition(snapped);
        // Adding the same object again re-sends it to the canvas but keeps a single entry in the
        // array.
        if (std::find(movingObjectsArray_.begin(), movingObjectsArray_.end(), object) == movingObjectsArray_.end())
            movingObjectsArray_.push_back(object);
        queueToCanvas(stage_, WyvoAddItemCommand{object, base, snapped, layerName, interactive, visible},
                      [](WyvoCanvas& canvas, const WyvoAddItemCommand& c) { canvas.addItem(c); });
    });
}

void WyvoController::updateMovingObject(const WyvoMovingObjectRef& object, const WyvoMapPtr& map, cg::Point point,
                                        std::optional<float> duration) {
    if (!object || !map) return;
    checkParseMapWithId(map->id, [&](std::shared_ptr<WyvoBaseLayer> base, WyvoErrorPtr error) {
        if (!base || error) return;
        WyvoUpdateItemCommand command;
        command.movable = object;
        command.layer = base;
        command.map = map;
        command.allMaps = renderer()->maps();
        command.point = point;
        // A missing duration is passed to the canvas as -1.
        command.duration = duration.value_or(-1);
        // Snapping objects move along a route. It runs between the waypoint nearest the old
        // position (on the object's current map) and the waypoint nearest the target (on the new
        // map). If either waypoint is missing, `wayfindData` stays empty.
        if (object->snapToWaypoint() || object->snapToGrid()) {
            const cg::Point from = object->position();
            const auto start = getNearestWaypointWithWyvoPoint(
                WyvoPoint(from.x, from.y, static_cast<double>(object->mapId())));
            const auto end = getNearestWaypointWithWyvoPoint(WyvoPoint(point.x, point.y, static_cast<double>(map->id)));
            if (start && end) {
                for (const auto& leg : wayfindBetweenWaypoint(start, end, 100, std::nullopt))
                    if (leg) command.wayfindData.insert(command.wayfindData.end(), leg->mapPoints.begin(),
                                                        leg->mapPoints.end());
                // Only the stretches on a floor: the change of floor takes no time, wherever the lift or
                // stairs stand on the two maps (the canvas moves the item across at once).
                for (std::size_t i = 0; i + 1 < command.wayfindData.size(); ++i)
                    if (command.wayfindData[i].mapId() == command.wayfindData[i + 1].mapId())
                        command.totalDistance +=
                            WyvoUtils::dist2(command.wayfindData[i], command.wayfindData[i + 1]);
            }
        } else {
            // Objects that do not snap to the grid or waypoints may still snap the target onto the
            // kept route, under the same threshold as `applySnapToWayfindingPathWithPoint`.
            if (object->shouldSnapToWayfindingPath() && !keptRouteIsEmpty())
                command.point = applySnapToWayfindingPathWithPoint(point, map);
            command.totalDistance = WyvoUtils::distanceBetweenPoint1(object->position(), point);
        }
        queueToCanvas(stage_, std::move(command),
                      [](WyvoCanvas& canvas, const WyvoUpdateItemCommand& c) { canvas.updateItem(c); });
    });
}

void WyvoController::removeMovingObject(const WyvoMovingObjectRef& object) {
    // Removal needs the object's map to be in the active venue and parsed. Otherwise the array and
    // the canvas are left untouched.
    if (!object || !activeVenue_ || !activeVenue_->maps.getById(object->mapId())) return;
    const auto& maps = renderer()->maps();
    const auto base = maps.find(std::to_string(object->mapId()));
    if (base == maps.end() || !base->second) return;
    // Every copy of the object is erased from the array.
    movingObjectsArray_.erase(std::remove(movingObjectsArray_.begin(), movingObjectsArray_.end(), object),
                              movingObjectsArray_.end());
    queueToCanvas(stage_, WyvoRemoveItemCommand{object, base->second},
                  [](WyvoCanvas& canvas, const WyvoRemoveItemCommand& c) { canvas.removeItem(c); });
}

std::vector<WyvoMovingObjectRef> WyvoController::getAllMovingObjectsOnMap(const WyvoMapPtr& map) const {
    // A null map returns every tracked object, whatever map it is on.
    if (!map) return movingObjectsArray_;
    std::vector<WyvoMovingObjectRef> found;
    for (const auto& object : movingObjectsArray_) {
        if (!object) continue;
        // The object's `map` pointer, when set, decides the floor ahead of its stored `mapId`.
        const bool onMap = object->map ? object->map->id == map->id : object->mapId() == map->id;
        if (onMap) found.push_back(object);
    }
    return found;
}

// Hiding and showing ----------------------------------------------------------------------------------------

void WyvoController::setAllMovingObjectsOnLayerHidden(const std::string& layerName, bool hidden) {
    // Every parsed map is scanned, but only the direct children of the named layer. The hidden
    // state is not written to `statesDictionary_`, so items added later to the layer are not
    // affected.
    for (const auto& [key, base] : renderer()->maps()) {
        const auto layer = base ? base->getLayerWithName(layerName) : nullptr;
        if (!layer) continue;
        for (const auto& view : layer->subviews()) {
            if (!view) continue;
            const bool marker = std::dynamic_pointer_cast<WyvoMovingObject>(view) != nullptr;
            const bool container = !view->subviews().empty() &&
                                   std::dynamic_pointer_cast<WyvoMovingObject>(view->subviews().front()) != nullptr;
            // Views that are neither moving objects nor wrappers whose first subview is one keep
            // their visibility.
            if (marker || container) view->setHidden(hidden);
        }
    }
}

void WyvoController::hideAllMovingObjectsOnLayer(const std::string& layerName) {
    setAllMovingObjectsOnLayerHidden(layerName, true);
}

void WyvoController::showAllMovingObjectsOnLayer(const std::string& layerName) {
    setAllMovingObjectsOnLayerHidden(layerName, false);
}

void WyvoController::setMovingObjectHidden(const WyvoMovingObjectRef& object, bool hidden) {
    if (!object) return;
    const auto& maps = renderer()->maps();
    const auto found = maps.find(std::to_string(object->mapId()));
    if (found == maps.end() || !found->second) return;
    const auto& base = found->second;
    std::vector<ui::ViewRef> layers;
    // The object's own layer is searched when it exists. Otherwise every top-level view of the map
    // is searched.
    if (auto named = base->getLayerWithName(object->layerName()))
        layers.push_back(named);
    else
        layers = base->subviews();
    for (const auto& layer : layers)
        for (const auto& view : layer->subviews())
            if (view && holdsObject(*view, *object)) view->setHidden(hidden);
}

void WyvoController::hideMovingObject(const WyvoMovingObjectRef& object) {
    setMovingObjectHidden(object, true);
}

void WyvoController::showMovingObject(const WyvoMovingObjectRef& object) {
    setMovingObjectHidden(object, false);
}

// Components --------------------------------------------------------------------------------------------

void WyvoController::addComponent(const ui::ViewRef& view, const WyvoMapPtr& map, cg::Point point,
                                  bool rotateWithMap, bool scaleWithMap) {
    if (!view || !map) return;
    checkParseMapWithId(map->id, [&](std::shared_ptr<WyvoBaseLayer> base, WyvoErrorPtr error) {
        if (error || !base) return;
        // Components always go to the shared components layer, whatever the view.
        queueToCanvas(stage_,
                      WyvoAddComponentCommand{view, base, point, rotateWithMap, scaleWithMap,
                                              std::string(kComponentsLayerName)},
                      [](WyvoCanvas& canvas, const WyvoAddComponentCommand& c) { canvas.addComponent(c); });
    });
}

void WyvoController::removeComponent(const ui::ViewRef& view, const WyvoMapPtr& map) {
    if (!view || !map) return;
    // Nothing is parsed here. An unparsed map means the removal is skipped.
    const auto& maps = renderer()->maps();
    const auto base = maps.find(std::to_string(map->id));
    if (base == maps.end() || !base->second) return;
    queueToCanvas(stage_, WyvoRemoveComponentCommand{view, base->second},
                  [](WyvoCanvas& canvas, const WyvoRemoveComponentCommand& c) { canvas.removeComponent(c); });
}

// The user's marker ----------------------------------------------------------------------------------------

const WyvoUserLocationRef& WyvoController::userLocation() {
    // The shared instance is fetched and styled once. Later calls return the cached reference, and
    // the styling also applies to that shared instance where it is used elsewhere.
    if (!userLocation_) {
        userLocation_ = WyvoUserLocation::sharedInstance();
        const auto blue = ui::Color::fromRGBA(0, 0, 1, 1);
        userLocation_->setColor(blue);
        userLocation_->setPulseColor(blue);
        userLocation_->setConfidenceColor(blue);
        userLocation_->setUserInteractionEnabled(false);
        userLocation_->setLayerName(std::string(kUserLocationLayerName));
    }
    return userLocation_;
}

void WyvoController::updateUserLocation(cg::Point point, const WyvoMapPtr& floorMap,
                                        std::optional<double> orientation, std::optional<double> confidenceRadius) {
    if (!floorMap) return;
    const auto user = userLocation();
    // Snapping uses the user marker's own settings and happens before the map is checked.
    const cg::Point snapped = snapPoint(point, floorMap, *user);
    // The base and error are ignored and the layer is looked up again. If parsing fails, the
    // canvas update is skipped, but the marker is still tracked and may still trigger a reroute.
    checkParseMapWithId(floorMap->id, [&](std::shared_ptr<WyvoBaseLayer>, WyvoErrorPtr) {
        const auto layer = renderer()->searchForMapWithMapId(floorMap->id);
        if (layer && stage_) {
            WyvoUpdateUserLocationCommand command{snapped, floorMap, layer, user, std::nullopt, std::nullopt};
            if (orientation) command.orientation = static_cast<float>(*orientation);
            if (confidenceRadius) command.confidence = static_cast<float>(*confidenceRadius);
            // The canvas is updated directly here, not through the main queue like the other
            // moving objects.
            stage_->updateUserLocation(command);
        }
        if (std::find(movingObjectsArray_.begin(), movingObjectsArray_.end(), user) == movingObjectsArray_.end())
            movingObjectsArray_.push_back(user);
        // A reroute is only considered when the marker allows auto-rerouting and a route is kept.
        if (user->shouldAutoRerouteWayfindingPath() && !keptRouteIsEmpty())
            applyRerouteOfwayfindingPath(snapped, floorMap);
    });
}

void WyvoController::movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& movingObject) {
    // The delegate is only called if it implements the callback.
    if (auto target = delegate(); target && target->implementsMovingObjectAnimationComplete())
        target->movingObjectAnimationComplete(movingObject);
}

// Rerouting ------------------------------------------------------------------------------------------------

void WyvoController::applyRerouteOfwayfindingPath(cg::Point point, const WyvoMapPtr& map) {
    const auto distance = getShortestDistanceToPathWith(point, map);
    // "Strayed" means farther from the route's leg than the threshold. For example, with a
    // threshold of 10, a distance of 12 reroutes. With no leg on this map, any kept route counts
    // as strayed, such as when the user changed floor.
    const bool strayed = distance
                             ? distance->shortestDistance > userLocation()->autoRerouteWayfindingPathThreshold()
                             : !keptRouteIsEmpty();
    if (strayed) rerouteFrom(point, map);
}

void WyvoController::rerouteWayfindingAtPoint(cg::Point point) {
    // The reroute starts from the map currently shown.
    rerouteFrom(point, currentMap_);
}

void WyvoController::rerouteFrom(cg::Point point, const WyvoMapPtr& startMap) {
    const auto kept = currentPathsPerFloor_.find("wayfindPaths");
    if (kept == currentPathsPerFloor_.end() || kept->second.empty() || !activeVenue_) return;
    // Read before clearing forgets them.
    const WyvoPathPerFloorPtr last = kept->second.back();
    const WyvoStyleRef style = currentPathStyle_;
    if (!last || last->points.empty() || !last->points.back()) return;
    // The destination is the node of the final point of the last leg.
    const std::int64_t destinationId = last->points.back()->nodeId;
    WyvoWaypointPtr destination;
    // All waypoints of the venue are searched linearly for that id, and the first match is taken.
    for (const auto& waypoint : activeVenue_->getAllWaypoints()) {
        if (waypoint && waypoint->id && *waypoint->id == destinationId) {
            destination = waypoint;
            break;
        }
    }
    // The new route keeps the old route's accessibility and obstacles.
    const std::int64_t accessibility = last->accessibility;
    const auto obstacles = last->obstacles;
    const auto start = startMap ? getNearestWaypointWithWyvoPoint(
                                      WyvoPoint(point.x, point.y, static_cast<double>(startMap->id)))
                                : nullptr;
    if (!start || !destination) return;
    const WyvoRoute route = wayfindBetweenWaypoint(start, destination, accessibility, obstacles);
    // An empty new route leaves the old one drawn.
    if (route.empty()) return;
    // The old route is cleared before the new one is drawn, using the style saved above.
    clearWayfindingPath();
    drawWayfindingPaths(route, style);
}

}  // namespace wyvo
