// Canvas events through the controller: tap notifications, route choice by tap and the forwarding of
// every event, driven by fingers on the engine's canvas.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ControllerTestSupport.hpp"
#include "map-engine/controller/WyvoChangeRoute.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoControllerPathHelpers.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {
namespace {

// One delegate callback: its event label, the element found under the finger (monostate when
// nothing was hit), the point, and the canvas it came from.
struct Heard {
    std::string event;
    WyvoTapElement element;
    cg::Point point;
    WyvoCanvas* canvas = nullptr;
};

// Records every delegate callback in arrival order. Double-tap and long-press elements go through
// toTapElement, so every record holds one variant type. onEndZoom runs inside the end-zoom
// callback, so a test can read controller state at the moment the delegate hears it.
struct RecordingDelegate : WyvoControllerDelegate {
    std::vector<Heard> heard;
    std::function<void()> onEndZoom;
    void canvasDetectedTapOnElement(WyvoCanvas& c, const WyvoTapElement& e, cg::Point p) override {
        heard.push_back({"tap", e, p, &c});
    }
    void canvasDetectedDoubleTapOnElement(WyvoCanvas& c, const WyvoCanvasElement& e, cg::Point p) override {
        heard.push_back({"double", toTapElement(e), p, &c});
    }
    void canvasDetectedLongPressOnElement(WyvoCanvas& c, const WyvoCanvasElement& e, cg::Point p) override {
        heard.push_back({"press", toTapElement(e), p, &c});
    }
    void canvasScrollViewDidEndZoom(WyvoCanvas& c, float) override {
        heard.push_back({"endZoom", {}, {}, &c});
        if (onEndZoom) onEndZoom();
    }
    void canvasScrollViewDidEndPanning(WyvoCanvas& c, cg::Point p) override {
        heard.push_back({"endPan", {}, p, &c});
    }
};

// Each node of the leg carries the leg's map id.
WyvoPathPerFloorPtr leg(std::int64_t mapId, cg::Point from, cg::Point to) {
    auto leg = std::make_shared<WyvoPathPerFloor>();
    leg->mapId = mapId;
    for (cg::Point p : {from, to}) {
        auto node = std::make_shared<WyvoPathNode>();
        node->x = p.x;
        node->y = p.y;
        node->mapId = mapId;
        leg->points.push_back(node);
    }
    return leg;
}

// Maps 12 (ground) and 13 (upstairs), 400 x 300 each; clustering on.
WyvoActiveVenuePtr twoFloorVenue() {
    auto venue = std::make_shared<WyvoActiveVenue>();
    venue->id = 5;
    venue->clustering = true;
    auto building = std::make_shared<WyvoBuilding>();
    building->id = 1;
    testing::addFloors(*venue, *building, 1,
                       {testing::makeMap(12, 400, 300), testing::makeMap(13, 400, 300)});
    venue->buildings.add(building);
    return venue;
}

class WyvoControllerEventsTest : public testing::EngineTest {
  protected:
    // The map is shown and pumped before the observers are added, so posts holds only what the
    // tests' own gestures cause; ASSERT_NE stops a test whose map never became current.
    void SetUp() override {
        EngineTest::SetUp();
        controller->setDelegate(delegate);
        controller->showMap(venue->maps.getById(12), [](WyvoErrorPtr) {});
        pump();
        map = canvas->currentMap();
        ASSERT_NE(map, nullptr);
        for (const char* name :
             {"WYVO_VIEW_TAP", "WYVO_VIEW_DOUBLE_TAP_ICON", "WYVO_VIEW_LONG_PRESS_MOVINGOBJECT",
              "WYVO_VIEW_TAP_SHAPE", "WYVO_VIEW_TAP_COMPONENT"})
            ns::NotificationCenter::defaultCenter().addObserver(
                name, [this](const ns::Notification& n) { posts.push_back(n); });
    }
    // Gestures take canvas points, so map points go through the shown map's conversion to view
    // coordinates.
    cg::Point onCanvas(cg::Point mapPoint) const { return map->convertPointToView(mapPoint, canvas.get()); }
    // Both records are cleared first, so the assertions after a tap see only that tap's events.
    void tapAt(cg::Point mapPoint) {
        delegate->heard.clear();
        posts.clear();
        ui::GestureDriver::tap(*canvas, onCanvas(mapPoint));
    }
    // Empty when the renderer has no base layer for the map id; otherwise the wayfind layer's
    // sublayers in their order, which is the order roles reports.
    std::vector<ca::ShapeLayerRef> routeLayers(std::int64_t mapId) {
        std::vector<ca::ShapeLayerRef> out;
        auto base = controller->renderer()->searchForMapWithMapId(mapId);
        if (!base) return out;
        for (const auto& l : base->getLayerWithName(kWayfindLayerName)->layer()->sublayers())
            out.push_back(std::dynamic_pointer_cast<ca::ShapeLayer>(l));
        return out;
    }
    // Each route layer of the map as "route index: role z"; untagged layers as "-".
    std::vector<std::string> roles(std::int64_t mapId) {
        std::vector<std::string> out;
        for (const auto& l : routeLayers(mapId)) {
            // A layer lacking either the index or the role key is reported as "-".
            const int* index = l->valueForKey<int>(kRouteIndexKey);
            const std::string* role = l->valueForKey<std::string>(kRouteKey);
            if (!index || !role) {
                out.push_back("-");
                continue;
            }
            // Any stroke other than pure red reads as gray, e.g. "1: alternative 1 gray" is route
            // index 1, role alternative, zPosition 1.
            const bool red = l->strokeColor() == ui::layerColor(ui::Color::fromRGBA(1, 0, 0));
            out.push_back(std::to_string(*index) + ": " + *role + " " + std::to_string(int(l->zPosition())) +
                          (red ? " red" : " gray"));
        }
        return out;
    }

