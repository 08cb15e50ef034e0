// What the bridge relies on of the engine's controller side: the entry object, its options and
// delegate, the controller's venue, floor, map, marker, styling, routes and components, and the
// instruction generator. Checked against the real engine on the bridge's fixture venue.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "BridgeTestSupport.hpp"
#include "map-engine/controller/WyvoControllerPathHelpers.hpp"
#include "map-engine/controller/WyvoNavigation.hpp"
#include "map-engine/rendering/WyvoItemView.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Text.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/ui/GestureDriver.hpp"

namespace wyvo {
namespace {

using testing::BridgeEngineTest;

// A fixture that adds two lookups to the shared engine set-up: route rendering and layer lookup on
// parsed maps.
class ControllerContract : public BridgeEngineTest {
  protected:
    // Renders each leg as "mapId: node node …", for example "101: 1001 1002", so that a whole
    // route can be compared with a single vector equality.
    std::vector<std::string> node_ids(const WyvoRoute& route) {
        std::vector<std::string> out;
        for (const auto& leg : route) {
            std::string text = std::to_string(leg->mapId) + ":";
            for (const auto& node : leg->points) text += " " + std::to_string(node->nodeId);
            out.push_back(text);
        }
        return out;
    }
    // Gives null when the map has not been parsed yet or has no layer of that name.
    std::shared_ptr<MapLayer> layerOf(std::int64_t mapId, std::string_view name) {
        const auto base = wyvo->controller()->renderer()->searchForMapWithMapId(mapId);
        return base ? base->getLayerWithName(name) : nullptr;
    }
};

// Entry object, options and delegate ------------------------------------------------------------

TEST_F(ControllerContract, option_checks_run_in_order_and_report_type_1_after_construction) {
    // `change` damages a fresh copy of options(); `expected` is the description the start-up error
    // must carry.
    struct Case {
        std::function<void(WyvoOptions&)> change;
        std::string expected;
    };
    // Each case leaves the checks before the named one passing and breaks the named check and
    // every later one. An error naming the earliest broken check therefore shows that the checks
    // run in the listed order.
    const std::vector<Case> cases{
        // Every check fails: the customer id is the first one asked.
        {[](WyvoOptions& o) {
             // The comma operator chains the four assignments into one statement.
             o.customerId = -1, o.host.clear(), o.clientId.clear(), o.clientSecret.clear();
         },
         "Invalid Customer ID"},
        {[](WyvoOptions& o) { o.host.clear(), o.clientId.clear(), o.clientSecret.clear(); }, "Invalid Host"},
        {[](WyvoOptions& o) { o.clientId.clear(), o.clientSecret.clear(); }, "Invalid Client ID"},
        {[](WyvoOptions& o) { o.clientSecret.clear(); }, "Invalid Clientsecret"},
        {[](WyvoOptions& o) { o.showMapWithId = 4242, o.showDefaultMap = false; }, "Invalid Map ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        auto delegate = std::make_shared<testing::StartDelegate>();
        auto o = options();
        c.change(*o);
        auto engine = Wyvo::initWithOptions(o);
        engine->setDelegate(delegate);  // set right after construction: still hears the outcome
        // No call yet shows that the outcome is reported on a later queue turn, which is why a
        // delegate set after construction still hears it.
        EXPECT_EQ(delegate->initCalls, 0);
        pump();
        ASSERT_EQ(delegate->initCalls, 1);
        const auto& error = delegate->initErrors.front();
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type(), 1);
        EXPECT_EQ(error->description(), c.expected);
        // The message must be absent or empty; only the type and the description carry the
        // failure.
        EXPECT_FALSE(error->message().has_value() && !error->message()->empty());
    }
}

// A venue id of -1 does not go through the typed error path. The test only requires the log line
// and a missing controller, and it allows the delegate to be told once or not at all.
TEST_F(ControllerContract, a_venue_id_of_minus_one_logs_and_ends_start_up_without_a_map) {
    auto o = options();
    o->venueId = -1;
    ns::LogCapture log;
    auto engine = Wyvo::initWithOptions(o);
    auto delegate = std::make_shared<testing::StartDelegate>();
    engine->setDelegate(delegate);
    pump();
    EXPECT_TRUE(log.contains("Invalid venue ID"));
    EXPECT_EQ(engine->controller(), nullptr);
    EXPECT_LE(delegate->initCalls, 1);
}

TEST_F(ControllerContract, start_up_keeps_the_options_shows_the_default_floor_and_reports_success_once) {
    auto o = options();
    wyvo = Wyvo::initWithOptions(o);
    // The controller appears only after pump() has let the building load.
    EXPECT_EQ(wyvo->controller(), nullptr);  // absent until the building has loaded
    wyvo->setDelegate(startDelegate);
    pump();
    ASSERT_EQ(startDelegate->initCalls, 1);
    EXPECT_EQ(startDelegate->initErrors.front(), nullptr);
    EXPECT_EQ(wyvo->options(), o);
    const auto controller = wyvo->controller();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->stage(), o->stage);
    ASSERT_NE(controller->activeVenue(), nullptr);
    EXPECT_EQ(controller->activeVenue()->id, 7);
    ASSERT_NE(controller->currentFloor(), nullptr);
    EXPECT_EQ(controller->currentFloor()->id, 11);
    ASSERT_NE(controller->currentMap(), nullptr);
    EXPECT_EQ(controller->currentMap()->id, 101);
    EXPECT_EQ(controller->currentFloor()->map, controller->currentMap());
    // options() left autoReloadCache unset. Start-up writes true into the same shared options
    // object the caller holds.
    EXPECT_EQ(o->autoReloadCache, std::optional<bool>(true));  // absent means YES
    // The stage's zoom limits match the minScale and maxScale defaults checked below.
    EXPECT_FLOAT_EQ(o->stage->minimumZoomScale(), 0.3f);
    EXPECT_FLOAT_EQ(o->stage->maximumZoomScale(), 20);
}

// Records the order of the two start-up callbacks so that a parse report can be placed before the
// initialization report.
struct OrderDelegate : WyvoDelegate {
    std::vector<std::string> calls;
    void wyvoParsedAllMaps(const WyvoErrorPtr& error) override {
        calls.push_back(error ? "parsed error" : "parsed");
    }
    void wyvoInitialized(const WyvoErrorPtr& error) override {
        calls.push_back(error ? "error" : "initialized");
    }
};

TEST_F(ControllerContract, with_parse_all_maps_every_map_is_read_before_start_up_is_reported) {
    auto o = options();
    o->parseAllMaps = true;
    auto engine = Wyvo::initWithOptions(o);
    auto delegate = std::make_shared<OrderDelegate>();
    engine->setDelegate(delegate);
    pump();
    ASSERT_FALSE(delegate->calls.empty());
    EXPECT_EQ(delegate->calls.back(), "initialized");
    EXPECT_NE(std::find(delegate->calls.begin(), delegate->calls.end(), "parsed"), delegate->calls.end());
    // Every map must be parsed, including 104 on the roof, which has no waypoints.
    for (std::int64_t id : {101, 102, 103, 104})
        EXPECT_NE(engine->controller()->renderer()->searchForMapWithMapId(id), nullptr) << id;
}

TEST_F(ControllerContract, options_start_with_the_documented_defaults) {
    const WyvoOptions o;
    EXPECT_TRUE(o.host.empty());
    EXPECT_TRUE(o.clientId.empty());
    EXPECT_TRUE(o.clientSecret.empty());
    EXPECT_EQ(o.customerId, -1);
    EXPECT_EQ(o.venueId, -1);
    EXPECT_EQ(o.buildingId, -1);
    EXPECT_EQ(o.showMapWithId, -1);
    EXPECT_EQ(o.locale, "en-US");
    EXPECT_TRUE(o.showDefaultMap);
    EXPECT_FLOAT_EQ(o.minScale, 0.3f);
    EXPECT_FLOAT_EQ(o.maxScale, 20);
    EXPECT_TRUE(o.hiddenLayers.empty());
    EXPECT_TRUE(o.amenityOptions.empty() && o.pathTypeOptions.empty());
    EXPECT_TRUE(o.imageMapLabelOptions.empty() && o.textMapLabelOptions.empty());
    EXPECT_TRUE(o.panGesture && o.scaleGesture && o.rotationGesture);
    EXPECT_FALSE(o.clearCacheData || o.applyDisplayMode || o.parseAllMaps || o.showAllAmenities ||
                 o.showAllPathTypes || o.showAllImageMapLabels || o.showAllTextMapLabels);
    EXPECT_FALSE(o.autoReloadCache.has_value());
    EXPECT_EQ(o.stage, nullptr);
    EXPECT_FALSE(o.jsonStyle.has_value() || o.userLocationOptions.has_value() || o.mapOptions.has_value());
}

// Setting the delegate inside a block that then ends must leave the engine with none, because it
// does not keep the delegate alive.
TEST_F(ControllerContract, the_delegate_is_held_weakly_and_a_missing_one_is_skipped) {
    auto o = options();
    auto engine = Wyvo::initWithOptions(o);
    {
        auto delegate = std::make_shared<testing::StartDelegate>();
        engine->setDelegate(delegate);
    }
    EXPECT_EQ(engine->delegate(), nullptr);
    pump();  // start-up ends with nobody to tell
    EXPECT_NE(engine->controller(), nullptr);
    // A delegate that implements nothing hears nothing and breaks nothing.
    auto silent = std::make_shared<WyvoDelegate>();
    engine->setDelegate(silent);
    ui::GestureDriver::pan(*o->stage, {{100, 100}, {120, 130}});
    pump();
}

// `events` points at a list the test also hands to a notification observer, so one list records
// the order of both.
struct EventDelegate : WyvoDelegate {
    std::vector<std::string>* events = nullptr;
    WyvoTapElement tapped;
    // Stays (-1, -1) until a pan is reported.
    cg::Point pan{-1, -1};
    void canvasDetectedTapOnElement(WyvoCanvas&, const WyvoTapElement& element, cg::Point) override {
        tapped = element;
        events->push_back("delegate tap");
    }
    void canvasScrollViewDidPan(WyvoCanvas&, cg::Point point) override {
        pan = point;
        events->push_back("delegate pan");
    }
};

TEST_F(ControllerContract, a_tap_on_a_unit_reaches_the_delegate_after_its_notification) {
    auto controller = start();
    // Units must be interactive, or the tap below would not resolve to a shape.
    controller->enableLayerInteractivityForLayerName("Units");
    pump();
    std::vector<std::string> events;
    ns::NotificationCenter::defaultCenter().addObserver(
        "WYVO_VIEW_TAP_SHAPE", [&](const ns::Notification&) { events.push_back("notification"); });
    auto delegate = std::make_shared<EventDelegate>();
    delegate->events = &events;
    wyvo->setDelegate(delegate);
    // Unit of "Shop A" at (270, 20, 80, 60) in map pixels.
    const auto& canvas = controller->stage();
    // (310, 50) is the centre of Shop A's unit: 270 + 80/2 = 310 and 20 + 60/2 = 50. It is
    // converted from map pixels in the base view to canvas coordinates before the tap.
    const cg::Point onCanvas = canvas->baseView()->convertPointToView({310, 50}, canvas.get());
    ui::GestureDriver::tap(*canvas, onCanvas);
    pump();
    // The shape notification is posted before the delegate hears the tap.
    EXPECT_EQ(events, (std::vector<std::string>{"notification", "delegate tap"}));
    const auto* shape = std::get_if<ShapeRef>(&delegate->tapped);
    ASSERT_NE(shape, nullptr);
    const auto destinations = controller->getDestinationsFromShape(*shape);
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations.front()->id, 501);

