// Moving objects, snapping, rerouting, components and the user's marker on a small drawn venue.
#include <gtest/gtest.h>

#include <cfloat>

#include "ControllerTestSupport.hpp"
#include "corekit/WyvoVenueLoader.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

//   map 1 (level 0): 1 (0,0) --- 2 (100,0) --- 3 (100,100) [elevator to 11]
//   map 2 (level 1): 11 (0,0) --- 12 (30,40) --- 13 (30,100)
//   map 3 (level 2), on its own: 21 (0,0) --- 22 (50,0)
const char* kVenue = R"({
  "id": 9, "name": "Objects",
  "pathTypes": [{"id": 1, "name": "Walkway"}, {"id": 3, "name": "Elevator", "cost": 5}],
  "maps": [
    {"id": 1, "svg": "plain.svg", "width": 400, "height": 400, "mmPerPixel": 10,
     "waypoints": [[1,0,0],[2,100,0],[3,100,100]], "paths": [[1,2],[2,3]]},
    {"id": 2, "svg": "plain.svg", "width": 400, "height": 400, "mmPerPixel": 10,
     "waypoints": [[11,0,0],[12,30,40],[13,30,100]], "paths": [[11,12],[12,13]]},
    {"id": 3, "svg": "plain.svg", "width": 400, "height": 400, "mmPerPixel": 10,
     "waypoints": [[21,0,0],[22,50,0]], "paths": [[21,22]]}
  ],
  "buildings": [{"id": 10, "floors": [{"id": 100, "level": 0, "mapId": 1}, {"id": 101, "level": 1, "mapId": 2},
                                      {"id": 102, "level": 2, "mapId": 3}]}],
  "connections": [{"pathTypeId": 3, "waypointIds": [3, 11]}]
})";

// Builds the venue from kVenue. The file lambda answers only "plain.svg", with a full-size Floor
// rectangle and a 10 by 10 Walls block at (300, 300), and gives nullopt for any other name.
// LogCapture holds the loader's log lines while the load runs.
WyvoActiveVenuePtr loadVenue() {
    ns::LogCapture quiet;
    auto files = [](const std::string& rel) -> std::optional<std::string> {
        if (rel != "plain.svg") return std::nullopt;
        return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 400 400\"><style>"
                           ".Floor{fill:#EEEEEE;}.Walls{fill:#333333;}</style><rect class=\"Floor\" x=\"0\" "
                           "y=\"0\" width=\"400\" height=\"400\"/><rect class=\"Walls\" x=\"300\" y=\"300\" "
                           "width=\"10\" height=\"10\"/></svg>");
    };
    return WyvoVenueLoader::load(kVenue, files, "/bundle").venue;
}

// A canvas that keeps the item commands it is sent.
class CommandCanvas : public WyvoCanvas {
  public:
    // The constructor is private, so every instance comes from here. setupCanvas runs once the
    // object is already owned by a shared_ptr, on a fixed 320 by 480 canvas.
    static std::shared_ptr<CommandCanvas> make() {
        std::shared_ptr<CommandCanvas> canvas(new CommandCanvas());
        canvas->setupCanvas();
        return canvas;
    }
    // Every command is recorded in arrival order. The tests count and read these lists, and clear
    // them themselves between cases.
    std::vector<WyvoUpdateItemCommand> updates;
    std::vector<WyvoAddItemCommand> adds;
    // Records the command and then forwards it, so the base canvas still applies it and the views
    // move as they normally would.
    void updateItem(const WyvoUpdateItemCommand& command) override {
        updates.push_back(command);
        WyvoCanvas::updateItem(command);
    }
    void addItem(const WyvoAddItemCommand& command) override {
        adds.push_back(command);
        WyvoCanvas::addItem(command);
    }

  private:
    CommandCanvas() : WyvoCanvas(cg::Rect::make(0, 0, 320, 480)) {}
};