    // Best route B: upstairs x = 100, then ground y = 100. Alternative A: upstairs x = 300, then ground
    // y = 200. Alternative C: ground x = 200 (crossing B at (200, 100) and A at (200, 200)). The walk
    // starts upstairs, so walking order is not the parsed maps' order.
    void drawRoutes() {
        // best goes in as the optimal route and altA and altC as alternatives; the null styles
        // give red for the optimal route and gray at width 4 for the alternatives, as later tests
        // read back.
        controller->drawWayfindingPaths(best, nullptr, {altA, altC}, nullptr);
        pump();
    }

    WyvoActiveVenuePtr venue = twoFloorVenue();
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 300));
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    WyvoBaseLayerRef map;
    std::vector<ns::Notification> posts;
    // best lists its upstairs leg first. Map 12 gets ground legs from best, altA and altC, which
    // makes three layers; map 13 gets legs from best and altA only.
    const WyvoRoute best{leg(13, {100, 50}, {100, 250}), leg(12, {50, 100}, {350, 100})};
    const WyvoRoute altA{leg(13, {300, 50}, {300, 250}), leg(12, {50, 200}, {350, 200})};
    const WyvoRoute altC{leg(12, {200, 40}, {200, 290})};
};

// Notifications ---------------------------------------------------------------------------------------

TEST_F(WyvoControllerEventsTest, a_tap_on_empty_ground_posts_its_float_coordinates_and_the_map) {
    // No routes or interactive layers lie under (100.5, 40), so the tap falls on the bare map.
    tapAt({100.5, 40});
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "WYVO_VIEW_TAP");
    // The coordinates and the map id are posted as strings, keeping the fraction .5.
    EXPECT_EQ(posts[0].userInfo.toJSON().dump(), R"({"coordinates":["100.5","40"],"mapId":"12"})");
    EXPECT_EQ(posts[0].object, nullptr);
    ASSERT_EQ(delegate->heard.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(delegate->heard[0].element));
    EXPECT_EQ(delegate->heard[0].canvas, canvas.get());
    EXPECT_NEAR(delegate->heard[0].point.x, 100.5, 1e-6);
    EXPECT_NEAR(delegate->heard[0].point.y, 40, 1e-6);
}

