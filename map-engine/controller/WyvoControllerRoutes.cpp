// The map controller's routes: requests, straightening around obstacles, grid blocks, drawing and
// clearing.
#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <utility>

#include "map-engine/controller/LineOfSight.hpp"
#include "map-engine/controller/ObstacleIndex.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoControllerPathHelpers.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Animation.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {

namespace {

// A waypoint without an id cannot be routed, so requests treat it like a null endpoint.
bool isUsable(const WyvoWaypointPtr& waypoint) {
    return waypoint && waypoint->id.has_value();
}

// Null legs add nothing. An empty route costs float max so it never beats a real one; legs costing
// 3 and 4.5 give 7.5.
float routeCost(const WyvoRoute& route) {
    if (route.empty()) return std::numeric_limits<float>::max();
    float cost = 0;
    for (const auto& leg : route)
        if (leg) cost += leg->cost;
    return cost;
}

ui::Color red() {
    return ui::Color::fromRGBA(1, 0, 0, 1);
}

}  // namespace

// Requests --------------------------------------------------------------------------------------------

WyvoRoute WyvoController::wayfindBetweenWaypoint(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                                                 std::int64_t accessibility,
                                                 const std::optional<std::vector<std::string>>& obstacles) {
    // Any unusable endpoint or a missing venue yields an empty route with no notification.
    if (!isUsable(from) || !isUsable(to) || !activeVenue_) return {};
    WyvoRoute route = activeVenue_->wayfind(from, to, accessibility);
    // Straightening runs before the legs are tagged, because it replaces leg points and recomputes
    // distances.
    generatePath(route, obstacles);
    for (const auto& leg : route) {
        if (!leg) continue;
        leg->accessibility = accessibility;
        leg->obstacles = obstacles;
    }
    // Only non-empty results are announced.
    if (!route.empty()) createNotificationForGeneratedWaypath(route, from, to, accessibility);
    return route;
}

void WyvoController::wayfindWithAlternativePathsBetweenWaypoint(
    const WyvoWaypointPtr& from, const WyvoWaypointPtr& to, const ns::Dict& options,
    std::int64_t accessibility, const std::optional<std::vector<std::string>>& obstacles,
    AlternativesHandler completionHandler) {
    // The handler still runs, with both values empty, so callers always get a reply.
    if (!isUsable(from) || !isUsable(to) || !activeVenue_) {
        if (completionHandler) completionHandler(std::nullopt, std::nullopt);
        return;
    }
    // The callback holds only a weak reference; if the controller is gone, routes reach the
    // handler unstraightened and unannounced.
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    activeVenue_->wayfind(
        from, to, options, accessibility,
        [weakSelf, from, to, accessibility, obstacles, completionHandler](
            WyvoRoute route, std::vector<WyvoRoute> alternatives) {
            if (auto self = weakSelf.lock()) {
                self->generatePath(route, obstacles);
                if (!route.empty())
                    self->createNotificationForGeneratedWaypath(route, from, to, accessibility);
                // Each alternative is straightened and announced separately, using the same
                // obstacles as the main route.
                for (const auto& alternative : alternatives) {
                    self->generatePath(alternative, obstacles);
                    if (!alternative.empty())
                        self->createNotificationForGeneratedWaypath(alternative, from, to, accessibility);
                }
            }
            // Runs whether or not the controller still exists.
            if (completionHandler) completionHandler(std::move(route), std::move(alternatives));
        });
}

// Every target runs a full request, so each non-empty result posts its own notification, not only
// the winner.
WyvoRoute WyvoController::wayfindToClosestWaypointInArray(
    const std::vector<WyvoWaypointPtr>& targets, const WyvoWaypointPtr& from, std::int64_t accessibility,
    const std::optional<std::vector<std::string>>& obstacles) {
    WyvoRoute best;
    float bestCost = std::numeric_limits<float>::max();
    for (const auto& target : targets) {
        WyvoRoute candidate = wayfindBetweenWaypoint(from, target, accessibility, obstacles);
        const float cost = routeCost(candidate);
        // The strict comparison keeps the earliest target on equal cost; empty results never win,
        // and no target gives an empty route.
        if (!candidate.empty() && cost < bestCost) {
            best = std::move(candidate);
            bestCost = cost;
        }
    }
    return best;
}

