/*
 * Tests LineOfSight: its segment test doLinesIntersectWith, and castForLineOfSightWithLine, which
 * says whether a two-node sight line is clear of a list of wall shapes. WallMap turns point
 * outlines into closed polygons of class "Walls" and applies them to a 400 x 400 base layer of map
 * 1. node builds path nodes on map 1 unless told otherwise, and box gives a rectangle's corners.
 * Table-driven cases cover crossings, grazes, walls seen along their length, touching and nested
 * rooms, walls with no area, and several path-data spellings of one room.
 */
#include <gtest/gtest.h>

#include "map-engine/controller/LineOfSight.hpp"
#include "map-engine/controller/WyvoControllerKitUtils.hpp"
#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

// A floor map (id 1, 400 x 400) holding closed wall outlines of class "Walls".
struct WallMap {
    // Map id 1 matches node's default mapId; nodes on another map see through these walls, as the
    // test of map 2 shows.
    std::shared_ptr<WyvoBaseLayer> map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 400, 400), 1);
    std::vector<ShapeRef> walls;

    // The polygons are both applied to the layer and kept in walls, so the cast receives the same
    // shape objects that the layer holds.
    explicit WallMap(const std::vector<std::vector<cg::Point>>& outlines) {
        std::vector<ShapeRef> shapes;
        for (const auto& outline : outlines) {
            auto polygon = WyvoControllerKitUtils::getPolygonFromPoints(outline);
            polygon->className = "Walls";
            shapes.push_back(polygon);
        }
        walls = shapes;
        // Captures log output while the shapes are applied, so it is not printed.
        ns::LogCapture quiet;
        // Any error from applying the shapes is ignored.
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

// Corners run around the outline, e.g. box(100, 100, 100, 100) gives (100, 100), (200, 100), (200,
// 200), (100, 200).
std::vector<cg::Point> box(double x, double y, double w, double h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Every case is also checked with its segments swapped, so the answer must not depend on argument
// order.
TEST(LineOfSightTest, segments_intersect_only_when_they_share_a_point_and_are_not_parallel) {
    struct Case {
        const char* what;
        Segment a, b;
        bool expected;
    };
    // Touching end points count as an intersection, but parallel and collinear overlapping
    // segments do not, even where the collinear ones share a stretch.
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

// The room spans 100..200 on both axes: the line at y = 150 from x = 0 to 300 crosses x = 100 and
// x = 200 and is blocked, while stopping at x = 150 crosses once and stays clear.
TEST(LineOfSightTest, an_obstacle_hides_what_is_behind_it) {
    WallMap room({box(100, 100, 100, 100)});
    const LineOfSight sight;
    EXPECT_FALSE(sight.castForLineOfSightWithLine({node(0, 150), node(300, 150)}, room.walls));
    EXPECT_FALSE(sight.castForLineOfSightWithLine({node(100, 100), node(200, 200)}, room.walls))
        << "corner to opposite corner goes through";
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 50), node(300, 50)}, room.walls)) << "passes above";
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 150), node(150, 150)}, room.walls))
        << "ends inside the room: one crossing";
    // Same coordinates as the first blocked line, but the nodes are on map 2 and the walls on map
    // 1.
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 150, 2), node(300, 150, 2)}, room.walls))
        << "walls of another map";
}

// The wall spans y = 100..110: the first line lies on its top edge, the second runs 10 above it,
// and only the vertical line at x = 150 cuts through both long edges.
TEST(LineOfSightTest, a_wall_is_visible_along_its_length) {
    WallMap wall({box(0, 100, 300, 10)});
    const LineOfSight sight;
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(20, 100), node(280, 100)}, wall.walls));
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 90), node(300, 90)}, wall.walls));
    EXPECT_FALSE(sight.castForLineOfSightWithLine({node(150, 50), node(150, 150)}, wall.walls));
}

// Both lines meet the outline only at the corner (100, 100) and never enter the room.
TEST(LineOfSightTest, a_diagonal_from_a_corner_is_not_blocked) {
    WallMap room({box(100, 100, 100, 100)});
    const LineOfSight sight;
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(100, 100), node(0, 0)}, room.walls));
    EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 200), node(200, 0)}, room.walls))
        << "grazes the corner (100, 100) only";
}