    events.clear();
    // A three-point drag must reach the delegate only as pans, with no tap among them.
    ui::GestureDriver::pan(*canvas, {{100, 100}, {110, 120}, {130, 140}});
    pump();
    EXPECT_FALSE(events.empty());
    EXPECT_TRUE(
        std::all_of(events.begin(), events.end(), [](const std::string& e) { return e == "delegate pan"; }));
}

// Venue, floor, map and marker ------------------------------------------------------------------

TEST_F(ControllerContract, showing_a_map_sets_floor_and_map_together_and_completes_once_on_the_main_queue) {
    auto controller = start();
    std::vector<std::string> shown;
    ns::NotificationCenter::defaultCenter().addObserver(
        kControllerMapShowNotification,
        [&](const ns::Notification& n) { shown.push_back(n.userInfo.getString("mapId")); });
    int calls = 0;
    // Starts as a non-null error, so a null after pump() proves that the completion passed null.
    WyvoErrorPtr heard = WyvoError::initWithErrorType(0, std::nullopt, std::nullopt);
    controller->showMap(map(102), ns::Dict{}, [&](WyvoErrorPtr error) {
        ++calls;
        heard = error;
    });
    EXPECT_EQ(calls, 0);  // never inside the call
    pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(heard, nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{"102"});
    EXPECT_EQ(controller->currentMap()->id, 102);
    // Floor 12 "Upper" owns map 102, so the floor follows the map.
    EXPECT_EQ(controller->currentFloor()->id, 12);

    // A map of no floor is neither shown nor answered.
    auto stray = std::make_shared<WyvoMap>(*map(101));
    // A copy of map 101 under id 999 belongs to no floor. Its completion is never called and the
    // current map stays 102.
    stray->id = 999;
    calls = 0;
    controller->showMap(stray, ns::Dict{}, [&](WyvoErrorPtr) { ++calls; });
    pump();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(controller->currentMap()->id, 102);
}