// The endpoints are ignored; the payload lists each non-null leg's mapId and the ids of its
// non-null nodes.
void WyvoController::createNotificationForGeneratedWaypath(const WyvoRoute& route, const WyvoWaypointPtr&,
                                                           const WyvoWaypointPtr&,
                                                           std::int64_t accessibility) {
    ns::Array legs;
    for (const auto& leg : route) {
        if (!leg) continue;
        ns::Array ids;
        for (const auto& node : leg->points)
            if (node) ids.push_back(static_cast<long long>(node->nodeId));
        ns::Dict entry;
        entry.set("mapId", static_cast<long long>(leg->mapId));
        entry.set("waypointIds", std::move(ids));
        legs.push_back(std::move(entry));
    }
    ns::Dict info;
    info.set("generatedPath", std::move(legs));
    // Accessibility is sent as a decimal string, not a number.
    info.set("accessibility", std::to_string(accessibility));
    ns::NotificationCenter::defaultCenter().post(kControllerGenerateWaypathNotification, info);
}

// Grid blocks ------------------------------------------------------------------------------------------

void WyvoController::blockGrid(const char* what, const WyvoWaypointPtr& a, const WyvoWaypointPtr& b,
                               bool block) {
    // `what` selects the operation: "path" blocks an edge, "entry" blocks entry, and any other
    // text blocks exit.
    const auto& g = grid();
    if (!g) {
        ns::log(std::string("Cannot change the ") + what + " block: the venue has no wayfinding grid");
        return;
    }
    auto nodeOf = [&](const WyvoWaypointPtr& w) -> std::shared_ptr<WyvoGridNode> {
        if (!w || !w->id) return nullptr;
        return g->getNodeById(*w->id);
    };
    auto first = nodeOf(a);
    // The second waypoint is looked up only when given; entry and exit pass null.
    auto second = b ? nodeOf(b) : nullptr;
    // Fails when the first node is missing, a given second waypoint is not in the grid, or a path
    // block lacks a second waypoint.
    if (!first || (b && !second) || (!b && std::string_view(what) == "path")) {
        // The log names `a` if it was the failing lookup, otherwise `b`.
        const WyvoWaypointPtr& missing = !first ? a : b;
        ns::log(std::string("Cannot change the ") + what + " block: waypoint " +
                (missing && missing->id ? std::to_string(*missing->id) : std::string("without id")) +
                " is not in the wayfinding grid");
        return;
    }
    const std::string_view kind(what);
    if (kind == "path")
        g->shouldBlockEdgeBetweenNode(first, second, block);
    else if (kind == "entry")
        g->shouldBlockEntryToNode(first, block);
    else
        g->shouldBlockExitFromNode(first, block);
}

void WyvoController::blockPathBetweenWaypoint(const WyvoWaypointPtr& a, const WyvoWaypointPtr& b) {
    // A null `b` is replaced with a default-constructed waypoint, so the failure is reported
    // through the grid lookup path.
    blockGrid("path", a, b ? b : std::make_shared<WyvoWaypoint>(), true);
}
void WyvoController::unblockPathBetweenWaypoint(const WyvoWaypointPtr& a, const WyvoWaypointPtr& b) {
    blockGrid("path", a, b ? b : std::make_shared<WyvoWaypoint>(), false);
}
void WyvoController::blockEntryToWaypoint(const WyvoWaypointPtr& waypoint) {
    blockGrid("entry", waypoint, nullptr, true);
}
void WyvoController::unblockEntryToWaypoint(const WyvoWaypointPtr& waypoint) {
    blockGrid("entry", waypoint, nullptr, false);
}
void WyvoController::blockExitFromWaypoint(const WyvoWaypointPtr& waypoint) {
    blockGrid("exit", waypoint, nullptr, true);
}
void WyvoController::unblockExitFromWaypoint(const WyvoWaypointPtr& waypoint) {
    blockGrid("exit", waypoint, nullptr, false);
}

// Destination utilities -----------------------------------------------------------------------------------

