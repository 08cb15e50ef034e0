/*
 * Drives WyvoNavigation's route aids against a live controller on a two-floor venue: the off-route
 * check, the conversion of real lengths to map pixels, compass-driven heading mode, and drawing a
 * route with one label per step. The fixture builds the venue, shows map 1 and calls pump before
 * the navigation object exists. Tests call pump again so that work the code posts to the main
 * queue runs. The Compass singleton is reset around each test so that headings and listeners
 * cannot carry over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/location/Compass.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Label.hpp"
#include "tests/map-engine/controller/ControllerTestSupport.hpp"

namespace wyvo {
namespace {

// Two floors of one building: "Level 1" shows map 1, "Level 2" map 2, both at 2 mm per pixel.
// Waypoints: map 1 a (0, 0), b (100, 0), c (100, 100); map 2 d (100, 100), e (200, 100); map 1 also
// holds x (300, 300), a waypoint that says it lies on map 99, which the venue does not have.
struct Spot {
    std::int64_t id;
    std::int64_t mapId;
    double x, y;
};
constexpr Spot kA{11, 1, 0, 0}, kB{12, 1, 100, 0}, kC{13, 1, 100, 100}, kD{21, 2, 100, 100}, kE{22, 2, 200, 100};
// The stray is stored on map 1, but its waypoint claims map 99, so a step that turns there points
// at a map the venue lacks.
constexpr Spot kStray{19, 1, 300, 300};

// Builds one leg for the given map: each spot becomes a path node on that map and is mirrored in
// mapPoints as (x, y, mapId), so both lists keep the same length and order. The spot's own mapId
// is ignored.
WyvoPathPerFloorPtr leg(std::int64_t mapId, std::initializer_list<Spot> spots) {
    auto leg = std::make_shared<WyvoPathPerFloor>();
    leg->mapId = mapId;
    for (const Spot& s : spots) {
        auto node = std::make_shared<WyvoPathNode>();
        node->nodeId = s.id;
        node->mapId = mapId;
        node->x = s.x;
        node->y = s.y;
        leg->points.push_back(node);
        leg->mapPoints.emplace_back(s.x, s.y, static_cast<double>(mapId));
    }
    return leg;
}

class WyvoNavigationAidsTest : public testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        cl::Compass::shared().resetForTesting();
        auto building = std::make_shared<WyvoBuilding>();
        building->id = 1;
        map1 = testing::makeMap(1, 400, 400);
        map2 = testing::makeMap(2, 400, 400);
        // Floor ids are 11 and 12 and the names run from "Level 1", so map 2 belongs to "Level 2",
        // the name a floor-change label cites.
        std::int64_t level = 1;
        for (const auto& map : {map1, map2}) {
            map->mmPerPixel = 2;
            venue->maps.add(map);
            auto floor = std::make_shared<WyvoFloor>();
            floor->id = 10 + level;
            floor->name = "Level " + std::to_string(level);
            floor->level = level++;
            floor->buildingId = 1;
            floor->map = map;
            building->floors.add(floor);
        }
        venue->buildings.add(building);
        for (const Spot& s : {kA, kB, kC, kStray})
            map1->waypoints.add(std::make_shared<WyvoWaypoint>(s.id, s.id == kStray.id ? 99 : 1, s.x, s.y));
        for (const Spot& s : {kD, kE}) map2->waypoints.add(std::make_shared<WyvoWaypoint>(s.id, 2, s.x, s.y));
        // The controller is made only once the venue is complete, and map 1 is shown, so map 1's
        // scale is the one the length conversions use.
        controller = WyvoController::initWithCanvas(canvas, venue);
        controller->showMap(map1, nullptr);
        pump();
        navigation = WyvoNavigation::initWithController(controller, ns::Dict{});
    }
    void TearDown() override {
        cl::Compass::shared().resetForTesting();
        EngineTest::TearDown();
    }
    // The map id is set as well as the position because the off-route check looks only at legs on
    // the user's map.
    void placeUser(std::int64_t mapId, cg::Point position) {
        controller->userLocation()->setMapId(mapId);
        controller->userLocation()->setPosition(position);
    }
    // The step labels placed so far, in the order they were added.
    std::vector<WyvoMovingObjectRef> stepLabels() const {
        std::vector<WyvoMovingObjectRef> out;
        for (const auto& object : controller->movingObjectsArray())
            if (object->layerName() == WyvoNavigation::kStepLabelLayerName) out.push_back(object);
        return out;
    }
    static ui::LabelRef labelOf(const WyvoMovingObjectRef& object) {
        return std::dynamic_pointer_cast<ui::Label>(object->customView());
    }
    // Parses the map through the controller and counts the drawings in its wayfinding layer,
    // giving 0 when there is no map or no layer. The callback must have run before the call
    // returns.
    std::size_t routeLayerCount(std::int64_t mapId) {
        std::shared_ptr<WyvoBaseLayer> base;
        controller->checkParseMapWithId(mapId, [&](std::shared_ptr<WyvoBaseLayer> m, WyvoErrorPtr) { base = m; });
        const auto layer = base ? base->getLayerWithName(kWayfindLayerName) : nullptr;
        return layer ? layer->layer()->sublayers().size() : 0;
    }

    WyvoActiveVenuePtr venue = std::make_shared<WyvoActiveVenue>();
    WyvoMapPtr map1, map2;
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoControllerRef controller;
    WyvoNavigationRef navigation;
};

// Off the route --------------------------------------------------------------------------------------

TEST_F(WyvoNavigationAidsTest, the_user_is_off_the_route_only_beyond_the_threshold_from_the_first_leg_on_their_map) {
    // The user stands on map 1 at (13, 4): 5 px (10 mm) from the end of the segment (0, 0)-(10, 0).
    const auto near = leg(1, {{1, 1, 0, 0}, {2, 1, 10, 0}});
    const auto far = leg(1, {{3, 1, 200, 200}, {4, 1, 300, 200}});
    const auto elsewhere = leg(2, {{5, 2, 13, 4}, {6, 2, 20, 4}});
    const auto onePoint = leg(1, {{7, 1, 13, 4}});
    struct Case {
        const char* name;
        WyvoRoute route;
        std::int64_t threshold;
        bool off;
    };
    // Thresholds are in millimetres: 5 px at 2 mm per pixel is 10 mm, so 10 is not exceeded but 9
    // is. An empty route is never off, while a route with no leg on the user's map, or whose leg
    // has no segment, always is.
    const Case cases[] = {
        {"empty route", {}, 0, false},
        {"exactly the threshold", {near}, 10, false},
        {"beyond the threshold", {near}, 9, true},
        {"no leg on the user's map", {elsewhere}, 1000, true},
        {"a leg of one point", {onePoint}, 1000, true},
        {"only the first leg on the map counts", {elsewhere, far, near}, 100, true},
        {"legs of other maps are passed over", {elsewhere, near}, 10, false},
        {"a missing leg is passed over", {nullptr, near}, 10, false},
    };
    placeUser(1, {13, 4});
    for (const Case& c : cases)
        EXPECT_EQ(navigation->hasUserVeeredOffRoute(c.route, c.threshold), c.off) << c.name;
}

TEST_F(WyvoNavigationAidsTest, without_a_scale_only_a_leg_without_segments_puts_the_user_off_the_route) {
    const auto far = leg(1, {{3, 1, 200, 200}, {4, 1, 300, 200}});
    const auto onePoint = leg(1, {{7, 1, 200, 200}});
    const auto elsewhere = leg(2, {{5, 2, 13, 4}, {6, 2, 20, 4}});
    placeUser(1, {13, 4});
    for (const std::optional<double> scale : {std::optional<double>{}, std::optional<double>{0},
                                              std::optional<double>{-2}, std::optional<double>{NAN},
                                              std::optional<double>{INFINITY}, std::optional<double>{1e300}}) {
        SCOPED_TRACE(scale ? std::to_string(*scale) : "none");
        map1->mmPerPixel = scale;
        // With no usable scale (missing, zero, negative, NaN, infinite or 1e300), a two-point leg
        // never puts the user off the route, not even at threshold 0.
        EXPECT_FALSE(navigation->hasUserVeeredOffRoute({far}, 0));
        EXPECT_TRUE(navigation->hasUserVeeredOffRoute({onePoint}, 0));
        EXPECT_TRUE(navigation->hasUserVeeredOffRoute({elsewhere}, 0));
    }
}

// Lengths ----------------------------------------------------------------------------------------------

TEST_F(WyvoNavigationAidsTest, lengths_become_pixels_of_the_current_map_or_0_with_one_log_line_without_a_scale) {
    // At 2 mm per pixel one inch, 25.4 mm, is 12.7 px and 10 mm is 5 px; at 0.5 mm per pixel 10 mm
    // becomes 20 px.
    EXPECT_FLOAT_EQ(navigation->getPixelsFromInches(1), 12.7f);
    EXPECT_FLOAT_EQ(navigation->getPixelsFromMillimeters(10), 5);
    map1->mmPerPixel = 0.5;
    EXPECT_FLOAT_EQ(navigation->getPixelsFromMillimeters(10), 20);

    for (const std::optional<double> scale : {std::optional<double>{}, std::optional<double>{0},
                                              std::optional<double>{-2}, std::optional<double>{NAN},
                                              std::optional<double>{INFINITY}, std::optional<double>{1e300}}) {
        SCOPED_TRACE(scale ? std::to_string(*scale) : "none");
        map1->mmPerPixel = scale;
        // Each refused conversion writes exactly one log line, the inch conversion included.
        ns::LogCapture log;
        EXPECT_EQ(navigation->getPixelsFromMillimeters(10), 0);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(navigation->getPixelsFromInches(1), 0);
        EXPECT_EQ(log.lines().size(), 2u);
    }
}

// Heading mode -------------------------------------------------------------------------------------------

TEST_F(WyvoNavigationAidsTest, heading_mode_turns_the_map_to_minus_the_heading_at_once_until_it_is_switched_off) {
    navigation->activeNavigationMode(false);  // nothing running: nothing happens
    EXPECT_EQ(navigation->locationManager(), nullptr);

    // Switching on creates a manager that is already updating the heading and reports to the
    // navigation object.
    navigation->activeNavigationMode(true);
    const auto first = navigation->locationManager();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isUpdatingHeading());
    EXPECT_EQ(first->delegate(), navigation);
    cl::Compass::shared().feedHeading(90);
    pump();
    // The map turns against the heading, so a heading of 90 gives a canvas angle of -90. It is
    // applied with no animation and shows as a -90 degree rotation in the base view's transform.
    EXPECT_FLOAT_EQ(canvas->canvasAngle(), -90);
    EXPECT_TRUE(canvas->baseView()->layer()->animationKeys().empty()) << "duration 0";
    const cg::AffineTransform turned = canvas->baseView()->transform();
    EXPECT_NEAR(std::atan2(turned.b, turned.a) * 180 / std::numbers::pi, -90, 1e-4);

    // Switching on a second time stops the old manager and leaves one compass listener, so each
    // heading is applied once.
    navigation->activeNavigationMode(true);  // a new manager replaces the first
    EXPECT_NE(navigation->locationManager(), first);
    EXPECT_FALSE(first->isUpdatingHeading());
    EXPECT_EQ(cl::Compass::shared().listenerCount(), 1u);
    cl::Compass::shared().feedHeading(33.3);
    pump();
    EXPECT_FLOAT_EQ(canvas->canvasAngle(), -33.3f);

    // Switching off drops both the manager and the listener, so the later heading of 180 leaves
    // the angle at -33.3.
    navigation->activeNavigationMode(false);
    EXPECT_EQ(navigation->locationManager(), nullptr);
    cl::Compass::shared().feedHeading(180);
    pump();
    EXPECT_FLOAT_EQ(canvas->canvasAngle(), -33.3f);
    EXPECT_EQ(cl::Compass::shared().listenerCount(), 0u);
}

// The heading is fed while the object is alive, but by the pump no listener is left and the turn
// never reaches the canvas.
TEST_F(WyvoNavigationAidsTest, a_navigation_object_that_goes_away_stops_heading_mode) {
    navigation->activeNavigationMode(true);
    cl::Compass::shared().feedHeading(90);
    navigation.reset();
    EXPECT_EQ(cl::Compass::shared().listenerCount(), 0u);
    pump();
    EXPECT_FLOAT_EQ(canvas->canvasAngle(), 0);
}

// Route with step labels ----------------------------------------------------------------------------------

TEST_F(WyvoNavigationAidsTest, each_step_gets_a_label_at_its_turn_or_end_point_after_a_drain_and_each_leg_is_drawn_once) {
    // The first leg is ridden by an elevator, so the step leaving it is a floor change to map 2
    // rather than a turn.
    auto elevator = std::make_shared<WyvoPathType>();
    elevator->id = 3;
    elevator->name = "Elevator";
    const WyvoRoute route = {leg(1, {kA, kB, kC}), leg(2, {kD, kE})};
    route[0]->mover = elevator;
    const auto steps = navigation->createInstructionsFromPaths(route);
    ASSERT_EQ(steps.size(), 3u);

    navigation->drawPathWithInstructions(route, nullptr, nullptr, std::nullopt);
    EXPECT_TRUE(stepLabels().empty()) << "labels are added on the main queue";
    pump();
    const auto labels = stepLabels();
    ASSERT_EQ(labels.size(), 3u);
    struct Expected {
        std::string text;
        std::int64_t mapId;
        cg::Point at;
    };
    // The points are b for the turn, c where the elevator is taken and e on map 2 for the arrival.
    // Only the turn label repeats its step's text; the others read " Elevator up to Level 2", with
    // its leading space, and "Arrive".
    const Expected expected[] = {{steps[0]->text, 1, {100, 0}},
                                 {" Elevator up to Level 2", 1, {100, 100}},
                                 {"Arrive", 2, {200, 100}}};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        const auto label = labelOf(labels[i]);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), expected[i].text);
        EXPECT_EQ(labels[i]->mapId(), expected[i].mapId);
        EXPECT_EQ(labels[i]->position(), expected[i].at);
        EXPECT_EQ(label->bounds(), cg::Rect::make(0, 0, 100, 20));
        EXPECT_EQ(label->textAlignment(), ui::TextAlignment::center);
        // The defaults: red, white text, white border 1 wide, the 12-point system font shrinking to fit.
        EXPECT_EQ(label->backgroundColor(), ui::Color::fromRGBA(1, 0, 0));
        EXPECT_EQ(label->textColor(), ui::Color::white());
        EXPECT_EQ(label->layer()->borderColor(), ui::layerColor(ui::Color::white()));
        EXPECT_EQ(label->layer()->borderWidth(), 1);
        EXPECT_EQ(label->font(), ui::Font::systemFontOfSize(12));
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
    }
    EXPECT_NE(steps[0]->text.find("Turn"), std::string::npos);
    // Each map's wayfinding layer holds one drawing, so two legs on two maps give one drawing per
    // map.
    EXPECT_EQ(routeLayerCount(1), 1u);
    EXPECT_EQ(routeLayerCount(2), 1u);
}

TEST_F(WyvoNavigationAidsTest, the_styles_and_the_font_give_the_labels_their_look_and_the_legs_their_style) {
    const WyvoRoute route = {leg(1, {kA, kB})};
    const ui::Color blue = ui::Color::fromRGBA(0, 0, 1), black = ui::Color::black(),
                    green = ui::Color::fromRGBA(0, 1, 0);
    auto labelStyle = std::make_shared<WyvoStyle>();
    labelStyle->setFillColor(blue);
    labelStyle->setStrokeColor(black);
    labelStyle->setLineWidth(3);
    auto strokeOnly = std::make_shared<WyvoStyle>();
    strokeOnly->setStrokeColor(black);
    auto pathStyle = std::make_shared<WyvoStyle>();
    pathStyle->setStrokeColor(green);
    pathStyle->setLineWidth(6);
    const ui::Font serif("DejaVu Serif", 9);

    struct Case {
        const char* name;
        WyvoStyleRef labelStyle;
        std::optional<WyvoNavigation::LabelFont> font;
        ui::Color background, text, border;
        double borderWidth;
        ui::Font expectedFont;
        bool shrinks;
    };
    // The label style's fill sets the background, its stroke the border colour and its line width
    // the border width. A font colour sets the text colour, which is white otherwise, and any
    // given font turns off shrink-to-fit. A stroke-only style keeps the red background and a width
    // of 1.
    const Case cases[] = {
        {"style and coloured font", labelStyle, WyvoNavigation::LabelFont{serif, green}, blue, green, black, 3, serif,
         false},
        {"font without colour", labelStyle, WyvoNavigation::LabelFont{serif, std::nullopt}, blue, ui::Color::white(),
         black, 3, serif, false},
        {"stroke only", strokeOnly, std::nullopt, ui::Color::fromRGBA(1, 0, 0), ui::Color::white(), black, 1,
         ui::Font::systemFontOfSize(12), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The path is cleared before each redraw so that map 1 keeps a single drawing; the label
        // checked is the newest one.
        controller->clearWayfindingPath();
        navigation->drawPathWithInstructions(route, pathStyle, c.labelStyle, c.font);
        pump();
        const auto labels = stepLabels();
        ASSERT_FALSE(labels.empty());
        const auto label = labelOf(labels.back());
        EXPECT_EQ(label->text(), "Arrive");
        EXPECT_EQ(label->backgroundColor(), c.background);
        EXPECT_EQ(label->textColor(), c.text);
        EXPECT_EQ(label->layer()->borderColor(), ui::layerColor(c.border));
        EXPECT_EQ(label->layer()->borderWidth(), c.borderWidth);
        EXPECT_EQ(label->font(), c.expectedFont);
        EXPECT_EQ(label->adjustsFontSizeToFitWidth(), c.shrinks);
        EXPECT_EQ(routeLayerCount(1), 1u);
        EXPECT_EQ(controller->currentPathStyle(), pathStyle);
    }
}

TEST_F(WyvoNavigationAidsTest, a_step_whose_map_the_venue_does_not_have_gets_no_label) {
    // The turn at x: x says it lies on map 99. The arrival at c is placed.
    const WyvoRoute route = {leg(1, {kA, kStray, kC})};
    const auto steps = navigation->createInstructionsFromPaths(route);
    ASSERT_EQ(steps.size(), 2u);
    ASSERT_EQ(steps[0]->decisionPoint->id, kStray.id);
    navigation->drawPathWithInstructions(route, nullptr, nullptr, std::nullopt);
    pump();
    const auto labels = stepLabels();
    // Only the arrival at c gets a label; the turn at x on map 99 gets none.
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labelOf(labels[0])->text(), "Arrive");
    EXPECT_EQ(labels[0]->position(), (cg::Point{100, 100}));
}

// With no controller the map-2 leg is not reported as off the route, although it is reported when
// a controller is present.
TEST_F(WyvoNavigationAidsTest, without_a_controller_the_aids_do_nothing) {
    const auto lone = WyvoNavigation::initWithController(nullptr, ns::Dict{});
    placeUser(1, {13, 4});
    EXPECT_FALSE(lone->hasUserVeeredOffRoute({leg(2, {kD, kE})}, 0));
    ns::LogCapture log;
    EXPECT_EQ(lone->getPixelsFromMillimeters(10), 0);
    EXPECT_EQ(log.lines().size(), 1u);
    // Neither drawing nor heading mode reaches the fixture's canvas: no labels appear, and the
    // angle stays 0 after a heading and a pump.
    lone->drawPathWithInstructions({leg(1, {kA, kB})}, nullptr, nullptr, std::nullopt);
    lone->activeNavigationMode(true);
    cl::Compass::shared().feedHeading(90);
    pump();
    EXPECT_TRUE(stepLabels().empty());
    EXPECT_FLOAT_EQ(canvas->canvasAngle(), 0);
}

}  // namespace
}  // namespace wyvo
