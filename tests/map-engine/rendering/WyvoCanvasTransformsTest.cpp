/*
 * Tests how the map canvas zooms, turns, centres and fits the map, and when it tells the
 * placed-object passes and the map delegate about it. Most tests use a fixture that loads a 2000 x
 * 1000 map into a watched 400 x 300 canvas, drives time with a manual clock on the main run loop,
 * and records view animations. Each test changes the canvas through pinches, rotation gesture
 * events or WyvoTransform values. It then checks three things: where map points land through view
 * conversions, which passes ran in what order, and which delegate calls arrived. Two fixture-free
 * tests build their own canvas to check fitting a turned floor and turning under a restrict
 * rectangle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "WyvoCanvasTestSupport.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {
using wyvo::testing::kAllPlacedObjects;
using wyvo::testing::makeMap;
using wyvo::testing::RecordingMapDelegate;
using wyvo::testing::WatchedCanvas;

namespace {

constexpr double kPi = std::numbers::pi;

using wyvo::testing::degreesOf;

using wyvo::testing::expectNear;

// Takes the first list by value so it can append to that copy and return it, leaving the caller's
// list untouched; used to build expected pass sequences such as the icons step followed by
// kAllPlacedObjects.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 400 x 300 canvas showing a 2000 x 1000 map at zoom 1 from offset (500, 300); the placed-object passes and
// the delegate calls of the set-up are forgotten and the throttles have run out.
class WyvoCanvasTransformsTest : public ::testing::Test {
  protected:
    // The run loop is reset and given the manual clock before the canvas gets a map, so any timers
    // the set-up schedules run on test time.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ui::ViewAnimation::resetForTesting();
        canvas->setMapDelegate(delegate);
        canvas->showMap(makeMap(1, 2000, 1000));
        canvas->setZoomScale(1);
        canvas->setContentOffset({500, 300});
        // Advancing 1 s lets every throttle in the set-up lapse, so the first step of each test
        // reports as if nothing came before it.
        settle();
    }
    // Clears queued run-loop work and recorded animations so nothing scheduled by one test fires
    // in the next.
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
    }
    void settle() {
        ns::RunLoop::main().advance(1);
        canvas->passes.clear();
        delegate->calls.clear();
    }
    // The map point shown at a point of the canvas (its bounds coordinates), and back.
    cg::Point mapPointAt(cg::Point onCanvas) const {
        // Canvas bounds coordinates include the content offset: with offset (500, 300) at zoom 1
        // and no turn, the canvas point (600, 350) maps to the map point (600, 350).
        return canvas->convertPointToView(onCanvas, canvas->baseView().get());
    }
    cg::Point canvasPointOf(cg::Point onMap) const {
        return canvas->baseView()->convertPointToView(onMap, canvas.get());
    }
    cg::Point middle() const {
        const cg::Rect b = canvas->bounds();
        return {b.midX(), b.midY()};
    }
    // The state, rotation and location are all set before sendAction, because the canvas reads
    // them from the recognizer when the action arrives.
    void rotate(ui::GestureRecognizerState state, double radians, cg::Point fingers) {
        const auto& recognizer = canvas->rotationGestureRecognizer();
        recognizer->setState(state);
        recognizer->setRotation(radians);
        recognizer->setLocation(fingers);
        recognizer->sendAction();
    }

    // The clock starts at 100, not 0, so a recorded change time of zero cannot pass for the
    // current time.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(100);
    // Member initialisers run before SetUp, so the canvas and delegate exist when SetUp wires them
    // together.
    std::shared_ptr<WatchedCanvas> canvas = WatchedCanvas::make(cg::Rect::make(0, 0, 400, 300));
    std::shared_ptr<RecordingMapDelegate> delegate = std::make_shared<RecordingMapDelegate>();
};

// The first pinch is expected to run the icon pass twice, once as its own step and once at the
// head of kAllPlacedObjects, and then the label pass.
TEST_F(WyvoCanvasTransformsTest, zoom_steps_are_throttled_and_the_end_of_a_zoom_always_reports) {
    const auto step = concat({"icons 0.1"}, concat(kAllPlacedObjects, {"labels"}));
    canvas->pinch(1.5, middle());
    EXPECT_EQ(delegate->without("scroll"), std::vector<std::string>{"zoom 1.5"});
    EXPECT_EQ(canvas->passes, step);
    ASSERT_TRUE(canvas->lastScaleFactorChange().has_value());
    EXPECT_EQ(*canvas->lastScaleFactorChange(), clock->now());

    // 0.05 s later: the map zooms, but neither the delegate nor the placed objects hear of it.
    canvas->passes.clear();
    delegate->calls.clear();
    ns::RunLoop::main().advance(0.05);
    // Only 0.05 s have passed since the reported step, which is under the 0.1 s step throttle, so
    // the zoom takes effect silently.
    canvas->pinch(2, middle());
    EXPECT_EQ(canvas->zoomScale(), 2);
    EXPECT_EQ(delegate->without("scroll"), std::vector<std::string>{});
    EXPECT_TRUE(canvas->passes.empty());

    // 0.1 s after the last reported step the next one reports; the label update is throttled to 0.2 s.
    ns::RunLoop::main().advance(0.075);
    // The total is now 0.125 s since the first step, past the 0.1 s step throttle but short of the
    // 0.2 s label throttle, so labels are missing from this step.
    canvas->pinch(2.5, middle());
    EXPECT_EQ(delegate->without("scroll"), std::vector<std::string>{"zoom 2.5"});
    EXPECT_EQ(canvas->passes, concat({"icons 0.1"}, kAllPlacedObjects));

    // The end reports at once, with a label pass whatever the label throttle says.
    canvas->passes.clear();
    delegate->calls.clear();
    ns::RunLoop::main().advance(0.01);
    // Ending is expected to repeat the last zoom and then report endZoom, even though only 0.01 s
    // have passed.
    canvas->endPinching();
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"zoom 2.5", "endZoom 2.5"}));
    EXPECT_EQ(canvas->passes, concat(kAllPlacedObjects, {"labels"}));
    // The label pass must find no last label change, so the end clears it before running labels.
    EXPECT_EQ(canvas->labelPassSaw.back(), std::nullopt);  // so its own throttle never skips it
    EXPECT_FALSE(canvas->lastLabelChange().has_value());
    EXPECT_EQ(*canvas->lastScaleFactorChange(), clock->now());
}

TEST_F(WyvoCanvasTransformsTest, the_canvas_angle_wraps_once_into_0_to_360_and_is_reported) {
    struct Case {
        float from;
        double byDegrees;
        float expected;
    };
    // One correction only: a single step of more than a full turn stays outside.
    const Case cases[] = {{350, 20, 10}, {5, -10, 355}, {100, 30, 130}, {0, 360, 360}, {10, -400, -30}};
    for (const Case& c : cases) {
        canvas->setCanvasAngle(c.from);
        delegate->calls.clear();
        // updateCanvasAngle takes radians, so the degree step is divided by kDegreesPerRadian.
        canvas->updateCanvasAngle(c.byDegrees / WyvoCanvas::kDegreesPerRadian);
        EXPECT_NEAR(canvas->canvasAngle(), c.expected, 1e-4) << c.from << " + " << c.byDegrees;
        ASSERT_EQ(delegate->calls.size(), 1u);
        // The delegate is expected to receive the wrapped angle, formatted with %g like its own
        // record.
        EXPECT_EQ(delegate->calls[0], wyvo::testing::withNumber("rotate", canvas->canvasAngle()));
    }
}

TEST_F(WyvoCanvasTransformsTest, two_fingers_turn_the_map_about_the_point_between_them) {
    // The content offset is (500, 300), so this bounds point lies 100 right of and 50 below the
    // top-left corner of the visible part.
    const cg::Point fingers{600, 350};  // in the canvas, 100 right of and 50 below the visible corner
    const cg::Point underFingers = mapPointAt(fingers);
    const cg::Point elsewhere{900, 600};
    const cg::Point elsewhereBefore = canvasPointOf(elsewhere);

    rotate(ui::GestureRecognizerState::began, 0, fingers);
    expectNear(canvasPointOf(elsewhere), elsewhereBefore);  // moving the pivot moves nothing
    // The anchor is the point under the fingers as a fraction of the 2000 x 1000 map, about (0.3,
    // 0.35) here.
    expectNear(canvas->baseView()->anchorPoint(), {underFingers.x / 2000, underFingers.y / 1000});

    rotate(ui::GestureRecognizerState::changed, kPi / 6, fingers);
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 30, 1e-9);
    expectNear(canvasPointOf(underFingers), fingers);
    // The canvas zeroes the recognizer's rotation after using it, so the next event's rotation is
    // only the new step.
    EXPECT_EQ(canvas->rotationGestureRecognizer()->rotation(), 0);  // each event carries only its step
    EXPECT_NEAR(canvas->canvasAngle(), 30, 1e-4);
    // rotationAngle holds the last step in radians, not the running total; it is still pi/6 after
    // the second step.
    EXPECT_NEAR(canvas->rotationAngle(), kPi / 6, 1e-6);
    EXPECT_EQ(canvas->passes, concat(kAllPlacedObjects, {"labels"}));

    // 0.05 s later the map turns and the angle is reported, but the placed objects wait.
    canvas->passes.clear();
    delegate->calls.clear();
    ns::RunLoop::main().advance(0.05);
    // Another pi/6 step turns the map to 60 degrees in all, since each step is added to the
    // current turn.
    rotate(ui::GestureRecognizerState::changed, kPi / 6, fingers);
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 60, 1e-9);
    EXPECT_NEAR(canvas->canvasAngle(), 60, 1e-4);
    // Angle reports are not held back by the 0.1 s throttle that holds back the passes.
    EXPECT_EQ(delegate->calls,
              std::vector<std::string>{wyvo::testing::withNumber("rotate", canvas->canvasAngle())});
    EXPECT_TRUE(canvas->passes.empty());
    EXPECT_NEAR(canvas->rotationAngle(), kPi / 6, 1e-6);

    // At the end the pivot goes back to the middle; the map point in the top-left corner stays there.
    const cg::Point topLeft = mapPointAt(canvas->contentOffset());
    canvas->passes.clear();
    rotate(ui::GestureRecognizerState::ended, 0, fingers);
    // The anchor returns to the middle and the centre is put at the middle of the map, (1000,
    // 500), with the content offset adjusted so the visible corner keeps its map point.
    EXPECT_EQ(canvas->baseView()->anchorPoint(), (cg::Point{0.5, 0.5}));
    EXPECT_EQ(canvas->baseView()->center(), (cg::Point{1000, 500}));
    expectNear(mapPointAt(canvas->contentOffset()), topLeft);
    // The end runs the placed-object passes without labels.
    EXPECT_EQ(canvas->passes, kAllPlacedObjects);
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 60, 1e-9);
}

// Turning 45 degrees about (20, 20) with the view at the map corner moves the map's box up and
// left, so the end of the gesture must keep the content offset at zero or above.
TEST_F(WyvoCanvasTransformsTest, after_a_turn_near_the_top_left_corner_no_offset_is_negative) {
    canvas->setContentOffset({0, 0});
    rotate(ui::GestureRecognizerState::began, 0, {20, 20});
    rotate(ui::GestureRecognizerState::changed, kPi / 4, {20, 20});
    rotate(ui::GestureRecognizerState::ended, 0, {20, 20});
    EXPECT_GE(canvas->contentOffset().x, 0);
    EXPECT_GE(canvas->contentOffset().y, 0);
}

TEST_F(WyvoCanvasTransformsTest, map_transforms_change_only_what_they_name) {
    const cg::Point middleOfMap = mapPointAt(middle());

    // Scale only.
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, 2.0, std::nullopt, std::nullopt, 0));
    EXPECT_EQ(canvas->zoomScale(), 2);
    EXPECT_TRUE(canvas->baseView()->transform().isIdentity());
    expectNear(mapPointAt(middle()), middleOfMap);

    // Zero and negative scales, and no transform at all, change nothing.
    const cg::Point offset = canvas->contentOffset();
    // Scales of zero or below, and a null transform, are expected to be ignored; the zoom and
    // offset stay as the scale-only step left them.
    for (double scale : {0.0, -1.0})
        canvas->setMapTransform(std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, scale,
                                                                std::nullopt, std::nullopt, 0));
    canvas->setMapTransform(nullptr);
    EXPECT_EQ(canvas->zoomScale(), 2);
    EXPECT_EQ(canvas->contentOffset(), offset);

    // Rotation only: about the middle of the canvas, and the angle is kept as given.
    delegate->calls.clear();
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt, -90.0, std::nullopt, 0));
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), -90, 1e-9);
    // The angle is stored as -90, not wrapped to 270 as updateCanvasAngle would wrap it.
    EXPECT_EQ(canvas->canvasAngle(), -90);
    EXPECT_EQ(canvas->zoomScale(), 2);
    expectNear(mapPointAt(middle()), middleOfMap);
    // Setting a transform is expected to report no rotation to the delegate; only scroll calls may
    // appear.
    EXPECT_TRUE(delegate->without("scroll").empty());  // a transform reports no rotation

    // A point to centre on, keeping the rotation.
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(1500.0, 250.0, std::nullopt, std::nullopt, std::nullopt, 0));
    expectNear(mapPointAt(middle()), {1500, 250});
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), -90, 1e-9);

    // A pivot given with the rotation.
    canvas->setMapTransform(std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt, 45.0,
                                                            cg::Point{1000, 250}, 0));
    // The pivot is given in map points: (1000, 250) divided by the 2000 x 1000 map size gives the
    // anchor (0.5, 0.25).
    expectNear(canvas->baseView()->anchorPoint(), {0.5, 0.25});
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 45, 1e-9);
    EXPECT_EQ(canvas->canvasAngle(), 45);
}

TEST_F(WyvoCanvasTransformsTest, an_animated_transform_is_recorded_and_refreshes_when_it_ends) {
    // A nonzero duration makes the change animated; here it is 0.5 s.
    canvas->setMapTransform(std::make_shared<WyvoTransform>(1000.0, 500.0, 1.5, 20.0, std::nullopt, 0.5));
    const auto history = ui::ViewAnimation::history();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().duration, 0.5);
    EXPECT_TRUE(ui::hasOption(history.back().options, ui::ViewAnimationOptions::allowUserInteraction));
    EXPECT_NE(canvas->baseView()->layer()->animationForKey("transform"), nullptr);
    // The view's transform already holds the final value while the layer animation runs.
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 20, 1e-9);  // the model is there at once
    expectNear(mapPointAt(middle()), {1000, 500});

    canvas->passes.clear();
    // 0.4 s is short of the 0.5 s duration, so no refresh yet; 0.1 s more reaches the end and runs
    // the passes with labels.
    ns::RunLoop::main().advance(0.4);
    EXPECT_TRUE(canvas->passes.empty());
    ns::RunLoop::main().advance(0.1);
    EXPECT_EQ(canvas->passes, concat(kAllPlacedObjects, {"labels"}));

    // Dragging stops what is running.
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, 2.0, 10.0, std::nullopt, 1));
    // Dragging must remove running animations from both the map view's layer and the canvas's own
    // layer.
    canvas->dragBy({5, 5});
    EXPECT_TRUE(canvas->baseView()->layer()->animationKeys().empty());
    EXPECT_TRUE(canvas->layer()->animationKeys().empty());
}

TEST_F(WyvoCanvasTransformsTest, fitting_bounds_zooms_to_the_rectangle_or_to_its_turned_box) {
    struct Case {
        const char* what;
        double rotation;
        cg::Rect rect;
        double zoom;
    };
    // The zoom is the smaller of width and height ratios, clamped to the limits. 400/400 and
    // 300/300 give 1. For 200 x 50, 400/200 = 2 beats 300/50 = 6. With width 0, 300/100 = 3. For 1
    // x 1 the ratio is clamped to the maximum 20. Turned 90, 400 x 100 becomes a 100 x 400 box, so
    // 300/400 = 0.75.
    const Case cases[] = {
        {"fills the canvas", 0, cg::Rect::make(0, 0, 400, 300), 1},
        {"the tighter side decides", 0, cg::Rect::make(500, 200, 200, 50), 2},
        {"width 0 still zooms", 0, cg::Rect::make(800, 400, 0, 100), 3},
        {"the zoom limits apply", 0, cg::Rect::make(800, 400, 1, 1), 20},
        {"a turned map fits the box around the turned rectangle", 90, cg::Rect::make(800, 400, 400, 100),
         0.75},
    };
    for (const Case& c : cases) {
        canvas->setMapTransform(
            std::make_shared<WyvoTransform>(1000.0, 500.0, 1.0, c.rotation, std::nullopt, 0));
        canvas->passes.clear();
        canvas->fitBoundsInView(c.rect);
        EXPECT_NEAR(canvas->zoomScale(), c.zoom, 1e-9) << c.what;
        ASSERT_GE(canvas->passes.size(), kAllPlacedObjects.size()) << c.what;
        // Comparing from the back checks that the passes end with kAllPlacedObjects in order,
        // whatever ran before them.
        EXPECT_TRUE(std::equal(kAllPlacedObjects.rbegin(), kAllPlacedObjects.rend(), canvas->passes.rbegin()))
            << c.what;
    }
    canvas->passes.clear();
    // A zero-size rectangle is ignored: the zoom stays at the 0.75 left by the last case, and no
    // pass runs.
    canvas->fitBoundsInView(cg::Rect::make(100, 100, 0, 0));
    EXPECT_NEAR(canvas->zoomScale(), 0.75, 1e-9);
    EXPECT_TRUE(canvas->passes.empty());
}

TEST_F(WyvoCanvasTransformsTest, reset_turns_back_and_shows_the_middle_of_the_map_at_half_zoom) {
    canvas->setMapTransform(std::make_shared<WyvoTransform>(300.0, 200.0, 3.0, 75.0, std::nullopt, 0));
    // The reset is expected to drop the turn, set zoom 0.5 and centre the middle of the map,
    // (1000, 500), whatever the earlier transform was.
    canvas->resetMapTransform();
    EXPECT_TRUE(canvas->baseView()->transform().isIdentity());
    EXPECT_EQ(canvas->canvasAngle(), 0);
    EXPECT_EQ(canvas->zoomScale(), 0.5);
    expectNear(mapPointAt(middle()), {1000, 500});
}

TEST_F(WyvoCanvasTransformsTest, points_and_zoom_requests) {
    // applyTransform is the affine map (a x + c y + tx, b x + d y + ty).
    expectNear(WyvoCanvas::applyTransform(cg::AffineTransform::makeRotation(kPi / 2), {1, 0}), {0, 1}, 1e-12);
    // With a = 2, d = 3, tx = 10 and ty = 20, the point (1, 1) maps to (2 + 10, 3 + 20) = (12,
    // 23).
    EXPECT_EQ(WyvoCanvas::applyTransform(cg::AffineTransform::make(2, 0, 0, 3, 10, 20), {1, 1}),
              (cg::Point{12, 23}));

    // Zooming to a point keeps the map point under it.
    const cg::Point touched{100, 50};
    // The touched point is relative to the visible part, so the content offset is added to get the
    // bounds coordinate that mapPointAt expects.
    const cg::Point underTouch =
        mapPointAt({touched.x + canvas->contentOffset().x, touched.y + canvas->contentOffset().y});
    canvas->zoomToPoint(touched, 4, false);
    EXPECT_EQ(canvas->zoomScale(), 4);
    expectNear(mapPointAt(middle()), underTouch);
    // A requested zoom of 500 is clamped to the maximum of 20.
    canvas->zoomToPoint({200, 150}, 500, false);
    EXPECT_EQ(canvas->zoomScale(), 20);

    // Animated: a 0.55 s spring, then the end of the zoom with the clamped scale.
    delegate->calls.clear();
    // 0.01 is below the minimum zoom, so the canvas settles at 0.3.
    canvas->zoomToPoint({200, 150}, 0.01, true);
    const auto spring = ui::ViewAnimation::history().back();
    EXPECT_TRUE(spring.spring);
    EXPECT_EQ(spring.duration, 0.55);
    EXPECT_EQ(spring.springDamping, 1.0);
    EXPECT_EQ(spring.springVelocity, 0.6);
    EXPECT_TRUE(ui::hasOption(spring.options, ui::ViewAnimationOptions::allowUserInteraction));
    EXPECT_NEAR(canvas->zoomScale(), 0.3, 1e-9);
    // The endZoom report waits until the spring finishes; after 0.55 s it is the last call other
    // than scrolls.
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "endZoom 0.3"), 0);
    ns::RunLoop::main().advance(0.55);
    EXPECT_EQ(delegate->without("scroll").back(), "endZoom 0.3");

    // Zoom limits are set on the main queue.
    canvas->setZoomScaleMin(0.1f, 8.0f);
    // The new limits are queued on the main run loop, so the old maximum of 20 holds until the
    // loop runs.
    EXPECT_EQ(canvas->maximumZoomScale(), 20);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_NEAR(canvas->minimumZoomScale(), 0.1, 1e-7);
    EXPECT_EQ(canvas->maximumZoomScale(), 8);
}

TEST_F(WyvoCanvasTransformsTest, anchoring_centres_the_point_and_turns_about_it) {
    // Centres the map point (700, 400) and turns the map 30 degrees about it; as fractions of 2000
    // x 1000 the anchor becomes (0.35, 0.4).
    canvas->setAnchorPoint({700, 400}, canvas->baseView(), 30);
    expectNear(mapPointAt(middle()), {700, 400});
    expectNear(canvasPointOf({700, 400}), middle());
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 30, 1e-9);
    expectNear(canvas->baseView()->anchorPoint(), {0.35, 0.4});
    // The visible rect is expected to be the canvas bounds converted into map coordinates, so it
    // covers the turned view.
    EXPECT_EQ(canvas->getVisibleRect(),
              canvas->convertRectToView(canvas->bounds(), canvas->baseView().get()));

    delegate->calls.clear();
    canvas->setContentOffset({10, 10});
    // Setting the offset directly is expected to send exactly one scroll call.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"scroll"});
}

}  // namespace

// A 1400 x 882 floor on a 1024 x 700 canvas, turned by a map transform about the middle of the canvas
// (not the floor's) and fitted to its whole rectangle: the four turned corners, carried through the view
// tree to the canvas's superview, lie in view and fill it along one axis. Each corner fitted in a small
// rectangle of its own is in view too.
TEST(WyvoCanvasFitTest, a_turned_floor_fitted_to_its_rectangle_is_all_in_view) {
    // The tolerance of half a point allows rounding in the conversions to the screen.
    constexpr double kWidth = 1024, kHeight = 700, kTolerance = 0.5;
    const cg::Rect floor = cg::Rect::make(0, 0, 1400, 882);
    const cg::Point corners[] = {{floor.minX(), floor.minY()},
                                 {floor.maxX(), floor.minY()},
                                 {floor.maxX(), floor.maxY()},
                                 {floor.minX(), floor.maxY()}};
    const auto inView = [&](cg::Point p) {
        return p.x >= -kTolerance && p.x <= kWidth + kTolerance && p.y >= -kTolerance &&
               p.y <= kHeight + kTolerance;
    };
    // Each angle gets a fresh run loop, clock, screen and canvas, so nothing from one turn carries
    // into the next.
    for (const double degrees : {0.0, 30.0, 90.0, 180.0, 270.0}) {
        SCOPED_TRACE(wyvo::testing::withNumber("turned by", degrees));
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        const auto screen = std::make_shared<ui::View>(cg::Rect::make(0, 0, kWidth, kHeight));
        const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, kWidth, kHeight));
        screen->addSubview(canvas);
        canvas->showMap(makeMap(1, floor.size.width, floor.size.height));
        // Running the loop until idle first lets work queued by showMap finish before the
        // transform.
        ns::RunLoop::main().runUntilIdle();
        canvas->setMapTransform(std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt,
                                                                degrees, std::nullopt, 0));
        const auto onScreen = [&](cg::Point p) {
            return canvas->baseView()->convertPointToView(p, screen.get());
        };

        // Unturned, 1024/1400 is about 0.73 and 700/882 is about 0.79, so the width decides and
        // the floor spans the full 1024 points across.
        canvas->fitBoundsInView(floor);
        constexpr double kFar = std::numeric_limits<double>::infinity();
        double minX = kFar, minY = kFar, maxX = -kFar, maxY = -kFar;
        for (const cg::Point corner : corners) {
            const cg::Point p = onScreen(corner);
            EXPECT_TRUE(inView(p)) << "corner (" << corner.x << ", " << corner.y << ") at (" << p.x << ", "
                                   << p.y << ")";
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // Filling along one axis means the larger of the two span ratios is 1.
        EXPECT_NEAR(std::max((maxX - minX) / kWidth, (maxY - minY) / kHeight), 1, 1e-6);

        for (const cg::Point corner : corners) {
            // A 100 x 100 rectangle around each corner zooms in far more, yet the corner must
            // still land on the screen.
            canvas->fitBoundsInView(cg::Rect::make(corner.x - 50, corner.y - 50, 100, 100));
            const cg::Point p = onScreen(corner);
            EXPECT_TRUE(inView(p)) << "corner (" << corner.x << ", " << corner.y << ") fitted alone at ("
                                   << p.x << ", " << p.y << ")";
        }
    }
    ns::RunLoop::main().resetForTesting();
}

TEST(WyvoCanvasRestrictedTest, a_rotation_under_a_restrict_rectangle_turns_about_the_middle_of_the_canvas) {
    ns::RunLoop::main().resetForTesting();
    ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 300));
    // Restricts the map to a 1000 x 800 rectangle at (100, 50), under which a turn must still
    // pivot on the middle of the canvas.
    canvas->restrictBounds(cg::Rect::make(100, 50, 1000, 800));
    canvas->showMap(makeMap(1, 2000, 1000));
    canvas->setZoomScale(1);
    canvas->setContentOffset({200, 100});
    // The offset (200, 100) plus half of 400 x 300 gives (400, 250).
    const cg::Point middle{400, 250};  // the middle of the visible part, in the canvas's bounds coordinates
    const cg::Point before = canvas->convertPointToView(middle, canvas->baseView().get());

    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt, 60.0, std::nullopt, 0));

    // The map point at the middle of the canvas after a 60 degree turn must be the one that was
    // there before.
    const cg::Point after = canvas->convertPointToView({canvas->bounds().midX(), canvas->bounds().midY()},
                                                       canvas->baseView().get());
    EXPECT_NEAR(after.x, before.x, 1e-6);
    EXPECT_NEAR(after.y, before.y, 1e-6);
    ns::RunLoop::main().resetForTesting();
}

}  // namespace wyvo
