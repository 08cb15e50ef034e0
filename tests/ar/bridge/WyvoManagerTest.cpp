// The map manager over the real engine on the small bridge venue (venue 7): start-up outcomes, the user's
// marker and the map focus, taps, routes, cleanup, the destination list and the highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "BridgeTestSupport.hpp"
#include "ar/bridge/WyvoManager.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {
namespace {

using testing::BridgeEngineTest;

// Each test owns at most one manager. TearDown cleans it up, even if the test already did so,
// before the base fixture tears the engine down.
class WyvoManagerTest : public BridgeEngineTest {
  protected:
    void TearDown() override {
        if (manager) manager->cleanup();
        manager.reset();
        BridgeEngineTest::TearDown();
    }

    // The arguments are host, client id, secret, customer id and venue id. By default the customer
    // is 1 and the venue is 7 on the bridge test venues.
    std::shared_ptr<WyvoConfig> config =
        std::make_shared<WyvoConfig>(kBridgeVenues(), "client", "secret", 1, 7);
    static std::string kBridgeVenues() { return testing::kBridgeVenues; }

    // Starts the manager; the outcomes its callback heard, in order (empty text: success).
    std::vector<std::string> startManager() {
        std::vector<std::string> outcomes;
        // A new manager replaces any earlier one. The configuration is read when `initMap` runs,
        // not when the manager is created.
        manager = WyvoManager::create(config);
        // Besides recording the outcome, the callback takes a snapshot of the manager's state at
        // that moment, so tests can compare it with the state after start-up.
        manager->initMap([this, out = &outcomes](const std::optional<QXError>& error) {
            out->push_back(error ? "error: " + error->description() : "");
            insideInitialised = manager->isMapInitialized();
            viewInside = manager->getIndoorMapView();
        });
        // Pumping runs the engine's queued work, so the callback has fired before the outcomes are
        // returned.
        pump();
        return outcomes;
    }
    // Starts successfully, with the map view sized as the map panel sizes it.
    WyvoControllerRef startAttached() {
        const auto outcomes = startManager();
        EXPECT_EQ(outcomes, std::vector<std::string>{""});
        auto controller = manager->control();
        // 320 x 480 is the view size that the zoom check in the focus test relies on (320 / 150).
        if (controller) controller->stage()->setFrame(cg::Rect::make(0, 0, 320, 480));
        pump();
        return controller;
    }
    // Places the marker at a map point and lets the engine move it.
    void place(const WyvoControllerRef& controller, cg::Point point) {
        // The point goes onto the map of the floor currently shown. The advance lets the marker's
        // move animation finish.
        controller->updateUserLocation(point, controller->currentFloor()->map, std::nullopt, std::nullopt);
        pump();
        advance(2);
    }
    std::vector<ShapeRef> units(const WyvoControllerRef& controller, std::int64_t mapId) {
        return WyvoController::getShapesFromLayerName("Units",
                                                      controller->renderer()->searchForMapWithMapId(mapId));
    }
    // The map point at the centre of the map view.
    cg::Point viewCentre(const WyvoControllerRef& controller) const {
        const auto& canvas = controller->stage();
        const auto b = canvas->bounds();
        // Converting the canvas centre into the base view's space gives a map point, because the
        // base view carries the map's coordinates.
        return canvas->convertPointToView({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2},
                                          canvas->baseView().get());
    }