WyvoDestinationPtr WyvoController::getDestinationNode(const WyvoPathNodePtr& node,
                                                      const WyvoMapPtr& map) const {
    // The node id is resolved to a waypoint of the given map, then to the first destination on it;
    // any miss gives null.
    if (!node || !map || !activeVenue_) return nullptr;
    auto waypoint = map->waypoints.getById(node->nodeId);
    if (!waypoint) return nullptr;
    auto found = activeVenue_->destinations.getByWaypoint(waypoint);
    return found.empty() ? nullptr : found.front();
}

ns::Dict WyvoController::includeDestinationDestination(const WyvoDestinationPtr& destination,
                                                       const ns::Dict& data, const std::string& key,
                                                       const ns::Dict& values) {
    // Both dictionaries are copied; the result is `values` with `key` replaced by `data` plus the
    // destination's id and name.
    ns::Dict result = values;
    ns::Dict entry = data;
    if (destination) {
        entry.set("destination_id", static_cast<long long>(destination->id));
        if (destination->name) entry.set("destination_name", *destination->name);
    }
    result.set(key, std::move(entry));
    return result;
}

// Straightening ---------------------------------------------------------------------------------------------

void WyvoController::generatePath(const WyvoRoute& route,
                                  const std::optional<std::vector<std::string>>& obstacles) {
    // With no obstacle names, legs and their distances are left exactly as the venue produced
    // them.
    if (!obstacles || obstacles->empty()) return;
    for (const auto& leg : route)
        if (leg) checkParseMapWithId(leg->mapId, [](std::shared_ptr<WyvoBaseLayer>, WyvoErrorPtr) {});
    std::vector<std::shared_ptr<MapLayer>> layers;
    const auto parsed = renderer()->getParsedMaps();
    // A name present in several parsed maps contributes one layer from each, and each leg later
    // keeps only its own map's layers.
    for (const auto& name : *obstacles) {
        for (const auto& map : parsed) {
            if (auto layer = WyvoCanvas::getMapLayerWithName(name, map)) {
                // The fixed layers hold no walls: only layers of the map's own shapes are obstacles.
                if (layer->parentMap()) layers.push_back(std::move(layer));
            }
        }
    }
    // No matching obstacle layers means no straightening and no distance recomputation.
    if (layers.empty()) return;
    for (const auto& leg : route) {
        if (!leg) continue;
        leg->points = generalizePath(leg->points, layers);
        // mapPoints are rebuilt from the straightened points so both views of the leg agree.
        leg->mapPoints = genralizeMapPointsWithPathPoints(leg->points);
    }
    // Straightened legs skip nodes, so running distances and leg totals are recomputed.
    if (activeVenue_) WyvoControllerPathHelpers::reCalculateDistance(route, activeVenue_->maps);
}

std::vector<WyvoPathNodePtr> WyvoController::generalizePath(
    const std::vector<WyvoPathNodePtr>& points, const std::vector<std::shared_ptr<MapLayer>>& layers) {
    if (points.empty() || !points.front()) return points;
    // The whole leg is treated as lying on the first node's map.
    const int mapId = static_cast<int>(points.front()->mapId);

    std::vector<cg::Point> nodePoints;
    for (const auto& node : points)
        if (node) nodePoints.push_back({node->x, node->y});
    const cg::Rect box = WyvoRenderingKitUtils::getBoundingBoxFromPoints(nodePoints);

    // The walls of this map's obstacle layers, indexed once per map and layer set.
    std::vector<std::shared_ptr<MapLayer>> mapLayers;
    // Only obstacle layers whose parent map matches this leg's map are kept.
    for (const auto& layer : layers) {
        if (!layer) continue;
        const auto map = layer->parentMap();
        if (map && static_cast<int>(map->mapId()) == mapId) mapLayers.push_back(layer);
    }
    const ObstacleIndex* index = nullptr;
    // A cached index built for the same layer set is reused; if several match, the last one wins.
    for (const auto& kept : obstacleIndexes_)
        if (kept->isFor(mapLayers)) index = kept.get();
    if (!index) {
        // When the cache is full, the oldest entry is evicted before the new index is appended.
        if (obstacleIndexes_.size() >= kKeptObstacleIndexes) obstacleIndexes_.erase(obstacleIndexes_.begin());
        obstacleIndexes_.push_back(std::make_shared<const ObstacleIndex>(mapLayers));
        index = obstacleIndexes_.back().get();
    }
    // Walls near the leg: a shape counts when its walls' box meets the leg's box, so a long wall reaching
    // across the box blocks too.
    std::vector<const LineOfSight::Obstacle*> obstacles;
    index->query(box, obstacles);

    // Backward search: from the last node, jump to the earliest node that sees the current one. When no
    // earlier node does (a step of the leg itself passes through an obstacle), keep the leg's own
    // predecessor, so the search always ends at the first node.
    const LineOfSight sight;
    std::vector<WyvoPathNodePtr> kept{points.back()};
    std::size_t current = points.size() - 1;
    auto at = [](const WyvoPathNodePtr& n) {
        return n ? cg::Point{static_cast<float>(n->x), static_cast<float>(n->y)} : cg::Point{0, 0};
    };
    // Example with nodes A,B,C,D: if A sees D the result is A,D; if nothing before D sees it, C is
    // kept and the search restarts from C.
    while (current > 0) {
        std::size_t next = current - 1;
        for (std::size_t i = 0; i < current; ++i) {
            // A repeated node object is skipped so it cannot count as its own line of sight.
            if (points[i] == points[current]) continue;
            // A null endpoint counts as clear, so the search can jump to or over it.
            if (!points[i] || !points[current] || sight.isClear({at(points[i]), at(points[current])}, obstacles)) {
                next = i;
                break;
            }
        }
        kept.push_back(points[next]);
        current = next;
    }
    // Nodes were collected last to first, so reversing restores the route's direction.
    std::reverse(kept.begin(), kept.end());
    return kept;
}

