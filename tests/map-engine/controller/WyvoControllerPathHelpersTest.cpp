/*
 * Checks two route helpers on hand-made data. reCalculateDistance fills running distances into
 * path nodes and legs. addWayfindSubLayer and clearWayfindingPathForRoutes put shape layers on a
 * map's wayfind layer and later strip only the tagged ones. graphNode and graphLeg build nodes and
 * legs with just ids, positions, neighbours and map ids set.
 */
#include <gtest/gtest.h>

#include "map-engine/controller/WyvoControllerPathHelpers.hpp"

namespace wyvo {
namespace {

// Each neighbour entry pairs a node id with an edge length.
WyvoPathNodePtr graphNode(std::int64_t id, double x, double y, std::vector<WyvoNodeNeighbor> neighbors = {}) {
    auto n = std::make_shared<WyvoPathNode>();
    n->nodeId = id;
    n->x = x;
    n->y = y;
    n->neighbors = std::move(neighbors);
    return n;
}

WyvoPathPerFloorPtr graphLeg(std::int64_t mapId, std::vector<WyvoPathNodePtr> points) {
    auto l = std::make_shared<WyvoPathPerFloor>();
    l->mapId = mapId;
    l->points = std::move(points);
    return l;
}

TEST(WyvoControllerPathHelpersTest, distances_run_on_across_legs_from_edge_lengths_or_straight_steps) {
    WyvoCollection<WyvoMap> maps;
    for (std::int64_t id : {1, 2}) {
        auto m = std::make_shared<WyvoMap>();
        m->id = id;
        m->mmPerPixel = 10;
        maps.add(m);
    }
    // Leg 1: 1 -(30 by the graph)- 2, then 2 to 3 straight (10 px, not neighbours). Leg 2: 25 px by the
    // graph.
    auto first = graphLeg(1, {graphNode(1, 0, 0, {{2, 30}}), graphNode(2, 0, 25), graphNode(3, 10, 25)});
    auto second = graphLeg(2, {graphNode(11, 0, 0, {{12, 25}}), graphNode(12, 0, 25)});
    // Node 2 takes the 30 of its edge from node 1, not its 25 px geometric gap. Node 3 is not a
    // neighbour of 2, so it adds the straight 10 px, giving 40. Leg 2 starts at 40 and adds its 25
    // to reach 65. mmDistance multiplies by the mmPerPixel of 10.
    WyvoControllerPathHelpers::reCalculateDistance({first, second}, maps);

    EXPECT_FLOAT_EQ(first->points[1]->distance, 30);
    EXPECT_FLOAT_EQ(first->pixelDistance, 40);
    EXPECT_FLOAT_EQ(first->mmDistance, 400);
    EXPECT_FLOAT_EQ(second->points[0]->distance, 40);
    EXPECT_FLOAT_EQ(second->pixelDistance, 65);
    EXPECT_FLOAT_EQ(second->mmDistance, 650);
}

TEST(WyvoControllerPathHelpersTest, clearing_routes_removes_only_optimal_and_alternative_layers) {
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 100, 100), 1);
    auto plain = std::make_shared<ca::ShapeLayer>();
    auto optimal = std::make_shared<ca::ShapeLayer>();
    optimal->setValue(kRouteKey, std::string("optimal"));
    auto alternative = std::make_shared<ca::ShapeLayer>();
    alternative->setValue(kRouteKey, std::string("alternative"));
    // Each pair names a shape layer and the map it belongs on.
    WyvoControllerPathHelpers::addWayfindSubLayer({{plain, map}, {optimal, map}, {alternative, map}});
    auto wayfind = map->getLayerWithName(kWayfindLayerName);
    ASSERT_NE(wayfind, nullptr) << "made when missing";
    EXPECT_FALSE(wayfind->isUserInteractionEnabled());
    ASSERT_EQ(wayfind->layer()->sublayers().size(), 3u);

    auto steps = map->generateNewMapLayerWithName(std::string(kDrawPathWithInstrLayerName));
    map->addNewMapLayer(steps);
    // A null entry sits beside the real map. The untagged layer survives, while both tagged layers
    // and the step-instruction layer go.
    WyvoControllerPathHelpers::clearWayfindingPathForRoutes({map, nullptr});
    EXPECT_EQ(wayfind->layer()->sublayers(), std::vector<ca::LayerRef>{plain});
    EXPECT_EQ(map->getLayerWithName(kDrawPathWithInstrLayerName), nullptr);
}

}  // namespace
}  // namespace wyvo