    WyvoManagerRef manager;
    // This starts as true so that a false after start-up proves the callback ran and saw the map
    // not yet initialised.
    bool insideInitialised = true;
    std::shared_ptr<ui::View> viewInside;
};

TEST_F(WyvoManagerTest, start_up_outcomes_reach_the_callback_and_only_a_controller_attaches) {
    // 2^31 is one past the largest 32-bit signed value.
    const std::int64_t outside = std::int64_t{1} << 31;
    struct Case {
        const char* name;
        std::int64_t customer;
        std::int64_t venue;
        std::string host;
        std::vector<std::string> outcomes;
        bool attached;
    };
    // Only the success case attaches. Negative ids and ids past 32 bits fail with the same text
    // followed by an empty service message.
    const std::vector<Case> cases{
        {"success", 1, 7, kBridgeVenues(), {""}, true},
        {"customer -1", -1, 7, kBridgeVenues(), {"error: Failed to initalise indoor map "}, false},
        {"customer 2^31", outside, 7, kBridgeVenues(), {"error: Failed to initalise indoor map "}, false},
        {"venue -1", 1, -1, kBridgeVenues(), {"error: Failed to initalise indoor map "}, false},
        {"venue 2^31", 1, outside, kBridgeVenues(), {"error: Failed to initalise indoor map "}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config = std::make_shared<WyvoConfig>(c.host, "client", "secret", c.customer, c.venue);
        // The capture is scoped to each case, so the log check sees only that case's start-up.
        ns::LogCapture log;
        EXPECT_EQ(startManager(), c.outcomes);
        EXPECT_EQ(manager->isMapInitialized(), c.attached);
        // In every case the callback runs before the manager reports itself initialised, and it is
        // handed a view even on failure.
        EXPECT_FALSE(insideInitialised);
        EXPECT_NE(viewInside, nullptr);
        EXPECT_EQ(log.contains("Failed to init wyvo"), !c.attached);
        if (c.attached) {
            // On success, the view the manager gives out afterwards is the controller's stage, not
            // the view seen inside the callback.
            EXPECT_NE(viewInside, manager->getIndoorMapView());
            EXPECT_EQ(manager->getIndoorMapView(), manager->control()->stage());
            EXPECT_EQ(manager->selectedFloor(), manager->control()->currentFloor());
            EXPECT_NE(manager->wyvoNavigationManager(), nullptr);
        } else {
            EXPECT_EQ(manager->control(), nullptr);
            EXPECT_EQ(manager->wyvoNavigationManager(), nullptr);
            // With no controller, the destination list is empty.
            EXPECT_EQ(manager->getDestinations({0, 0}).size(), 0u);
        }
        // Cleaning up each case lets the next case start from nothing.
        manager->cleanup();
    }
}

TEST_F(WyvoManagerTest, a_failing_venue_load_passes_the_services_message_on) {
    // The same venue id loaded by the engine directly tells what the service says.
    auto o = options();
    // Venue 99 fails in the service. Loading it through the engine directly captures the exact
    // message, which the manager's outcome must repeat.
    o->venueId = 99;
    wyvo = Wyvo::initWithOptions(o);
    wyvo->setDelegate(startDelegate);
    pump();
    ASSERT_EQ(startDelegate->initErrors.size(), 1u);
    ASSERT_NE(startDelegate->initErrors.front(), nullptr);
    const std::string message = startDelegate->initErrors.front()->message().value_or("");
    ASSERT_FALSE(message.empty());

    config->venueID = 99;
    // The manager adds the service's message after its fixed text, keeping the trailing space.
    EXPECT_EQ(startManager(), std::vector<std::string>{"error: Failed to initalise indoor map " + message});
    EXPECT_FALSE(manager->isMapInitialized());
}

TEST_F(WyvoManagerTest, the_configuration_is_read_when_the_map_starts) {
    manager = WyvoManager::create(config);
    config->venueID = -1;  // changed after construction, before the start: counts
    std::vector<bool> heard;
    manager->initMap([&](const std::optional<QXError>& error) { heard.push_back(!error); });
    config->venueID = 7;  // changed after the start: does not count
    pump();
    EXPECT_EQ(heard, std::vector<bool>{false});
    // Besides the venue id, the manager always asks for the cache to be cleared and reloaded and
    // for the display mode to be applied.
    EXPECT_EQ(manager->wyvo()->options()->venueId, -1);
    EXPECT_TRUE(manager->wyvo()->options()->clearCacheData);
    EXPECT_EQ(manager->wyvo()->options()->autoReloadCache, std::optional<bool>(true));
    EXPECT_TRUE(manager->wyvo()->options()->applyDisplayMode);
}

TEST_F(WyvoManagerTest, a_followed_user_is_refocused_only_beyond_the_focus_radius) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    // Following is turned on before placing, yet placing alone leaves the last focus point at the
    // origin.
    manager->setShouldFollowUser(true);
    place(controller, {24, 32});  // the marker is placed: focus reads it
    ASSERT_EQ(manager->prevUserPoint(), (cg::Point{0, 0}));
    // 100 px a metre; relative to (0, 0) an AR position (-x, 0, -z) is map point (100x, 100z).
    const auto centre = viewCentre(controller);
    manager->updateUserPosition({-0.24f, 0, -0.32f}, {0, 0}, 0);  // (24, 32): exactly 40 px away
    pump();
    // A move of exactly 40 px (a 3-4-5 triangle scaled by 8) does not refocus, so the radius check
    // is strictly greater than 40.
    EXPECT_EQ(manager->prevUserPoint(), (cg::Point{0, 0}));
    EXPECT_EQ(viewCentre(controller), centre);
    advance(2);
    const auto before = ui::ViewAnimation::history().size();
    // 24.3 and 32.4 are 40.5 px from the origin, which is past the radius, so a 0.5 s focus
    // animation is expected.
    manager->updateUserPosition({-0.243f, 0, -0.324f}, {0, 0}, 0);  // (24.3, 32.4): 40.5 px away
    pump();
    const auto history = ui::ViewAnimation::history();
    EXPECT_TRUE(std::any_of(history.begin() + static_cast<std::ptrdiff_t>(before), history.end(),
                            [](const ui::ViewAnimationRecord& r) { return r.duration == 0.5; }));
    // The focus read the marker where the previous push put it.
    EXPECT_NEAR(manager->prevUserPoint().x, 24, 1e-3);
    EXPECT_NEAR(manager->prevUserPoint().y, 32, 1e-3);
    EXPECT_NE(viewCentre(controller), centre);
    advance(2);
    // Once the animations finish, the marker has reached the newly pushed position.
    EXPECT_NEAR(controller->userLocation()->position().x, 24.3, 1e-3);
}

TEST_F(WyvoManagerTest, a_floor_without_scale_puts_the_marker_at_the_origin) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    place(controller, {100, 100});
    // Removing the scale makes the AR-to-map conversion unusable. The marker then goes to (0, 0),
    // whatever the offset and heading.
    controller->currentFloor()->map->mmPerPixel.reset();
    manager->updateUserPosition({-2, 0, -3}, {5, 5}, 90);
    pump();
    advance(2);
    EXPECT_EQ(manager->getUserPosition(), std::optional<cg::Point>(cg::Point{0, 0}));
}