// Each case: rooms drawn as closed outlines, one sight line, whether it is clear.
TEST(LineOfSightTest, a_sight_line_leaves_its_own_room_and_enters_its_target_room_but_passes_through_none) {
    struct Case {
        const char* what;
        std::vector<std::vector<cg::Point>> rooms;
        cg::Point from, to;
        bool clear;
    };
    const auto a = box(100, 100, 100, 100), b = box(200, 100, 100, 100);       // two rooms sharing x = 200
    const auto corridor = box(0, 100, 400, 100), inner = box(150, 120, 100, 60);  // a room in a corridor
    const auto left = box(100, 100, 100, 100), wall = box(200, 100, 20, 100), right = box(220, 100, 100, 100);
    const std::vector<cg::Point> bare = {{200, 50}, {200, 250}};  // a wall with no area
    // Traced: rooms a and b share x = 200, so 150 to 250 crosses that shared edge, which is
    // blocked; 150 to 350 also crosses x = 300 and is blocked; from (50, 150) in the corridor to
    // (200, 150) crosses only the inner room's x = 150 and is clear, but going on to 350 crosses x
    // = 250 too.
    const Case cases[] = {
        {"touching rooms: straight through the shared wall", {a, b}, {150, 150}, {250, 150}, false},
        {"touching rooms: out of the first into the open", {a, b}, {150, 150}, {150, 250}, true},
        {"touching rooms: from the open into the second", {a, b}, {250, 50}, {250, 150}, true},
        {"touching rooms: through the second and out again", {a, b}, {150, 150}, {350, 150}, false},
        {"touching rooms: along the shared wall", {a, b}, {200, 50}, {200, 250}, true},
        {"touching rooms: order of the outlines does not matter", {b, a}, {250, 150}, {150, 150}, false},
        {"room in a corridor: from the corridor into the room", {corridor, inner}, {50, 150}, {200, 150}, true},
        {"room in a corridor: along the corridor through the room", {corridor, inner}, {50, 150}, {350, 150},
         false},
        {"room in a corridor: out of the room and the corridor", {corridor, inner}, {200, 150}, {200, 50}, true},
        {"room in a corridor: out of the room along the corridor", {inner, corridor}, {200, 150}, {350, 150},
         true},
        {"wall between rooms: from room to room", {left, wall, right}, {150, 150}, {270, 150}, false},
        {"wall between rooms: into the wall itself", {left, wall, right}, {150, 150}, {210, 150}, false},
        {"wall between rooms: out of a room into the open", {left, wall, right}, {150, 150}, {150, 250}, true},
        {"bare wall: crossed", {bare}, {150, 150}, {250, 150}, false},
        {"bare wall: reached from one side", {bare}, {150, 150}, {200, 150}, true},
        {"bare wall: passed beyond its end", {bare}, {150, 20}, {250, 20}, true},
        {"start on an outline: through the room", {a}, {100, 150}, {250, 150}, false},
        {"start on an outline: into the room", {a}, {100, 150}, {150, 150}, true},
    };
    const LineOfSight sight;
    for (const auto& c : cases) {
        // A new WallMap is built for each case, so one case's outlines never stand in another's
        // way.
        WallMap map(c.rooms);
        EXPECT_EQ(sight.castForLineOfSightWithLine({node(c.from.x, c.from.y), node(c.to.x, c.to.y)}, map.walls),
                  c.clear)
            << c.what;
    }
}

// The four strings spell the same 100 x 100 room: bare pairs after M, explicit L, H and V, and
// relative lowercase moves; each must block both crossings and leave the line above clear.
TEST(LineOfSightTest, a_room_drawn_as_path_data_with_repeated_points_blocks_along_every_wall) {
    // Optimisers write a room as one move followed by bare coordinate pairs: each pair is a wall.
    for (const std::string data : {"M100 100 200 100 200 200 100 200z", "M100 100L200 100 200 200 100 200z",
                                   "M100 100H200V200H100z", "m100 100 100 0 0 100-100 0z"}) {
        // The room is built straight from path data with class "Walls" rather than from points, so
        // only the path parser shapes its outline.
        auto room = std::make_shared<wyvo::Path>(ns::Value(), "room", "Walls", ns::Dict{}, nullptr, data, false);
        auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 400, 400), 1);
        ns::LogCapture quiet;
        // Applied to a layer of map 1, the map of the nodes below.
        map->applyArrayOfShapes(std::vector<ShapeRef>{room}, [](std::optional<ns::Error>) {});
        const LineOfSight sight;
        const std::vector<ShapeRef> walls{room};
        EXPECT_FALSE(sight.castForLineOfSightWithLine({node(0, 150), node(300, 150)}, walls)) << data;
        EXPECT_FALSE(sight.castForLineOfSightWithLine({node(150, 0), node(150, 300)}, walls)) << data;
        EXPECT_TRUE(sight.castForLineOfSightWithLine({node(0, 50), node(300, 50)}, walls)) << data;
    }
}

}  // namespace
}  // namespace wyvo