// Groups and pairs are scanned in order; the first pair ending at `point` is returned as {start,
// point}, or empty if none ends there.
std::vector<WyvoPathNodePtr> WyvoController::getEarliestConnectionToPoint(
    const WyvoPathNodePtr& point, const VisibilityGroups& collection) {
    for (const auto& group : collection)
        for (const auto& pair : group)
            if (pair[1] == point) return {pair[0], pair[1]};
    return {};
}

// Null nodes are dropped; each kept node becomes (x, y) with its mapId as the third value.
std::vector<WyvoPoint> WyvoController::genralizeMapPointsWithPathPoints(
    const std::vector<WyvoPathNodePtr>& points) {
    std::vector<WyvoPoint> result;
    result.reserve(points.size());
    for (const auto& node : points)
        if (node)
            result.emplace_back(static_cast<float>(node->x), static_cast<float>(node->y),
                                static_cast<double>(node->mapId));
    return result;
}

// Drawing
// -----------------------------------------------------------------------------------------------------

std::optional<cg::Path> WyvoController::getBezierPathFromPathPerFloor(const WyvoPathPerFloorPtr& leg) const {
    if (!leg) return std::nullopt;
    std::vector<cg::Point> points;
    for (const auto& node : leg->points)
        if (node) points.push_back({static_cast<float>(node->x), static_cast<float>(node->y)});
    return drawPathFromCGPoints(points);
}

// The first point starts the path and each later point adds a straight segment; no points gives an
// empty path.
cg::Path WyvoController::drawPathFromCGPoints(const std::vector<cg::Point>& points) {
    cg::Path path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            path.moveTo(points[i]);
        else
            path.lineTo(points[i]);
    }
    return path;
}