TEST_F(WyvoManagerTest, a_position_push_hands_the_marker_the_heading_and_a_confidence_radius_of_40) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    const auto& marker = controller->userLocation();
    const struct {
        double heading;
        cg::Point at;
    } pushes[] = {{75, {120, 80}}, {-30, {140, 90}}, {0, {150, 100}}};
    for (const auto& push : pushes) {
        SCOPED_TRACE(push.heading);
        // 100 px a metre; relative to (0, 0) an AR position (-x, 0, -z) is map point (100x, 100z).
        manager->updateUserPosition(
            {static_cast<float>(-push.at.x / 100), 0, static_cast<float>(-push.at.y / 100)}, {0, 0},
            push.heading);
        pump();
        advance(2);
        EXPECT_FLOAT_EQ(marker->orientation(), static_cast<float>(push.heading));
        EXPECT_FLOAT_EQ(marker->confidenceRadius(), 40);
        EXPECT_NEAR(marker->position().x, push.at.x, 1e-3);
        EXPECT_NEAR(marker->position().y, push.at.y, 1e-3);
        // Every push lands on map 101, the floor shown at start-up.
        EXPECT_EQ(marker->mapId(), 101);
    }
}

TEST_F(WyvoManagerTest, a_position_before_start_or_after_cleanup_changes_nothing) {
    manager = WyvoManager::create(config);
    manager->setShouldFollowUser(true);
    // Before start-up there is no controller. The push is dropped and the shared marker stays at
    // the origin.
    manager->updateUserPosition({-5, 0, -5}, {0, 0}, 0);
    pump();
    EXPECT_EQ(manager->getUserPosition(), std::nullopt);
    EXPECT_EQ(WyvoUserLocation::sharedInstance()->position(), (cg::Point{0, 0}));

    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    // After cleanup, pushing, focusing and stopping change nothing: no animation, no marker move
    // and no route. The manager's view is no longer the stage.
    manager->cleanup();
    const auto animations = ui::ViewAnimation::history().size();
    manager->updateUserPosition({-5, 0, -5}, {0, 0}, 0);
    manager->focusUserPosition();
    manager->stopNavigation();
    pump();
    advance(2);
    EXPECT_EQ(WyvoUserLocation::sharedInstance()->position(), (cg::Point{0, 0}));
    EXPECT_EQ(ui::ViewAnimation::history().size(), animations);
    EXPECT_TRUE(manager->getAndDrawNavPath(501, {0, 0}).empty());
    EXPECT_NE(manager->getIndoorMapView(), controller->stage());
}

