// Items, components and the user's marker on the canvas, on a manual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "WyvoCanvasTestSupport.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {
namespace {

using testing::makeMap;

// Hears finished moves (when it says it implements them) and rotations, with the time they came.
struct MoveDelegate : WyvoRenderingKitDelegate {
    // When false, the canvas is expected to skip both the delegate call and the moving-object
    // notification.
    bool implements = true;
    // A non-owning pointer to a test's local log; every test that sets it resets it to nullptr
    // before the log goes out of scope.
    std::vector<std::string>* log = nullptr;
    // Absolute manual-clock times of finished moves; the clock starts at 0 in SetUp, so tests
    // compare these values directly or subtract their own start.
    std::vector<double> finishedAt;
    bool implementsMovingObjectAnimationComplete() const override { return implements; }
    void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>&) override {
        finishedAt.push_back(ns::RunLoop::main().now());
        if (log) log->push_back("delegate");
    }
    // Logs the rotation as "rotate" plus the degrees, so the test can check its order against the
    // delegate entry.
    void canvasScrollViewDidRotateByDegrees(WyvoCanvas&, float degrees) override {
        if (log) log->push_back(testing::withNumber("rotate", degrees));
    }
};

// Fills an update command field by field; the move tests fix what the duration and totalDistance
// values mean, with negative durations standing for at-once or speed-based moves.
WyvoUpdateItemCommand updateCommand(WyvoMovingObjectRef item, WyvoBaseLayerRef layer, WyvoMapPtr map,
                                    std::map<std::string, WyvoBaseLayerRef> allMaps, cg::Point to, float duration,
                                    std::vector<WyvoPoint> route, float total) {
    WyvoUpdateItemCommand c;
    c.movable = std::move(item);
    c.layer = std::move(layer);
    c.map = std::move(map);
    c.allMaps = std::move(allMaps);
    c.point = to;
    c.duration = duration;
    c.wayfindData = std::move(route);
    c.totalDistance = total;
    return c;
}

// A bare map model with only its id, enough for commands that name the destination floor.
WyvoMapPtr mapModel(std::int64_t id) {
    auto map = std::make_shared<WyvoMap>();
    map->id = id;
    return map;
}

class WyvoCanvasItemsTest : public ::testing::Test {
  protected:
    // The manual clock is installed before any map is shown and the global queue runs
    // deterministically, so every time the tests assert comes only from advance calls.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().resetForTesting();
        ns::GlobalQueue::shared().setDeterministic(true);
        ns::NotificationCenter::defaultCenter().resetForTesting();
        ui::ViewAnimation::resetForTesting();
        canvas->showMap(mapA);
        canvas->setMapDelegate(delegate);
        pump();
    }
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().resetForTesting();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
    }
    // Drains the global queue and the main run loop in turn until a round in which the two
    // together report no work, since work on one can post work to the other.
    static void pump() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    // An item on map A at the point, on the sub-layer "items".
    WyvoMovingObjectRef placeItem(cg::Point at) {
        // Each placed item belongs to map 1 and names the items sub-layer, matching the layer name
        // passed to addItem.
        auto item = std::make_shared<WyvoMovingObject>();
        item->setMapId(1);
        item->setLayerName("items");
        canvas->addItem({item, mapA, at, "items", true, true});
        return item;
    }
    void move(const WyvoMovingObjectRef& item, std::int64_t mapId, cg::Point to, float duration,
              std::vector<WyvoPoint> route = {}, float total = 0) {
        // Map id 1 picks map A's layer and any other id picks map B's; a fresh map model with that
        // id goes with it.
        canvas->updateItem(updateCommand(item, mapId == 1 ? mapA : mapB, mapModel(mapId), allMaps, to, duration,
                                         std::move(route), total));
    }
    double now() const { return clock->now(); }

    // This same clock is given to the run loop in SetUp, so now() reads the time the delegate
    // records.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    // A 390 x 844 canvas; its halves, 195 and 422, appear in the scroll-offset test.
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 390, 844));
    WyvoBaseLayerRef mapA = makeMap(1, 1000, 1000);
    WyvoBaseLayerRef mapB = makeMap(2, 1000, 1000);
    // Maps keyed by id string, where route moves look up the floor they change to.
    std::map<std::string, WyvoBaseLayerRef> allMaps{{"1", mapA}, {"2", mapB}};
    std::shared_ptr<MoveDelegate> delegate = std::make_shared<MoveDelegate>();
};