TEST_F(ControllerContract, the_user_marker_is_set_up_once_and_moved_on_a_later_main_queue_turn) {
    auto controller = start();
    const auto& marker = controller->userLocation();
    EXPECT_FALSE(marker->isUserInteractionEnabled());
    EXPECT_EQ(marker->layerName(), "userLocationLayer");
    // The marker's default colour is opaque blue.
    EXPECT_EQ(marker->color(), ui::Color::fromRGBA(0, 0, 1, 1));

    controller->updateUserLocation({50, 240}, map(101), 30.0, 5.0);
    // The move is queued, so the marker is still at its initial origin.
    EXPECT_EQ(marker->position(), (cg::Point{0, 0}));  // not within the call
    pump();
    // Lets work due within 2 seconds run, so the queued move has finished before the position is
    // read.
    advance(2);
    EXPECT_EQ(marker->position(), (cg::Point{50, 240}));
    EXPECT_EQ(marker->mapId(), 101);
    const auto& objects = controller->movingObjectsArray();
    // The marker is in the moving objects exactly once, and the second update must not add it
    // again.
    EXPECT_EQ(std::count(objects.begin(), objects.end(), marker), 1);
    controller->updateUserLocation({50, 200}, map(101), std::nullopt, std::nullopt);
    pump();
    advance(5);
    EXPECT_EQ(marker->position(), (cg::Point{50, 200}));
    EXPECT_EQ(std::count(objects.begin(), objects.end(), marker), 1);
}

