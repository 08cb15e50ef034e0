/*
 * Answers venue-wide questions over the loaded collections: every waypoint, the nearest waypoint
 * by straight-line distance, and routes over the attached route graph. A route search maps
 * waypoint ids to graph indexes and asks the graph for the cheapest node and edge sequence under
 * an accessibility level. makeRoute then cuts that sequence into one leg per map. The alternatives
 * variant repeats the search with growing edge penalties and hands every result to the handler on
 * the main queue. Until attachRouteGraph runs, searches give empty routes and getGrid gives
 * nullptr.
 */
#include "corekit/WyvoActiveVenue.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "corekit/WyvoRouteGraph.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

std::vector<WyvoWaypointPtr> WyvoActiveVenue::getAllWaypoints() const {
    std::vector<WyvoWaypointPtr> out;
    for (const auto& map : maps.getAll()) {
        const auto& all = map->waypoints.getAll();
        out.insert(out.end(), all.begin(), all.end());
    }
    return out;
}

WyvoWaypointPtr WyvoActiveVenue::getClosestWaypointInArray(const std::vector<WyvoWaypointPtr>& waypoints,
                                                           cg::Point coordinate) {
    WyvoWaypointPtr best;
    // Squared distances are compared, which picks the same winner as true distances without a
    // square root.
    double bestD = std::numeric_limits<double>::infinity();
    for (const auto& w : waypoints) {
        if (!w) continue;
        const double dx = w->x() - coordinate.x;
        const double dy = w->y() - coordinate.y;
        const double d = dx * dx + dy * dy;
        // Strict less-than keeps the earlier waypoint on a tie.
        if (d < bestD) {
            bestD = d;
            best = w;
        }
    }
    return best;
}

WyvoWaypointPtr WyvoActiveVenue::getClosestWaypointToCoordinateOnMap(const WyvoMapPtr& map,
                                                                     cg::Point coordinate) const {
    if (!map) return nullptr;
    return getClosestWaypointInArray(map->waypoints.getAll(), coordinate);
}

void WyvoActiveVenue::attachRouteGraph(std::shared_ptr<WyvoRouteGraph> graph,
                                       std::vector<WyvoPathTypePtr> pathTypeByIndex,
                                       std::vector<WyvoMapPtr> mapByIndex) {
    graph_ = std::move(graph);
    // A new grid is made on each attach, so a grid fetched earlier still points at the graph it
    // was made with.
    grid_ = std::make_shared<WyvoASGrid>(graph_);
    pathTypeByIndex_ = std::move(pathTypeByIndex);
    mapByIndex_ = std::move(mapByIndex);
}

// edges[i - 1] must be the edge from nodes[i - 1] to nodes[i], so edges has one entry fewer than
// nodes. Only the wayfind calls use it, after checking graph_.
WyvoRoute WyvoActiveVenue::makeRoute(const std::vector<std::uint32_t>& nodes,
                                     const std::vector<std::uint32_t>& edges) const {
    WyvoRoute route;
    const auto& g = *graph_;
    double running = 0;
    WyvoPathPerFloorPtr leg;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto u = nodes[i];
        const auto map = g.mapOf(u);
        if (i > 0) {
            const auto& e = g.edge(edges[i - 1]);
            running += e.pixelLength;
            // The edge's cost is added before the map-change check, so a crossing edge counts
            // toward the leg it leaves. For nodes on maps A, A, B, leg A gets both edge costs, and
            // leg B starts at node 2.
            leg->cost += e.cost;
            if (g.mapOf(nodes[i - 1]) != map) {
                // The leg being closed records the path type of the edge that left its map, or
                // nullptr for an index outside the table.
                leg->mover = e.pathType < pathTypeByIndex_.size() ? pathTypeByIndex_[e.pathType] : nullptr;
                leg = nullptr;
            }
        }
        if (!leg) {
            leg = std::make_shared<WyvoPathPerFloor>();
            leg->mapId = g.mapIdOf(map);
            route.push_back(leg);
        }
        auto node = std::make_shared<WyvoPathNode>();
        node->nodeId = g.idOf(u);
        node->x = g.xOf(u);
        node->y = g.yOf(u);
        node->z = g.levelOf(map);
        node->mapId = g.mapIdOf(map);
        // The distance counts from the route start, not from the start of the leg.
        node->distance = running;
        // Lists every edge that edgesOf yields for u, by target waypoint id and pixel length.
        for (auto [e, end] = g.edgesOf(u); e != end; ++e) node->neighbors.push_back({g.idOf(e->to), e->pixelLength});
        leg->points.push_back(node);
        leg->mapPoints.emplace_back(node->x, node->y, static_cast<double>(node->mapId));
        // The leg's pixel and mm distances are rewritten at each node, so they end as the route's
        // running total at the leg's last node.
        leg->pixelDistance = static_cast<float>(running);
        const auto& mapRecord = map < mapByIndex_.size() ? mapByIndex_[map] : nullptr;
        // A map without a scale, or one outside the table, gives a mm distance of 0.
        const double mm = mapRecord && mapRecord->mmPerPixel ? *mapRecord->mmPerPixel : 0;
        leg->mmDistance = static_cast<float>(running * mm);
    }
    return route;
}