TEST_F(WyvoCanvasItemsTest, an_added_item_sits_in_a_container_centred_on_its_point) {
    // addItem wraps the item in one container centred on the point, inside the sub-layer the item
    // names, which the canvas creates on map A as an interactive layer; removing the item detaches
    // that container and empties the list.
    auto item = placeItem({40, 60});
    ASSERT_EQ(canvas->itemsArray().size(), 1u);
    const auto container = canvas->itemsArray().front();
    EXPECT_EQ(item->superview(), container);
    EXPECT_EQ(item->parentView(), container);
    EXPECT_EQ(container->center(), (cg::Point{40, 60}));
    EXPECT_EQ(item->position(), (cg::Point{40, 60}));
    const auto layer = mapA->getLayerWithName("items");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(container->superview(), layer);
    EXPECT_TRUE(layer->interactive());

    canvas->removeItem({item, mapA});
    EXPECT_TRUE(canvas->itemsArray().empty());
    EXPECT_EQ(container->superview(), nullptr);
}

// The route cases imply a pace of 50 px/s: with duration 4 and total 200 the route runs at 200 /
// 4, and the lead-in from (50, 50) to (0, 0) is hypot(50, 50) = 70.71 px, or 1.414 s, so the
// grid-snapped route ends at 1.414 + 4. Waypoint snapping leads in to (100, 0), also 70.71 px,
// then covers the last 100 px in 2 s. Route moves end on the route's last point, not on the
// commanded (300, 50).
TEST_F(WyvoCanvasItemsTest, moves_take_the_time_their_duration_or_speed_gives) {
    struct Case {
        const char* what;
        float duration;
        bool route, snapToGrid, snapToWaypoint;
        float total;
        std::optional<double> finishedAt;  // none: the item does not move
        cg::Point endsAt;
    };
    // The item starts at (50, 50); the route runs (0, 0), (100, 0), (100, 100) (200 px).
    const double diagonal = std::hypot(50.0f, 50.0f) / 50;
    const Case cases[] = {
        {"below -1 is at once", -2, false, false, false, 100, 0, {300, 50}},
        {"0 with a route goes straight at once", 0, true, true, false, 200, 0, {300, 50}},
        {"-1 follows the speed", -1, false, false, false, 100, 2, {300, 50}},
        {"4 s over 200 px along the route", 4, true, true, false, 200, diagonal + 4, {100, 100}},
        {"grid snapping starts at the first point", -1, true, true, false, 0, diagonal + 4, {100, 100}},
        {"waypoint snapping starts at the second", -1, true, false, true, 0, diagonal + 2, {100, 100}},
        {"neither snapping: no move", -1, true, false, false, 0, std::nullopt, {50, 50}},
        {"a speed that is not finite moves at once", 0.0f, false, false, false, INFINITY, 0, {300, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate->finishedAt.clear();
        // Each case gets a fresh item at (50, 50) and an empty finish list, and removes the item
        // at the end.
        auto item = placeItem({50, 50});
        item->setSnapToGrid(c.snapToGrid);
        item->setSnapToWaypoint(c.snapToWaypoint);
        const double start = now();
        std::vector<WyvoPoint> route;
        if (c.route) route = {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}};
        move(item, 1, {300, 50}, c.duration, route, c.total);
        // Twenty seconds outlasts every expected move, so a missing report means the move never
        // finished, not that it is still running.
        ns::RunLoop::main().advance(20);
        if (c.finishedAt) {
            ASSERT_EQ(delegate->finishedAt.size(), 1u);
            EXPECT_NEAR(delegate->finishedAt[0] - start, *c.finishedAt, 1e-4);
        } else {
            EXPECT_TRUE(delegate->finishedAt.empty());
        }
        // Both the item's position and its container's centre are checked, since a move must keep
        // the two together.
        EXPECT_EQ(item->position(), c.endsAt);
        EXPECT_EQ(item->superview()->center(), c.endsAt);
        canvas->removeItem({item, mapA});
    }
}

// A move to map B over 2 s is replaced after 1 s by a 0.5 s move back on map A. Only the second
// move reports, at 1 + 0.5 = 1.5, the item stays on map 1 inside map A's items layer, and no
// second container is left behind.
TEST_F(WyvoCanvasItemsTest, a_replaced_move_neither_changes_floor_nor_reports) {
    auto item = placeItem({0, 0});
    move(item, 2, {100, 0}, 2);  // to map B
    ns::RunLoop::main().advance(1);
    move(item, 1, {0, 50}, 0.5);  // back on map A
    ns::RunLoop::main().advance(5);
    EXPECT_EQ(delegate->finishedAt, (std::vector<double>{1.5}));
    EXPECT_EQ(item->mapId(), 1);
    EXPECT_EQ(item->position(), (cg::Point{0, 50}));
    EXPECT_EQ(item->superview()->superview(), mapA->getLayerWithName("items"));
    EXPECT_EQ(canvas->itemsArray().size(), 1u);
}

// From (0, 0) the route is 200 px with no lead-in, so it would end at 4 s. At 3 s the item is half
// way down (100, 0) to (100, 100), and the replacing 2 s move ends at 3 + 2 = 5, the only report.
TEST_F(WyvoCanvasItemsTest, a_route_move_replaced_in_its_last_step_reports_only_the_second_moves_end) {
    auto item = placeItem({0, 0});
    item->setSnapToGrid(true);
    move(item, 1, {100, 100}, -1, {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}, 0);  // would end at 4 s
    ns::RunLoop::main().advance(3);  // half way down the last stretch
    move(item, 1, {0, 50}, 2);
    ns::RunLoop::main().advance(10);
    EXPECT_EQ(delegate->finishedAt, (std::vector<double>{5}));
    EXPECT_EQ(item->position(), (cg::Point{0, 50}));
    EXPECT_EQ(item->superview()->center(), (cg::Point{0, 50}));
}

// The route changes floor at (10, 0) and is 40 px in all. One pass has map B in the command's map
// list and one does not. In the first, a ready-made hidden items layer on map B must be reused and
// stay hidden; in the second, the item must end with no container on any layer and drop out of the
// items list. Map A's items layer must be empty either way.
TEST_F(WyvoCanvasItemsTest, a_route_across_floors_lands_in_the_new_maps_sub_layer) {
    for (bool mapKnown : {true, false}) {
        SCOPED_TRACE(mapKnown ? "map B parsed" : "map B missing");
        delegate->finishedAt.clear();
        auto hidden = mapB->generateNewMapLayerWithName("items");
        hidden->setHidden(true);  // the host's own setting of the sub-layer: kept
        mapB->addNewMapLayer(hidden);
        auto item = placeItem({0, 0});
        item->setSnapToGrid(true);
        std::map<std::string, WyvoBaseLayerRef> maps{{"1", mapA}};
        if (mapKnown) maps["2"] = mapB;
        canvas->updateItem(updateCommand(item, mapB, mapModel(2), maps, {40, 0}, -1,
                                         {{0, 0, 1}, {10, 0, 1}, {10, 0, 2}, {40, 0, 2}}, 40));
        ns::RunLoop::main().advance(10);
        EXPECT_EQ(item->mapId(), 2);
        EXPECT_EQ(delegate->finishedAt.size(), 1u);
        EXPECT_EQ(item->position(), (cg::Point{40, 0}));
        if (mapKnown) {
            ASSERT_NE(item->superview(), nullptr);
            EXPECT_EQ(item->superview()->superview(), hidden);
            EXPECT_EQ(item->superview()->center(), (cg::Point{40, 0}));
            EXPECT_TRUE(hidden->isHidden());
            EXPECT_EQ(canvas->itemsArray().size(), 1u);
            canvas->removeItem({item, mapB});
        } else {
            EXPECT_TRUE(!item->superview() || !item->superview()->superview());  // off screen
            EXPECT_TRUE(canvas->itemsArray().empty());
        }
        EXPECT_TRUE(mapA->getLayerWithName("items")->subviews().empty());
        // Removing the hidden layer lets the next pass build its own on map B.
        hidden->removeFromSuperview();
    }
}

// Only the two on-floor stretches count toward the length; the jump from (100, 100) on A to (0, 0)
// on B adds nothing. At 50 px/s map A's 100 px take 2 s, so at 2.5 s the item is half way down map
// B's stretch and the move ends at 4 s, both with duration 4 over 200 and with duration -1.
TEST_F(WyvoCanvasItemsTest, a_floor_change_takes_no_time_where_the_lift_stands_elsewhere_on_the_next_map) {
    // The lift stands at (100, 100) on map A and at (0, 0) on map B: 100 px on each floor, 200 in all.
    const std::vector<WyvoPoint> route{{0, 100, 1}, {100, 100, 1}, {0, 0, 2}, {0, 100, 2}};
    struct Case {
        const char* what;
        float duration, total;
    };
    for (const Case& c : {Case{"4 s over the route", 4, 200}, Case{"at the item's speed", -1, 0}}) {
        SCOPED_TRACE(c.what);
        delegate->finishedAt.clear();
        auto item = placeItem({0, 100});
        item->setSnapToGrid(true);
        const double start = now();
        canvas->updateItem(
            updateCommand(item, mapB, mapModel(2), allMaps, {0, 100}, c.duration, route, c.total));
        ns::RunLoop::main().advance(2.5);
        // Half way down map B's stretch: the item walks there, it does not wait at the lift.
        EXPECT_EQ(item->mapId(), 2);
        EXPECT_EQ(item->position(), (cg::Point{0, 100}));  // the step under way aims at the end
        ns::RunLoop::main().advance(20);
        ASSERT_EQ(delegate->finishedAt.size(), 1u);
        EXPECT_NEAR(delegate->finishedAt[0] - start, 4.0, 1e-4);
        ASSERT_NE(item->superview(), nullptr);
        EXPECT_EQ(item->superview()->superview(), mapB->getLayerWithName("items"));
        canvas->removeItem({item, mapB});
    }
}

// A zero-duration move finishes straight away; pump lets the completion reach the delegate and
// then the notification, whose MovingObject entry is the item itself. With implements false,
// neither must happen.
TEST_F(WyvoCanvasItemsTest, a_finished_move_reaches_the_delegate_then_the_notification_only_if_implemented) {
    for (bool implements : {true, false}) {
        std::vector<std::string> log;
        delegate->implements = implements;
        delegate->log = &log;
        std::shared_ptr<void> posted;
        auto token = ns::NotificationCenter::defaultCenter().addObserver(
            kAnimationMovingObjectNotification, [&](const ns::Notification& n) {
                log.push_back("notification");
                posted = n.userObjects.at("MovingObject");
            });
        auto item = placeItem({0, 0});
        move(item, 1, {10, 0}, 0);
        pump();
        if (implements) {
            EXPECT_EQ(log, (std::vector<std::string>{"delegate", "notification"}));
            EXPECT_EQ(posted, std::static_pointer_cast<void>(item));
        } else {
            EXPECT_TRUE(log.empty());
        }
        // The observer captures log and posted by reference, so it is removed before they go out
        // of scope.
        ns::NotificationCenter::defaultCenter().removeObserver(token);
        delegate->log = nullptr;
    }
}

// The first update places the marker at once and reports at time 0. The second covers 25 px and
// reports at 0.5, a pace of 50 px/s. With tracking on and a heading of 90, the base view must be
// turned by -90 degrees, the canvas angle must read -90, and the delegate must hear of the
// finished move before the rotation.
TEST_F(WyvoCanvasItemsTest, the_user_marker_jumps_first_then_moves_at_its_speed_and_can_lead_the_map) {
    std::vector<std::string> log;
    delegate->log = &log;
    auto user = std::make_shared<WyvoUserLocation>();
    auto model = mapModel(1);
    canvas->updateUserLocation({{100, 100}, model, mapA, user, std::nullopt, 40});
    pump();
    EXPECT_EQ(user->superview(), mapA->getLayerWithName("userLocationLayer"));
    EXPECT_EQ(user->center(), (cg::Point{100, 100}));
    EXPECT_EQ(user->confidenceRadius(), 40);
    EXPECT_EQ(user->mapId(), 1);
    EXPECT_EQ(delegate->finishedAt, (std::vector<double>{0}));  // a jump

    canvas->updateUserLocation({{125, 100}, model, mapA, user, std::nullopt, 40});
    ns::RunLoop::main().advance(1);
    ASSERT_EQ(delegate->finishedAt.size(), 2u);
    EXPECT_NEAR(delegate->finishedAt[1], 0.5, 1e-9);

    user->setTracking(true);
    log.clear();
    // The point is unchanged, so only the heading is new; the move still reports before the rotate
    // entry.
    canvas->updateUserLocation({{125, 100}, model, mapA, user, 90.0f, 40});
    ns::RunLoop::main().advance(1);
    const cg::AffineTransform base = canvas->baseView()->transform();
    EXPECT_NEAR(std::atan2(base.b, base.a), -std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(canvas->canvasAngle(), -90);
    EXPECT_EQ(log, (std::vector<std::string>{"delegate", "rotate 90"}));

    // A drag by the user ends tracking.
    canvas->scrollViewWillBeginDragging(*canvas);
    EXPECT_FALSE(user->tracking());
    delegate->log = nullptr;
}

TEST_F(WyvoCanvasItemsTest, set_position_scrolls_a_tracked_marker_to_the_middle_of_the_canvas) {
    auto user = std::make_shared<WyvoUserLocation>();
    canvas->updateUserLocation({{10, 10}, mapModel(1), mapA, user, std::nullopt, std::nullopt});
    pump();
    user->setTracking(true);
    canvas->setZoomScale(1);
    // At zoom 1 the content offset puts (500, 600) in the middle of the canvas: 500 - 390 / 2 =
    // 305 and 600 - 844 / 2 = 178.
    canvas->setPosition({500, 600});
    EXPECT_EQ(user->position(), (cg::Point{500, 600}));
    EXPECT_EQ(canvas->contentOffset(), (cg::Point{500 - 195, 600 - 422}));
}

// Adding the same view twice keeps one wrapper on the components layer, re-centred at the second
// point. A component added on the layer named other must not be found by removeComponent, so it
// stays in the list.
TEST_F(WyvoCanvasItemsTest, a_component_added_again_keeps_one_container_and_is_found_only_in_its_layer) {
    auto marker = std::make_shared<ui::View>(cg::Rect::make(0, 0, 20, 20));
    for (cg::Point at : {cg::Point{10, 10}, cg::Point{30, 30}}) {
        canvas->addComponent({marker, mapA, at, false, false, std::string(kComponentsLayerName)});
        pump();
    }
    const auto layer = mapA->getLayerWithName(kComponentsLayerName);
    ASSERT_EQ(canvas->componentsArray().size(), 1u);
    ASSERT_EQ(layer->subviews().size(), 1u);
    EXPECT_EQ(layer->subviews().front()->center(), (cg::Point{30, 30}));

    auto elsewhere = std::make_shared<ui::View>(cg::Rect::make(0, 0, 5, 5));
    canvas->addComponent({elsewhere, mapA, {1, 1}, false, false, "other"});
    pump();
    canvas->removeComponent({marker, mapA});
    canvas->removeComponent({elsewhere, mapA});
    pump();
    EXPECT_TRUE(layer->subviews().empty());
    EXPECT_EQ(canvas->componentsArray().size(), 1u);  // the one on "other" is not found
}

// Enumerates all 5^4 = 625 four-step sequences by reading the counter as four base-5 digits, least
// significant first; e.g. code 7 = 2 + 1 * 5 gives remove 1, add 2, add 1, add 1.
TEST_F(WyvoCanvasItemsTest, components_on_the_layer_are_exactly_the_listed_ones_after_any_adds_and_removes) {
    // Every sequence of four steps out of: add or remove either of two views, or drain the main queue.
    auto first = std::make_shared<ui::View>(cg::Rect::make(0, 0, 20, 20));
    auto second = std::make_shared<ui::View>(cg::Rect::make(0, 0, 8, 8));
    const std::vector<ui::ViewRef> views{first, second};
    enum Step { addFirst, addSecond, removeFirst, removeSecond, drain, kSteps };
    const char* names[] = {"add 1", "add 2", "remove 1", "remove 2", "drain"};

    // The layer's wrappers are the listed ones, each holding one of the views the steps leave placed.
    const auto check = [&](const std::vector<bool>& placed) {
        const auto layer = mapA->getLayerWithName(kComponentsLayerName);
        // Before any add the components layer may not exist yet, and that counts as empty.
        const std::vector<ui::ViewRef> onLayer = layer ? layer->subviews() : std::vector<ui::ViewRef>{};
        std::vector<ui::ViewRef> listed(canvas->componentsArray().begin(), canvas->componentsArray().end());
        ASSERT_EQ(onLayer.size(), listed.size());
        for (const auto& wrapper : listed)
            EXPECT_NE(std::find(onLayer.begin(), onLayer.end(), wrapper), onLayer.end());
        for (std::size_t v = 0; v < views.size(); ++v) {
            const auto wrapper = views[v]->superview();
            const bool shown = wrapper && wrapper->superview() == layer;
            EXPECT_EQ(shown, placed[v]) << "view " << v + 1;
            if (shown) {
                EXPECT_EQ(wrapper->subviews().size(), 1u);
                EXPECT_NE(std::find(listed.begin(), listed.end(), wrapper), listed.end());
            }
        }
    };

    for (int code = 0; code < kSteps * kSteps * kSteps * kSteps; ++code) {
        std::vector<bool> placed(views.size(), false);
        std::string trace;
        for (int i = 0, rest = code; i < 4; ++i, rest /= kSteps) {
            const int step = rest % kSteps;
            trace += std::string(names[step]) + ", ";
            // Each step uses its own point, so adding a view again also moves it.
            const double offset = 10.0 * i;
            switch (step) {
                case addFirst:
                case addSecond: {
                    const std::size_t v = step == addFirst ? 0 : 1;
                    canvas->addComponent(
                        {views[v], mapA, {offset, offset}, false, false, std::string(kComponentsLayerName)});
                    placed[v] = true;
                    break;
                }
                case removeFirst:
                case removeSecond: {
                    const std::size_t v = step == removeFirst ? 0 : 1;
                    canvas->removeComponent({views[v], mapA});
                    placed[v] = false;
                    break;
                }
                default:
                    pump();
            }
        }
        SCOPED_TRACE(trace);
        // A final drain settles queued work before the check; then both views are removed and the
        // canvas must be empty again, so the next sequence starts clean.
        pump();
        check(placed);
        for (const auto& view : views) canvas->removeComponent({view, mapA});
        pump();
        check({false, false});
        if (::testing::Test::HasFailure()) break;  // one failing sequence tells enough
    }
}

TEST_F(WyvoCanvasItemsTest, an_item_added_again_moves_to_one_new_container_keeping_its_move_and_hiding) {
    // The item is part way along its route's first stretch when it is added twice on map B. Only
    // one container may remain, on map B at the last point given, and the hidden state set on the
    // first container must carry over; the move then finishes along its route at (100, 100).
    auto item = placeItem({0, 0});
    item->setSnapToGrid(true);
    const auto first = item->superview();
    first->setHidden(true);  // as the controller hides a moving object
    move(item, 1, {100, 100}, -1, {{0, 0, 1}, {100, 0, 1}, {100, 100, 1}}, 0);
    ns::RunLoop::main().advance(1);
    canvas->addItem({item, mapB, {50, 0}, "items", true, true});  // on another map, mid-move
    canvas->addItem({item, mapB, {60, 0}, "items", true, true});  // and again on the same one

    ASSERT_EQ(canvas->itemsArray().size(), 1u);
    const auto container = canvas->itemsArray().front();
    EXPECT_EQ(item->superview(), container);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_TRUE(mapA->getLayerWithName("items")->subviews().empty());
    EXPECT_EQ(mapB->getLayerWithName("items")->subviews(), (std::vector<ui::ViewRef>{container}));
    EXPECT_EQ(container->center(), (cg::Point{60, 0}));
    EXPECT_TRUE(container->isHidden());

    // The move goes on, with the container the item is in now.
    ns::RunLoop::main().advance(10);
    EXPECT_EQ(delegate->finishedAt.size(), 1u);
    EXPECT_EQ(container->center(), (cg::Point{100, 100}));
    EXPECT_EQ(item->position(), (cg::Point{100, 100}));
}

TEST_F(WyvoCanvasItemsTest, the_passes_undo_the_map_turn_and_zoom_as_each_object_asks) {
    // Turns the base view a quarter turn. upright is its inverse and unzoom the inverse of the
    // current zoom scale, the two parts the passes may undo.
    canvas->baseView()->setTransform(cg::AffineTransform::makeRotation(std::numbers::pi / 2));
    const double z = canvas->zoomScale();
    const auto upright = cg::AffineTransform::makeRotation(-std::numbers::pi / 2);
    const auto unzoom = cg::AffineTransform::makeScale(1 / z, 1 / z);
    // Compares only the linear part; translations are ignored.
    auto near = [](const cg::AffineTransform& a, const cg::AffineTransform& b) {
        return std::fabs(a.a - b.a) + std::fabs(a.b - b.b) + std::fabs(a.c - b.c) + std::fabs(a.d - b.d) < 1e-6;
    };

    struct Case {
        bool turns, scales;
        cg::AffineTransform expected;
    };
    auto user = std::make_shared<WyvoUserLocation>();
    canvas->updateUserLocation({{10, 10}, mapModel(1), mapA, user, std::nullopt, std::nullopt});
    pump();
    const auto kept = cg::AffineTransform::makeScale(7, 7);
    // The expected transforms follow the flags: an object that neither turns nor scales with the
    // map has both undone, one that only scales has the turn undone, one that only turns has the
    // zoom undone, and one that does both keeps the scale of 7 it was given.
    for (const Case& c : {Case{false, false, cg::AffineTransform::concat(upright, unzoom)},
                          Case{false, true, upright}, Case{true, false, unzoom}, Case{true, true, kept}}) {
        // Set again before each case so no result builds on the previous case's.
        user->setUserLocationTransform(kept);
        user->rotateWithMap = c.turns;
        user->scaleWithMap = c.scales;
        canvas->handleUserLocationRotationAndScale();
        EXPECT_TRUE(near(user->userLocationTransform(), c.expected)) << c.turns << c.scales;
    }

    // An item with a confidence circle takes the transform itself; one without has its container turned.
    auto plain = placeItem({0, 0});
    // Both items use the default flags; only circled gets a confidence radius.
    auto circled = placeItem({5, 5});
    circled->setConfidenceRadius(30);
    canvas->handleItemRotationAndScale();
    EXPECT_TRUE(near(plain->superview()->transform(), cg::AffineTransform::concat(upright, unzoom)));
    EXPECT_TRUE(near(circled->userLocationTransform(), cg::AffineTransform::concat(upright, unzoom)));

    auto component = std::make_shared<ui::View>(cg::Rect::make(0, 0, 4, 4));
    // With these flags the component's wrapper is expected to have only the turn undone.
    canvas->addComponent({component, mapA, {1, 1}, false, true, std::string(kComponentsLayerName)});
    EXPECT_TRUE(near(component->superview()->transform(), upright));
}

}  // namespace
}  // namespace wyvo