TEST_F(WyvoControllerEventsTest, a_double_tap_on_an_icon_names_its_kind_and_leaves_out_what_it_lacks) {
    // The icon layer is made interactive and double taps are enabled, both before the gesture, so
    // that a double tap at (100, 100) lands on the icon's 90..110 frame.
    auto icons = map->generateNewMapLayerWithName("iconsLayer");
    icons->setInteractive(true);
    map->addNewMapLayer(icons);
    auto icon = std::make_shared<WyvoIconView>();
    icon->setFrame(cg::Rect::make(90, 90, 20, 20));
    icon->setHidden(false);
    icons->addSubview(icon);
    canvas->enableDoubleTapGesturesWithOptions({});

    struct Case {
        const char* amenity;
        const char* pathType;
        const char* waypoint;
        const char* expected;
    } cases[] = {
        {"7", "", "31", R"({"iconType":"Amenity","iconId":"7","waypointId":"31","mapId":"12"})"},
        {"7", "3", "31", R"({"iconType":"Amenity","iconId":"7","waypointId":"31","mapId":"12"})"},
        {"", "3", "31", R"({"iconType":"PathType","iconId":"3","waypointId":"31","mapId":"12"})"},
        {"", "", "", R"({"mapId":"12"})"},
    };
    for (const Case& c : cases) {
        icon->amenityTypeId = c.amenity;
        icon->pathTypeId = c.pathType;
        icon->waypointId = c.waypoint;
        posts.clear();
        delegate->heard.clear();
        ui::GestureDriver::doubleTap(*canvas, onCanvas({100, 100}));
        ASSERT_EQ(posts.size(), 1u) << c.expected;
        EXPECT_EQ(posts[0].name, "WYVO_VIEW_DOUBLE_TAP_ICON");
        EXPECT_EQ(posts[0].userInfo.toJSON().dump(), c.expected);
        ASSERT_EQ(delegate->heard.size(), 1u);
        EXPECT_EQ(delegate->heard[0].event, "double");
        EXPECT_EQ(std::get<ui::ViewRef>(delegate->heard[0].element), icon);
    }
}

// Interactivity for "robots" is turned on and pumped before the object is added to that layer.
TEST_F(WyvoControllerEventsTest, a_long_press_on_a_moving_object_cuts_its_size_to_whole_numbers) {
    controller->enableLayerInteractivityForLayerName("robots");
    pump();
    auto robot = std::make_shared<WyvoMovingObject>();
    robot->setId(77);
    robot->name = "Robot";
    controller->addMovingObject(robot, venue->maps.getById(12), {300.25f, 250}, "robots");
    pump();
    // The size is set after the object is added; 22.9 is posted as 22, cut toward zero rather than
    // rounded.
    robot->setWidth(22.9f);
    robot->setHeight(22.9f);
    ui::GestureDriver::longPress(*canvas, onCanvas({300.25, 250}), 2.5);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "WYVO_VIEW_LONG_PRESS_MOVINGOBJECT");
    // The position keeps its fraction and is posted as strings, while width and height are posted
    // as numbers.
    EXPECT_EQ(posts[0].userInfo.toJSON().dump(),
              R"({"name":"Robot","layerName":"robots","mapId":"12","id":"77","position":["300.25","250"],)"
              R"("width":22,"height":22})");
    ASSERT_EQ(delegate->heard.size(), 1u);
    EXPECT_EQ(std::get<ui::ViewRef>(delegate->heard[0].element), robot);
}

