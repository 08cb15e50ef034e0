/*
 * Turns waypoint ids into grid nodes that carry the route graph's node index, and forwards edge,
 * entry and exit blocks on those nodes to the shared route graph. With no graph, or with a null
 * node, every call does nothing.
 */
#include "corekit/WyvoASGrid.hpp"

#include "corekit/WyvoRouteGraph.hpp"

namespace wyvo {

std::shared_ptr<WyvoGridNode> WyvoASGrid::getNodeById(std::int64_t waypointId) const {
    if (!graph_) return nullptr;
    const auto index = graph_->indexOf(waypointId);
    if (index == WyvoRouteGraph::kNone) return nullptr;
    // Each call makes a fresh node, so two look-ups of one waypoint give different pointers with
    // the same index.
    return std::make_shared<WyvoGridNode>(WyvoGridNode{waypointId, index});
}

void WyvoASGrid::shouldBlockEdgeBetweenNode(const std::shared_ptr<WyvoGridNode>& a,
                                            const std::shared_ptr<WyvoGridNode>& b, bool block) {
    if (graph_ && a && b) graph_->blockEdge(a->index, b->index, block);
}

void WyvoASGrid::shouldBlockEntryToNode(const std::shared_ptr<WyvoGridNode>& node, bool block) {
    if (graph_ && node) graph_->blockEntry(node->index, block);
}

void WyvoASGrid::shouldBlockExitFromNode(const std::shared_ptr<WyvoGridNode>& node, bool block) {
    if (graph_ && node) graph_->blockExit(node->index, block);
}

}  // namespace wyvo