ca::ShapeLayerRef WyvoController::makeRouteLayer(const WyvoPathPerFloorPtr& leg, PathFamily family,
                                                 const WyvoStyleRef& style, WyvoBaseLayerRef* mapOut) {
    const auto outline = getBezierPathFromPathPerFloor(leg);
    // A null leg, or one with no drawable nodes, produces no layer.
    if (!outline || outline->isEmpty()) return nullptr;  // nothing to trace
    WyvoBaseLayerRef map;
    bool failed = false;
    // `map` and `failed` are read right after this call, so only a result delivered before it
    // returns is used.
    checkParseMapWithId(leg->mapId, [&](std::shared_ptr<WyvoBaseLayer> parsed, WyvoErrorPtr error) {
        if (error || !parsed)
            failed = true;
        else
            map = std::move(parsed);
    });
    if (failed || !map) {
        ns::log("Error parsing map");
        return nullptr;
    }
    auto layer = std::make_shared<ca::ShapeLayer>();
    layer->setPath(*outline);

    // Defaults are a clear fill, a red stroke and width 4; each family below may override them.
    std::optional<ui::Color> fill = ui::Color::clear();
    std::optional<ui::Color> stroke = red();
    double width = 4;
    switch (family) {
        // Values come from the venue template's "pathStyle" dictionary. Hex strings that fail to
        // parse keep the defaults, and a strokeWidth of 3.7 becomes 3.
        case PathFamily::templateStyle: {
            const ns::Value* pathStyle = nullptr;
            if (activeVenue_ && activeVenue_->mapTemplateData.isDict()) {
                const ns::Dict& templ = *activeVenue_->mapTemplateData.asDict();
                if (templ.get("pathStyle").isDict()) pathStyle = &templ.get("pathStyle");
            }
            if (pathStyle) {
                const ns::Dict& ps = *pathStyle->asDict();
                if (ps.get("fill").isString())
                    if (auto c = WyvoRenderingKitUtils::colorWithHexString(ps.getString("fill"))) fill = c;
                if (ps.get("stroke").isString())
                    if (auto c = WyvoRenderingKitUtils::colorWithHexString(ps.getString("stroke")))
                        stroke = c;
                if (!ps.get("strokeWidth").isNull()) width = std::trunc(ps.get("strokeWidth").doubleValue());
            }
            break;
        }
        // Only set colours replace the defaults, and a line width of 0 keeps width 4.
        case PathFamily::plainStyle:
            if (style) {
                if (style->getFillColor()) fill = style->getFillColor();
                if (style->getStrokeColor()) stroke = style->getStrokeColor();
                if (style->getLineWidth() != 0) width = style->getLineWidth();
            }
            break;
        // A given style is taken as is, even when it has no colours; without one, an alternative
        // route gets a gray stroke and the optimal route stays red.
        case PathFamily::optimal:
        case PathFamily::alternative:
            if (style) {
                fill = style->getFillColor();
                stroke = style->getStrokeColor();
                width = style->getLineWidth();
            } else if (family == PathFamily::alternative) {
                stroke = ui::Color::gray();
            }
            break;
    }
    layer->setFillColor(ui::layerColor(fill));
    layer->setStrokeColor(ui::layerColor(stroke));
    layer->setLineWidth(width);

    // The strokeEnd animation goes from 0 to 1 with duration 0, so the line appears fully drawn at
    // once.
    auto animation = ca::BasicAnimation::animationWithKeyPath("strokeEnd");
    animation->fromValue = 0.0;
    animation->toValue = 1.0;
    animation->duration = 0;
    layer->addAnimation(animation, "strokeEnd");
    // The parsed map is handed back so callers can attach the layer to it.
    if (mapOut) *mapOut = map;
    return layer;
}

void WyvoController::drawPlainLeg(const WyvoPathPerFloorPtr& leg, PathFamily family,
                                  const WyvoStyleRef& style) {
    WyvoBaseLayerRef map;
    auto layer = makeRouteLayer(leg, family, style, &map);
    if (!layer) return;
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    // The layer is built on the calling thread but attached on the main queue; nothing is attached
    // if the controller is gone by then.
    ns::MainQueue::async([weakSelf, layer, map] {
        if (auto self = weakSelf.lock()) self->addWayfindLayer(layer, map);
    });
}

void WyvoController::drawWayfindingPath(const WyvoPathPerFloorPtr& leg) {
    if (!leg) return;
    // The leg is appended to the remembered paths without clearing earlier ones.
    currentPathsPerFloor_["wayfindPaths"].push_back(leg);
    drawPlainLeg(leg, PathFamily::templateStyle, nullptr);
}

void WyvoController::drawWayfindingPath(const WyvoPathPerFloorPtr& leg, const WyvoStyleRef& style) {
    if (!leg) return;
    currentPathsPerFloor_["wayfindPaths"].push_back(leg);
    // The remembered style is replaced only when one is given.
    if (style) currentPathStyle_ = style;
    drawPlainLeg(leg, PathFamily::plainStyle, style);
}

void WyvoController::drawWayfindingPaths(const WyvoRoute& route) {
    drawWayfindingPaths(route, WyvoStyleRef{});
}