TEST_F(ControllerContract, layer_interactivity_reaches_parsed_maps_on_the_main_queue_and_maps_shown_later) {
    auto controller = start();
    ASSERT_NE(layerOf(101, "Units"), nullptr);
    EXPECT_FALSE(layerOf(101, "Units")->interactive());
    controller->enableLayerInteractivityForLayerName("Units");
    // Interactivity is applied on a main-queue turn, so the layer is unchanged right after the
    // call.
    EXPECT_FALSE(layerOf(101, "Units")->interactive());
    pump();
    EXPECT_TRUE(layerOf(101, "Units")->interactive());
    show(controller, 102);
    // Map 102 is parsed only when shown and must take on the rule set earlier.
    EXPECT_TRUE(layerOf(102, "Units")->interactive());
}

TEST_F(ControllerContract, units_of_a_destination_are_answered_once_within_the_call) {
    auto controller = start();
    struct Answer {
        int calls = 0;
        std::vector<ShapeRef> units;
        WyvoErrorPtr error;
    };
    auto ask = [&](std::int64_t id) {
        Answer a;
        controller->getUnitsFromDestination(wyvo->activeVenue()->destinations.getById(id),
                                [&](std::vector<ShapeRef> units, WyvoErrorPtr error) {
                                    ++a.calls;
                                    a.units = std::move(units);
                                    a.error = std::move(error);
                                });
        // The answer is read before any pump(), so the callback must run synchronously inside
        // getUnitsFromDestination.
        return a;  // read before any queue turn: the answer comes within the call
    };
    const Answer found = ask(501);
    EXPECT_EQ(found.calls, 1);
    EXPECT_EQ(found.units.size(), 2u);
    EXPECT_EQ(found.error, nullptr);
    // Shop B is on a map not parsed yet: parsed on the way.
    const Answer upper = ask(502);
    EXPECT_EQ(upper.calls, 1);
    EXPECT_EQ(upper.units.size(), 1u);
    // Kiosk (504) has no unit. It is answered once with no units and an error of type 6 carrying
    // that message.
    const Answer none = ask(504);
    EXPECT_EQ(none.calls, 1);
    EXPECT_TRUE(none.units.empty());
    ASSERT_NE(none.error, nullptr);
    EXPECT_EQ(none.error->type(), 6);
    EXPECT_EQ(none.error->message(), std::optional<std::string>("Units with given destination not found."));
}

TEST_F(ControllerContract, a_shape_resolves_to_the_destinations_its_data_unit_lists) {
    auto controller = start();
    const auto units =
        WyvoController::getShapesFromLayerName("Units", controller->renderer()->searchForMapWithMapId(101));
    // Map 101 has three units, and the third is the unit of Corner (505).
    ASSERT_EQ(units.size(), 3u);
    ASSERT_EQ(controller->getDestinationsFromShape(units[2]).size(), 1u);
    EXPECT_EQ(controller->getDestinationsFromShape(units[2]).front()->id, 505);
    EXPECT_TRUE(controller->getDestinationsFromShape(nullptr).empty());
    // A shape of no layer, or one without a data-unit list, gives nothing.
    auto loose = std::make_shared<Shape>();
    // The copy has the same metadata but sits in no layer, so layer membership is needed for it to
    // resolve.
    loose->meta = units[0]->meta;
    EXPECT_TRUE(controller->getDestinationsFromShape(loose).empty());
    const auto background = WyvoController::getShapesFromLayerName(
        "Background", controller->renderer()->searchForMapWithMapId(101));
    ASSERT_FALSE(background.empty());
    EXPECT_TRUE(controller->getDestinationsFromShape(background.front()).empty());
    // Without an active venue: nothing.
    auto venueless = WyvoController::initWithCanvas(WyvoCanvas::create(), nullptr);
    EXPECT_TRUE(venueless->getDestinationsFromShape(units[0]).empty());
}