WyvoRoute WyvoActiveVenue::wayfind(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                                   std::int64_t accessibility) const {
    // Gives an empty route for no graph, a null waypoint, a waypoint without an id, an id unknown
    // to the graph, or no path.
    if (!graph_ || !from || !to || !from->id || !to->id) return {};
    const auto a = graph_->indexOf(*from->id);
    const auto b = graph_->indexOf(*to->id);
    if (a == WyvoRouteGraph::kNone || b == WyvoRouteGraph::kNone) return {};
    auto path = graph_->search(a, b, accessibility);
    if (!path) return {};
    return makeRoute(path->nodes, path->edges);
}

void WyvoActiveVenue::wayfind(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to, const ns::Dict& options,
                              std::int64_t accessibility, AlternativesHandler completionHandler) const {
    WyvoRoute best;
    std::vector<WyvoRoute> alternatives;
    const auto a = graph_ && from && from->id ? graph_->indexOf(*from->id) : WyvoRouteGraph::kNone;
    const auto b = graph_ && to && to->id ? graph_->indexOf(*to->id) : WyvoRouteGraph::kNone;
    if (a != WyvoRouteGraph::kNone && b != WyvoRouteGraph::kNone) {
        if (auto path = graph_->search(a, b, accessibility)) {
            best = makeRoute(path->nodes, path->edges);
            // The count is clamped to 0..5. With 0, the loop below never runs.
            const int wanted = options.contains("maxAlternatives")
                                   ? std::clamp(options.getInt("maxAlternatives"), 0, 5)
                                   : 2;
            double stretch = options.contains("maxStretch") ? options.getDouble("maxStretch") : 1.5;
            // The negated test also catches NaN, so any value below 1, or not a number, becomes 1.
            if (!(stretch >= 1)) stretch = 1;
            // Penalty method: make the edges of every route found dearer and search again; keep a result
            // that differs enough from the routes kept and is not much dearer than the best.
            std::vector<float> factors(graph_->edgeCount(), 1.0f);
            std::vector<std::vector<std::uint32_t>> kept{path->nodes};
            auto penalise = [&](const WyvoRouteGraph::Path& p) {
                for (std::size_t i = 0; i + 1 < p.nodes.size(); ++i) {
                    for (auto [u, v] : {std::pair{p.nodes[i], p.nodes[i + 1]}, std::pair{p.nodes[i + 1], p.nodes[i]}}) {
                        auto [e, end] = graph_->edgesOf(u);
                        // The edge's slot in factors is its offset from edge 0, so edgesOf must
                        // return pointers into the graph's single edge array.
                        const auto base = static_cast<std::uint32_t>(e - &graph_->edge(0));
                        for (auto k = base; e != end; ++e, ++k) {
                            // Factors multiply each time an edge is on a found route. An edge on
                            // three routes weighs 1.5^3 = 3.375 times its base.
                            if (e->to == v) factors[k] *= 1.5f;
                        }
                    }
                }
            };
            penalise(*path);
            // At most three searches per wanted alternative are tried, so rejected results cannot
            // loop forever.
            for (int attempt = 0; attempt < wanted * 3 && static_cast<int>(alternatives.size()) < wanted; ++attempt) {
                auto alt = graph_->search(a, b, accessibility, &factors);
                if (!alt) break;
                // Rejected results are penalised too, so the next search is pushed away from them.
                penalise(*alt);
                // With a best cost of 100 and a stretch of 1.5, any result dearer than 150 is
                // dropped.
                if (alt->cost > path->cost * stretch) continue;
                std::unordered_set<std::uint32_t> nodes(alt->nodes.begin(), alt->nodes.end());
                bool distinct = true;
                for (const auto& k : kept) {
                    std::size_t shared = 0;
                    for (auto v : k) shared += nodes.count(v);
                    // A result is too similar when the shared nodes exceed 80% of the shorter
                    // list. With 10 kept nodes, 12 new nodes and 9 shared, 90 > 80, so it is
                    // rejected.
                    if (shared * 10 > std::min(k.size(), alt->nodes.size()) * 8) distinct = false;
                }
                if (!distinct) continue;
                kept.push_back(alt->nodes);
                alternatives.push_back(makeRoute(alt->nodes, alt->edges));
            }
        }
    }
    // The search work is still done when there is no handler; only the delivery is skipped.
    if (!completionHandler) return;
    // The handler is posted even when nothing was found, with an empty best route and no
    // alternatives.
    ns::MainQueue::async([handler = std::move(completionHandler), best = std::move(best),
                          alternatives = std::move(alternatives)]() mutable {
        handler(std::move(best), std::move(alternatives));
    });
}

}  // namespace wyvo