TEST_F(WyvoControllerEventsTest, shapes_and_other_views_post_their_own_forms) {
    // On map 12 the default svgMap rect of Units spans 10..60, so once the layer is interactive a
    // tap at (30, 30) hits that shape.
    auto units = map->getLayerWithName("Units");
    units->setInteractive(true);
    tapAt({30, 30});
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "WYVO_VIEW_TAP_SHAPE");
    EXPECT_EQ(posts[0].userInfo.getString("mapId"), "12");
    EXPECT_TRUE(posts[0].userInfo.get("meta").isDict());
    ASSERT_EQ(delegate->heard.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ShapeRef>(delegate->heard[0].element));

    // A 10 x 10 view placed at (250, 40) on map 12; the components layer is made interactive only
    // after the view is added and pumped.
    auto marker = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
    controller->addComponent(marker, venue->maps.getById(12), {250, 40}, false, false);
    pump();
    controller->enableLayerInteractivityForLayerName("componentsLayer");
    pump();
    tapAt({250, 40});
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "WYVO_VIEW_TAP_COMPONENT");
    // A component tap posts no userInfo at all and passes the view itself under "view" in
    // userObjects.
    EXPECT_TRUE(posts[0].userInfo.empty());
    ASSERT_EQ(posts[0].userObjects.count("view"), 1u);
    EXPECT_EQ(posts[0].userObjects.at("view"), marker);
}

// Route choice ----------------------------------------------------------------------------------------

TEST_F(WyvoControllerEventsTest, a_tap_beside_an_alternative_swaps_it_with_the_optimal_route_on_every_map) {
    drawRoutes();
    // The index follows sublayer order; the optimal layer sits at zPosition 2 above the
    // alternatives at 1.
    const std::vector<std::string> before12{"0: optimal 2 red", "1: alternative 1 gray",
                                            "2: alternative 1 gray"};
    const std::vector<std::string> before13{"0: optimal 2 red", "1: alternative 1 gray"};
    ASSERT_EQ(roles(12), before12);
    ASSERT_EQ(roles(13), before13);

    // A's ground leg lies at y = 200. Going by these tests, a route's reach is half its width plus
    // 2.5 px: 4.5 px for width 4, so 7 px misses and 4 px hits.
    tapAt({120, 207});  // 7 px from A's centre line: a miss
    EXPECT_EQ(roles(12), before12);
    ASSERT_EQ(delegate->heard.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(delegate->heard[0].element));

    tapAt({120, 204});  // 2 px past the edge of A's 4-px stroke
    // Only A's layer and B's layer trade roles, and they trade on map 13 as well, though the tap
    // was on map 12; C keeps its place and role.
    EXPECT_EQ(roles(12), (std::vector<std::string>{"0: alternative 1 gray", "1: optimal 2 red",
                                                   "2: alternative 1 gray"}));
    EXPECT_EQ(roles(13), (std::vector<std::string>{"0: alternative 1 gray", "1: optimal 2 red"}));
    ASSERT_EQ(delegate->heard.size(), 1u);
    // tappedRoute gives back the whole route from the delegate's element, legs of both maps,
    // upstairs leg first.
    const WyvoRoute* chosen = tappedRoute(delegate->heard[0].element);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(*chosen, altA) << "both floors, in walking order";
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].name, "WYVO_VIEW_TAP") << "the notification tells what the canvas found";

    // (300, 100) lies on best's ground leg at y = 100, which is now an alternative.
    tapAt({300, 100});  // now on B, an alternative: it swaps back
    EXPECT_EQ(roles(12), before12);
    EXPECT_EQ(roles(13), before13);
    ASSERT_NE(tappedRoute(delegate->heard[0].element), nullptr);
    EXPECT_EQ(*tappedRoute(delegate->heard[0].element), best);
}

TEST_F(WyvoControllerEventsTest, overlaps_choose_the_optimal_route_else_the_top_alternative) {
    drawRoutes();
    tapAt({200, 100});  // B and C cross: B stays optimal, and its legs come back
    EXPECT_EQ(roles(12), (std::vector<std::string>{"0: optimal 2 red", "1: alternative 1 gray",
                                                   "2: alternative 1 gray"}));
    ASSERT_NE(tappedRoute(delegate->heard[0].element), nullptr);
    EXPECT_EQ(*tappedRoute(delegate->heard[0].element), best);

    tapAt({200, 200});  // A and C cross: C lies on top and alone takes the optimal role
    // C's layer at index 2 takes the optimal role. C has no leg upstairs, so both of map 13's
    // layers end gray, with no optimal layer there.
    EXPECT_EQ(roles(12), (std::vector<std::string>{"0: alternative 1 gray", "1: alternative 1 gray",
                                                   "2: optimal 2 red"}));
    EXPECT_EQ(roles(13), (std::vector<std::string>{"0: alternative 1 gray", "1: alternative 1 gray"}));
    ASSERT_NE(tappedRoute(delegate->heard[0].element), nullptr);
    EXPECT_EQ(*tappedRoute(delegate->heard[0].element), altC);
}