// Styling --------------------------------------------------------------------------------------

TEST_F(ControllerContract, styling_gives_each_shape_its_own_copy_on_the_main_queue_and_a_reset_restores_it) {
    auto controller = start();
    const auto units =
        WyvoController::getShapesFromLayerName("Units", controller->renderer()->searchForMapWithMapId(101));
    ASSERT_GE(units.size(), 2u);
    const auto initialFill = units[0]->fillColor();
    auto styling = std::make_shared<WyvoStyle>();
    styling->setFillColor(ui::Color::fromRGBA(1, 0, 0, 1));
    styling->setLineWidth(7);
    styling->setOpacity(0.5);
    // The null entry in the list is skipped; the shapes on either side of it are still styled.
    controller->styleShapes({units[0], nullptr, units[1]}, styling);
    EXPECT_EQ(units[0]->fillColor(), initialFill);  // not within the call
    // Styling is applied on the main queue; pump() runs it.
    pump();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i]->fillColor(), std::optional<ca::Color>(ca::Color::make(1, 0, 0, 1)));
        EXPECT_DOUBLE_EQ(units[i]->lineWidth(), 7);
        EXPECT_FLOAT_EQ(units[i]->opacity(), 0.5f);
    }
    // Each shape holds its own style object, distinct from its neighbour's and from the one passed
    // in, so a later change to one shape does not reach another.
    EXPECT_NE(units[0]->SVGstyle, units[1]->SVGstyle);
    EXPECT_NE(units[0]->SVGstyle, styling);
    // A null styling changes nothing.
    controller->styleShapes(units, nullptr);
    pump();
    EXPECT_DOUBLE_EQ(units[0]->lineWidth(), 7);

    controller->resetMapStyle();
    pump();
    EXPECT_EQ(units[0]->fillColor(), initialFill);
    // The reset restores the initial fill, and the line width returns from 7 to the units' initial
    // 2.
    EXPECT_DOUBLE_EQ(units[0]->lineWidth(), 2);

    // A reset forgets the kept unit rules, unless they became the initial style.
    controller->styleEmptyUnits(styling, false);
    // The first call passes false and the second passes true. After the reset only the rule under
    // "DestinationUnitStyle" must remain.
    controller->styleUnitsWithDestinations(styling, true);
    pump();
    controller->resetMapStyle();
    pump();
    EXPECT_EQ(controller->unitStyleRule("EmptyUnitStyle"), nullptr);
    EXPECT_NE(controller->unitStyleRule("DestinationUnitStyle"), nullptr);
}

TEST_F(ControllerContract, icon_style_resets_restore_the_default_icon_style) {
    auto controller = start();
    // Icons must be shown first, or getIconsOnMap would find none to check.
    controller->showAllAmenities();
    controller->showAllPathTypes();
    pump();
    auto red = std::make_shared<WyvoIconStyle>();
    red->backgroundStyle = std::make_shared<WyvoStyle>();
    red->backgroundStyle->setFillColor(ui::Color::fromRGBA(1, 0, 0, 1));
    controller->styleAmenities(red);
    controller->stylePathTypes(red);
    pump();
    // Finds the icon shape whose "iconLayer" metadata is "background" in any case and returns its
    // fill. It returns empty when there is no such shape or it has no style.
    const auto backgroundFill = [](const WyvoIconView& icon) {
        for (const auto& shape : icon.arrayOfShapes())
            if (shape && ns::lowercase(shape->meta.getString("iconLayer")) == "background" && shape->SVGstyle)
                return shape->SVGstyle->getFillColor();
        return std::optional<ui::Color>();
    };
    const auto icons = controller->getIconsOnMap(map(101), std::nullopt);
    ASSERT_GE(icons.size(), 2u);
    const auto redColor = std::optional<ui::Color>(ui::Color::fromRGBA(1, 0, 0, 1));
    for (const auto& icon : icons)
        EXPECT_EQ(backgroundFill(*icon), redColor) << icon->amenityTypeId << icon->pathTypeId;
    controller->resetAmenityStyle();
    controller->resetPathTypeStyle();
    pump();
    for (const auto& icon : icons)
        EXPECT_NE(backgroundFill(*icon), redColor) << icon->amenityTypeId << icon->pathTypeId;
}

