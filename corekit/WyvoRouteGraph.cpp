/*
 * Builds the venue's walking graph in compressed adjacency form and runs A* over it. Callers add
 * maps, path types, nodes and edges. finish() then turns the pending edge list into per-node edge
 * ranges, collects each map's floor-change nodes, precomputes each node's walk to the nearest one,
 * and sizes the search scratch. search() reads that precomputed data and the block flags. It
 * reuses the scratch arrays under a mutex and tells fresh entries from stale ones by a generation
 * counter instead of clearing them. components() and the block setters work on the finished edge
 * ranges.
 */
#include "corekit/WyvoRouteGraph.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace wyvo {

namespace {
constexpr std::size_t kMaxConnectorsForEstimate = 32;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
}  // namespace

std::uint32_t WyvoRouteGraph::addMap(std::int64_t mapId, double metresPerPixel, double level) {
    mapIds_.push_back(mapId);
    // A scale that is not positive falls back to 0.01 metres per pixel, so segment costs always
    // use a positive scale.
    mapScale_.push_back(metresPerPixel > 0 ? metresPerPixel : 0.01);
    mapLevels_.push_back(level);
    return static_cast<std::uint32_t>(mapIds_.size() - 1);
}

std::uint32_t WyvoRouteGraph::addPathType(std::int64_t accessibility) {
    pathTypeAccess_.push_back(accessibility);
    return static_cast<std::uint32_t>(pathTypeAccess_.size() - 1);
}

std::uint32_t WyvoRouteGraph::addNode(std::int64_t waypointId, std::uint32_t map, double x, double y) {
    // emplace leaves the index untouched for an id it already holds, so a duplicate waypoint adds
    // no node and the caller gets kNone. On success the new index is the node count before the
    // push.
    auto [it, inserted] = index_.emplace(waypointId, static_cast<std::uint32_t>(ids_.size()));
    if (!inserted) return kNone;
    ids_.push_back(waypointId);
    nodeMap_.push_back(map);
    x_.push_back(x);
    y_.push_back(y);
    return it->second;
}

void WyvoRouteGraph::addEdge(std::uint32_t a, std::uint32_t b, std::uint32_t pathType, double cost) {
    // Out-of-range indexes, such as kNone from a failed lookup, and self-loops are dropped without
    // notice.
    if (a >= ids_.size() || b >= ids_.size() || a == b) return;
    float length = 0;
    // Pixel length exists only within one map; an edge between maps keeps length 0. Example: (0,0)
    // to (3,4) gives length 5, and with scale 0.01 the default cost is 0.05 metres.
    if (nodeMap_[a] == nodeMap_[b]) length = static_cast<float>(std::hypot(x_[b] - x_[a], y_[b] - y_[a]));
    // A negative cost asks for the default: the length times the scale within a map, and 0 between
    // maps.
    if (cost < 0) cost = nodeMap_[a] == nodeMap_[b] ? length * mapScale_[nodeMap_[a]] : 0;
    pending_.push_back({a, b, pathType, static_cast<float>(cost), length});
}

void WyvoRouteGraph::finish() {
    const std::size_t n = ids_.size();
    // Counting sort into per-node ranges. edgeStart_[u + 1] first counts u's edges, with each edge
    // counted at both ends. The prefix sum then turns the counts into start offsets, so node u's
    // edges occupy [edgeStart_[u], edgeStart_[u + 1]). Example: edges 0-1 and 1-2 with three nodes
    // give counts [0,1,2,1] and offsets [0,1,3,4].
    edgeStart_.assign(n + 1, 0);
    for (const auto& e : pending_) {
        ++edgeStart_[e.a + 1];
        ++edgeStart_[e.b + 1];
    }
    for (std::size_t i = 0; i < n; ++i) edgeStart_[i + 1] += edgeStart_[i];
    edges_.assign(edgeStart_[n], Edge{});
    // fill holds each node's next free slot. Every pending edge is written twice, once from each
    // end, which makes every edge walkable both ways.
    std::vector<std::uint32_t> fill(edgeStart_.begin(), edgeStart_.end() - 1);
    for (const auto& e : pending_) {
        edges_[fill[e.a]++] = {e.b, e.cost, e.length, e.pathType};
        edges_[fill[e.b]++] = {e.a, e.cost, e.length, e.pathType};
    }
    // The pending list has been copied into edges_, and shrink_to_fit releases its memory.
    pending_.clear();
    pending_.shrink_to_fit();

    connectors_.assign(mapIds_.size(), {});
    cheapestChange_ = kInfinity;
    // A connector is any node with an edge to another map. The cheapest such edge, with negative
    // costs clamped to 0, bounds every floor change from below.
    for (std::uint32_t u = 0; u < n; ++u) {
        bool connector = false;
        for (auto [e, end] = edgesOf(u); e != end; ++e) {
            if (nodeMap_[e->to] != nodeMap_[u]) {
                connector = true;
                cheapestChange_ = std::min(cheapestChange_, std::max(0.0f, e->cost));
            }
        }
        if (connector) connectors_[nodeMap_[u]].push_back(u);
    }
    // When there are no floor changes at all, the change term becomes 0 rather than infinity.
    // toChange_ stays infinite, and search() then treats any target on another map as unreachable.
    if (cheapestChange_ == kInfinity) cheapestChange_ = 0;

    // The least walk from each node to a floor change of its map (infinite when its map has none).
    toChange_.assign(n, kInfinity);
    for (std::uint32_t u = 0; u < n; ++u) {
        const auto& connectors = connectors_[nodeMap_[u]];
        if (connectors.empty()) continue;
        // Past this many connectors the nearest-connector scan is skipped and 0 is used. That
        // still never overestimates, and it avoids a scan per node.
        if (connectors.size() > kMaxConnectorsForEstimate) {
            toChange_[u] = 0;
            continue;
        }
        double best = std::numeric_limits<double>::infinity();
        // Straight pixel distance to the nearest connector of the same map, converted to metres by
        // that map's scale.
        for (auto c : connectors) best = std::min(best, std::hypot(x_[c] - x_[u], y_[c] - y_[u]));
        toChange_[u] = static_cast<float>(best * mapScale_[nodeMap_[u]]);
    }

    // Block flags and search scratch are sized to the node count. finish() also drops every block,
    // and generation 0 marks every scratch entry stale.
    blockedEntry_.assign(n, 0);
    blockedExit_.assign(n, 0);
    hasBlockedEdge_.assign(n, 0);
    blockedEdges_.clear();
    g_.assign(n, 0);
    parentEdge_.assign(n, kNone);
    parent_.assign(n, kNone);
    seen_.assign(n, 0);
    closed_.assign(n, 0);
    generation_ = 0;
}

