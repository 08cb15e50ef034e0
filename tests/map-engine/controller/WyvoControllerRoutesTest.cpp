// Route requests, straightening, grid blocks and route drawing on a small drawn venue.
#include <gtest/gtest.h>

#include <any>

#include "ControllerTestSupport.hpp"
#include "corekit/WyvoVenueLoader.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoControllerPathHelpers.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {
namespace {

// 1 px = 1 cm on maps 1 and 2; 1 px = 1 m on map 3.
//
//   map 1 (level 0), wall block W (50..150, 50..150)     map 2 (level 1), a far wall block at (0,0) 20x20
//
//   1 ------ 2 ------ 3                                   11 --- 12 --- 13
//       +------+      |                                                  |
//       |  W   |      4                                                  14
//       +------+      |                                                  |
//                     5 [elevator to 11]                                 15
//
//   1 (0,0) 2 (100,0) 3 (200,0) 4 (200,100) 5 (200,200)
//   11 (200,200) 12 (250,200) 13 (300,200) 14 (300,250) 15 (300,300)
//
//   map 3 (level 2), on its own: 21 (100,100) with targets 22 at 12 m, 23 and 24 at 7 m.
const char* kRouteVenue = R"({
  "id": 9, "name": "Routes",
  "pathTypes": [{"id": 1, "name": "Walkway"}, {"id": 3, "name": "Elevator", "accessibility": 0, "cost": 5}],
  "maps": [
    {"id": 1, "svg": "walls1.svg", "width": 400, "height": 400, "mmPerPixel": 10,
     "waypoints": [[1,0,0],[2,100,0],[3,200,0],[4,200,100],[5,200,200]],
     "paths": [[1,2],[2,3],[3,4],[4,5]]},
    {"id": 2, "svg": "walls2.svg", "width": 400, "height": 400, "mmPerPixel": 10,
     "waypoints": [[11,200,200],[12,250,200],[13,300,200],[14,300,250],[15,300,300]],
     "paths": [[11,12],[12,13],[13,14],[14,15]]},
    {"id": 3, "svg": "plain.svg", "width": 400, "height": 400, "mmPerPixel": 1000,
     "waypoints": [[21,100,100],[22,112,100],[23,100,107],[24,93,100]],
     "paths": [[21,22],[21,23],[21,24]]}
  ],
  "buildings": [{"id": 10, "floors": [{"id": 100, "level": 0, "mapId": 1}, {"id": 101, "level": 1, "mapId": 2},
                                      {"id": 102, "level": 2, "mapId": 3}]}],
  "connections": [{"pathTypeId": 3, "waypointIds": [5, 11]}]
})";

// Wraps a wall fragment in a 400 by 400 SVG with a full Floor rectangle. An empty fragment gives a
// map with no walls.
std::string svgWith(const std::string& wall) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 400\"><style>.Floor{fill:#EEEEEE;}"
           ".Walls{fill:#333333;}</style><rect class=\"Floor\" x=\"0\" y=\"0\" width=\"400\" "
           "height=\"400\"/>" +
           wall + "</svg>";
}

WyvoActiveVenuePtr loadRouteVenue() {
    ns::LogCapture quiet;  // map 3 is a separate part of the graph
    // Serves the three named SVGs and gives nullopt for anything else.
    auto files = [](const std::string& rel) -> std::optional<std::string> {
        if (rel == "walls1.svg")
            return svgWith("<rect class=\"Walls\" x=\"50\" y=\"50\" width=\"100\" height=\"100\"/>");
        if (rel == "walls2.svg")
            return svgWith("<rect class=\"Walls\" x=\"0\" y=\"0\" width=\"20\" height=\"20\"/>");
        if (rel == "plain.svg") return svgWith("");
        return std::nullopt;
    };
    return WyvoVenueLoader::load(kRouteVenue, files, "/bundle").venue;
}