void WyvoController::drawWayfindingPaths(const WyvoRoute& route, const WyvoStyleRef& style) {
    // Unlike the single-leg overloads, this replaces the remembered route and style entirely.
    currentPathsPerFloor_.clear();
    currentPathStyle_ = style;
    currentPathsPerFloor_["wayfindPaths"] = route;
    for (const auto& leg : route)
        if (leg) drawPlainLeg(leg, style ? PathFamily::plainStyle : PathFamily::templateStyle, style);
}

void WyvoController::makeWayfindLayerInteractive() {
    // Remembered for maps shown later, as the layer settings are.
    const std::string name = "wayfindlayer";
    ns::Array interactive = statesDictionary_.getArray("interactive");
    const bool known = std::any_of(interactive.begin(), interactive.end(),
                                   [&](const ns::Value& v) { return v.isString() && *v.asString() == name; });
    if (!known) {
        interactive.push_back(name);
        statesDictionary_.set("interactive", std::move(interactive));
    }
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        // Only maps parsed when the block runs are switched now.
        for (const auto& map : self->renderer()->getParsedMaps())
            if (map)
                if (auto layer = map->getLayerWithName(kWayfindLayerName)) layer->setInteractive(true);
    });
}

void WyvoController::drawWayfindingPaths(const WyvoRoute& route, const WyvoStyleRef& style,
                                         const std::vector<WyvoRoute>& alternativePaths,
                                         const WyvoStyleRef& alternativeStyle) {
    makeWayfindLayerInteractive();
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf, route, style, alternativePaths, alternativeStyle] {
        auto self = weakSelf.lock();
        if (!self) return;
        // Earlier optimal and alternative layers are cleared first; the main route gets index 0
        // and alternative k gets index k+1.
        WyvoControllerPathHelpers::clearWayfindingPathForRoutes(self->renderer()->getParsedMaps());
        self->drawRouteFamily(route, style, true, 0);
        for (std::size_t k = 0; k < alternativePaths.size(); ++k)
            self->drawRouteFamily(alternativePaths[k], alternativeStyle, false, static_cast<int>(k + 1));
    });
}

void WyvoController::drawWayfindingPaths(const WyvoRoute& route, const WyvoStyleRef& style,
                                         bool isOptimalPath) {
    // A non-optimal route drawn alone is always tagged as alternative 1.
    drawRouteFamily(route, style, isOptimalPath, isOptimalPath ? 0 : 1);
}

void WyvoController::drawRouteFamily(const WyvoRoute& route, const WyvoStyleRef& style, bool optimal,
                                     int routeIndex) {
    std::vector<WyvoWayfindSubLayer> records;
    for (std::size_t i = 0; i < route.size(); ++i) {
        const auto& leg = route[i];
        if (!leg) continue;
        WyvoBaseLayerRef map;
        auto layer =
            makeRouteLayer(leg, optimal ? PathFamily::optimal : PathFamily::alternative, style, &map);
        if (!layer) continue;
        // These tags are what clearWayfindingPathForRoutes reads; the optimal route is stacked
        // above alternatives.
        layer->setValue(kRouteKey, std::string(optimal ? "optimal" : "alternative"));
        layer->setZPosition(optimal ? 2 : 1);
        layer->setValue(kPathPerFloorKey, leg);
        layer->setValue(kRouteIndexKey, routeIndex);
        layer->setValue(kLegIndexKey, static_cast<int>(i));
        records.push_back({layer, map});
    }
    // Records are attached synchronously on the caller's thread, unlike drawPlainLeg.
    WyvoControllerPathHelpers::addWayfindSubLayer(records);
}

void WyvoController::addWayfindLayer(const ca::ShapeLayerRef& layer, const WyvoBaseLayerRef& map) {
    if (!layer) return;
    // The map's wayfind layer is created if missing; a null map attaches nothing.
    if (auto wayfind = WyvoControllerPathHelpers::wayfindLayerOf(map)) wayfind->layer()->addSublayer(layer);
}

void WyvoController::addCustomWayfindPathLayer(const ca::LayerRef& layer, std::int64_t mapID) {
    // A layer that is not a shape layer is ignored without a log.
    auto shapeLayer = std::dynamic_pointer_cast<ca::ShapeLayer>(layer);
    if (!shapeLayer) return;
    checkParseMapWithId(mapID, [&](std::shared_ptr<WyvoBaseLayer> map, WyvoErrorPtr error) {
        if (error || !map)
            ns::log("Error parsing map");
        else
            addWayfindLayer(shapeLayer, map);
    });
}