TEST_F(WyvoManagerTest, taps_reset_the_styles_and_a_unit_reports_its_destination) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    std::vector<IndoorMapId> selected;
    manager->setOnDestinationSelected([&](IndoorMapId id) { selected.push_back(id); });
    int panned = 0;
    manager->setOnMapPanned([&] { ++panned; });

    const auto shopA = units(controller, 101);
    ASSERT_EQ(shopA.size(), 3u);
    const auto initialFill = shopA.front()->fillColor();
    // The highlight is applied first, so the tap that follows can be seen to undo it.
    manager->highlightSelectedItem(controller->activeVenue()->destinations.getById(501));
    pump();
    ASSERT_NE(shopA.front()->fillColor(), initialFill);

    const auto& canvas = controller->stage();
    // Empty ground between the units.
    ui::GestureDriver::tap(*canvas, canvas->baseView()->convertPointToView({20, 280}, canvas.get()));
    pump();
    EXPECT_TRUE(selected.empty());
    // A tap on empty ground selects nothing but still resets the highlight.
    EXPECT_EQ(shopA.front()->fillColor(), initialFill);

    // The unit of "Shop A" at (270, 20, 80, 60).
    ui::GestureDriver::tap(*canvas, canvas->baseView()->convertPointToView({310, 50}, canvas.get()));
    pump();
    EXPECT_EQ(selected, std::vector<IndoorMapId>{501});
    // A tap alone does not count as a pan. The pan callback fires only through
    // `canvasScrollViewDidPan`.
    EXPECT_EQ(panned, 0);
    manager->canvasScrollViewDidPan(*canvas, {0, 0});
    EXPECT_EQ(panned, 1);
}

TEST_F(WyvoManagerTest, cleanup_forgets_the_map_and_callbacks_but_keeps_following_and_pans) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    manager->setShouldFollowUser(true);
    manager->setOnDestinationSelected([](IndoorMapId) {});
    manager->setOnNavigationInstructionUpdated([](const NavigationInstruction&) {});
    manager->setOnMapPanned([] {});
    manager->setPrevUserPoint({3, 4});
    ns::LogCapture log;
    manager->cleanup();
    EXPECT_EQ(log.lines().back(), "Wyvo cleanup completed");
    EXPECT_FALSE(manager->isMapInitialized());
    EXPECT_FALSE(manager->onDestinationSelected());
    EXPECT_FALSE(manager->onNavigationInstructionUpdated());
    // Cleanup clears the selection and instruction callbacks but keeps the pan callback, the
    // follow flag and the last focus point.
    EXPECT_TRUE(manager->onMapPanned());
    EXPECT_TRUE(manager->shouldFollowUser());
    EXPECT_EQ(manager->prevUserPoint(), (cg::Point{3, 4}));
    EXPECT_EQ(manager->wyvo(), nullptr);
    EXPECT_EQ(manager->selectedFloor(), nullptr);
    EXPECT_EQ(manager->wyvoNavigationManager(), nullptr);
    // The controller's venue and floor are released as well, not only the manager's references.
    EXPECT_EQ(controller->activeVenue(), nullptr);
    EXPECT_EQ(controller->currentFloor(), nullptr);
}

TEST_F(WyvoManagerTest, a_route_request_sets_the_target_and_an_unknown_id_clears_it) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    std::vector<std::string> heard;
    manager->setOnNavigationInstructionUpdated(
        [&](const NavigationInstruction& i) { heard.push_back(i.title()); });
    place(controller, {50, 250});
    ns::LogCapture log;
    const auto points = manager->getAndDrawNavPath(505, {50, 250});
    pump();
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(manager->wyvoNavigationManager()->selectedDestination->id, 505);
    // A route request reports exactly one instruction, the route's first step, as soon as it is
    // made.
    EXPECT_EQ(heard, std::vector<std::string>{"Head toward 1"});
    EXPECT_TRUE(log.contains("NavInstruction ("));
    // The route ends 2 m north of the start (100 px a metre).
    EXPECT_NEAR(points.back().z, 2, 1e-4);

    // An unknown id returns no points and clears the target set by the earlier request.
    EXPECT_TRUE(manager->getAndDrawNavPath(999, {0, 0}).empty());
    EXPECT_EQ(manager->wyvoNavigationManager()->selectedDestination, nullptr);
}

