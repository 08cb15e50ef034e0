#pragma once
// The venue's wayfinding grid as callers see it: nodes by waypoint id, and blocks on edges, entries and
// exits that later route searches honour until they are lifted.
#include <cstdint>
#include <memory>

namespace wyvo {

class WyvoRouteGraph;

struct WyvoGridNode {
    std::int64_t id = 0;      // the waypoint id
    std::uint32_t index = 0;  // the node's place in the graph
};

class WyvoASGrid {
public:
    explicit WyvoASGrid(std::shared_ptr<WyvoRouteGraph> graph) : graph_(std::move(graph)) {}

    // The node of the waypoint, or nullptr when the venue has no such waypoint.
    std::shared_ptr<WyvoGridNode> getNodeById(std::int64_t waypointId) const;
    // A null node does nothing. An edge block closes both directions.
    void shouldBlockEdgeBetweenNode(const std::shared_ptr<WyvoGridNode>& a, const std::shared_ptr<WyvoGridNode>& b,
                                    bool block);
    void shouldBlockEntryToNode(const std::shared_ptr<WyvoGridNode>& node, bool block);
    void shouldBlockExitFromNode(const std::shared_ptr<WyvoGridNode>& node, bool block);

private:
    std::shared_ptr<WyvoRouteGraph> graph_;
};

}  // namespace wyvo