// Node ids of a leg in walking order, for compact comparisons.
std::vector<std::int64_t> idsOf(const WyvoPathPerFloorPtr& leg) {
    std::vector<std::int64_t> ids;
    for (const auto& n : leg->points) ids.push_back(n->nodeId);
    return ids;
}

// Obstacle list naming the Walls layer; route() uses it by default.
const std::optional<std::vector<std::string>> kWalls = std::vector<std::string>{"Walls"};

class WyvoControllerRoutesTest : public testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Every route notification's userInfo is collected in posts, in order, so announcements
        // can be counted and read.
        ns::NotificationCenter::defaultCenter().addObserver(
            kControllerGenerateWaypathNotification,
            [this](const ns::Notification& n) { posts.push_back(n.userInfo); });
    }
    WyvoWaypointPtr waypoint(std::int64_t id) const {
        for (const auto& w : venue->getAllWaypoints())
            if (w->id == id) return w;
        return nullptr;
    }
    WyvoRoute route(std::int64_t from, std::int64_t to,
                    std::optional<std::vector<std::string>> obstacles = kWalls) {
        return controller->wayfindBetweenWaypoint(waypoint(from), waypoint(to), 100, obstacles);
    }
    // Null if the map could not be parsed; otherwise the map's layer looked up by
    // kWayfindLayerName.
    std::shared_ptr<MapLayer> wayfindLayer(std::int64_t mapId) {
        std::shared_ptr<WyvoBaseLayer> map;
        controller->checkParseMapWithId(mapId,
                                        [&](std::shared_ptr<WyvoBaseLayer> m, WyvoErrorPtr) { map = m; });
        return map ? map->getLayerWithName(kWayfindLayerName) : nullptr;
    }
    // Each sublayer is cast to a shape layer; one of another kind shows up as null.
    std::vector<ca::ShapeLayerRef> routeLayers(std::int64_t mapId) {
        std::vector<ca::ShapeLayerRef> out;
        for (const auto& l : wayfindLayer(mapId)->layer()->sublayers())
            out.push_back(std::dynamic_pointer_cast<ca::ShapeLayer>(l));
        return out;
    }

    WyvoActiveVenuePtr venue = loadRouteVenue();
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
    std::vector<ns::Dict> posts;
};

// Requests ---------------------------------------------------------------------------------------------

TEST_F(WyvoControllerRoutesTest,
       a_two_floor_route_is_straightened_around_walls_and_announced_in_walking_order) {
    const WyvoRoute r = route(1, 15);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(idsOf(r[0]), (std::vector<std::int64_t>{1, 3, 5})) << "the corridor corner 3 stays";
    EXPECT_EQ(idsOf(r[1]), (std::vector<std::int64_t>{11, 15})) << "no wall near: first and last only";
    EXPECT_EQ(r[1]->mapPoints, (std::vector<WyvoPoint>{{200, 200, 2}, {300, 300, 2}}));
    EXPECT_EQ(r[0]->accessibility, 100);
    EXPECT_EQ(r[0]->obstacles, kWalls);

    EXPECT_FLOAT_EQ(r[0]->pixelDistance, 400);  // 1-3 and 3-5 straight, 200 each
    // Leg 2 starts at 400, so the elevator adds no distance. It then adds the diagonal from (200,
    // 200) to (300, 300), 100√2 ≈ 141.42 px. The mm values are ten times the pixel values at 10 mm
    // per pixel.
    EXPECT_FLOAT_EQ(r[1]->points[0]->distance, 400);
    EXPECT_NEAR(r[1]->pixelDistance, 400 + 141.421356, 1e-3);
    EXPECT_NEAR(r[1]->mmDistance, (400 + 141.421356) * 10, 1e-2);

    // One notification for the route, carrying accessibility as a string and each leg's map id and
    // kept waypoint ids.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].get("accessibility"), ns::Value("100"));
    const ns::Array legs = posts[0].getArray("generatedPath");
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_EQ(legs[0].asDict()->get("mapId"), ns::Value(1LL));
    EXPECT_EQ(legs[0].asDict()->getArray("waypointIds"), (ns::Array{1LL, 3LL, 5LL}));
    EXPECT_EQ(legs[1].asDict()->getArray("waypointIds"), (ns::Array{11LL, 15LL}));
}