std::uint32_t WyvoRouteGraph::indexOf(std::int64_t waypointId) const {
    auto it = index_.find(waypointId);
    return it == index_.end() ? kNone : it->second;
}

// Iterative depth-first flood fill over the finished edge ranges. label holds each node's group
// and is set when the node is pushed, so no node is pushed twice. Groups are opened in order of
// their lowest node index, and stable_sort keeps that order among groups of equal size.
std::vector<std::vector<std::uint32_t>> WyvoRouteGraph::components() const {
    const std::size_t n = ids_.size();
    std::vector<std::uint32_t> label(n, kNone);
    std::vector<std::vector<std::uint32_t>> groups;
    std::vector<std::uint32_t> stack;
    for (std::uint32_t s = 0; s < n; ++s) {
        if (label[s] != kNone) continue;
        const auto group = static_cast<std::uint32_t>(groups.size());
        groups.emplace_back();
        label[s] = group;
        stack.push_back(s);
        while (!stack.empty()) {
            const auto u = stack.back();
            stack.pop_back();
            groups.back().push_back(u);
            for (auto [e, end] = edgesOf(u); e != end; ++e) {
                if (label[e->to] == kNone) {
                    label[e->to] = group;
                    stack.push_back(e->to);
                }
            }
        }
    }
    std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return groups;
}

// Blocks are keyed by the ordered pair, so blocking a-b also blocks b-a. hasBlockedEdge_ is left
// set on unblocking; it only tells search() which nodes need the set lookup.
void WyvoRouteGraph::blockEdge(std::uint32_t a, std::uint32_t b, bool block) {
    if (a >= ids_.size() || b >= ids_.size()) return;
    const auto key = std::minmax(a, b);
    if (block) {
        blockedEdges_.insert(key);
        hasBlockedEdge_[a] = hasBlockedEdge_[b] = 1;
    } else {
        blockedEdges_.erase(key);
    }
}

// An entry block stops the search from stepping onto the node.
void WyvoRouteGraph::blockEntry(std::uint32_t node, bool block) {
    if (node < ids_.size()) blockedEntry_[node] = block ? 1 : 0;
}

// An exit block lets the search reach and close the node but not leave it, so the node can still
// be a target.
void WyvoRouteGraph::blockExit(std::uint32_t node, bool block) {
    if (node < ids_.size()) blockedExit_[node] = block ? 1 : 0;
}

bool WyvoRouteGraph::edgeBlocked(std::uint32_t a, std::uint32_t b) const {
    return blockedEdges_.count(std::minmax(a, b)) > 0;
}