class WyvoControllerMovingObjectsTest : public testing::EngineTest {
  protected:
    // The user location is reset by a static call on both sides of each test, so a threshold,
    // position or marker set in one test cannot carry into the next.
    void SetUp() override {
        EngineTest::SetUp();
        WyvoUserLocation::resetForTesting();
    }
    void TearDown() override {
        WyvoUserLocation::resetForTesting();
        EngineTest::TearDown();
    }
    // Linear search over every waypoint of every map. An unknown id gives nullptr, which is then
    // handed to the controller as is.
    WyvoWaypointPtr waypoint(std::int64_t id) const {
        for (const auto& w : venue->getAllWaypoints())
            if (w->id == id) return w;
        return nullptr;
    }
    WyvoMapPtr map(std::int64_t id) const { return venue->maps.getById(id); }
    // Routes with accessibility 100 and draws the result, which makes it the kept route in
    // currentPathsPerFloor()["wayfindPaths"]. pump() lets the queued drawing finish before the
    // caller checks anything.
    void keepRoute(std::int64_t from, std::int64_t to, const WyvoStyleRef& style = nullptr,
                   std::optional<std::vector<std::string>> obstacles = std::nullopt) {
        controller->drawWayfindingPaths(controller->wayfindBetweenWaypoint(waypoint(from), waypoint(to), 100, obstacles),
                                        style);
        pump();
    }
    // Returns whatever the parse callback stored before checkParseMapWithId returned. It stays
    // null if the callback reported only an error or had not run yet.
    std::shared_ptr<WyvoBaseLayer> baseLayer(std::int64_t id) {
        std::shared_ptr<WyvoBaseLayer> base;
        controller->checkParseMapWithId(id, [&](std::shared_ptr<WyvoBaseLayer> m, WyvoErrorPtr) { base = m; });
        return base;
    }

    // Declaration order matters here: the controller is built from the canvas and the venue, so
    // both are declared, and thus initialised, before it.
    WyvoActiveVenuePtr venue = loadVenue();
    std::shared_ptr<CommandCanvas> canvas = CommandCanvas::make();
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
};

TEST_F(WyvoControllerMovingObjectsTest, snapping_to_the_grid_a_waypoint_and_the_route) {
    const auto one = map(1);
    // (40, 10) lies 10 px off the path 1-2 on y = 0, so it lands on (40, 0). (90, 60) lies 10 px
    // off the path 2-3 on x = 100, so it lands on (100, 60).
    EXPECT_EQ(controller->applySnapToGridWithPoint({40, 10}, one), (cg::Point{40, 0}));
    EXPECT_EQ(controller->applySnapToGridWithPoint({90, 60}, one), (cg::Point{100, 60}));
    // Snapping to a waypoint picks the nearest node instead. From (90, 60), waypoint 3 at (100,
    // 100) is about 41.2 px away and waypoint 2 at (100, 0) about 60.8 px.
    EXPECT_EQ(controller->applySnapToWaypointWithPoint({90, 60}, one), (cg::Point{100, 100}));
    // The third WyvoPoint value is the map id, as with WyvoPoint(5, 5, 1) below. kVenue has no map
    // 77.
    EXPECT_EQ(controller->getNearestWaypointWithWyvoPoint(WyvoPoint(1, 1, 77)), nullptr);  // no such map
    EXPECT_EQ(controller->getNearestWaypointWithWyvoPoint(std::nullopt), nullptr);

    keepRoute(1, 2);
    // With the default threshold the kept route attracts nothing, so the point comes back
    // unchanged.
    EXPECT_EQ(controller->applySnapToWayfindingPathWithPoint({50, 25}, one), (cg::Point{50, 25}));  // threshold 0
    controller->userLocation()->snapToWayfindingPathWithThreshold(30);
    // With a 30 px threshold, (50, 25) is 25 px from the leg on y = 0 and moves onto it. (50, 35)
    // is 35 px away and stays put.
    EXPECT_EQ(controller->applySnapToWayfindingPathWithPoint({50, 25}, one), (cg::Point{50, 0}));
    EXPECT_EQ(controller->applySnapToWayfindingPathWithPoint({50, 35}, one), (cg::Point{50, 35}));
    // The kept route from 1 to 2 has only a map-1 leg, so asking on map 2 gives an empty result.
    EXPECT_FALSE(controller->getShortestDistanceToPathWith({0, 0}, map(2)));  // no leg there

    // A leg of a single point has no segment to measure against, so the search keeps its starting
    // values.
    auto single = std::make_shared<WyvoPathPerFloor>();
    single->mapId = 1;
    single->mapPoints = {WyvoPoint(5, 5, 1)};
    controller->currentPathsPerFloor()["wayfindPaths"] = {single};
    const auto far = controller->getShortestDistanceToPathWith({0, 0}, one);
    ASSERT_TRUE(far);
    // 3.4028235e38 is the largest finite float, FLT_MAX from <cfloat>; the distance never drops
    // below it.
    EXPECT_EQ(far->shortestDistance, 3.4028235e38f);
    EXPECT_EQ(far->shortestIntersect, (cg::Point{0, 0}));
}