TEST_F(WyvoControllerRoutesTest, without_obstacle_layers_the_legs_stay_as_the_venue_built_them) {
    // Neither an absent obstacle list nor a layer name the map lacks gives anything to straighten
    // around. Every graph node stays, and the given list is stored on the leg as passed.
    for (const auto& obstacles :
         {std::optional<std::vector<std::string>>{},
          std::optional<std::vector<std::string>>{std::vector<std::string>{"Nothing"}}}) {
        const WyvoRoute r = route(1, 5, obstacles);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(idsOf(r[0]), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(r[0]->obstacles, obstacles);
        EXPECT_EQ(r[0]->accessibility, 100);
    }
}

TEST_F(WyvoControllerRoutesTest, missing_or_blank_waypoints_give_no_route_and_no_notification) {
    EXPECT_TRUE(controller->wayfindBetweenWaypoint(nullptr, waypoint(5), 100, kWalls).empty());
    EXPECT_TRUE(controller->wayfindBetweenWaypoint(waypoint(1), std::make_shared<WyvoWaypoint>(), 100, kWalls)
                    .empty());
    // Map 3 has no path to maps 1 and 2.
    EXPECT_TRUE(route(1, 21).empty()) << "no way between the parts";
    EXPECT_TRUE(posts.empty());
    int calls = 0;
    // A null start makes the completion run before the call returns, with neither a route nor
    // alternatives.
    controller->wayfindWithAlternativePathsBetweenWaypoint(nullptr, waypoint(5), {}, 100, kWalls,
                                                           [&](auto r, auto alternatives) {
                                                               ++calls;
                                                               EXPECT_FALSE(r.has_value());
                                                               EXPECT_FALSE(alternatives.has_value());
                                                           });
    EXPECT_EQ(calls, 1) << "at once";
}

TEST_F(WyvoControllerRoutesTest,
       the_closest_target_wins_the_earlier_on_a_tie_and_every_candidate_is_announced) {
    // From 21 at (100, 100), 22 is 12 px away, while 23 and 24 are both 7 px away. The tie goes to
    // 23, which comes first in the array. A notification is posted for each of the three
    // candidates routed.
    const WyvoRoute r = controller->wayfindToClosestWaypointInArray(
        {waypoint(22), waypoint(23), waypoint(24)}, waypoint(21), 100, std::nullopt);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->points.back()->nodeId, 23);
    EXPECT_EQ(posts.size(), 3u);

    posts.clear();
    // Neither 1 nor 15 can be reached from map 3, so nothing is routed and nothing announced.
    EXPECT_TRUE(
        controller
            ->wayfindToClosestWaypointInArray({waypoint(1), waypoint(15)}, waypoint(21), 100, std::nullopt)
            .empty());
    EXPECT_TRUE(posts.empty());
}

TEST_F(WyvoControllerRoutesTest, alternatives_are_straightened_and_announced_before_the_completion) {
    std::optional<WyvoRoute> best;
    controller->wayfindWithAlternativePathsBetweenWaypoint(waypoint(1), waypoint(15), {}, 100, kWalls,
                                                           [&](auto r, auto) { best = r; });
    EXPECT_FALSE(best.has_value()) << "the venue answers on the main queue";
    pump();
    ASSERT_TRUE(best.has_value());
    ASSERT_EQ(best->size(), 2u);
    EXPECT_EQ(idsOf((*best)[0]), (std::vector<std::int64_t>{1, 3, 5}));
    EXPECT_EQ((*best)[0]->accessibility, 0) << "not stamped";
    EXPECT_GE(posts.size(), 1u);
}