TEST_F(WyvoManagerTest, a_drawn_route_highlights_its_targets_units_only) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    const auto shapes = units(controller, 101);
    ASSERT_EQ(shapes.size(), 3u);
    const auto cornerFill = shapes[2]->fillColor();
    place(controller, {50, 250});
    // Destination 501 owns the first two units, and the corner unit belongs to 505.
    ASSERT_FALSE(manager->getAndDrawNavPath(501, {50, 250}).empty());  // Shop A: the first two units
    pump();
    const auto highlight = std::optional<ca::Color>(ui::layerColor(ThemeColors::indoorMapHighlightColor()));
    EXPECT_EQ(shapes[0]->fillColor(), highlight);
    EXPECT_EQ(shapes[1]->fillColor(), highlight);
    EXPECT_EQ(shapes[2]->fillColor(), cornerFill);

    // The next target takes the highlight once the route has ended.
    manager->stopNavigation();
    ASSERT_FALSE(manager->getAndDrawNavPath(505, {50, 250}).empty());  // the corner
    pump();
    EXPECT_NE(shapes[0]->fillColor(), highlight);
    EXPECT_EQ(shapes[2]->fillColor(), highlight);
}

// Destinations, focus and highlight ------------------------------------------------------------------------

TEST_F(WyvoManagerTest, destinations_are_listed_once_per_waypoint_on_the_floors_map) {
    // No engine is started, because the conversion works only from its arguments.
    manager = WyvoManager::create(config);
    auto map = std::make_shared<WyvoMap>();
    map->id = 1;
    map->mmPerPixel = 20;  // 50 px a metre
    auto floor = std::make_shared<WyvoFloor>();
    floor->map = map;
    auto destination = [](std::int64_t id, std::optional<std::string> name,
                          std::vector<std::pair<std::int64_t, std::vector<double>>> waypoints) {
        auto d = std::make_shared<WyvoDestination>();
        d->id = id;
        d->name = std::move(name);
        for (auto& [mapId, coordinates] : waypoints) {
            auto w = std::make_shared<WyvoWaypoint>();
            w->mapId = mapId;
            w->coordinates = coordinates;
            d->waypoints.push_back(w);
        }
        return d;
    };
    // Destination 7 has two waypoints on map 1 and one on map 2. Destination 8 has a
    // one-coordinate waypoint and an empty one. Destination 9 lies only on map 2.
    const std::vector<WyvoDestinationPtr> destinations{
        destination(7, "Two here", {{1, {50, 100}}, {2, {0, 0}}, {1, {150, 200}}}),
        destination(8, std::nullopt, {{1, {100}}, {1, {}}}),
        destination(9, "Elsewhere", {{2, {1, 1}}}),
    };
    // Each waypoint on map 1 is listed in order as ((origin.x − x) / 50, 0, (origin.y − y) / 50).
    // For example, (50, 100) gives (1, 0, 2), and {100} read as (100, 100) gives (0, 0, 2). The
    // empty waypoint and the map 2 waypoints give no entry.
    const auto listed = manager->extractCoordiantesAndConvertIn3D({100, 200}, destinations, floor);
    ASSERT_EQ(listed.size(), 3u);
    const std::vector<std::tuple<IndoorMapId, std::optional<std::string>, float, float>> expected{
        {7, "Two here", 1, 2}, {7, "Two here", -1, 0}, {8, std::nullopt, 0, 2}};
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].id, std::get<0>(expected[i]));
        EXPECT_EQ(listed[i].name, std::get<1>(expected[i]));
        EXPECT_FLOAT_EQ(listed[i].x, std::get<2>(expected[i]));
        EXPECT_FLOAT_EQ(listed[i].y, 0);
        EXPECT_FLOAT_EQ(listed[i].z, std::get<3>(expected[i]));
    }
    // An unusable scale still lists every entry, but each comes out as the zero vector instead of
    // being dropped.
    for (const std::optional<double> scale :
         {std::optional<double>(), std::optional<double>(0),
          std::optional<double>(std::numeric_limits<double>::infinity())}) {
        map->mmPerPixel = scale;
        for (const auto& d : manager->extractCoordiantesAndConvertIn3D({100, 200}, destinations, floor))
            EXPECT_TRUE(d.x == 0 && d.y == 0 && d.z == 0);
    }
    floor->map = nullptr;
    // A floor without a map lists nothing.
    EXPECT_TRUE(manager->extractCoordiantesAndConvertIn3D({100, 200}, destinations, floor).empty());
}