TEST_F(WyvoControllerMovingObjectsTest, objects_are_added_moved_listed_hidden_and_removed) {
    // The state entry names "shops" in lower case, yet the layer "Shops" of map 2 is expected to
    // come up hidden.
    controller->statesDictionary().set("invisible", ns::Array{ns::Value("shops")});
    auto object = std::make_shared<WyvoMovingObject>();
    // An empty layer name makes the add do nothing, so no object is listed afterwards.
    controller->addMovingObject(object, map(2), {0, 0}, "");
    EXPECT_TRUE(controller->movingObjectsArray().empty());  // no layer name

    object->setSnapToWaypoint(true);
    // From (2, 3), waypoint 11 at (0, 0) is about 3.6 px away and waypoint 12 at (30, 40) about
    // 46.4 px.
    controller->addMovingObject(object, map(2), {2, 3}, "Shops");
    pump();
    EXPECT_EQ(object->position(), (cg::Point{0, 0}));  // snapped to waypoint 11
    EXPECT_EQ(object->mapId(), 2);
    EXPECT_TRUE(baseLayer(2)->getLayerWithName("Shops")->isHidden());
    EXPECT_EQ(controller->getAllMovingObjectsOnMap(map(2)).size(), 1u);
    EXPECT_TRUE(controller->getAllMovingObjectsOnMap(map(1)).empty());

    // The move to (30, 100), waypoint 13, follows the graph: 11 to 12 is 50 px (30 by 40) and 12
    // to 13 is 60 px. One update command is expected, carrying 110 px and the three nodes 11, 12
    // and 13.
    controller->updateMovingObject(object, map(2), {30, 100}, std::nullopt);
    pump();
    ASSERT_EQ(canvas->updates.size(), 1u);
    const auto& sent = canvas->updates[0];
    EXPECT_FLOAT_EQ(sent.totalDistance, 110);
    EXPECT_EQ(sent.wayfindData.size(), 3u);
    // Passing no duration is sent on as -1, and allMaps is keyed by the map id as a string.
    EXPECT_EQ(sent.duration, -1);
    EXPECT_EQ(sent.allMaps.count("2"), 1u);

    // Hiding and showing act on the wrapper view the object sits in, not on the object itself.
    const auto container = object->superview();
    ASSERT_NE(container, nullptr);
    controller->hideMovingObject(object);
    EXPECT_TRUE(container->isHidden());
    controller->showAllMovingObjectsOnLayer("Shops");
    EXPECT_FALSE(container->isHidden());

    // After removal and a drained queue, the object is no longer listed and its wrapper has been
    // taken off its layer.
    controller->removeMovingObject(object);
    pump();
    EXPECT_TRUE(controller->movingObjectsArray().empty());
    EXPECT_EQ(container->superview(), nullptr);
}

// Hears finished moves with the time they came.
struct MoveListener : WyvoControllerDelegate {
    // Main run-loop times at which each finished move was reported, so the time a move took can be
    // measured.
    std::vector<double> finishedAt;
    // Answering true is what lets the controller forward completions to this delegate; the last
    // test shows that false blocks them.
    bool implementsMovingObjectAnimationComplete() const override { return true; }
    void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>&) override {
        finishedAt.push_back(ns::RunLoop::main().now());
    }
};