float WyvoRouteGraph::estimate(std::uint32_t node, std::uint32_t target, float arrival) const {
    // Any way to a target on another map walks to a floor change, changes floors at least once and walks
    // from where it enters the target's map. A way on the target's own map may also leave it and come
    // back (floors drawn in frames of their own, movers that cost nothing): then it changes floors at
    // least twice. The smaller of the straight line and that bound never overestimates, and neither
    // grows by more than a step costs, so a node once closed is never reached cheaper later.
    const float away = toChange_[node] + cheapestChange_ + arrival;
    if (nodeMap_[node] != nodeMap_[target]) return away;
    const double dx = x_[target] - x_[node], dy = y_[target] - y_[node];
    const auto straight = static_cast<float>(std::sqrt(dx * dx + dy * dy) * mapScale_[nodeMap_[node]]);
    // Example: a node 10 m from its map's nearest connector, a cheapest change of 5 m and a target
    // 3 m from its map's nearest connector give 18 for a target on another map. On the target's
    // own map with a straight line of 30 m, the estimate is min(30, 18 + 5) = 23.
    return std::min(straight, away + cheapestChange_);
}

std::optional<WyvoRouteGraph::Path> WyvoRouteGraph::search(std::uint32_t from, std::uint32_t to,
                                                           std::int64_t accessibility,
                                                           const std::vector<float>* factors) const {
    const std::size_t n = ids_.size();
    // edgeStart_ has n + 1 entries only after finish(), so an unfinished graph finds nothing.
    if (from >= n || to >= n || edgeStart_.size() != n + 1) return std::nullopt;
    // When the start is the target, the result is a one-node path with no edges and cost 0,
    // returned before any block or accessibility check.
    if (from == to) return Path{{from}, {}, 0};

    // The scratch arrays are shared by every search on this graph, so concurrent searches take
    // turns here.
    std::lock_guard lock(scratchMutex_);
    // A new generation marks every seen_ and closed_ entry stale without touching them. Only when
    // the counter wraps to 0 are the arrays cleared and the count restarted at 1.
    if (++generation_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        std::fill(closed_.begin(), closed_.end(), 0);
        generation_ = 1;
    }
    const auto gen = generation_;
    auto& heap = heap_;
    heap.clear();
    // Min-heap on priority, with ties going to the lower node index, so equal-cost searches expand
    // in a repeatable order.
    auto later = [](const std::pair<float, std::uint32_t>& a, const std::pair<float, std::uint32_t>& b) {
        return a.first > b.first || (a.first == b.first && a.second > b.second);
    };

    g_[from] = 0;
    seen_[from] = gen;
    parentEdge_[from] = kNone;
    parent_[from] = kNone;
    // The least walk from where the target's map is entered to the target.
    const float arrival = toChange_[to];
    // A target on another map whose own map has no connector cannot be entered from anywhere.
    if (nodeMap_[from] != nodeMap_[to] && arrival == kInfinity) return std::nullopt;  // cannot be entered
    heap.emplace_back(estimate(from, to, arrival), from);
    bool found = false;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const auto u = heap.back().second;
        heap.pop_back();
        // A node may be queued several times with different priorities; only its first pop counts.
        // With a consistent estimate, that first pop carries its least cost.
        if (closed_[u] == gen) continue;
        closed_[u] = gen;
        if (u == to) {
            found = true;
            break;
        }
        if (blockedExit_[u]) continue;
        const float gu = g_[u];
        const bool checkEdges = hasBlockedEdge_[u] != 0;
        const auto begin = edgeStart_[u];
        const auto end = edgeStart_[u + 1];
        for (auto ei = begin; ei < end; ++ei) {
            const Edge& e = edges_[ei];
            const auto v = e.to;
            if (closed_[v] == gen) continue;
            // Path types whose required level is above the request's level are skipped.
            if (pathTypeAccess_[e.pathType] > accessibility) continue;
            if (blockedEntry_[v]) continue;
            if (checkEdges && edgeBlocked(u, v)) continue;
            // factors is indexed by edge slot, the same index kept in parentEdge_, so it needs
            // edgeCount() entries.
            const float cost = factors ? e.cost * (*factors)[ei] : e.cost;
            const float ng = gu + cost;
            // Only a strictly cheaper cost updates a node already reached in this search.
            if (seen_[v] == gen && ng >= g_[v]) continue;
            const float h = estimate(v, to, arrival);
            // An infinite estimate means the target cannot be reached through v, so v is not
            // queued.
            if (h == kInfinity) continue;
            seen_[v] = gen;
            g_[v] = ng;
            parent_[v] = u;
            parentEdge_[v] = ei;
            heap.emplace_back(ng + h, v);
            std::push_heap(heap.begin(), heap.end(), later);
        }
    }
    if (!found) return std::nullopt;

    Path path;
    // Walks parents back from the target. The start has kNone as both parent and parent edge, so
    // it adds a node but no edge. The cost is summed from the plain edge costs, so with factors it
    // is the route's real cost, not the penalised one.
    for (auto v = to; v != kNone; v = parent_[v]) {
        path.nodes.push_back(v);
        if (parentEdge_[v] != kNone) path.edges.push_back(parentEdge_[v]);
    }
    std::reverse(path.nodes.begin(), path.nodes.end());
    std::reverse(path.edges.begin(), path.edges.end());
    for (auto ei : path.edges) path.cost += edges_[ei].cost;
    return path;
}

}  // namespace wyvo