void WyvoController::clearWayfindingPath() {
    for (const auto& map : renderer()->getParsedMaps()) {
        if (!map) continue;
        if (auto wayfind = map->getLayerWithName(kWayfindLayerName)) {
            // Each removal is deferred to the main queue and happens only if the sublayer is still
            // under the same parent then.
            for (const auto& sublayer : wayfind->layer()->sublayers()) {
                std::weak_ptr<ca::Layer> weakSub = sublayer;
                std::weak_ptr<ca::Layer> weakParent = wayfind->layer();
                ns::MainQueue::async([weakSub, weakParent] {
                    auto sub = weakSub.lock();
                    auto parent = weakParent.lock();
                    if (sub && parent && sub->superlayer() == parent) sub->removeFromSuperlayer();
                });
            }
        }
        // The step-label layer is also removed later on the main queue, and only if the map still
        // exists.
        std::weak_ptr<WyvoBaseLayer> weakMap = map;
        ns::MainQueue::async([weakMap] {
            if (auto m = weakMap.lock())
                if (auto steps = m->getLayerWithName(kDrawPathWithInstrLayerName))
                    steps->removeFromSuperview();
        });
    }
    // The remembered paths and style are cleared at once, before the queued removals run.
    currentPathsPerFloor_.clear();
    currentPathStyle_.reset();
}

// Returns the union of the bounding boxes of the non-empty shape sublayers in the map's wayfind
// layer, or a null rect when there are none.
cg::Rect WyvoController::getBoundsOfPathOnMap(const WyvoMapPtr& map) {
    if (!map) return cg::Rect::null();
    for (const auto& parsed : renderer()->getParsedMaps()) {
        if (!parsed || static_cast<int>(parsed->mapId()) != static_cast<int>(map->id)) continue;
        const auto wayfind = parsed->getLayerWithName(kWayfindLayerName);
        if (!wayfind || wayfind->layer()->sublayers().empty()) return cg::Rect::null();
        float minX = std::numeric_limits<float>::infinity(), minY = minX, maxX = 0, maxY = 0;
        bool any = false;
        for (const auto& sublayer : wayfind->layer()->sublayers()) {
            auto shape = std::dynamic_pointer_cast<ca::ShapeLayer>(sublayer);
            if (!shape || !shape->path() || shape->path()->isEmpty()) continue;
            const cg::Rect box = shape->path()->boundingBox();
            if (box.isNull()) continue;
            any = true;
            minX = std::min(minX, static_cast<float>(box.minX()));
            minY = std::min(minY, static_cast<float>(box.minY()));
            maxX = std::max(maxX, static_cast<float>(box.maxX()));
            maxY = std::max(maxY, static_cast<float>(box.maxY()));
        }
        if (!any) return cg::Rect::null();
        // Boxes (10,10,20,5) and (0,30,5,5) give minimum (0,10) and maximum (30,35), so the result
        // is (0,10,30,25).
        return cg::Rect::make(minX, minY, maxX - minX, maxY - minY);
    }
    return cg::Rect::null();
}

void WyvoController::zoomToPathOnMap(const WyvoMapPtr& map, float padding, double duration) {
    const cg::Rect bounds = getBoundsOfPathOnMap(map);
    if (bounds.isNull()) return;
    // Padding is split between the sides: padding 20 moves the origin by 10 and grows each size by
    // 20.
    const cg::Rect grown = cg::Rect::make(bounds.origin.x - padding / 2, bounds.origin.y - padding / 2,
                                          bounds.size.width + padding, bounds.size.height + padding);
    // If the map is already shown the view fits at once; otherwise the fit waits for showMap's
    // callback and runs even when showMap reports an error.
    if (currentMap_ && static_cast<int>(currentMap_->id) == static_cast<int>(map->id)) {
        fitBoundsInView(grown, duration);
        return;
    }
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    showMap(map, [weakSelf, grown, duration](WyvoErrorPtr) {
        if (auto self = weakSelf.lock()) self->fitBoundsInView(grown, duration);
    });
}

}  // namespace wyvo
