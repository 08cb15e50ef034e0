#pragma once
// The venue's walking graph in compact form, and the A* search over it.
//
// Nodes are waypoints, edges the walkable segments of the maps (both directions) and the floor
// changes of the movers. Costs are metres: a segment costs its length in pixels times the map's
// metres per pixel, a floor change the mover's cost per floor crossed. The estimate toward a target
// on another map is the straight distance to the nearest floor-change node of the node's map, plus the
// cheapest floor change, plus the straight distance from the target to the nearest floor-change node
// of its map; on the target's map it is the smaller of the straight distance and the same bound with a
// second floor change (a way may leave the map and come back). It never overestimates and is
// consistent, so the first route found is the cheapest.
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wyvo {

class WyvoRouteGraph {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    struct Edge {
        std::uint32_t to = 0;
        float cost = 0;         // metres
        float pixelLength = 0;  // map pixels; 0 between maps
        std::uint32_t pathType = 0;
    };
    struct Path {
        std::vector<std::uint32_t> nodes;
        std::vector<std::uint32_t> edges;  // edges[i] leads from nodes[i] to nodes[i + 1]
        float cost = 0;
    };

    // Building. Maps and path types first, then nodes, then edges; finish() before searching.
    std::uint32_t addMap(std::int64_t mapId, double metresPerPixel, double level);
    std::uint32_t addPathType(std::int64_t accessibility);
    // Returns kNone for a duplicate id.
    std::uint32_t addNode(std::int64_t waypointId, std::uint32_t map, double x, double y);
    // An edge in both directions. cost < 0: the planar length times the map's scale.
    void addEdge(std::uint32_t a, std::uint32_t b, std::uint32_t pathType, double cost = -1);
    void finish();

    std::size_t nodeCount() const { return ids_.size(); }
    std::size_t edgeCount() const { return edges_.size(); }
    std::uint32_t indexOf(std::int64_t waypointId) const;
    std::int64_t idOf(std::uint32_t node) const { return ids_[node]; }
    std::uint32_t mapOf(std::uint32_t node) const { return nodeMap_[node]; }
    double xOf(std::uint32_t node) const { return x_[node]; }
    double yOf(std::uint32_t node) const { return y_[node]; }
    std::int64_t mapIdOf(std::uint32_t map) const { return mapIds_[map]; }
    double levelOf(std::uint32_t map) const { return mapLevels_[map]; }
    // The edges out of a node.
    std::pair<const Edge*, const Edge*> edgesOf(std::uint32_t node) const {
        return {edges_.data() + edgeStart_[node], edges_.data() + edgeStart_[node + 1]};
    }
    const Edge& edge(std::uint32_t index) const { return edges_[index]; }

    // Connected groups of nodes, ignoring direction, path types and blocks; largest first.
    std::vector<std::vector<std::uint32_t>> components() const;

    // Blocking (kept until unblocked).
    void blockEdge(std::uint32_t a, std::uint32_t b, bool block);
    void blockEntry(std::uint32_t node, bool block);
    void blockExit(std::uint32_t node, bool block);

    // The cheapest route, or nothing. Path types whose accessibility is above the level are left out.
    // factors (optional, one per edge, each >= 1) make edges dearer, for alternatives.
    std::optional<Path> search(std::uint32_t from, std::uint32_t to, std::int64_t accessibility,
                               const std::vector<float>* factors = nullptr) const;

private:
    float estimate(std::uint32_t node, std::uint32_t target, float arrival) const;
    bool edgeBlocked(std::uint32_t a, std::uint32_t b) const;

    std::vector<std::int64_t> ids_;
    std::unordered_map<std::int64_t, std::uint32_t> index_;
    std::vector<std::uint32_t> nodeMap_;
    std::vector<double> x_, y_;
    std::vector<std::int64_t> mapIds_;
    std::vector<double> mapScale_, mapLevels_;
    std::vector<std::int64_t> pathTypeAccess_;

    struct PendingEdge {
        std::uint32_t a, b, pathType;
        float cost, length;
    };
    std::vector<PendingEdge> pending_;
    std::vector<std::uint32_t> edgeStart_;
    std::vector<Edge> edges_;

    // Floor-change nodes per map, for the estimate; maps with very many use the cheapest change only.
    std::vector<std::vector<std::uint32_t>> connectors_;
    std::vector<float> toChange_;  // per node: the least walk to a floor change of its map, or infinity
    float cheapestChange_ = 0;

    std::vector<std::uint8_t> blockedEntry_, blockedExit_, hasBlockedEdge_;
    std::set<std::pair<std::uint32_t, std::uint32_t>> blockedEdges_;

    // Search scratch, reused between searches.
    mutable std::mutex scratchMutex_;
    mutable std::vector<float> g_;
    mutable std::vector<std::uint32_t> parentEdge_, parent_;
    mutable std::vector<std::uint32_t> seen_, closed_;
    mutable std::uint32_t generation_ = 0;
    mutable std::vector<std::pair<float, std::uint32_t>> heap_;
};

}  // namespace wyvo