TEST_F(WyvoControllerMovingObjectsTest, a_move_by_the_elevator_walks_only_the_floors_and_keeps_its_duration) {
    // Waypoint 1 to 13: 200 px on map 1 to the elevator at (100, 100), 110 px on map 2 from its door at
    // (0, 0); the elevator itself takes no time.
    auto listener = std::make_shared<MoveListener>();
    controller->setDelegate(listener);
    struct Case {
        const char* what;
        std::optional<float> duration;
        double seconds;
    };
    // Without a duration the move covers 310 px at the object's speed, which is expected to take
    // 310 / 50 = 6.2 s. With 4 s given, the whole 310 px takes 4 s.
    for (const Case& c : {Case{"at the object's speed", std::nullopt, 310.0 / 50}, Case{"in 4 s", 4.0f, 4}}) {
        SCOPED_TRACE(c.what);
        listener->finishedAt.clear();
        canvas->updates.clear();
        auto object = std::make_shared<WyvoMovingObject>();
        // Grid snapping leaves (0, 0) where it is, since waypoint 1 already lies on the path.
        object->setSnapToGrid(true);
        controller->addMovingObject(object, map(1), {0, 0}, "Objects");
        pump();
        const double start = ns::RunLoop::main().now();
        controller->updateMovingObject(object, map(2), {30, 100}, c.duration);
        pump();
        ASSERT_EQ(canvas->updates.size(), 1u);
        // Six nodes are expected: 1, 2 and 3 on map 1, then 11, 12 and 13 on map 2.
        EXPECT_EQ(canvas->updates[0].wayfindData.size(), 6u);
        EXPECT_FLOAT_EQ(canvas->updates[0].totalDistance, 310);
        // Advancing 30 s runs well past either expected finish, so exactly one completion must
        // have arrived by then.
        ns::RunLoop::main().advance(30);
        ASSERT_EQ(listener->finishedAt.size(), 1u);
        EXPECT_NEAR(listener->finishedAt[0] - start, c.seconds, 1e-4);
        EXPECT_EQ(object->mapId(), 2);
        EXPECT_EQ(object->position(), (cg::Point{30, 100}));
        // Each case removes its object, so the next case starts with none on the map.
        controller->removeMovingObject(object);
        pump();
    }
}

TEST_F(WyvoControllerMovingObjectsTest, a_hidden_object_stays_hidden_across_a_floor_change_until_shown) {
    auto object = std::make_shared<WyvoMovingObject>();
    object->setSnapToWaypoint(true);
    controller->addMovingObject(object, map(1), {0, 0}, "Objects");
    pump();
    controller->hideMovingObject(object);
    ASSERT_TRUE(object->superview()->isHidden());
    // The 1 s move, followed by 5 s of run-loop time, carries the object to map 2. Its wrapper is
    // re-parented to that map's Objects layer, and the hidden flag is expected to travel with it.
    controller->updateMovingObject(object, map(2), {30, 100}, 1.0f);
    pump();
    ns::RunLoop::main().advance(5);
    ASSERT_EQ(object->mapId(), 2);
    const auto container = object->superview();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->superview(), baseLayer(2)->getLayerWithName("Objects"));
    EXPECT_TRUE(container->isHidden());
    controller->showMovingObject(object);
    EXPECT_FALSE(container->isHidden());
}