TEST_F(WyvoControllerEventsTest,
       untagged_route_layers_and_a_wayfind_layer_taps_do_not_reach_are_never_chosen) {
    // Only a plain route: nothing is optimal, so the choice answers nil.
    controller->drawWayfindingPaths(WyvoRoute{leg(12, {50, 250}, {350, 250})});
    pump();
    controller->enableLayerInteractivityForLayerName("wayfindLayer");
    pump();
    auto chooser = WyvoChangeRoute::initWithRendererObject(controller->renderer(), venue->maps.getById(12));
    EXPECT_EQ(chooser->selectOptimalPath({100, 250}, venue->maps.getById(12)), std::nullopt);
    EXPECT_EQ(chooser->selectRoute({100, 250}), std::nullopt);

    // Beside tagged routes, the plain layer is still passed over.
    drawRoutes();
    // A layer added through addCustomWayfindPathLayer carries no route index or role, so a tap on
    // its line at y = 270 yields no route; here selectOptimalPath answers an empty string, not
    // nullopt.
    auto own = std::make_shared<ca::ShapeLayer>();
    own->setPath(WyvoController::drawPathFromCGPoints({{50, 270}, {350, 270}}));
    own->setLineWidth(4);
    controller->addCustomWayfindPathLayer(own, 12);
    tapAt({100, 270});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(delegate->heard.at(0).element));
    chooser = WyvoChangeRoute::initWithRendererObject(controller->renderer(), venue->maps.getById(12));
    EXPECT_EQ(chooser->selectOptimalPath({100, 270}, venue->maps.getById(12)), "");

    // A wayfind layer that taps do not reach.
    map->getLayerWithName(kWayfindLayerName)->setInteractive(false);
    tapAt({120, 200});
    EXPECT_TRUE(std::holds_alternative<std::monostate>(delegate->heard.at(0).element));
    // The sublayer at position 2 holds route index 1 and is still an alternative, so that tap
    // swapped nothing.
    EXPECT_EQ(roles(12)[2], "1: alternative 1 gray");
    EXPECT_EQ(chooser->selectOptimalPath({120, 200}, venue->maps.getById(12)), std::nullopt);
    // A map id with no base layer also gives nullopt.
    EXPECT_EQ(chooser->selectOptimalPath({120, 200}, venue->maps.getById(404)), std::nullopt);
}

