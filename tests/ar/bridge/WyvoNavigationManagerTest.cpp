/*
 * Tests the navigation manager end to end: turning engine instructions into numbered banner items
 * with direction flags, and timing the dashed route stroke from a leg's cost. It also covers
 * building and drawing a route over up to three floors, matching the user marker to a step, and
 * stopping or replacing a route. The fixture starts a controller, wraps it in a manager and
 * records each reported title, or "none" for an empty report, in `reported`. Drawing, floor
 * switches and marker moves wait for the main queue, so tests call pump() before reading layers,
 * the shown map or the marker.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "BridgeTestSupport.hpp"
#include "ar/bridge/WyvoControllerExtensions.hpp"
#include "ar/bridge/WyvoNavigationManager.hpp"
#include "map-engine/rendering/WyvoItemView.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/graphics/Transaction.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {
namespace {

using testing::BridgeEngineTest;

// Sets only direction and text on a shared engine instruction, which is all the list builder is
// asked to read here.
WyvoInstructionPtr instruction(std::string direction, std::string text) {
    auto i = std::make_shared<WyvoInstruction>();
    i->direction = std::move(direction);
    i->text = std::move(text);
    return i;
}

// Joins flag, title and content with '|' so a whole list can be compared as one vector of strings.
std::string describe(const NavigationInstruction& i) {
    return i.flag() + "|" + i.title() + "|" + i.content();
}

TEST(WyvoNavigationManagerList, flags_titles_and_contents_follow_the_engine_instructions) {
    const auto list = WyvoNavigationManager::makeNavigationInstructions(
        {instruction("Left", "T1"), instruction("up", "T2"), instruction("Arrive", "T3")});
    std::vector<std::string> described;
    for (const auto& i : list) described.push_back(describe(i));
    // Titles number the steps from 1 in list order. The first content is "T1 and T2" because the
    // next direction is a floor change ("up"). T2 stays alone because the arrival after it is not
    // joined.
    EXPECT_EQ(described,
              (std::vector<std::string>{"\u2B05\uFE0F|Head toward 1|T1 and T2", "\U0001F53C|Head toward 2|T2",
                                        "\U0001F3C1|Head toward 3|T3"}));

    // A textless instruction before a floor change takes the change's text; the last is never joined.
    const auto joined = WyvoNavigationManager::makeNavigationInstructions(
        {instruction("Right", ""), instruction("DOWN", "T"), instruction("down", "U")});
    EXPECT_EQ(joined[0].content(), "T");
    EXPECT_EQ(joined[1].content(), "T and U");
    EXPECT_EQ(joined[2].content(), "U");
    EXPECT_EQ(joined[1].flag(), "\U0001F53D");
    // An empty engine list gives an empty banner list, not an arrival.
    EXPECT_TRUE(WyvoNavigationManager::makeNavigationInstructions({}).empty());

    // The table mixes letter cases (left, Right, UP, down) for the same lookup. Forward and an
    // empty direction get no flag at all.
    const struct {
        const char* direction;
        const char* flag;
    } flags[] = {
        {"left", "\u2B05\uFE0F"}, {"Right", "\u27A1\uFE0F"}, {"UP", "\U0001F53C"}, {"down", "\U0001F53D"},
        {"arrive", "\U0001F3C1"}, {"UTurn", "\u21AA\uFE0F"}, {"Forward", ""},      {"", ""}};
    for (const auto& f : flags)
        EXPECT_EQ(WyvoNavigationManager::flagForDirection(f.direction), f.flag) << f.direction;
}

TEST(WyvoNavigationManagerList, the_dashed_line_grows_for_a_time_set_by_the_legs_cost) {
    const struct {
        double cost, seconds;
    } cases[] = {{50, 1}, {250, 2.5}, {900, 5}, {0, 1}, {100, 1}, {500, 5}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(WyvoNavigationManager::strokeDurationForCost(c.cost), c.seconds) << c.cost;
}

class WyvoNavigationManagerTest : public BridgeEngineTest {
  protected:
    // Each report goes into `reported` in arrival order, so a test can check both how often and in
    // what order steps were announced.
    void SetUp() override {
        BridgeEngineTest::SetUp();
        controller = start();
        manager = std::make_shared<WyvoNavigationManager>(controller);
        manager->onNavigationInstructionUpdated = [this](const std::optional<NavigationInstruction>& i) {
            reported.push_back(i ? i->title() : std::string("none"));
        };
    }
    // Released in the reverse order of creation, so the manager, which holds the controller, is
    // gone before the controller and the engine are torn down.
    void TearDown() override {
        manager.reset();
        controller.reset();
        BridgeEngineTest::TearDown();
    }
    // Places the marker at once (no animation), as a finished move leaves it.
    void place(std::int64_t mapId, cg::Point point) {
        const auto& marker = controller->userLocation();
        marker->setMapId(mapId);
        marker->setPosition(point);
    }
    // The destination is looked up and stored first because getAndDrawNavPath also reads
    // selectedDestination; with none stored, nothing is drawn. relativeTo is the origin of the
    // returned 3D points.
    std::vector<scn::SCNVector3> route(std::int64_t destinationId, cg::Point relativeTo = {0, 0}) {
        manager->selectedDestination = wyvo->activeVenue()->destinations.getById(destinationId);
        return manager->getAndDrawNavPath(destinationId, relativeTo);
    }
    // Feeds the marker's current place to the manager, then runs the main queue so any floor
    // switch or marker move it queued has happened.
    void follow() {
        manager->updateNavigationInstructionIfNeeded(controller->userLocation());
        pump();
    }
    // Collects the shape layers under the map's wayfind layer. It returns empty when that map was
    // never parsed or has no wayfind layer.
    std::vector<std::shared_ptr<ca::ShapeLayer>> routeLayers(std::int64_t mapId) {
        std::vector<std::shared_ptr<ca::ShapeLayer>> out;
        const auto base = controller->renderer()->searchForMapWithMapId(mapId);
        const auto wayfind = base ? base->getLayerWithName(kWayfindLayerName) : nullptr;
        if (!wayfind) return out;
        for (const auto& sub : wayfind->layer()->sublayers())
            if (auto shape = std::dynamic_pointer_cast<ca::ShapeLayer>(sub)) out.push_back(shape);
        return out;
    }
    // The containers holding the step marker, over every map read so far.
    std::size_t markerWrappers() {
        std::size_t count = 0;
        for (const auto& base : controller->renderer()->getParsedMaps()) {
            const auto components = base ? base->getLayerWithName(kComponentsLayerName) : nullptr;
            if (!components) continue;
            for (const auto& sub : components->subviews())
                for (const auto& inner : sub->subviews()) count += inner == manager->stepsCircle();
        }
        return count;
    }
    // For a pure rotation a = cos θ and b = sin θ, so atan2(b, a) gives the base view's turn in
    // degrees.
    double baseRotationDegrees() {
        const auto t = controller->stage()->baseView()->transform();
        return std::atan2(t.b, t.a) * 180 / std::numbers::pi;
    }
    std::vector<std::int64_t> endIds() {
        std::vector<std::int64_t> ids;
        // -1 marks a step with no end waypoint, or one without an id, such as the arrival in the
        // test further down.
        for (const auto& w : manager->lstWPS()) ids.push_back(w && w->id ? *w->id : -1);
        return ids;
    }

    WyvoControllerRef controller;
    std::shared_ptr<WyvoNavigationManager> manager;
    std::vector<std::string> reported;
};

TEST_F(WyvoNavigationManagerTest, construction_sets_up_the_generator_and_a_round_numbered_marker) {
    ASSERT_NE(manager->wyvoNav(), nullptr);
    // The generator is built with a 50 turn threshold, and its factory looks only at the "Units"
    // layer, 50 ahead and 30 to each side.
    EXPECT_EQ(manager->wyvoNav()->angleThreshold(), std::optional<double>(50));
    const auto& factory = manager->wyvoNav()->instructionFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->layersOfInterest(), std::vector<std::string>{"Units"});
    EXPECT_EQ(factory->visualRange(), 50);
    EXPECT_EQ(factory->visualLimitLeft(), 30);
    EXPECT_EQ(factory->visualLimitRight(), 30);
    EXPECT_EQ(manager->control(), controller);
    EXPECT_FALSE(manager->isNavigating());
    EXPECT_FALSE(manager->navInstructionStep().has_value());

    // The label is a 30 × 30 badge; a corner radius of 15, half its side, with clipping on, makes
    // it a circle.
    const auto& label = manager->lblDestination();
    EXPECT_EQ(label->frame(), cg::Rect::make(0, 0, 30, 30));
    EXPECT_EQ(label->backgroundColor(), ThemeColors::navInstructionsBackgroundColor());
    EXPECT_EQ(label->textColor(), ui::Color::white());
    EXPECT_EQ(label->textAlignment(), ui::TextAlignment::center);
    EXPECT_DOUBLE_EQ(label->layer()->cornerRadius(), 15);
    EXPECT_DOUBLE_EQ(label->layer()->borderWidth(), 3);
    EXPECT_EQ(label->layer()->borderColor(), ui::layerColor(ui::Color::lightGray()));
    EXPECT_TRUE(label->layer()->masksToBounds());
    // The step marker is a container of the same size that holds only the label.
    EXPECT_EQ(manager->stepsCircle()->frame(), cg::Rect::make(0, 0, 30, 30));
    ASSERT_EQ(manager->stepsCircle()->subviews().size(), 1u);
    EXPECT_EQ(manager->stepsCircle()->subviews().front(), label);
}

TEST_F(WyvoNavigationManagerTest,
       a_three_floor_route_returns_the_first_legs_points_and_draws_every_leg_after_a_drain) {
    place(101, {52, 248});  // nearest waypoint 1001 (50, 250)
    const auto points = route(503, {100, 300});
    // 100 px per metre: x = (100 - px) / 100, z = (300 - py) / 100, y = 0, in walking order.
    const std::vector<cg::Point> firstLeg{{50, 250}, {50, 50}, {250, 50}, {250, 250}};
    ASSERT_EQ(points.size(), firstLeg.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        // For the first point (50, 250) with relativeTo (100, 300): x = (100 - 50) / 100 = 0.5 and
        // z = (300 - 250) / 100 = 0.5.
        EXPECT_FLOAT_EQ(points[i].x, static_cast<float>((100 - firstLeg[i].x) / 100));
        EXPECT_FLOAT_EQ(points[i].y, 0);
        EXPECT_FLOAT_EQ(points[i].z, static_cast<float>((300 - firstLeg[i].y) / 100));
    }
    // Navigation is on as soon as the route is built, before any drawing has run.
    EXPECT_TRUE(manager->isNavigating());

    // Drawn only after the main queue has run: one layer per leg on its own map.
    EXPECT_TRUE(routeLayers(101).empty());
    pump();
    // The legs are asked for again so that each layer's grow time can be checked against its own
    // leg's cost.
    const auto legs =
        controller->wayfindBetweenWaypoint(waypoint(101, 1001), waypoint(103, 3007), 100, std::nullopt);
    ASSERT_EQ(legs.size(), 3u);
    const std::int64_t maps[] = {101, 102, 103};
    const auto stroke = ui::layerColor(*ThemeColors::navPathStrokeColor());
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(maps[i]);
        const auto layers = routeLayers(maps[i]);
        ASSERT_EQ(layers.size(), 1u);
        const auto& layer = layers.front();
        EXPECT_EQ(layer->fillColor(), std::optional<ca::Color>(ca::Color::clear()));
        EXPECT_EQ(layer->strokeColor(), std::optional<ca::Color>(stroke));
        // Dashes are 4 units drawn, then 1 unit skipped.
        EXPECT_EQ(layer->lineDashPattern(), (std::vector<cg::Float>{4, 1}));
        EXPECT_DOUBLE_EQ(layer->lineWidth(), 2);
        const auto* grow = dynamic_cast<const ca::BasicAnimation*>(layer->animationForKey("strokeEnd").get());
        ASSERT_NE(grow, nullptr);
        EXPECT_EQ(grow->keyPath, "strokeEnd");
        EXPECT_EQ(std::get<double>(grow->fromValue), 0);
        EXPECT_EQ(std::get<double>(grow->toValue), 1);
        EXPECT_DOUBLE_EQ(grow->duration, WyvoNavigationManager::strokeDurationForCost(legs[i]->cost));
    }
    // Every transaction opened while drawing has been closed again.
    EXPECT_EQ(ca::Transaction::depth(), 0u);
}

TEST_F(WyvoNavigationManagerTest,
       a_first_leg_off_the_floor_on_show_gives_no_points_but_is_drawn_and_instructed) {
    place(101, {50, 250});
    // The floor on show carries another map than the one the route starts on.
    const auto floor = controller->currentFloor();
    const auto ground = floor->map;
    // The floor's map is swapped only for the call and restored at once, so the drawing after
    // pump() uses the ground map again.
    floor->map = map(102);
    const auto points = route(502);
    floor->map = ground;
    // Points are returned only for a first leg on the floor being shown, yet the instructions and
    // the report of step 0 still happen.
    EXPECT_TRUE(points.empty());
    EXPECT_FALSE(manager->navInstructions().empty());
    EXPECT_EQ(reported, std::vector<std::string>{"Head toward 1"});
    pump();
    EXPECT_EQ(routeLayers(101).size(), 1u);
    EXPECT_EQ(routeLayers(102).size(), 1u);
}

TEST_F(WyvoNavigationManagerTest, without_map_start_destination_or_its_waypoints_nothing_is_drawn) {
    place(101, {50, 250});
    // Cases in turn: a destination with no waypoints, no selected destination at all, a floor
    // without waypoints, and no map. Each must leave no layer, no report and no instruction.
    auto bare = std::make_shared<WyvoDestination>();
    bare->id = 600;
    manager->selectedDestination = bare;  // no waypoints
    EXPECT_TRUE(manager->getAndDrawNavPath(600, {0, 0}).empty());
    manager->selectedDestination = nullptr;
    EXPECT_TRUE(manager->getAndDrawNavPath(501, {0, 0}).empty());

    show(controller, 104);  // a floor where the venue names no waypoint
    EXPECT_TRUE(route(501).empty());
    // With the map destroyed there is no floor to start the route from.
    controller->destroyMap();
    EXPECT_TRUE(route(501).empty());
    pump();
    for (std::int64_t id : {101, 102, 103, 104}) EXPECT_TRUE(routeLayers(id).empty()) << id;
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(manager->navInstructions().empty());
}

TEST_F(WyvoNavigationManagerTest, a_built_route_lists_its_steps_shows_step_zero_and_reports_it_once) {
    place(101, {50, 250});
    route(503);
    std::vector<std::string> titles;
    for (const auto& i : manager->navInstructions()) titles.push_back(i.title() + " " + i.flag());
    EXPECT_EQ(titles, (std::vector<std::string>{"Head toward 1 \u27A1\uFE0F", "Head toward 2 \u27A1\uFE0F",
                                                "Head toward 3 \U0001F53C", "Head toward 4 \u2B05\uFE0F",
                                                "Head toward 5 \U0001F53C", "Head toward 6 \U0001F3C1"}));
    // Step 2's text is joined with the stair change that follows it, by the joining rule tested
    // above.
    EXPECT_EQ(manager->navInstructions()[1].content(), "Turn Right and Take the Stairs up to Upper");
    // Each step ends at its own waypoint, and the last one at the destination's waypoint 3007.
    EXPECT_EQ(endIds(), (std::vector<std::int64_t>{1002, 1003, 1004, 2005, 2006, 3007}));
    // The route starts at 1001, the waypoint nearest the marker at (50, 250).
    EXPECT_EQ(manager->wyvoInstructions().front()->originPoint->id, 1001);
    EXPECT_EQ(manager->navInstructionStep(), std::optional<std::size_t>(0));
    EXPECT_EQ(reported, std::vector<std::string>{"Head toward 1"});
    // The badge shows the step number counted from 1, so step 0 reads "1".
    EXPECT_EQ(manager->lblDestination()->text(), "1");

    // Step 0 runs from (50, 250) up to (50, 50): already pointing up, no turn.
    EXPECT_NEAR(baseRotationDegrees(), 0, 1e-9);
    pump();
    EXPECT_EQ(markerWrappers(), 1u);
    // After the queue runs, the marker stands at step 0's end (50, 50), held once, in a
    // WyvoItemView with rotateWithMap off.
    EXPECT_EQ(manager->stepsCircle()->superview()->center(), (cg::Point{50, 50}));
    EXPECT_FALSE(std::dynamic_pointer_cast<WyvoItemView>(manager->stepsCircle()->superview())->rotateWithMap);
}

TEST_F(WyvoNavigationManagerTest,
       a_step_is_found_near_its_segment_or_across_floors_near_its_point_on_the_users_map_the_latest_first) {
    place(101, {50, 250});
    route(503);
    pump();
    // Steps 0 to 2 lie on 101; step 3 runs from 1004 (250, 250) on 101 to 2005 (250, 100) on 102, step 4
    // on 102 to 2006 (100, 100), step 5 from there to 3007 (300, 100) on 103.
    const struct {
        std::int64_t map;
        cg::Point at;
        std::optional<std::string> reported;  // title newly reported, if any
    } cases[] = {
        {101, {150, 62}, "Head toward 2"},   // step 1: (50, 50)-(250, 50), 12 px away
        {101, {150, 62.5}, std::nullopt},    // 12.5 px: not found
        {101, {255, 200}, "Head toward 3"},  // on step 2, 50 px before step 3 leaves the floor
        {101, {255, 255}, "Head toward 4"},  // 7 px from step 3's start
        {101, {259, 258}, std::nullopt},     // 12.04 px from it
        {102, {255, 105}, "Head toward 4"},  // 7 px from step 3's end, on the next floor
        {102, {255, 200}, std::nullopt},     // on the line from 101's (250, 250) to 102's (250, 100)
        {103, {255, 105}, std::nullopt},     // step 3 is not a candidate on a third map
        {102,
         {200, 105},
         "Head toward 5"},  // on step 4, though step 5's line joins (100, 100) and (300, 100)
        {102, {105, 104}, "Head toward 6"},  // on step 4 and by step 5's start: the later one
        {103, {300, 110}, "Head toward 6"},  // by step 5's end
        {103, {200, 105}, std::nullopt},     // step 5's line means nothing on 103 either
        {101, {200, 105}, std::nullopt},     // steps 4 and 5 lie on neither map of the user
        {101, {260, 30}, std::nullopt},      // beyond the end of step 1
    };
    // The cases bound the reach between 12 px, which matches, and 12.04 px, which does not. A step
    // crossing floors matches only near its end points on the two maps it joins. When two steps
    // match, the later one wins.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.map) + " " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        // A fresh route each time: step 0 current.
        manager->stopNavigation();
        // An earlier case may have switched the shown floor, so 101 is shown again before routing.
        show(controller, 101);
        place(101, {50, 250});
        route(503);
        pump();
        reported.clear();
        place(c.map, c.at);
        follow();
        EXPECT_EQ(reported, c.reported ? std::vector<std::string>{*c.reported} : std::vector<std::string>{});
    }
}

TEST_F(WyvoNavigationManagerTest, a_marker_walking_any_route_of_the_venue_hears_every_step_once_in_order) {
    // Every destination to every other one, across up to three floors.
    const auto& venue = wyvo->activeVenue();
    std::size_t walked = 0;
    for (const auto& from : venue->destinations.getAll()) {
        for (const auto& to : venue->destinations.getAll()) {
            // A route needs a start, so destinations without waypoints are skipped as origins.
            if (from == to || from->waypoints.empty()) continue;
            SCOPED_TRACE(std::to_string(from->id) + " -> " + std::to_string(to->id));
            const auto walk = walkRoute(controller, from->waypoints.front(), to);
            EXPECT_EQ(walk.heard, everyStep(walk.steps));
            // Only pairs whose route had at least one step are counted; the venue is expected to
            // give 20 of them.
            walked += walk.steps > 0;
        }
    }
    EXPECT_EQ(walked, 20u);
}

TEST_F(WyvoNavigationManagerTest, a_new_step_moves_the_marker_switches_the_floor_and_turns_the_step_up) {
    place(101, {50, 250});
    route(503);
    pump();

    // Step 1 runs right from (50, 50) to (250, 50): turned by -90 in one 1.0 s block, boxed with 50 px.
    ui::ViewAnimation::resetForTesting();
    place(101, {150, 55});
    follow();
    EXPECT_EQ(reported.back(), "Head toward 2");
    EXPECT_EQ(manager->lblDestination()->text(), "2");
    EXPECT_NEAR(baseRotationDegrees(), -90, 1e-9);
    const auto* turn = dynamic_cast<const ca::BasicAnimation*>(
        controller->stage()->baseView()->layer()->animationForKey("transform").get());
    ASSERT_NE(turn, nullptr);
    EXPECT_DOUBLE_EQ(turn->duration, 1.0);
    std::size_t blocks = 0;
    for (const auto& record : ui::ViewAnimation::history()) blocks += record.duration == 1.0;
    EXPECT_GE(blocks, 1u);
    // The view is the one the box (0, 0, 300, 100) gives the map turned by -90.
    const cg::Rect shown = controller->stage()->getVisibleRect();
    // Turning the map to -90 and fitting the 300 × 100 box reproduces the view the manager chose.
    // A 100 × 100 box gives another view, so the box size is what was used.
    setRotation(*controller, -90, 0);
    controller->fitBoundsInView(cg::Rect::make(0, 0, 300, 100));
    EXPECT_EQ(controller->stage()->getVisibleRect(), shown);
    controller->fitBoundsInView(cg::Rect::make(0, 0, 100, 100));
    EXPECT_NE(controller->stage()->getVisibleRect(), shown);
    // The marker moved to step 1's end at (250, 50).
    EXPECT_EQ(manager->stepsCircle()->superview()->center(), (cg::Point{250, 50}));

    // Reporting the same step again does nothing.
    const auto before = reported.size();
    ui::ViewAnimation::resetForTesting();
    // Another point on step 1 is the current step again, so neither a report nor an animation
    // follows.
    place(101, {160, 52});
    follow();
    EXPECT_EQ(reported.size(), before);
    EXPECT_TRUE(ui::ViewAnimation::history().empty());

    // Step 3 ends on the upper floor: the map switches, then the marker reads 4 and the step points up.
    place(101, {251, 240});
    // Called without pumping, to show the step index and report change at once while the floor
    // switch waits for the queue.
    manager->updateNavigationInstructionIfNeeded(controller->userLocation());
    EXPECT_EQ(reported.back(), "Head toward 4");
    EXPECT_EQ(manager->navInstructionStep(), std::optional<std::size_t>(3));
    pump();
    EXPECT_EQ(controller->currentMap()->id, 102);
    EXPECT_EQ(manager->lblDestination()->text(), "4");
    // Step 3 runs from (250, 250) to (250, 100), straight up the screen, so no turn is needed.
    EXPECT_NEAR(baseRotationDegrees(), 0, 1e-9);
    EXPECT_EQ(manager->stepsCircle()->superview()->center(), (cg::Point{250, 100}));
    EXPECT_EQ(markerWrappers(), 1u);
}

TEST_F(WyvoNavigationManagerTest, a_step_whose_map_is_missing_keeps_the_marker_while_the_banner_moves_on) {
    place(101, {50, 250});
    route(503);
    pump();
    // Step 3 ends on a map the venue does not hold: it cannot be shown.
    const auto end = waypoint(102, 2005);
    // The end waypoint's map is changed only for the follow() and set back right after, so later
    // lookups see 102 again.
    end->mapId = 999;
    place(101, {251, 240});
    follow();
    end->mapId = 102;
    EXPECT_EQ(reported.back(), "Head toward 4");
    EXPECT_EQ(manager->navInstructionStep(), std::optional<std::size_t>(3));
    // The banner moved on to step 3, but the badge, shown map and marker stay as step 0 left them.
    EXPECT_EQ(manager->lblDestination()->text(), "1");
    EXPECT_EQ(controller->currentMap()->id, 101);
    EXPECT_EQ(manager->stepsCircle()->superview()->center(), (cg::Point{50, 50}));
}

TEST_F(WyvoNavigationManagerTest, a_stop_clears_the_route_and_a_new_route_reports_the_old_index_again) {
    // A Units shape is given an orange fill before routing; the check after the stop shows
    // stopNavigation restores its earlier fill.
    auto styled =
        WyvoController::getShapesFromLayerName("Units", controller->renderer()->searchForMapWithMapId(101));
    const auto fill = styled.front()->fillColor();
    auto highlight = std::make_shared<WyvoStyle>();
    highlight->setFillColor(ui::Color::fromRGBA(1, 0.5, 0, 1));
    controller->styleShapes({styled.front()}, highlight);

    place(101, {50, 250});
    route(503);
    pump();
    place(101, {150, 55});
    follow();
    ASSERT_EQ(reported, (std::vector<std::string>{"Head toward 1", "Head toward 2"}));

    manager->stopNavigation();
    EXPECT_FALSE(manager->isNavigating());
    EXPECT_TRUE(manager->navInstructions().empty() && manager->lstWPS().empty() &&
                manager->wyvoInstructions().empty());
    EXPECT_FALSE(manager->navInstructionStep().has_value());
    pump();
    EXPECT_TRUE(routeLayers(101).empty());
    EXPECT_EQ(markerWrappers(), 0u);
    EXPECT_EQ(styled.front()->fillColor(), fill);
    EXPECT_EQ(reported.size(), 2u);  // a stop reports nothing
    follow();                        // nor does following without a route
    EXPECT_EQ(reported.size(), 2u);

    // The same route again: its step 1, found at the old index, is reported.
    place(101, {50, 250});
    route(503);
    pump();
    place(101, {150, 55});
    follow();
    // The stop cleared the current step, so step 1 at the same index as before is reported again,
    // not filtered as a repeat.
    EXPECT_EQ(reported,
              (std::vector<std::string>{"Head toward 1", "Head toward 2", "Head toward 1", "Head toward 2"}));
    EXPECT_EQ(markerWrappers(), 1u);
}

TEST_F(WyvoNavigationManagerTest, a_stop_or_a_new_route_during_a_floor_switch_leaves_nothing_behind) {
    // Step 3 ends on the upper floor, which is drawn on a later turn of the main queue; "End Route" (or
    // the arrival) comes first.
    const auto reachStep4 = [&] {
        place(101, {50, 250});
        route(503);
        pump();
        place(101, {251, 240});
        manager->updateNavigationInstructionIfNeeded(controller->userLocation());
        ASSERT_EQ(reported.back(), "Head toward 4");
    };
    ASSERT_NO_FATAL_FAILURE(reachStep4());
    // The stop comes before the queued floor switch runs; that switch must then neither place a
    // marker nor turn the map.
    manager->stopNavigation();
    ui::ViewAnimation::resetForTesting();
    pump();
    EXPECT_EQ(markerWrappers(), 0u) << "neither step 0's marker on 101 nor step 3's on 102";
    EXPECT_EQ(manager->lblDestination()->text(), "1");
    EXPECT_TRUE(ui::ViewAnimation::history().empty()) << "the map is not turned";

    // A new destination comes first: its own step 1 stays marked and turned.
    show(controller, 101);
    ASSERT_NO_FATAL_FAILURE(reachStep4());
    place(102, {100, 100});  // by 2006 on the floor being shown
    route(502);              // 2006 -> 2005, right along y = 100
    pump();
    EXPECT_EQ(reported.back(), "Head toward 1");
    EXPECT_EQ(manager->lblDestination()->text(), "1");
    // The new route runs right along y = 100, so the map is turned by -90 as for step 1 earlier,
    // and the marker sits at 2005 (250, 100).
    EXPECT_NEAR(baseRotationDegrees(), -90, 1e-9);
    EXPECT_EQ(markerWrappers(), 1u);
    EXPECT_EQ(manager->stepsCircle()->superview()->center(), (cg::Point{250, 100}));
}

TEST_F(WyvoNavigationManagerTest, a_second_route_without_a_stop_numbers_its_steps_from_one) {
    place(101, {50, 250});
    route(503);
    pump();
    place(101, {150, 55});
    follow();
    reported.clear();
    place(101, {50, 250});
    route(505);  // 1001 -> 1002: one leg, then the arrival
    pump();
    EXPECT_EQ(reported, std::vector<std::string>{"Head toward 1"});
    ASSERT_FALSE(manager->navInstructions().empty());
    EXPECT_EQ(manager->navInstructions().front().title(), "Head toward 1");
    // The replaced route's steps are gone: banner items and end waypoints have the same count.
    EXPECT_EQ(manager->navInstructions().size(), manager->lstWPS().size());
    EXPECT_EQ(manager->lblDestination()->text(), "1");
    EXPECT_EQ(markerWrappers(), 1u);
}

TEST_F(WyvoNavigationManagerTest,
       an_arrival_without_an_end_waypoint_keeps_the_lists_in_step_and_makes_no_step) {
    place(101, {250, 60});  // nearest 1003
    // A destination with no id and one waypoint, 2004 on the upper floor, gives one leg and an
    // arrival.
    manager->selectedDestination = std::make_shared<WyvoDestination>();
    manager->selectedDestination->waypoints = {waypoint(102, 2004)};
    manager->getAndDrawNavPath(0, {0, 0});
    pump();
    ASSERT_EQ(manager->navInstructions().size(), 2u);
    // The arrival has no end waypoint, yet both lists keep two entries.
    EXPECT_EQ(endIds(), (std::vector<std::int64_t>{1004, -1}));
    // Only step 0 has waypoints. The arrival step has none, and an index past the end gives none
    // instead of failing.
    EXPECT_TRUE(manager->getWaypointsOn(0).has_value());
    EXPECT_FALSE(manager->getWaypointsOn(1).has_value());
    EXPECT_FALSE(manager->getWaypointsOn(2).has_value());
    place(102, {250, 250});
    follow();  // no crash, nothing new
    EXPECT_EQ(reported, std::vector<std::string>{"Head toward 1"});
}

TEST_F(WyvoNavigationManagerTest, after_cleanup_routes_are_drawn_without_instructions) {
    // Cleanup drops the instruction generator; routes are still built and drawn, but no steps are
    // listed.
    manager->cleanup();
    EXPECT_EQ(manager->wyvoNav(), nullptr);
    place(101, {50, 250});
    EXPECT_FALSE(route(503).empty());
    EXPECT_TRUE(manager->navInstructions().empty());
    // With no steps, the manager reports an empty instruction, which the fixture records as
    // "none".
    EXPECT_EQ(reported, std::vector<std::string>{"none"});
    pump();
    EXPECT_EQ(routeLayers(101).size(), 1u);
}

}  // namespace
}  // namespace wyvo