TEST_F(WyvoControllerMovingObjectsTest, an_object_or_a_component_added_twice_leaves_no_empty_wrapper) {
    // Runs once with the second adds queued behind the first, and once with the queue drained in
    // between. Both runs must end with a single wrapper per view.
    for (bool drainBetween : {false, true}) {
        SCOPED_TRACE(drainBetween ? "drained between the adds" : "both adds queued");
        auto object = std::make_shared<WyvoMovingObject>();
        auto marker = std::make_shared<ui::View>(cg::Rect::make(0, 0, 20, 20));
        controller->addMovingObject(object, map(1), {0, 0}, "Objects");
        controller->addComponent(marker, map(1), {10, 10}, false, false);
        if (drainBetween) pump();
        // The repeated adds use new points. Only the later position is expected to survive: (100,
        // 0) for the object and (40, 10) for the component.
        controller->addMovingObject(object, map(1), {100, 0}, "Objects");
        controller->addComponent(marker, map(1), {40, 10}, false, false);
        pump();

        const auto objects = baseLayer(1)->getLayerWithName("Objects")->subviews();
        ASSERT_EQ(objects.size(), 1u);
        EXPECT_EQ(object->superview(), objects.front());
        EXPECT_EQ(objects.front()->center(), (cg::Point{100, 0}));
        // The canvas's own lists must match the layers' children, so no stale wrapper is left
        // behind in either place.
        EXPECT_EQ(canvas->itemsArray(), objects);
        const auto components = baseLayer(1)->getLayerWithName("componentsLayer")->subviews();
        ASSERT_EQ(components.size(), 1u);
        EXPECT_EQ(marker->superview(), components.front());
        EXPECT_EQ(components.front()->center(), (cg::Point{40, 10}));
        EXPECT_EQ(canvas->componentsArray(), components);

        controller->removeMovingObject(object);
        controller->removeComponent(marker, map(1));
        pump();
        EXPECT_TRUE(baseLayer(1)->getLayerWithName("Objects")->subviews().empty());
        EXPECT_TRUE(baseLayer(1)->getLayerWithName("componentsLayer")->subviews().empty());
        EXPECT_TRUE(canvas->itemsArray().empty() && canvas->componentsArray().empty());
    }
}