TEST_F(WyvoControllerEventsTest, styles_are_read_from_the_first_optimal_and_alternative_layers) {
    auto blue = std::make_shared<WyvoStyle>();
    blue->setStrokeColor(ui::Color::fromRGBA(0, 0, 1));
    blue->setFillColor(ui::Color::clear());
    blue->setLineWidth(6);
    // Only the optimal route gets a style; altA's null style leaves the default gray at width 4.
    controller->drawWayfindingPaths(best, blue, {altA}, nullptr);
    pump();
    auto chooser = WyvoChangeRoute::initWithRendererObject(controller->renderer(), venue->maps.getById(12));
    // A fresh chooser knows no styles until getCurrentOptimalPathStyle reads them from the first
    // optimal and first alternative layers.
    EXPECT_EQ(chooser->optimalPathStyle(), nullptr);
    EXPECT_EQ(chooser->optimalPath(), std::nullopt);
    chooser->getCurrentOptimalPathStyle();
    ASSERT_NE(chooser->optimalPathStyle(), nullptr);
    ASSERT_NE(chooser->alternativePathStyle(), nullptr);
    EXPECT_EQ(chooser->optimalPathStyle()->getStrokeColor(), ui::Color::fromRGBA(0, 0, 1));
    EXPECT_EQ(chooser->optimalPathStyle()->getLineWidth(), 6);
    EXPECT_EQ(chooser->alternativePathStyle()->getStrokeColor(), ui::Color::gray());
    EXPECT_EQ(chooser->alternativePathStyle()->getLineWidth(), 4);

    // Width 6 reaches 5.5 px from the centre line.
    tapAt({120, 105.4});
    EXPECT_NE(tappedRoute(delegate->heard.at(0).element), nullptr);
    const auto layerA = routeLayers(12)[1];
    tapAt({120, 204.4});  // A is 4 wide: 4.5 px of reach
    // After the swap, A's layer carries the optimal blue at width 6 and best's layer at index 0
    // drops to width 4.
    EXPECT_EQ(layerA->lineWidth(), 6) << "the optimal look moves with the role";
    EXPECT_EQ(layerA->strokeColor(), ui::layerColor(ui::Color::fromRGBA(0, 0, 1)));
    EXPECT_EQ(routeLayers(12)[0]->lineWidth(), 4);
}

// Forwarding and clusters ------------------------------------------------------------------------------

TEST_F(WyvoControllerEventsTest, zoom_and_pan_ends_go_on_to_the_delegate_before_the_units_are_hidden) {
    // Starts true, so the first check passes only if the callback ran and saw the units still
    // shown.
    bool hiddenWhenHeard = true;
    delegate->onEndZoom = [&] { hiddenWhenHeard = controller->renderer()->unitsHidden(); };
    canvas->pinch(2, {100, 100});
    canvas->endPinching();
    EXPECT_FALSE(hiddenWhenHeard);
    EXPECT_TRUE(controller->renderer()->unitsHidden());
    EXPECT_EQ(delegate->heard.back().event, "endZoom");
    EXPECT_EQ(delegate->heard.back().canvas, canvas.get());

    // The units are shown again and clustering is turned off, so the second pinch shows whether
    // the hiding depends on clustering.
    controller->renderer()->shouldHideAllUnits(false);
    venue->clustering = false;
    canvas->pinch(1, {100, 100});
    canvas->endPinching();
    EXPECT_FALSE(controller->renderer()->unitsHidden()) << "without clustering the units stay";

    delegate->heard.clear();
    // A pan from (100, 100) to (150, 120) in map points, converted to the canvas.
    ui::GestureDriver::pan(*canvas, {onCanvas({100, 100}), onCanvas({150, 120})});
    ASSERT_FALSE(delegate->heard.empty());
    EXPECT_EQ(delegate->heard.back().event, "endPan");
}

TEST_F(WyvoControllerEventsTest, zoom_and_pan_ends_refresh_the_clusters_only_with_venue_clustering) {
    const auto& renderer = controller->renderer();
    struct Case {
        bool clustering;
        bool zoom;  // else a pan
    };
    // Every pairing of clustering on or off with a zoom or a pan end.
    for (const Case c : {Case{true, false}, Case{true, true}, Case{false, false}, Case{false, true}}) {
        venue->clustering = c.clustering;
        ns::RunLoop::main().advance(1);  // past the refresh throttle
        const auto before = renderer->lastClusterUpdate();
        if (c.zoom) {
            canvas->pinch(1.5, {100, 100});
            canvas->endPinching();
        } else {
            ui::GestureDriver::pan(*canvas, {onCanvas({100, 100}), onCanvas({150, 120})});
        }
        // A refresh shows up as a change in lastClusterUpdate; the clock step before each case
        // keeps the throttle from hiding one.
        const bool refreshed = renderer->lastClusterUpdate() != before;
        EXPECT_EQ(refreshed, c.clustering) << (c.zoom ? "zoom" : "pan") << " end, clustering " << c.clustering;
    }
}

}  // namespace
}  // namespace wyvo
