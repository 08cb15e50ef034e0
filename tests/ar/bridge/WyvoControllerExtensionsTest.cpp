/*
 * Checks the bridge helpers that sit on top of the controller. These cover the pixels-per-metre
 * value taken from the shown floor's map scale, the destination behind a tapped canvas element,
 * the rotation of the stage's base view, and the point and distance of a waypoint. The fixture
 * tests start the engine through `BridgeEngineTest::start()` and change its floor, map or views in
 * place before each call. The waypoint test builds plain values and needs no engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "BridgeTestSupport.hpp"
#include "ar/bridge/WyvoControllerExtensions.hpp"

namespace wyvo {
namespace {

using testing::BridgeEngineTest;

class WyvoControllerExtensionsTest : public BridgeEngineTest {};

TEST_F(WyvoControllerExtensionsTest, pixels_per_metre_come_from_the_shown_floors_scale_when_it_is_usable) {
    auto controller = start();
    EXPECT_EQ(getPxPerMeter(*controller), std::optional<double>(100));  // 10 mm per pixel

    struct Case {
        std::optional<double> mmPerPixel;
        std::optional<double> pxPerMeter;
    };
    // Only a finite, positive scale gives a value, found as 1000 mm over the mm per pixel: 1000 /
    // 0.5 = 2000. A missing, zero, negative, infinite or NaN scale gives none.
    const Case cases[] = {{0.5, 2000},
                          {std::nullopt, std::nullopt},
                          {0, std::nullopt},
                          {-2, std::nullopt},
                          {std::numeric_limits<double>::infinity(), std::nullopt},
                          {std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mmPerPixel ? std::to_string(*c.mmPerPixel) : "none");
        // The cases write the same map one after another, so each case replaces the scale left by
        // the one before.
        controller->currentFloor()->map->mmPerPixel = c.mmPerPixel;
        EXPECT_EQ(getPxPerMeter(*controller), c.pxPerMeter);
    }
    const auto floor = controller->currentFloor();
    const auto floorMap = floor->map;
    // The scale is set to a usable 0.5 first, so the none that follows can only come from the
    // missing map. Putting the map back then brings 2000 back.
    floorMap->mmPerPixel = 0.5;
    floor->map = nullptr;  // a floor without a map
    EXPECT_EQ(getPxPerMeter(*controller), std::nullopt);
    floor->map = floorMap;
    EXPECT_EQ(getPxPerMeter(*controller), std::optional<double>(2000));
    // With the floor destroyed there is no current floor, and so there is no scale to read.
    controller->destroyFloor();
    EXPECT_EQ(getPxPerMeter(*controller), std::nullopt);  // no floor on show
}

TEST_F(WyvoControllerExtensionsTest, a_tapped_shape_gives_its_first_destination_and_anything_else_none) {
    auto controller = start();
    const auto units =
        WyvoController::getShapesFromLayerName("Units", controller->renderer()->searchForMapWithMapId(101));
    ASSERT_EQ(units.size(), 3u);
    // The first unit shape on map 101 belongs to destination 501, even though the shape may serve
    // more than one destination.
    const auto destination = getDestination(*controller, WyvoCanvasElement(units[0]));
    ASSERT_NE(destination, nullptr);
    EXPECT_EQ(destination->id, 501);
    // An empty element, a null shape and a plain view all give none, as does a shape with no
    // destination such as the background.
    EXPECT_EQ(getDestination(*controller, WyvoCanvasElement()), nullptr);
    EXPECT_EQ(getDestination(*controller, WyvoCanvasElement(ShapeRef())), nullptr);
    EXPECT_EQ(getDestination(*controller, WyvoCanvasElement(std::make_shared<ui::View>())), nullptr);
    const auto background = WyvoController::getShapesFromLayerName(
        "Background", controller->renderer()->searchForMapWithMapId(101));
    EXPECT_EQ(getDestination(*controller, WyvoCanvasElement(background.front())), nullptr);
}

TEST_F(WyvoControllerExtensionsTest, a_rotation_replaces_the_base_views_transform_inside_its_animation) {
    auto controller = start();
    const auto& base = controller->stage()->baseView();
    setRotation(*controller, 90, 0);
    // Applying the same angle twice must leave a quarter turn. The transform is replaced, not
    // multiplied onto the last one, which would make a half turn.
    setRotation(*controller, 90, 0);
    const cg::AffineTransform t = base->transform();
    EXPECT_NEAR(std::atan2(t.b, t.a), std::numbers::pi / 2, 1e-12);  // a quarter turn, not a half
    // A unit length and zero translation show a pure rotation with no scale or shift.
    EXPECT_NEAR(std::hypot(t.a, t.b), 1, 1e-12);
    EXPECT_EQ(t.tx, 0);
    EXPECT_EQ(t.ty, 0);

    // Clearing the history means the one record checked below belongs to this call alone.
    ui::ViewAnimation::resetForTesting();
    setRotation(*controller, -45, 0.5);
    const auto history = ui::ViewAnimation::history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_DOUBLE_EQ(history.front().duration, 0.5);
    EXPECT_EQ(history.front().keyPaths, std::vector<std::string>{"transform"});
    // The transform is already at -45° right after the call, because it is set inside the
    // animation block rather than in its completion.
    EXPECT_NEAR(std::atan2(base->transform().b, base->transform().a), -std::numbers::pi / 4, 1e-12);
    advance(1);  // the completion does nothing
}

TEST_F(WyvoControllerExtensionsTest, a_rotation_without_the_two_views_does_nothing) {
    auto controller = start();
    const auto& canvas = controller->stage();
    const auto root = canvas->rootView();
    const auto base = canvas->baseView();
    ui::ViewAnimation::resetForTesting();
    // With the base view detached, the rotation leaves its transform untouched.
    base->removeFromSuperview();
    setRotation(*controller, 90, 0);
    EXPECT_EQ(base->transform(), cg::AffineTransform::identity());
    root->removeFromSuperview();
    // With the root also detached, no animation is recorded. The same holds for a controller built
    // with no canvas.
    setRotation(*controller, 90, 0);
    EXPECT_TRUE(ui::ViewAnimation::history().empty());
    auto bare = WyvoController::initWithCanvas(nullptr, wyvo->activeVenue());
    setRotation(*bare, 90, 0);
    EXPECT_TRUE(ui::ViewAnimation::history().empty());
}

TEST(WyvoWaypointExtensions, a_waypoint_point_takes_the_first_and_last_coordinates) {
    WyvoWaypoint w;
    EXPECT_EQ(getPoint(w), (cg::Point{0, 0}));
    w.coordinates = {7};
    // A single coordinate is both the first and the last one, so it serves as x and as y.
    EXPECT_EQ(getPoint(w), (cg::Point{7, 7}));
    w.coordinates = {3, 4};
    EXPECT_EQ(getPoint(w), (cg::Point{3, 4}));
    w.coordinates = {3, 9, 4};
    // Coordinates between the first and the last are ignored.
    EXPECT_EQ(getPoint(w), (cg::Point{3, 4}));
    const WyvoWaypoint other(2, 1, 6, 8);
    EXPECT_DOUBLE_EQ(getDistanceTo(WyvoWaypoint(1, 1, 3, 4), other), 5);
}

}  // namespace
}  // namespace wyvo