TEST_F(WyvoControllerMovingObjectsTest, the_reroute_check_at_the_threshold_and_off_the_routes_floors) {
    // The kept route runs 1 → 2 along y = 0 on map 1; the user reroutes beyond 50 px from it.
    const auto user = controller->userLocation();
    user->autoRerouteWayfindingPathWithThreshold(50);
    struct Case {
        const char* what;
        cg::Point at;
        std::int64_t mapId;
        bool rerouted;
    };
    // At (50, 50) the user is exactly 50 px from y = 0 and no reroute happens, so only a distance
    // strictly beyond the threshold triggers one, as at 50.5 px. On map 2, which the route never
    // touches, any position triggers it.
    const Case cases[] = {
        {"on the route", {50, 0}, 1, false},
        {"exactly at the threshold", {50, 50}, 1, false},
        {"just beyond it", {50, 50.5}, 1, true},
        {"on a floor the route does not touch", {30, 40}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The route is drawn anew each round, because a reroute replaces it and the clear at the
        // end of the round removes it.
        keepRoute(1, 2);
        const auto kept = controller->currentPathsPerFloor()["wayfindPaths"];
        controller->updateUserLocation(c.at, map(c.mapId), std::nullopt, std::nullopt);
        pump();
        const auto legs = controller->currentPathsPerFloor()["wayfindPaths"];
        // Comparing the vectors compares leg pointers, so any newly built route counts as changed,
        // even one of the same shape.
        EXPECT_EQ(legs != kept, c.rerouted);
        if (c.rerouted) {
            ASSERT_FALSE(legs.empty());
            EXPECT_EQ(legs.front()->mapId, c.mapId);  // from the user's floor
            EXPECT_EQ(legs.back()->points.back()->nodeId, 2);
        }
        controller->clearWayfindingPath();
        pump();
    }
}

TEST_F(WyvoControllerMovingObjectsTest, the_user_marker_is_placed_listed_and_rerouted_from_its_own_floor) {
    bool shown = false;
    // shown is set only when the callback reports no error.
    controller->showMap(map(1), [&](WyvoErrorPtr error) { shown = !error; });
    pump();
    ASSERT_TRUE(shown);
    const auto style = std::make_shared<WyvoStyle>();
    // From waypoint 13 to 1 the route starts on map 2 and takes the elevator down, with the Walls
    // layer as the obstacle.
    keepRoute(13, 1, style, std::vector<std::string>{"Walls"});
    const auto oldLegs = controller->currentPathsPerFloor()["wayfindPaths"];
    ASSERT_EQ(oldLegs.front()->mapId, 2);

    const auto user = controller->userLocation();
    // The marker's default colour is pure blue.
    EXPECT_TRUE(user->color().nearlyEquals(ui::Color::fromRGBA(0, 0, 1)));
    EXPECT_EQ(user->layerName(), "userLocationLayer");
    user->autoRerouteWayfindingPathWithThreshold(50);
    // 100 px from the map-2 leg, while map 1 is shown: the new route starts at waypoint 13 of map 2.
    controller->updateUserLocation({30, 200}, map(2), std::nullopt, 40.0);
    pump();
    EXPECT_EQ(user->mapId(), 2);
    EXPECT_EQ(user->position(), (cg::Point{30, 200}));
    EXPECT_EQ(user->confidenceRadius(), 40);
    EXPECT_EQ(user->superview(), baseLayer(2)->getLayerWithName("userLocationLayer"));
    // With a null map the list holds one object here: the user marker, since nothing else was
    // added.
    EXPECT_EQ(controller->getAllMovingObjectsOnMap(nullptr).size(), 1u);
    const auto legs = controller->currentPathsPerFloor()["wayfindPaths"];
    ASSERT_FALSE(legs.empty());
    EXPECT_NE(legs, oldLegs);
    EXPECT_EQ(legs.front()->mapId, 2);
    EXPECT_EQ(legs.front()->points.front()->nodeId, 13);
    EXPECT_EQ(legs.back()->points.back()->nodeId, 1);
    // The new route keeps the old request's accessibility, obstacle layers and style.
    EXPECT_EQ(legs.back()->accessibility, 100);
    EXPECT_EQ(legs.back()->obstacles, (std::optional<std::vector<std::string>>{{"Walls"}}));
    EXPECT_EQ(controller->currentPathStyle(), style);

    // The host's own reroute starts on the map shown; no route to an unreachable destination keeps the old.
    keepRoute(21, 22);
    const auto isolated = controller->currentPathsPerFloor()["wayfindPaths"];
    // Map 1 is shown, and waypoint 22 is on map 3, which has no link to the rest. No route is
    // found, so the kept route stays the same vector.
    controller->rerouteWayfindingAtPoint({0, 0});
    EXPECT_EQ(controller->currentPathsPerFloor()["wayfindPaths"], isolated);
}

TEST_F(WyvoControllerMovingObjectsTest, a_step_marker_added_twice_leaves_one_container) {
    auto marker = std::make_shared<ui::View>(cg::Rect::make(0, 0, 20, 20));
    controller->addComponent(marker, map(1), {10, 10}, false, false);
    pump();
    controller->addComponent(marker, map(1), {40, 10}, false, false);
    // Unlike the earlier twice-added case, the queue is drained after each add.
    pump();
    EXPECT_EQ(canvas->componentsArray().size(), 1u);
    EXPECT_EQ(baseLayer(1)->getLayerWithName("componentsLayer")->subviews().size(), 1u);
    controller->removeComponent(marker, map(1));
    pump();
    EXPECT_TRUE(canvas->componentsArray().empty());
}

TEST_F(WyvoControllerMovingObjectsTest, finished_moves_go_on_to_a_delegate_that_implements_them) {
    struct Listener : WyvoControllerDelegate {
        bool implements = true;
        int heard = 0;
        bool implementsMovingObjectAnimationComplete() const override { return implements; }
        void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>&) override { ++heard; }
    };
    auto listener = std::make_shared<Listener>();
    controller->setDelegate(listener);
    // The controller's answer mirrors the delegate's own answer.
    EXPECT_TRUE(controller->implementsMovingObjectAnimationComplete());
    controller->movingObjectAnimationComplete(std::make_shared<WyvoMovingObject>());
    listener->implements = false;
    // Once the delegate answers false, the second completion is not forwarded, so only one is
    // heard.
    controller->movingObjectAnimationComplete(std::make_shared<WyvoMovingObject>());
    EXPECT_EQ(listener->heard, 1);
}

}  // namespace
}  // namespace wyvo