TEST_F(WyvoControllerRoutesTest, blocks_reach_the_grid_and_later_requests_honour_them_until_lifted) {
    // Blocking the single link 2-3 cuts the only way from 1 to 3. Each block is lifted before the
    // next one is checked.
    controller->blockPathBetweenWaypoint(waypoint(2), waypoint(3));
    EXPECT_TRUE(route(1, 3, std::nullopt).empty());
    controller->unblockPathBetweenWaypoint(waypoint(2), waypoint(3));
    EXPECT_EQ(route(1, 3, std::nullopt).size(), 1u);

    controller->blockEntryToWaypoint(waypoint(3));
    EXPECT_TRUE(route(1, 3, std::nullopt).empty());
    controller->unblockEntryToWaypoint(waypoint(3));
    controller->blockExitFromWaypoint(waypoint(1));
    EXPECT_TRUE(route(1, 3, std::nullopt).empty());
    controller->unblockExitFromWaypoint(waypoint(1));
    EXPECT_EQ(route(1, 3, std::nullopt).size(), 1u);

    ns::LogCapture log;
    controller->blockEntryToWaypoint(std::make_shared<WyvoWaypoint>(999, 1, 0, 0));
    EXPECT_EQ(log.lines().size(), 1u) << "an unknown waypoint is skipped with a log line";
    EXPECT_EQ(route(1, 3, std::nullopt).size(), 1u);
}

TEST_F(WyvoControllerRoutesTest, the_backward_search_ends_even_when_a_step_of_the_leg_passes_through_a_wall) {
    // A to B runs through the block; nothing before B sees it, so the leg's own step is kept.
    auto at = [](std::int64_t id, double x, double y) {
        auto n = std::make_shared<WyvoPathNode>();
        n->nodeId = id;
        n->x = x;
        n->y = y;
        n->mapId = 1;
        return n;
    };
    // From node 1 at (0, 100), the wall block hides each of 2, 3 and 4, so the search falls back
    // to the next step, node 2, though that step crosses the block too. From 2 the line down x =
    // 300 to node 4 is clear, so 3 is dropped.
    std::vector<WyvoPathNodePtr> leg{at(1, 0, 100), at(2, 300, 100), at(3, 300, 120), at(4, 300, 300)};
    std::shared_ptr<WyvoBaseLayer> map;
    controller->checkParseMapWithId(1, [&](std::shared_ptr<WyvoBaseLayer> m, WyvoErrorPtr) { map = m; });
    const auto kept = controller->generalizePath(leg, {map->getLayerWithName("Walls")});
    std::vector<std::int64_t> ids;
    for (const auto& n : kept) ids.push_back(n->nodeId);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 4}));
    // A single node comes back as is, and an empty leg as empty.
    EXPECT_EQ(controller->generalizePath({leg[0]}, {map->getLayerWithName("Walls")}).size(), 1u);
    EXPECT_TRUE(controller->generalizePath({}, {}).empty());
}

TEST_F(WyvoControllerRoutesTest, destination_data_gains_the_destination_id_and_name_when_there_is_one) {
    auto named = std::make_shared<WyvoDestination>();
    named->id = 7;
    named->name = "Cafe";
    auto unnamed = std::make_shared<WyvoDestination>();
    unnamed->id = 8;
    ns::Dict values;
    values.set("other", 1LL);
    values.set("d", ns::Dict{});
    ns::Dict data;
    data.set("floor", "1");
    // The result is values with its "d" entry replaced by data plus destination_id and
    // destination_name; other keys such as "other" pass through.
    const ns::Dict a = WyvoController::includeDestinationDestination(named, data, "d", values);
    EXPECT_EQ(a.get("d").asDict()->getString("destination_name"), "Cafe");
    EXPECT_EQ(a.get("d").asDict()->get("destination_id"), ns::Value(7LL));
    EXPECT_EQ(a.get("d").asDict()->getString("floor"), "1");
    EXPECT_EQ(a.get("other"), ns::Value(1LL));
    // A destination without a name leaves out only the name key.
    const ns::Dict b = WyvoController::includeDestinationDestination(unnamed, data, "d", values);
    EXPECT_FALSE(b.get("d").asDict()->contains("destination_name"));
    EXPECT_FALSE(data.contains("destination_id")) << "inputs unchanged";
}