TEST_F(ControllerContract, fitting_bounds_has_no_animation_of_its_own_but_follows_a_surrounding_one) {
    auto controller = start();
    const auto& canvas = controller->stage();
    // Clears the animation history so that only animations from this test are counted.
    ui::ViewAnimation::resetForTesting();
    // The rectangle (150, 100, 100, 100) is centred on (200, 150) and is 100 wide, so that is the
    // visible area afterwards.
    controller->fitBoundsInView(cg::Rect::make(150, 100, 100, 100));
    const cg::Rect visible = canvas->getVisibleRect();
    EXPECT_NEAR(visible.midX(), 200, 1);
    EXPECT_NEAR(visible.midY(), 150, 1);
    EXPECT_NEAR(visible.size.width, 100, 1);
    EXPECT_TRUE(ui::ViewAnimation::history().empty());

    // Inside a view animation the change is recorded as that block's animation.
    ui::ViewAnimationRecord record;
    record.duration = 1.0;
    ui::ViewAnimation::run(
        record, [&] { controller->fitBoundsInView(cg::Rect::make(100, 50, 200, 200)); }, nullptr);
    const auto history = ui::ViewAnimation::history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_FALSE(history.back().keyPaths.empty());
    EXPECT_NEAR(canvas->getVisibleRect().midX(), 200, 1);
    EXPECT_NEAR(canvas->getVisibleRect().midY(), 150, 1);

    // A rectangle of no width and no height is ignored.
    const cg::Rect before = canvas->getVisibleRect();
    // A rectangle with zero width and zero height must leave the visible area exactly as it was.
    controller->fitBoundsInView(cg::Rect::make(20, 20, 0, 0));
    EXPECT_EQ(canvas->getVisibleRect(), before);
}

TEST_F(ControllerContract, destroying_clears_map_floor_building_and_venue_step_by_step) {
    auto controller = start();
    controller->destroyMap();
    // Each destroy call clears only its own level; the level above survives until its own call.
    EXPECT_EQ(controller->currentMap(), nullptr);
    EXPECT_NE(controller->currentFloor(), nullptr);
    controller->destroyFloor();
    EXPECT_EQ(controller->currentFloor(), nullptr);
    EXPECT_NE(controller->currentBuilding(), nullptr);
    controller->destroyBuilding();
    EXPECT_EQ(controller->currentBuilding(), nullptr);
    EXPECT_NE(controller->activeVenue(), nullptr);

    show(controller, 101);
    controller->showAllAmenities();
    pump();
    // The venue is destroyed while a map is shown and amenities are drawn, so icons and drawn
    // paths must be cleared as well. The clearing finishes on the main queue, which is why pump()
    // runs before the checks.
    controller->destroyActiveVenue();
    pump();
    EXPECT_EQ(controller->activeVenue(), nullptr);
    EXPECT_EQ(controller->currentMap(), nullptr);
    EXPECT_EQ(controller->currentFloor(), nullptr);
    EXPECT_EQ(controller->currentBuilding(), nullptr);
    EXPECT_TRUE(controller->amenityTypeIcons().empty());
    EXPECT_TRUE(controller->currentPathsPerFloor().empty());
}

// Routes --------------------------------------------------------------------------------------

TEST_F(ControllerContract, a_route_comes_back_in_walking_order_unstraightened_stamped_and_announced) {
    auto controller = start();
    int announced = 0;
    ns::NotificationCenter::defaultCenter().addObserver(kControllerGenerateWaypathNotification,
                                                        [&](const ns::Notification&) { ++announced; });
    const auto route =
        controller->wayfindBetweenWaypoint(waypoint(101, 1001), waypoint(103, 3007), 100, std::nullopt);
    EXPECT_EQ(node_ids(route), (std::vector<std::string>{"101: 1001 1002 1003 1004", "102: 2004 2005 2006",
                                                         "103: 3006 3007"}));
    for (const auto& leg : route) {
        EXPECT_EQ(leg->accessibility, 100);
        // The obstacles argument was nullopt, and each leg keeps that.
        EXPECT_FALSE(leg->obstacles.has_value());
        ASSERT_EQ(leg->mapPoints.size(), leg->points.size());
        // The z of a leg's first map point carries its map id: 101, 102 or 103.
        EXPECT_FLOAT_EQ(leg->mapPoints.front().z, static_cast<float>(leg->mapId));
        EXPECT_GT(leg->cost, 0);
    }
    EXPECT_EQ(announced, 1);
    // Wayfinding only computes; nothing is drawn, so the wayfind paths are absent or empty.
    EXPECT_TRUE(controller->currentPathsPerFloor().empty() ||
                controller->currentPathsPerFloor()["wayfindPaths"].empty());  // nothing drawn

    // Missing or blank waypoints: no legs, no notification.
    EXPECT_TRUE(controller->wayfindBetweenWaypoint(nullptr, waypoint(101, 1003), 100, std::nullopt).empty());
    // A default-constructed waypoint is blank and gives no legs.
    EXPECT_TRUE(
        controller
            ->wayfindBetweenWaypoint(std::make_shared<WyvoWaypoint>(), waypoint(101, 1003), 100, std::nullopt)
            .empty());
    // The count is still 1, so failed requests post no notification.
    EXPECT_EQ(announced, 1);
}

