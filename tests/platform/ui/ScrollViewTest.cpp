/*
 * Tests the scroll view's model of offset, zoom, drag and pinch, using a delegate that records
 * each callback by name and a manual clock on the main run loop so animated zooms can be stepped
 * to their end. Zooming acts on the view the delegate returns, scaling its transform and the
 * content size; drags are clamped to the scrollable area while offsets set in code are not. The
 * fixture resets the shared run loop and animation record before and after every test, and a
 * subclass with its own scrollable rectangle checks clamping against an area other than the
 * content size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace {

// Records every delegate call as a short line.
struct RecordingDelegate : ui::ScrollViewDelegate {
    // Returned as the view to zoom; tests drop the whole delegate to run without one.
    std::shared_ptr<ui::View> content;
    std::vector<std::string> calls;
    // Arguments of the latest end-of-zoom report.
    std::shared_ptr<ui::View> endedView;
    double endedScale = 0;

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return content; }
    void scrollViewDidScroll(ui::ScrollView&) override { calls.push_back("scroll"); }
    void scrollViewDidZoom(ui::ScrollView&) override { calls.push_back("zoom"); }
    void scrollViewDidEndZooming(ui::ScrollView&, const std::shared_ptr<ui::View>& view,
                                 double scale) override {
        calls.push_back("endZoom");
        endedView = view;
        endedScale = scale;
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("beginDrag"); }

    // Number of recorded calls with the given name, for checks where order does not matter.
    int count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
};

class ScrollViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The run loop is reset before the clock is attached, so each test runs on its own fresh
        // clock.
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ui::ViewAnimation::resetForTesting();
        // A 100 x 50 window onto a 400 x 200 content view, zoom limits [0.1, 10].
        scroll = std::make_shared<ui::ScrollView>(cg::Rect::make(0, 0, 100, 50));
        delegate->content = std::make_shared<ui::View>(cg::Rect::make(0, 0, 400, 200));
        scroll->addSubview(delegate->content);
        // Set to match the content view; zooms scale it from here.
        scroll->setContentSize({400, 200});
        scroll->setDelegate(delegate);
        scroll->setMinimumZoomScale(0.1);
        scroll->setMaximumZoomScale(10);
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ui::ScrollView> scroll;
};

void expectPoint(cg::Point actual, cg::Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

TEST_F(ScrollViewTest, a_zoom_scales_the_zooming_view_and_the_content_size_and_keeps_the_visible_middle) {
    scroll->setContentOffset({50, 25});  // the middle of the window shows content point (100, 50)
    delegate->calls.clear();

    // Content point (100, 50) becomes (200, 100) at scale 2, so keeping it at the window's middle
    // needs offset (200 - 50, 100 - 25) = (150, 75); the offset change is reported before the
    // zoom.
    scroll->setZoomScale(2);

    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(delegate->content->transform(), cg::AffineTransform::makeScale(2, 2));
    EXPECT_EQ(delegate->content->frame(), cg::Rect::make(0, 0, 800, 400));
    EXPECT_EQ(scroll->contentSize(), (cg::Size{800, 400}));
    expectPoint(scroll->contentOffset(), {150, 75});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"scroll", "zoom"}));
}

TEST_F(ScrollViewTest, zoom_scales_are_kept_within_the_limits_and_unusable_ones_are_refused) {
    struct Case {
        double asked;
        double expected;
    };
    const Case cases[] = {
        {2, 2},
        {25, 10},
        {0.01, 0.1},
        {0, 1},
        {-3, 1},
        {std::nan(""), 1},
        {std::numeric_limits<double>::infinity(), 1},
    };
    for (const Case& c : cases) {
        // Each case starts from scale 1, so a refused value leaves exactly 1 and an out-of-range
        // one shows the limit it is clamped to.
        scroll->setZoomScale(1);
        scroll->setZoomScale(c.asked);
        EXPECT_EQ(scroll->zoomScale(), c.expected) << "asked " << c.asked;
    }
    // New limits leave the current scale alone until the next zoom.
    scroll->setZoomScale(5);
    scroll->setMaximumZoomScale(3);
    EXPECT_EQ(scroll->zoomScale(), 5);
    // The next zoom is clamped to the new maximum: 4 becomes 3.
    scroll->setZoomScale(4);
    EXPECT_EQ(scroll->zoomScale(), 3);
}

TEST_F(ScrollViewTest, without_a_zooming_view_the_scale_is_stored_and_applied_at_the_next_zoom) {
    // An empty delegate means no zooming view: the scale is only stored and the recorder hears
    // nothing.
    scroll->setDelegate({});
    scroll->setZoomScale(0.5);
    EXPECT_EQ(scroll->zoomScale(), 0.5);
    EXPECT_TRUE(delegate->content->transform().isIdentity());
    EXPECT_TRUE(delegate->calls.empty());

    scroll->setDelegate(delegate);
    // The same value again, now applied since a zooming view exists: 400 x 200 at 0.5 is 200 x
    // 100.
    scroll->setZoomScale(0.5);
    EXPECT_EQ(delegate->content->transform(), cg::AffineTransform::makeScale(0.5, 0.5));
    EXPECT_EQ(scroll->contentSize(), (cg::Size{200, 100}));
}

TEST_F(ScrollViewTest, zoom_to_rect_fits_clamps_and_centres) {
    struct Case {
        const char* what;
        cg::Rect rect;
        double scale;
        cg::Point offset;
    };
    // Scale is the largest at which the rectangle fits the 100 x 50 window, clamped to [0.1, 10],
    // and the rectangle is centred. Fits both sides: min(100 / 50, 50 / 25) = 2, centre (125,
    // 62.5) scaled to (250, 125) less half the window gives (200, 100). Near the far edge: min(5,
    // 2.5) = 2.5 gives x = 975 - 50 = 925, pulled back to the largest offset 1000 - 100 = 900.
    // Larger than the content: 0.025 rises to 0.1, and content 40 x 20 is smaller than the window,
    // so the offset is 0.
    const Case cases[] = {
        {"fits the tighter side", cg::Rect::make(100, 50, 50, 50), 1, {75, 50}},
        {"fits both sides", cg::Rect::make(100, 50, 50, 25), 2, {200, 100}},
        {"a side of length 0 sets no bound", cg::Rect::make(100, 50, 0, 10), 5, {450, 250}},
        {"a point zooms to the maximum", cg::Rect::make(100, 50, 0, 0), 10, {950, 475}},
        {"too small for the maximum", cg::Rect::make(100, 50, 2, 1), 10, {960, 480}},
        {"the offset stays within the content", cg::Rect::make(0, 0, 50, 25), 2, {0, 0}},
        {"near the far edge", cg::Rect::make(380, 180, 20, 20), 2.5, {900, 450}},
        {"larger than the content", cg::Rect::make(-1000, -1000, 4000, 2000), 0.1, {0, 0}},
        {"negative sizes are read as their area", cg::Rect::make(150, 75, -50, -25), 2, {200, 100}},
    };
    for (const Case& c : cases) {
        // Scale and offset are reset per case so each result depends on the rectangle alone.
        scroll->setZoomScale(1);
        scroll->setContentOffset({0, 0});
        delegate->calls.clear();
        scroll->zoomToRect(c.rect, false);
        EXPECT_DOUBLE_EQ(scroll->zoomScale(), c.scale) << c.what;
        EXPECT_NEAR(scroll->contentOffset().x, c.offset.x, 1e-9) << c.what;
        EXPECT_NEAR(scroll->contentOffset().y, c.offset.y, 1e-9) << c.what;
        // A zoom without animation reports one zoom and no end of zooming.
        EXPECT_EQ(delegate->count("zoom"), 1) << c.what;
        EXPECT_EQ(delegate->count("endZoom"), 0) << c.what;
    }
    // A null rectangle is ignored, leaving the last case's scale of 2.
    scroll->zoomToRect(cg::Rect::null(), false);
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 2);
}

TEST_F(ScrollViewTest, offsets_set_in_code_are_not_limited_and_each_change_is_reported_once) {
    // Code can place the offset outside the content, and it becomes the bounds origin; setting the
    // same offset twice reports one scroll.
    scroll->setContentOffset({-20, 500});
    scroll->setContentOffset({-20, 500});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{-20, 500}));
    EXPECT_EQ(scroll->bounds().origin, (cg::Point{-20, 500}));
    EXPECT_EQ(delegate->count("scroll"), 1);
    // A NaN coordinate is refused and the offset stays.
    scroll->setContentOffset({std::nan(""), 0});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{-20, 500}));
}

TEST_F(ScrollViewTest, dragging_moves_with_the_finger_within_the_content_and_announces_each_drag_once) {
    // Moving the finger left and up by (30, 10) moves the offset right and down by as much; the
    // second drag is clamped to the largest offset (400 - 100, 200 - 50) = (300, 150).
    scroll->dragBy({-30, -10});
    scroll->dragBy({-1000, -1000});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{300, 150}));  // content 400 x 200 in a 100 x 50 window
    // Clamped at the near edge, x 0.
    scroll->dragBy({1000, 0});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 150}));
    EXPECT_EQ(delegate->count("beginDrag"), 1);
    EXPECT_TRUE(scroll->isDragging());
    // Ending the drag lets the next drag announce itself again.
    scroll->endDragging();
    scroll->dragBy({0, 1});
    EXPECT_EQ(delegate->count("beginDrag"), 2);
    // Begin-drag comes before any scroll report of the first drag.
    EXPECT_EQ(delegate->calls.front(), "beginDrag");
}

TEST_F(ScrollViewTest, a_pinch_keeps_the_point_under_the_fingers_and_its_end_is_reported) {
    scroll->setContentOffset({100, 50});
    scroll->pinch(2, {120, 60});  // content point (120, 60), 20 and 10 from the visible corner
    // At scale 2 that point lies at (240, 120); keeping it 20 and 10 from the corner gives (220,
    // 110).
    expectPoint(scroll->contentOffset(), {220, 110});
    // The scale is absolute and the location is in current scroll coordinates: (240, 120) is
    // content point (120, 60), which at scale 4 lies at (480, 240), less (20, 10) gives (460,
    // 230).
    scroll->pinch(4, {240, 120});
    expectPoint(scroll->contentOffset(), {460, 230});
    EXPECT_EQ(delegate->count("zoom"), 2);
    EXPECT_EQ(delegate->count("endZoom"), 0);

    // Only ending the pinch reports the end of zooming, with the zooming view and the final scale.
    scroll->endPinching();
    scroll->endPinching();  // no pinch under way: nothing
    EXPECT_EQ(delegate->count("endZoom"), 1);
    EXPECT_EQ(delegate->endedView, delegate->content);
    EXPECT_EQ(delegate->endedScale, 4);
}

TEST_F(ScrollViewTest, disabled_own_recognisers_stop_dragging_and_pinching_and_their_reports) {
    scroll->setContentOffset({100, 50});
    const std::size_t before = delegate->calls.size();
    scroll->panGestureRecognizer()->setEnabled(false);
    scroll->pinchGestureRecognizer()->setEnabled(false);
    // With both recognisers off, drag, pinch and end of pinch change nothing and report nothing.
    scroll->dragBy({-30, -10});
    scroll->pinch(2, {120, 60});
    scroll->endPinching();
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{100, 50}));
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(delegate->calls.size(), before);

    scroll->panGestureRecognizer()->setEnabled(true);  // each switch acts alone
    scroll->dragBy({-30, -10});
    scroll->pinch(2, {120, 60});
    // Dragging works again: (100, 50) + (30, 10); the pinch still does nothing.
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{130, 60}));
    EXPECT_EQ(scroll->zoomScale(), 1);
    scroll->pinchGestureRecognizer()->setEnabled(true);
    scroll->pinch(2, {120, 60});
    EXPECT_EQ(scroll->zoomScale(), 2);
}

TEST_F(ScrollViewTest, animated_changes_are_recorded_and_an_animated_zoom_ends_after_its_duration) {
    scroll->setZoomScale(2, true);
    EXPECT_EQ(scroll->zoomScale(), 2);  // the model changes at once
    scroll->setContentOffset({10, 10}, true);
    // One record per animated change, in call order: the zoom animates the transform, the offset
    // the bounds.
    const auto history = ui::ViewAnimation::history();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].duration, ui::ScrollView::kAnimationDuration);
    EXPECT_NE(std::find(history[0].keyPaths.begin(), history[0].keyPaths.end(), "transform"),
              history[0].keyPaths.end());
    EXPECT_EQ(history[1].keyPaths, std::vector<std::string>{"bounds"});
    EXPECT_NE(delegate->content->layer()->animationForKey("transform"), nullptr);

    // End of zooming comes once the manual clock passes the animation duration, which lies after
    // 0.2 and by 0.3 seconds.
    ns::RunLoop::main().advance(0.2);
    EXPECT_EQ(delegate->count("endZoom"), 0);
    ns::RunLoop::main().advance(0.1);
    EXPECT_EQ(delegate->count("endZoom"), 1);
    EXPECT_EQ(delegate->endedScale, 2);
}

TEST_F(ScrollViewTest, gesture_recognisers_are_attached_once_and_report_touches_in_any_view) {
    auto rotation = std::make_shared<ui::RotationGestureRecognizer>();
    scroll->addGestureRecognizer(rotation);
    // Adding the same recogniser twice and adding null leave one attached.
    scroll->addGestureRecognizer(rotation);
    scroll->addGestureRecognizer(nullptr);
    ASSERT_EQ(scroll->gestureRecognizers().size(), 1u);
    EXPECT_EQ(rotation->view(), scroll);

    scroll->setContentOffset({40, 20});
    scroll->setZoomScale(2);  // keeps the middle: offset (130, 65)
    rotation->setLocation({150, 80});
    // The location is in scroll coordinates; the content view, scaled by 2 from origin 0, reads it
    // as (150 / 2, 80 / 2) = (75, 40).
    expectPoint(rotation->locationInView(delegate->content.get()), {75, 40});

    scroll->removeGestureRecognizer(rotation);
    EXPECT_TRUE(scroll->gestureRecognizers().empty());
    // Removal also detaches the recogniser from the view.
    EXPECT_EQ(rotation->view(), nullptr);
}

// A scroll view whose content reaches outside the content size, as a view turned inside the zooming view
// does: drags and zooms keep the visible part within that reach.
class ReachingScrollView : public ui::ScrollView {
  public:
    using ui::ScrollView::ScrollView;
    // Area that drags and zooms are limited to in place of the content size.
    cg::Rect reach;

  protected:
    cg::Rect scrollableContentRect() const override { return reach; }
};

TEST(ScrollViewReachTest, drags_and_zooms_keep_within_the_reach_of_the_content) {
    // Not a fixture test, so the shared run loop and animation record are reset here at the start
    // and end; no content size is set, so the reach alone bounds the offset.
    ns::RunLoop::main().resetForTesting();
    ui::ViewAnimation::resetForTesting();
    const auto scroll = std::make_shared<ReachingScrollView>(cg::Rect::make(0, 0, 100, 50));
    const auto delegate = std::make_shared<RecordingDelegate>();
    delegate->content = std::make_shared<ui::View>(cg::Rect::make(0, 0, 400, 200));
    scroll->addSubview(delegate->content);
    scroll->setDelegate(delegate);
    scroll->setMinimumZoomScale(0.1);
    scroll->setMaximumZoomScale(10);
    scroll->reach = cg::Rect::make(-150, -60, 120, 200);

    // Clamped to the reach's origin.
    scroll->dragBy({1000, 1000});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{-150, -60}));
    // The reach ends at x -30 and y 140: -30 - 100 = -130 and 140 - 50 = 90.
    scroll->dragBy({-1000, -1000});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{-130, 90}));  // the far edges less the window

    // A rectangle within the reach is centred there, however far from the content size.
    scroll->zoomToRect(cg::Rect::make(-140, -50, 100, 50), false);
    // The 100 x 50 rectangle fits at scale 1; its centre (-90, -25) less half the window gives
    // (-140, -50), within [-150, -130] by [-60, 90].
    EXPECT_DOUBLE_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{-140, -50}));

    // Narrower than the window: its near edge stays at the window's.
    scroll->reach = cg::Rect::make(-150, -60, 80, 200);
    // The reach now ends at -70, so the far limit -170 falls below the near -150 and the near edge
    // wins.
    scroll->dragBy({-1000, 0});
    EXPECT_EQ(scroll->contentOffset().x, -150);
    ui::ViewAnimation::resetForTesting();
    ns::RunLoop::main().resetForTesting();
}

}  // namespace
