/*
 * Tests for how the canvas sets itself up, builds its view tree for the first map, carries
 * rotation, zoom and offset over floor changes, applies a restrict rectangle and minimum zoom, and
 * schedules the label pass after a map is shown. The fixture resets the main run loop and view
 * animations before and after each test and drives the run loop from a manual clock, so queued and
 * delayed work runs only when a test calls runUntilIdle or advance. Tests watch passes through
 * WatchedCanvas, which records the name of each pass it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "WyvoCanvasTestSupport.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {
using wyvo::testing::makeMap;
using wyvo::testing::WatchedCanvas;

namespace {

class WyvoCanvasTest : public ::testing::Test {
  protected:
    // Resetting first drops work queued by earlier tests; only then is the manual clock attached,
    // so delays are measured from this clock.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ui::ViewAnimation::resetForTesting();
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
    }
    // The clock starts at 100 and moves only when a test advances the run loop.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(100);
};

using wyvo::testing::degreesOf;

// Covers what a fresh canvas reports before any map is shown.
TEST_F(WyvoCanvasTest, set_up_gives_the_zoom_limits_the_delegate_and_the_recognisers) {
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    EXPECT_EQ(canvas->minimumZoomScale(), 0.3);
    EXPECT_EQ(canvas->maximumZoomScale(), 20);
    EXPECT_EQ(canvas->zoomScale(), 0.5);
    EXPECT_EQ(canvas->delegate().get(), static_cast<ui::ScrollViewDelegate*>(canvas.get()));
    EXPECT_FALSE(canvas->showsHorizontalScrollIndicator());
    EXPECT_FALSE(canvas->showsVerticalScrollIndicator());
    EXPECT_EQ(canvas->restrictBounds(), cg::Rect::zero());
    EXPECT_FALSE(canvas->isDoubleTapEnabled());
    EXPECT_EQ(canvas->canvasAngle(), 0);
    EXPECT_EQ(canvas->visibleLabelLimit(), 10);
    EXPECT_EQ(canvas->clusteringZoomScale(), 5);
    EXPECT_EQ(canvas->getCanvasLabelType(), 0);
    // With no map there is no root view, so the scroll view has nothing to zoom.
    EXPECT_EQ(canvas->viewForZoomingInScrollView(*canvas), nullptr);

    const auto& recognizers = canvas->gestureRecognizers();
    // The order is fixed: rotation, pan, single tap, double tap, long press; the indices below
    // rely on it.
    ASSERT_EQ(recognizers.size(), 5u);
    EXPECT_EQ(recognizers[0], canvas->rotationGestureRecognizer());
    EXPECT_NE(std::dynamic_pointer_cast<ui::PanGestureRecognizer>(recognizers[1]), nullptr);
    const auto single = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizers[2]);
    const auto twice = std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizers[3]);
    const auto press = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(recognizers[4]);
    ASSERT_TRUE(single && twice && press);
    EXPECT_EQ(single->numberOfTapsRequired, 1);
    EXPECT_EQ(twice->numberOfTapsRequired, 2);
    EXPECT_EQ(twice->numberOfTouchesRequired, 1);
    // A single tap waits for the double tap to fail, so a double tap never also fires the
    // single-tap action.
    EXPECT_EQ(single->failureRequirement(), twice);
    EXPECT_EQ(press->minimumPressDuration, 2.0);
    for (const auto& recognizer : recognizers) {
        EXPECT_EQ(recognizer->view(), canvas);
        EXPECT_TRUE(recognizer->hasAction());
    }
    // Rotation and both taps may be recognised together with the long press; the pan's delegate is
    // not checked here.
    for (const auto& recognizer : {recognizers[0], recognizers[2], recognizers[3]}) {
        ASSERT_NE(recognizer->delegate(), nullptr);
        EXPECT_TRUE(
            recognizer->delegate()->shouldRecognizeSimultaneouslyWithGestureRecognizer(*recognizer, *press));
    }
}

TEST_F(WyvoCanvasTest, label_settings_read_their_dictionary_with_defaults) {
    const auto canvas = WyvoCanvas::create();
    struct Case {
        ns::Dict options;
        int labelType;
        bool clustering;
    };
    // The third case shows lenient reading: the string "1" still gives label type 1 and a
    // clustering value of 0 gives false; an empty dictionary gives the defaults 0 and false.
    const Case cases[] = {
        {ns::Dict{{"labelType", 1}, {"clustering", true}}, 1, true},
        {ns::Dict{}, 0, false},
        {ns::Dict{{"labelType", "1"}, {"clustering", 0}}, 1, false},
    };
    for (const Case& c : cases) {
        canvas->setCanvasLabelType(c.options);
        EXPECT_EQ(canvas->getCanvasLabelType(), c.labelType);
        EXPECT_EQ(canvas->clustering(), c.clustering);
    }
    canvas->setVisibleLimit(3);
    canvas->setLabelClusteringZoomScale(2.5);
    EXPECT_EQ(canvas->visibleLabelLimit(), 3);
    EXPECT_EQ(canvas->clusteringZoomScale(), 2.5);
}

// A 2000 x 1000 map at the default zoom of 0.5 gives a 1000 x 500 root frame and content size.
TEST_F(WyvoCanvasTest, the_first_map_builds_the_view_tree) {
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 300));
    const auto map = makeMap(1, 2000, 1000);
    canvas->showMap(map);

    ASSERT_NE(canvas->rootView(), nullptr);
    ASSERT_NE(canvas->baseView(), nullptr);
    EXPECT_EQ(canvas->rootView()->superview(), canvas);
    EXPECT_EQ(canvas->baseView()->superview(), canvas->rootView());
    EXPECT_EQ(map->superview(), canvas->baseView());
    EXPECT_EQ(canvas->currentMap(), map);
    EXPECT_EQ(canvas->getBaseLayer(), map);
    EXPECT_EQ(canvas->viewForZoomingInScrollView(*canvas), canvas->rootView());

    // Both views cover the map; the scroll view zooms the root view.
    EXPECT_EQ(canvas->rootView()->bounds(), cg::Rect::make(0, 0, 2000, 1000));
    EXPECT_EQ(canvas->rootView()->frame(), cg::Rect::make(0, 0, 1000, 500));
    EXPECT_EQ(canvas->baseView()->frame(), cg::Rect::make(0, 0, 2000, 1000));
    EXPECT_EQ(canvas->baseView()->anchorPoint(), (cg::Point{0, 0}));
    EXPECT_EQ(canvas->contentSize(), (cg::Size{1000, 500}));
    // The visible rect is in map units: the 400 x 300 canvas divided by zoom 0.5 gives 800 x 600.
    EXPECT_EQ(canvas->getVisibleRect(), cg::Rect::make(0, 0, 800, 600));
}

// A new floor gets a fresh base view and the old one is left empty, while the turn, zoom, offset,
// anchor point and centre carry over.
TEST_F(WyvoCanvasTest, a_change_of_floor_keeps_rotation_zoom_offset_and_pivot) {
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 300));
    canvas->showMap(makeMap(1, 2000, 1000));
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt, 30.0, std::nullopt, 0));
    canvas->setZoomScale(2);
    canvas->setContentOffset({50, 40});
    const cg::Point anchor = canvas->baseView()->anchorPoint();
    const cg::Point centre = canvas->baseView()->center();
    const auto oldBase = canvas->baseView();

    const auto upper = makeMap(2, 2000, 1000);
    canvas->showMap(upper);

    EXPECT_NE(canvas->baseView(), oldBase);
    EXPECT_EQ(upper->superview(), canvas->baseView());
    EXPECT_TRUE(oldBase->subviews().empty());
    EXPECT_NEAR(degreesOf(canvas->baseView()->transform()), 30, 1e-9);
    EXPECT_EQ(canvas->canvasAngle(), 30);
    EXPECT_EQ(canvas->zoomScale(), 2);
    EXPECT_EQ(canvas->contentOffset(), (cg::Point{50, 40}));
    EXPECT_EQ(canvas->baseView()->anchorPoint(), anchor);
    EXPECT_EQ(canvas->baseView()->center(), centre);
    // The new 2000 x 1000 map at zoom 2 gives 4000 x 2000.
    EXPECT_EQ(canvas->contentSize(), (cg::Size{4000, 2000}));
}

// With the rectangle at (100, 50) sized 400 x 300 and zoom 1, the content is that size and the map
// is shifted by (-100, -50) so the rectangle's corner lands at the root view's origin.
TEST_F(WyvoCanvasTest, a_restrict_rectangle_offers_only_that_part_of_the_next_map) {
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 300));
    canvas->setZoomScale(1);
    canvas->restrictBounds(cg::Rect::make(100, 50, 400, 300));
    const auto map = makeMap(1, 2000, 1000);
    canvas->showMap(map);
    EXPECT_EQ(canvas->contentSize(), (cg::Size{400, 300}));
    EXPECT_EQ(map->frame(), cg::Rect::make(-100, -50, 2000, 1000));
    EXPECT_EQ(canvas->rootView()->bounds(), cg::Rect::make(0, 0, 400, 300));

    // Set back to the whole map for the next floor.
    canvas->restrictBounds(cg::Rect::zero());
    const auto next = makeMap(2, 600, 500);
    canvas->showMap(next);
    EXPECT_EQ(next->frame(), cg::Rect::make(0, 0, 600, 500));
    EXPECT_EQ(canvas->contentSize(), (cg::Size{600, 500}));
}

// Worked numbers for a 300 x 600 canvas: a 3000 x 3000 map gives ratios 0.1 and 0.2, and the
// larger, 0.2, is below 0.3 so it becomes the minimum; a 1000 x 1000 map gives 0.3 and 0.6, which
// would raise it, so 0.3 stays. A zero-width canvas uses only its height: 600 / 3000 = 0.2.
TEST_F(WyvoCanvasTest, the_minimum_zoom_drops_to_where_the_map_covers_the_canvas_and_never_rises) {
    struct Case {
        const char* what;
        cg::Rect canvas;
        cg::Size map;
        double minimum;
    };
    const Case cases[] = {
        {"a large map lowers it to the larger ratio", cg::Rect::make(0, 0, 300, 600), {3000, 3000}, 0.2},
        {"a small map leaves it", cg::Rect::make(0, 0, 300, 600), {1000, 1000}, 0.3},
        {"a canvas without size leaves it", cg::Rect::make(0, 0, 0, 0), {3000, 3000}, 0.3},
        {"a canvas without width uses its height", cg::Rect::make(0, 0, 0, 600), {3000, 3000}, 0.2},
    };
    for (const Case& c : cases) {
        const auto canvas = WyvoCanvas::create(c.canvas);
        canvas->showMap(makeMap(1, c.map.width, c.map.height));
        // The new minimum is set on the main queue, so it is unchanged until the run loop runs.
        EXPECT_EQ(canvas->minimumZoomScale(), 0.3) << c.what << ": changed on the main queue";
        ns::RunLoop::main().runUntilIdle();
        EXPECT_NEAR(canvas->minimumZoomScale(), c.minimum, 1e-7) << c.what;
        EXPECT_GT(canvas->zoomScale(), 0) << c.what;
    }
}

// Showing the map already shown, or no map, keeps the base view and the admitted labels; only a
// different map clears them.
TEST_F(WyvoCanvasTest, showing_the_shown_map_changes_nothing_and_another_map_empties_the_visible_labels) {
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 300));
    const auto map = makeMap(1, 2000, 1000);
    canvas->showMap(map);
    const auto base = canvas->baseView();
    {
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        // A null label under an arbitrary key is enough to see whether the table is emptied.
        canvas->visibleTextLabels()[{false, 7}] = nullptr;
    }
    canvas->showMap(map);
    canvas->showMap(nullptr);
    EXPECT_EQ(canvas->baseView(), base);
    EXPECT_EQ(canvas->visibleTextLabels().size(), 1u);

    canvas->showMap(makeMap(2, 2000, 1000));
    EXPECT_TRUE(canvas->visibleTextLabels().empty());
    canvas->removeMapFromCanvas();
    EXPECT_TRUE(canvas->baseView()->subviews().empty());
}

// Scaling labels run their pass at once; fixed-size labels are gathered 0.1 s after the map. With
// clustering on, zoom 5 equals the default clustering zoom and no gather follows, while 5.5 is
// past it and gathers.
TEST_F(WyvoCanvasTest, the_label_pass_after_a_map_follows_the_label_mode) {
    struct Case {
        const char* what;
        ns::Dict labelType;
        double zoom;
        std::vector<std::string> atOnce;
        std::vector<std::string> later;
    };
    const Case cases[] = {
        {"scaling labels: at once", ns::Dict{}, 0.5, {"labels", "icons 0.1"}, {}},
        {"fixed-size labels: gathered 0.1 s later",
         ns::Dict{{"labelType", 1}},
         0.5,
         {"icons 0.1"},
         {"gather", "labels"}},
        {"clusters stand in for the labels",
         ns::Dict{{"labelType", 1}, {"clustering", 1}},
         5,
         {"icons 0.1"},
         {}},
        {"zoomed in past the clusters",
         ns::Dict{{"labelType", 1}, {"clustering", 1}},
         5.5,
         {"icons 0.1"},
         {"gather", "labels"}},
    };
    for (const Case& c : cases) {
        const auto canvas = WatchedCanvas::make(cg::Rect::make(0, 0, 400, 300));
        canvas->setCanvasLabelType(c.labelType);
        canvas->setZoomScale(c.zoom);
        canvas->showMap(makeMap(1, 2000, 1000));
        // The zoom put back on the new map refreshes the placed objects first.
        std::vector<std::string> afterZoom(canvas->passes.end() - static_cast<long>(c.atOnce.size()),
                                           canvas->passes.end());
        EXPECT_EQ(afterZoom, c.atOnce) << c.what;
        canvas->passes.clear();
        // Advancing 0.09 s stays short of the 0.1 s delay; the further 0.02 s crosses it.
        ns::RunLoop::main().advance(0.09);
        EXPECT_TRUE(canvas->passes.empty()) << c.what;
        ns::RunLoop::main().advance(0.02);
        EXPECT_EQ(canvas->passes, c.later) << c.what;
    }
}

// Transform, fit, anchor, offset, rotation gesture and drag calls before any map must leave the
// canvas untouched and record no pass.
TEST_F(WyvoCanvasTest, nothing_happens_before_a_map_is_shown) {
    const auto canvas = WatchedCanvas::make(cg::Rect::make(0, 0, 400, 300));
    canvas->setMapTransform(std::make_shared<WyvoTransform>(10.0, 10.0, 2.0, 45.0, std::nullopt, 0));
    canvas->resetMapTransform();
    canvas->fitBoundsInView(cg::Rect::make(0, 0, 100, 100));
    canvas->setAnchorPoint({10, 10}, nullptr, 30);
    canvas->setOffsetOfBaseView();
    const auto& rotation = canvas->rotationGestureRecognizer();
    rotation->setState(ui::GestureRecognizerState::began);
    rotation->sendAction();
    rotation->setState(ui::GestureRecognizerState::changed);
    rotation->setRotation(0.5);
    rotation->sendAction();
    canvas->dragBy({10, 10});
    ns::RunLoop::main().advance(1);

    // Without a map the visible rect is zero, there is no base view, and the default zoom of 0.5
    // and angle of 0 stay.
    EXPECT_EQ(canvas->getVisibleRect(), cg::Rect::zero());
    EXPECT_EQ(canvas->baseView(), nullptr);
    EXPECT_EQ(canvas->zoomScale(), 0.5);
    EXPECT_EQ(canvas->canvasAngle(), 0);
    EXPECT_TRUE(canvas->passes.empty());
}

}  // namespace

}  // namespace wyvo