// Drawing --------------------------------------------------------------------------------------------------

TEST_F(WyvoControllerRoutesTest, a_drawn_route_is_attached_after_a_drain_and_kept_with_both_legs) {
    const WyvoRoute r = route(1, 15);
    controller->drawWayfindingPaths(r);
    EXPECT_TRUE(wayfindLayer(1)->layer()->sublayers().empty()) << "attached on a later main-queue turn";
    pump();
    ASSERT_EQ(routeLayers(1).size(), 1u);
    ASSERT_EQ(routeLayers(2).size(), 1u);
    // The map-1 leg runs (0, 0) to (200, 0) to (200, 200), so its outline's bounds are 200 by 200.
    EXPECT_EQ(routeLayers(1)[0]->path()->boundingBox(), cg::Rect::make(0, 0, 200, 200));
    EXPECT_EQ(routeLayers(1)[0]->strokeColor(), ui::layerColor(ui::Color::fromRGBA(1, 0, 0)));
    EXPECT_NE(routeLayers(1)[0]->animationForKey("strokeEnd"), nullptr);
    // A plain drawing becomes the kept route, and the kept style stays null when none is given.
    EXPECT_EQ(controller->currentPathsPerFloor()["wayfindPaths"], r);
    EXPECT_EQ(controller->currentPathStyle(), nullptr);

    // Drawing single legs adds them to the kept route instead of replacing it: two legs plus two.
    controller->drawWayfindingPath(r[0]);
    controller->drawWayfindingPath(r[1]);
    EXPECT_EQ(controller->currentPathsPerFloor()["wayfindPaths"].size(), 4u) << "single legs are appended";
}

TEST_F(WyvoControllerRoutesTest, plain_routes_take_the_template_style_or_the_given_one) {
    ns::Dict pathStyle;
    pathStyle.set("stroke", "#00FF00");
    pathStyle.set("strokeWidth", 2.7);
    ns::Dict templ;
    templ.set("pathStyle", pathStyle);
    // The template asks for a green stroke of width 2.7, which is expected to come out as width 2.
    venue->mapTemplateData = templ;
    auto zeroWidth = std::make_shared<WyvoStyle>();
    auto blue = std::make_shared<WyvoStyle>();
    blue->setStrokeColor(ui::Color::fromRGBA(0, 0, 1));
    blue->setLineWidth(6);
    const WyvoRoute r = route(1, 5);

    struct Case {
        const char* what;
        std::function<void()> draw;
        ca::Color stroke;
        double width;
    };
    const ca::Color red = ui::layerColor(ui::Color::fromRGBA(1, 0, 0)),
                    green = ui::layerColor(ui::Color::fromRGBA(0, 1, 0));
    // A call without a style argument takes the template, while an explicit null style gives red
    // at width 4. A style of width 0 also falls back to 4, and a given style wins. Each case
    // clears first, so exactly one layer is left.
    const Case cases[] = {
        {"template", [&] { controller->drawWayfindingPath(r[0]); }, green, 2},
        {"route, no style: template", [&] { controller->drawWayfindingPaths(r); }, green, 2},
        {"null style: defaults", [&] { controller->drawWayfindingPath(r[0], nullptr); }, red, 4},
        {"width 0: 4", [&] { controller->drawWayfindingPath(r[0], zeroWidth); }, red, 4},
        {"given style", [&] { controller->drawWayfindingPaths(r, blue); },
         ui::layerColor(ui::Color::fromRGBA(0, 0, 1)), 6},
    };
    for (const auto& c : cases) {
        controller->clearWayfindingPath();
        c.draw();
        pump();
        const auto layers = routeLayers(1);
        ASSERT_EQ(layers.size(), 1u) << c.what;
        EXPECT_EQ(layers[0]->strokeColor(), c.stroke) << c.what;
        EXPECT_EQ(layers[0]->lineWidth(), c.width) << c.what;
        EXPECT_EQ(layers[0]->fillColor(), ca::Color::clear()) << c.what;
    }
    // The last case drew with blue, so blue is the kept style.
    EXPECT_EQ(controller->currentPathStyle(), blue);
}