TEST_F(WyvoManagerTest, the_list_stays_with_the_start_up_floor_when_another_floor_shows) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    const auto before = manager->getDestinations({50, 250});
    ASSERT_EQ(before.size(), 3u);  // Shop A, Kiosk, Corner: in the venue's order
    EXPECT_EQ(before[0].id, 501);
    // At 100 px a metre, entry (−2, 2) relative to (50, 250) puts Shop A's waypoint at map point
    // (250, 50).
    EXPECT_FLOAT_EQ(before[0].x, -2);
    EXPECT_FLOAT_EQ(before[0].z, 2);
    bool shown = false;
    // Map 102 is shown so the list can be checked after the displayed floor has changed.
    controller->showMap(controller->activeVenue()->maps.getById(102), ns::Dict{},
                        [&](WyvoErrorPtr) { shown = true; });
    pump();
    ASSERT_TRUE(shown);
    ASSERT_EQ(controller->currentFloor()->map->id, 102);
    const auto after = manager->getDestinations({50, 250});
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i].id == before[i].id && after[i].x == before[i].x && after[i].z == before[i].z);
}

TEST_F(WyvoManagerTest, the_focus_fits_a_box_around_the_placed_marker) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    const auto animations = ui::ViewAnimation::history().size();
    const auto centre = viewCentre(controller);
    manager->focusUserPosition();  // the marker has no position yet
    // With no marker position, the focus makes no animation, leaves the view still and keeps the
    // last focus point at the origin.
    EXPECT_EQ(ui::ViewAnimation::history().size(), animations);
    EXPECT_EQ(viewCentre(controller), centre);
    EXPECT_EQ(manager->prevUserPoint(), (cg::Point{0, 0}));

    // The box (125, 75, 150, 150) lies inside the 400 x 300 map, so the view can centre on it.
    place(controller, {200, 150});
    manager->focusUserPosition();
    const auto history = ui::ViewAnimation::history();
    ASSERT_GT(history.size(), animations);
    // The box spans 75 px on each side of the marker. The focus animates for 0.5 s and records the
    // marker as the new focus point.
    EXPECT_EQ(history.back().duration, 0.5);
    EXPECT_EQ(manager->prevUserPoint(), (cg::Point{200, 150}));
    const auto now = viewCentre(controller);
    EXPECT_NEAR(now.x, 200, 0.5);
    EXPECT_NEAR(now.y, 150, 0.5);
    // The box's 150 px fill the view's width of 320 points.
    EXPECT_NEAR(controller->stage()->zoomScale(), 320.0 / 150, 0.05);
}

TEST_F(WyvoManagerTest, the_highlight_fills_the_destinations_units_and_keeps_their_outline) {
    auto controller = startAttached();
    ASSERT_NE(controller, nullptr);
    const auto shapes = units(controller, 101);
    ASSERT_EQ(shapes.size(), 3u);
    std::vector<std::optional<ca::Color>> fills, strokes;
    std::vector<cg::Float> widths;
    for (const auto& s : shapes) {
        fills.push_back(s->fillColor());
        strokes.push_back(s->strokeColor());
        widths.push_back(s->lineWidth());
    }
    const auto& venue = controller->activeVenue();
    // The kiosk has no unit, so its highlight changes no fill, and passing nullptr clears any
    // highlight. Both leave the original fills.
    manager->highlightSelectedItem(venue->destinations.getById(504));  // the kiosk has no unit
    manager->highlightSelectedItem(nullptr);
    pump();
    for (std::size_t i = 0; i < shapes.size(); ++i) EXPECT_EQ(shapes[i]->fillColor(), fills[i]);

    manager->highlightSelectedItem(venue->destinations.getById(501));
    pump();
    const auto highlight = ui::layerColor(ThemeColors::indoorMapHighlightColor());
    // Only the fill changes on Shop A's two units. Their stroke colour and line width stay as they
    // were.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(shapes[i]->fillColor(), std::optional<ca::Color>(highlight));
        EXPECT_EQ(shapes[i]->strokeColor(), strokes[i]);
        EXPECT_EQ(shapes[i]->lineWidth(), widths[i]);
    }
    EXPECT_EQ(shapes[2]->fillColor(), fills[2]);  // the corner's unit
}

}  // namespace
}  // namespace wyvo