TEST_F(ControllerContract, a_legs_outline_runs_straight_through_its_points) {
    auto controller = start();
    const auto route =
        controller->wayfindBetweenWaypoint(waypoint(101, 1001), waypoint(101, 1003), 100, std::nullopt);
    ASSERT_EQ(route.size(), 1u);
    const auto path = controller->getBezierPathFromPathPerFloor(route.front());
    ASSERT_TRUE(path.has_value());
    // 1001 (50, 250) to 1002 (50, 50) to 1003 (250, 50). Flattening at a fine tolerance gives back
    // exactly these three points in one piece, so the outline has no curves and no smoothing.
    const auto pieces = path->flattened(0.05);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces.front().points, (std::vector<cg::Point>{{50, 250}, {50, 50}, {250, 50}}));
    // A null leg has no outline.
    EXPECT_FALSE(controller->getBezierPathFromPathPerFloor(nullptr).has_value());
}

TEST_F(ControllerContract, a_callers_route_layer_joins_the_maps_wayfind_layer_and_a_clear_removes_it) {
    auto controller = start();
    auto layer = std::make_shared<ca::ShapeLayer>();
    controller->addCustomWayfindPathLayer(layer, 102);  // a map not read yet is read for it
    pump();
    const auto wayfind = layerOf(102, kWayfindLayerName);
    ASSERT_NE(wayfind, nullptr);
    // The wayfind layer is not made interactive.
    EXPECT_FALSE(wayfind->interactive());
    // The caller's layer becomes a sublayer of the wayfind layer on map 102.
    EXPECT_EQ(layer->superlayer(), wayfind->layer());

    // Anything but a shape layer is ignored; a map that cannot be read is logged.
    auto plain = std::make_shared<ca::Layer>();
    // A plain layer is not a shape layer and is never attached.
    controller->addCustomWayfindPathLayer(plain, 101);
    pump();
    EXPECT_EQ(plain->superlayer(), nullptr);
    ns::LogCapture log;
    // Map 4242 does not exist; the failure is only logged.
    controller->addCustomWayfindPathLayer(std::make_shared<ca::ShapeLayer>(), 4242);
    pump();
    EXPECT_TRUE(log.contains("Error parsing map"));

    controller->clearWayfindingPath();
    // Clearing runs on the main queue, so the layer is still attached until pump().
    EXPECT_EQ(layer->superlayer(), wayfind->layer());  // on the main queue
    pump();
    EXPECT_EQ(layer->superlayer(), nullptr);
    EXPECT_TRUE(controller->currentPathsPerFloor().empty() ||
                controller->currentPathsPerFloor()["wayfindPaths"].empty());
}

TEST_F(ControllerContract, a_component_is_wrapped_once_centred_on_its_point_and_removed_on_the_main_queue) {
    auto controller = start();
    auto marker = std::make_shared<ui::View>(cg::Rect::make(0, 0, 30, 30));
    // The two false flags end up as rotateWithMap and scaleWithMap on the wrapper, as the checks
    // after the second call with true, true confirm.
    controller->addComponent(marker, map(101), {250, 50}, false, false);
    EXPECT_EQ(marker->superview(), nullptr);  // placed on the main queue
    pump();
    auto wrapper = std::dynamic_pointer_cast<WyvoItemView>(marker->superview());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->bounds().size, (cg::Size{30, 30}));  // its frame is scaled to keep its screen size
    EXPECT_EQ(wrapper->center(), (cg::Point{250, 50}));
    EXPECT_FALSE(wrapper->rotateWithMap);
    EXPECT_FALSE(wrapper->scaleWithMap);
    const auto components = layerOf(101, kComponentsLayerName);
    ASSERT_NE(components, nullptr);
    // The wrapper sits directly in map 101's components layer view.
    EXPECT_EQ(wrapper->superview(), components);

    // Placed again: one wrapper, at the new point.
    controller->addComponent(marker, map(101), {50, 50}, true, true);
    pump();
    // Counts the wrappers whose first subview is the marker. Adding the same view again must move
    // the existing wrapper and not create a second one.
    std::size_t wrappers = 0;
    for (const auto& sub : components->subviews())
        if (!sub->subviews().empty() && sub->subviews().front() == marker) ++wrappers;
    EXPECT_EQ(wrappers, 1u);
    EXPECT_EQ(marker->superview()->center(), (cg::Point{50, 50}));
    wrapper = std::dynamic_pointer_cast<WyvoItemView>(marker->superview());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->rotateWithMap);
    EXPECT_TRUE(wrapper->scaleWithMap);

    controller->removeComponent(marker, map(101));
    pump();
    for (const auto& sub : components->subviews())
        EXPECT_TRUE(sub->subviews().empty() || sub->subviews().front() != marker);
    // A map never read: nothing.
    controller->removeComponent(marker, map(103));
    pump();
}