TEST_F(WyvoControllerRoutesTest,
       the_optimal_route_lies_red_above_gray_alternatives_and_replaces_earlier_ones) {
    const WyvoRoute best = route(1, 15);
    const WyvoRoute other = route(1, 5, std::nullopt);
    for (int round = 0; round < 2; ++round) {
        // Drawing the same pair twice must leave just one optimal and one alternative layer on map
        // 1.
        controller->drawWayfindingPaths(best, nullptr, {other}, nullptr);
        pump();
    }
    const auto layers = routeLayers(1);
    ASSERT_EQ(layers.size(), 2u) << "the second drawing removed the first";
    const auto& optimal = layers[0];
    const auto& alternative = layers[1];
    EXPECT_EQ(*optimal->valueForKey<std::string>(kRouteKey), "optimal");
    // The optimal layer sits above the alternative: z 2 against z 1.
    EXPECT_EQ(optimal->zPosition(), 2);
    EXPECT_EQ(optimal->strokeColor(), ui::layerColor(ui::Color::fromRGBA(1, 0, 0)));
    EXPECT_EQ(*optimal->valueForKey<WyvoPathPerFloorPtr>(kPathPerFloorKey), best[0]);
    EXPECT_EQ(*optimal->valueForKey<int>(kRouteIndexKey), 0);
    EXPECT_EQ(*alternative->valueForKey<std::string>(kRouteKey), "alternative");
    EXPECT_EQ(alternative->zPosition(), 1);
    EXPECT_EQ(alternative->strokeColor(), ui::layerColor(ui::Color::gray()));
    EXPECT_EQ(alternative->lineWidth(), 4);
    EXPECT_EQ(*alternative->valueForKey<int>(kRouteIndexKey), 1);
    // The second leg of best, on map 2, carries leg index 1.
    EXPECT_EQ(*routeLayers(2)[0]->valueForKey<int>(kLegIndexKey), 1);
    EXPECT_TRUE(wayfindLayer(1)->interactive());
    // Drawing with alternatives leaves the kept route empty.
    EXPECT_TRUE(controller->currentPathsPerFloor().empty()) << "the kept route is not touched";

    auto thin = std::make_shared<WyvoStyle>();
    // Here a style of width 0 keeps its 0, and the stroke stays unset, unlike a plain route, where
    // width 0 falls back to 4.
    controller->drawWayfindingPaths(best, thin, {}, nullptr);
    pump();
    EXPECT_EQ(routeLayers(1)[0]->lineWidth(), 0) << "a style's width 0 is kept";
    EXPECT_EQ(routeLayers(1)[0]->strokeColor(), std::nullopt);
}

