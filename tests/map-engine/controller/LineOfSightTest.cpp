#include <gtest/gtest.h>

#include "map-engine/controller/LineOfSight.hpp"
#include "map-engine/controller/WyvoControllerKitUtils.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

// A floor map (id 1, 400 x 400) holding closed wall outlines of class "Walls".
struct WallMap {
    std::shared_ptr<WyvoBaseLayer> map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 400, 400), 1);
    std::vector<ShapeRef> walls;

    explicit WallMap(const std::vector<std::vector<cg::Point>>& outlines) {
        std::vector<ShapeRef> shapes;
        for (const auto& outline : outlines) {
            auto polygon = WyvoControllerKitUtils::getPolygonFromPoints(outline);
            polygon->className = "Walls";
            shapes.push_back(polygon);
        }
        walls = shapes;
        ns::LogCapture quiet;
        map->applyArrayOfShapes(shapes, [](std::optional<ns::Error>) {});
    }
};

WyvoPathNodePtr node(double x, double y, std::int64_t mapId = 1) {
    auto n = std::make_shared<WyvoPathNode>();
    n->x = x;
    n->y = y;
    n->mapId = mapId;
    return n;
}

std::vector<cg::Point> box(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

TEST(LineOfSightTest, segments_intersect_only_when_they_share_a_point_and_are_not_parallel) {
    struct Case {
        const char* what;
        Segment a, b;
        bool expected;
    };
    const Case cases[] = {
        {"crossing", {{0, 0}, {10, 10}}, {{0, 10}, {10, 0}}, true},
        {"touching at end points", {{0, 0}, {5, 5}}, {{5, 5}, {10, 0}}, true},
        {"one ending on the other", {{0, 0}, {10, 0}}, {{5, 0}, {5, 8}}, true},
        {"apart", {{0, 0}, {4, 4}}, {{6, 0}, {10, -4}}, false},
        {"parallel", {{0, 0}, {10, 0}}, {{0, 1}, {10, 1}}, false},
        {"collinear overlapping", {{0, 0}, {10, 0}}, {{5, 0}, {15, 0}}, false},
        {"would cross beyond an end", {{0, 0}, {4, 0}}, {{5, -1}, {5, 1}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineOfSight::doLinesIntersectWith(c.a, c.b), c.expected) << c.what;
        EXPECT_EQ(LineOfSight::doLinesIntersectWith(c.b, c.a), c.expected) << c.what << " (swapped)";
    }
}

TEST(LineOfSightTest, an_obstacle_hides_what_is_behind_it) {
    WallMap room({box(100, 100, 100, 100)});
    const LineOfSight sight;
    EXPECT_FALSE(sight.castForLineOfSightWithLine({node(0, 150), node(300, 150)}, room.walls));
    EXPECT_FALSE(sight.castForLineOfSightWithLine({node(100, 100), node(200, 200)}, room.walls))
        << "corner to opposite corner goes through";
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 50), node(300, 50)}, room.walls)) << "passes above";
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 150), node(150, 150)}, room.walls))
        << "ends inside the room: one crossing";
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 150, 2), node(300, 150, 2)}, room.walls))
        << "walls of another map";
}

TEST(LineOfSightTest, a_wall_is_visible_along_its_length) {
    WallMap wall({box(0, 100, 300, 10)});
    const LineOfSight sight;
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(20, 100), node(280, 100)}, wall.walls));
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 90), node(300, 90)}, wall.walls));
    EXPECT_FALSE(sight.castForLineOfSightWithLine({node(150, 50), node(150, 150)}, wall.walls));
}

TEST(LineOfSightTest, a_diagonal_from_a_corner_is_not_blocked) {
    WallMap room({box(100, 100, 100, 100)});
    const LineOfSight sight;
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(100, 100), node(0, 0)}, room.walls));
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 200), node(200, 0)}, room.walls))
        << "grazes the corner (100, 100) only";
}

}  // namespace
}  // namespace wyvo