// Instructions --------------------------------------------------------------------------------

TEST_F(ControllerContract,
       the_generator_takes_its_options_and_threshold_and_describes_turns_floors_and_arrival) {
    auto controller = start();
    ns::Dict o;
    // The factory reads these keys from the options dictionary, as the four checks that follow
    // confirm.
    o.set("layersOfInterest", ns::Array{ns::Value("Units")});
    o.set("visualRange", 50);
    o.set("visualLimitLeft", 30);
    o.set("visualLimitRight", 30);
    auto navigation = WyvoNavigation::initWithController(controller, o);
    ASSERT_NE(navigation, nullptr);
    ASSERT_NE(navigation->instructionFactory(), nullptr);
    EXPECT_EQ(navigation->instructionFactory()->visualRange(), 50);
    EXPECT_EQ(navigation->instructionFactory()->visualLimitLeft(), 30);
    EXPECT_EQ(navigation->instructionFactory()->visualLimitRight(), 30);
    EXPECT_EQ(navigation->instructionFactory()->layersOfInterest(), std::vector<std::string>{"Units"});
    // Every corner of this fixture route is a right angle, and each is still reported as a turn
    // with this threshold.
    navigation->setAngleThreshold(50);

    const auto route =
        controller->wayfindBetweenWaypoint(waypoint(101, 1001), waypoint(103, 3007), 100, std::nullopt);
    const auto steps = navigation->createInstructionsFromPaths(route);
    std::vector<std::string> described;
    for (const auto& step : steps) {
        // Writes "-" for a missing waypoint or one without an id.
        auto id = [](const WyvoWaypointPtr& w) {
            return w && w->id ? std::to_string(*w->id) : std::string("-");
        };
        described.push_back(step->direction + " " + id(step->originPoint) + " " + id(step->decisionPoint) +
                            " " + id(step->completionPoint) + " | " + step->text);
    }
    // Map 101 heads north from 1001 to 1002, then east to 1003 (Right), then south to 1004
    // (Right). Map 102 heads north from 2004 to 2005, then west to 2006 (Left). A stairs step has
    // only a completion point, the stair node on the map being left. The arrival starts at the
    // last leg's first node 3006 and completes at 3007, with no decision point.
    EXPECT_EQ(described, (std::vector<std::string>{
                             "Right 1001 1002 1003 | Turn Right",
                             "Right 1002 1003 1004 | Turn Right",
                             "up - - 1004 | Take the Stairs up to Upper",
                             "Left 2004 2005 2006 | Turn Left",
                             "up - - 2006 | Take the Stairs up to Top",
                             "Arrive 3006 - 3007 | Arrive at your destination",
                         }));
    // An instruction's origin can be set by the caller.
    steps.front()->originPoint = waypoint(101, 1002);
    // originPoint is writable on a returned instruction.
    EXPECT_EQ(steps.front()->originPoint->id, 1002);

    // Without a controller there are no instructions.
    auto lonely = WyvoNavigation::initWithController(nullptr, o);
    // With a null controller the factory either gives no object or one that produces no
    // instructions.
    EXPECT_TRUE(!lonely || lonely->createInstructionsFromPaths(route).empty());
}

TEST_F(ControllerContract, an_arrival_on_a_one_point_last_leg_has_no_completion_point) {
    auto controller = start();
    auto navigation = WyvoNavigation::initWithController(controller, ns::Dict{});
    const auto route =
        controller->wayfindBetweenWaypoint(waypoint(101, 1003), waypoint(102, 2004), 100, std::nullopt);
    // 1003 to 2004 ends one step past the stairs, so the last leg holds only 2004.
    ASSERT_EQ(route.size(), 2u);
    ASSERT_EQ(route.back()->points.size(), 1u);
    const auto steps = navigation->createInstructionsFromPaths(route);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back()->direction, "Arrive");
    EXPECT_EQ(steps.back()->decisionPoint, nullptr);
    // With a single point there is nothing after the arrival, so both the decision point and the
    // completion point are null.
    EXPECT_EQ(steps.back()->completionPoint, nullptr);
}

}  // namespace
}  // namespace wyvo