TEST_F(WyvoControllerRoutesTest,
       clearing_then_drawing_at_once_leaves_only_the_new_route_and_callers_layers_go_too) {
    controller->drawWayfindingPaths(route(1, 5, std::nullopt));
    auto own = std::make_shared<ca::ShapeLayer>();
    controller->addCustomWayfindPathLayer(own, 1);
    pump();
    // The caller's own layer sits beside the route layer on the same wayfind layer.
    ASSERT_EQ(routeLayers(1).size(), 2u);

    controller->clearWayfindingPath();
    // Clearing empties the kept route at once, before any drain, yet the drawing queued right
    // after it still lands.
    EXPECT_TRUE(controller->currentPathsPerFloor().empty());
    const WyvoRoute fresh = route(1, 15);
    controller->drawWayfindingPaths(fresh);
    pump();
    ASSERT_EQ(routeLayers(1).size(), 1u);
    // The drawn path equals the one built from the leg.
    EXPECT_EQ(routeLayers(1)[0]->path(), controller->getBezierPathFromPathPerFloor(fresh[0]));

    ns::LogCapture log;
    // Map 404 does not exist, and a plain ca::Layer is not a shape layer. The last log line is
    // expected to read "Error parsing map".
    controller->addCustomWayfindPathLayer(std::make_shared<ca::ShapeLayer>(), 404);
    controller->addCustomWayfindPathLayer(std::make_shared<ca::Layer>(), 1);
    EXPECT_EQ(log.lines().back(), "Error parsing map");
}

TEST_F(WyvoControllerRoutesTest, empty_legs_draw_nothing_and_outlines_of_nothing_are_empty) {
    // A null leg gives no path. An empty leg gives an empty path, and drawing it adds no layer.
    EXPECT_EQ(controller->getBezierPathFromPathPerFloor(nullptr), std::nullopt);
    auto empty = std::make_shared<WyvoPathPerFloor>();
    empty->mapId = 1;
    EXPECT_TRUE(controller->getBezierPathFromPathPerFloor(empty)->isEmpty());
    EXPECT_TRUE(WyvoController::drawPathFromCGPoints({}).isEmpty());
    controller->drawWayfindingPaths({empty});
    pump();
    EXPECT_TRUE(routeLayers(1).empty());
}

TEST_F(WyvoControllerRoutesTest, zooming_to_a_route_fits_its_bounds_grown_by_the_padding) {
    const auto map1 = venue->maps.getById(1);
    // With nothing drawn the bounds are null, and zooming changes nothing: no map is shown.
    EXPECT_TRUE(controller->getBoundsOfPathOnMap(map1).isNull());
    controller->zoomToPathOnMap(map1, 40, 0);  // nothing drawn: nothing happens
    pump();
    EXPECT_TRUE(shownMaps.empty());

    auto leg = std::make_shared<WyvoPathPerFloor>();
    leg->mapId = 1;
    for (auto [x, y] : {std::pair{100.0, 200.0}, std::pair{400.0, 250.0}}) {
        auto n = std::make_shared<WyvoPathNode>();
        n->x = x;
        n->y = y;
        n->mapId = 1;
        leg->points.push_back(n);
    }
    controller->drawWayfindingPath(leg);
    pump();
    // Nodes at (100, 200) and (400, 250) span a box 300 by 50.
    EXPECT_EQ(controller->getBoundsOfPathOnMap(map1), cg::Rect::make(100, 200, 300, 50));
    controller->zoomToPathOnMap(map1, 40, 0);  // map 1 not shown yet: shown first
    pump();
    EXPECT_EQ(shownMaps, std::vector<std::string>{"1"});
    // (80, 180, 340, 90) fills the 320-wide canvas across; the map's edge stops the scroll.
    const cg::Rect visible = canvas->getVisibleRect();
    // The padding of 40 adds 20 on each side: 100 - 20 = 80, and 300 + 40 = 340. That 340 px box
    // would end at 420, past the 400 px map edge, so only an upper bound on the origin is checked.
    EXPECT_NEAR(visible.size.width, 340, 0.5) << visible.origin.x << "," << visible.origin.y;
    EXPECT_LE(visible.origin.x, 80);
    EXPECT_LE(visible.origin.y, 180);
    EXPECT_GE(visible.origin.y + visible.size.height, 270);
}

}  // namespace
}  // namespace wyvo
