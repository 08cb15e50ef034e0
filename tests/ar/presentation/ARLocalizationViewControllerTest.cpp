// The AR screen's set-up and lifecycle: navigation bar, AR view and session, badge, close and badge
// actions, the view model's callbacks, disappearance and destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ARScreenFixture.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "services/cloud-anchors/FakeCloudAnchorService.hpp"
#include "tests/ar/localization/FakeNetworkable.hpp"

namespace wyvo::testing {
namespace {

using Kind = LocalizationState::Kind;

class ARLocalizationViewControllerTest : public ARScreenTest {
  protected:
    // Counts how often a state kind has been recorded.
    long count(Kind kind) const { return std::count(states.begin(), states.end(), kind); }
    long deinits() const {
        const auto lines = console.lines();
        // Exact whole-line match of the deinit message, with its two spaces.
        return std::count(lines.begin(), lines.end(), "Deinit:  ARLocalizationViewController");
    }
    // Closes the screen with its close button and lets the dismissal and every release finish.
    void close() {
        ASSERT_TRUE(ui::ControlDriver::tapBarButtonItem(*screen->navigationItem().leftBarButtonItem()));
        // Waits for the full transition so the dismissal and the releases it triggers finish.
        advance(ui::ViewController::kTransitionDuration);
    }
};

TEST_F(ARLocalizationViewControllerTest,
       set_up_gives_the_bar_the_ar_view_at_the_back_and_the_badge_in_place) {
    present();
    const auto& bar = nav->navigationBar();
    ASSERT_NE(bar->standardAppearance(), nullptr);
    EXPECT_EQ(bar->standardAppearance(), bar->scrollEdgeAppearance());
    // A 30% black bar, used both as the standard and as the scroll-edge appearance.
    EXPECT_EQ(bar->standardAppearance()->backgroundColor, ui::Color::black().withAlpha(0.3));
    const auto& close = screen->navigationItem().leftBarButtonItem();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->systemItem(), ui::BarButtonSystemItem::close);

    const auto& root = screen->view();
    ASSERT_NE(screen->sceneView, nullptr);
    // The AR view is first among the root's subviews, so it lies behind everything else, and only
    // one exists.
    EXPECT_EQ(root->subviews().front(), screen->sceneView);
    EXPECT_EQ(
        std::count_if(root->subviews().begin(), root->subviews().end(),
                      [](const ui::ViewRef& v) { return std::dynamic_pointer_cast<arkit::ARSCNView>(v); }),
        1);
    EXPECT_EQ(screen->sceneView->frame(), root->frame());
    const auto& session = screen->sceneView->session();
    EXPECT_TRUE(session->isRunning());
    EXPECT_EQ(session->delegateQueue(), arkit::ARDelegateQueue::main);
    EXPECT_EQ(session->delegate(), screen);
    EXPECT_EQ(screen->sceneView->delegate(), screen);
    // 30 frames per second. The frame-count test relies on this: one second gives 30 frames.
    EXPECT_EQ(screen->sceneView->preferredFramesPerSecond(), 30);
    EXPECT_EQ(screen->arCameraNode()->name(), "arCamera");
    // The view model's delegate is held weakly and points back at this screen.
    EXPECT_EQ(model->navigationDelegate.lock(), screen);

    const auto& badge = screen->arErrorView();
    root->layoutIfNeeded();
    screen->sceneView->layoutIfNeeded();
    EXPECT_EQ(badge->superview(), screen->sceneView);
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->frame().size, (cg::Size{300, 36}));
    // The badge is 300×36, centred horizontally and 150 points from the top of the AR view.
    EXPECT_EQ(badge->center(), (cg::Point{screen->sceneView->bounds().size.width / 2, 150}));
    EXPECT_EQ(badge->gestureRecognizers().size(), 1u);

    // The map start waits for the map.
    EXPECT_THAT(map->calls, ::testing::ElementsAre("initMap"));
    EXPECT_TRUE(states.empty());
}

TEST_F(ARLocalizationViewControllerTest, the_started_map_starts_localizing_with_the_screens_handler) {
    present();
    startMap();
    // The map start reports fetching then localizing and asks for anchor a1.
    EXPECT_THAT(states, ::testing::ElementsAre(Kind::fetchingAnchors, Kind::localizing));
    EXPECT_THAT(localizer->resolving, ::testing::ElementsAre("a1"));
    localize(translation(1, 2, 3));
    EXPECT_THAT(states, ::testing::ElementsAre(Kind::fetchingAnchors, Kind::localizing, Kind::localized));
    ASSERT_NE(screen->anchorNode, nullptr);
    EXPECT_EQ(screen->anchorNode->position().x, 1);
}

TEST_F(ARLocalizationViewControllerTest,
       each_camera_frame_reaches_the_view_model_and_the_session_pauses_on_close) {
    present();
    startMap();
    advance(1.0);
    // One second at 30 frames per second: every frame is forwarded to the view model.
    EXPECT_EQ(localizer->frames, 30);
    close();
    advance(1.0);
    // Still 30, because the session is paused on close and no more frames arrive.
    EXPECT_EQ(localizer->frames, 30);
}

TEST_F(ARLocalizationViewControllerTest,
       close_reports_finished_once_dismisses_animated_and_lets_the_screen_go) {
    present();
    startMap();
    ASSERT_TRUE(ui::ControlDriver::tapBarButtonItem(*screen->navigationItem().leftBarButtonItem()));
    settle();
    EXPECT_EQ(count(Kind::finished), 1);
    EXPECT_TRUE(nav->isInTransition());  // animated: still on its way out
    // The session pauses at the tap, before the animated dismissal ends.
    EXPECT_FALSE(screen->sceneView->session()->isRunning());
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // Still one finished report after the transition completes, so the dismissal's completion does
    // not report again.
    EXPECT_EQ(count(Kind::finished), 1);

    EXPECT_EQ(deinits(), 0);
    std::weak_ptr<ARLocalizationViewController> gone = screen;
    // The model is not released here, so the screen must be freed even while the view model is
    // still alive.
    nav.reset();
    screen.reset();
    settle();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(deinits(), 1);
}

TEST_F(ARLocalizationViewControllerTest, a_closed_and_localized_screen_is_let_go_with_its_timers) {
    present();
    startMap();
    localize();
    ASSERT_NE(screen->userPositionTimer, nullptr);
    ASSERT_NE(screen->relocalizationTimer, nullptr);
    auto positionTimer = screen->userPositionTimer;
    auto relocalizationTimer = screen->relocalizationTimer;
    close();
    // Closing invalidates both timers. The screen keeps the objects, so they are checked through
    // the copies.
    EXPECT_FALSE(positionTimer->isValid());
    EXPECT_FALSE(relocalizationTimer->isValid());
    EXPECT_EQ(screen->userPositionTimer, positionTimer);  // kept, now invalid
    std::weak_ptr<ARLocalizationViewController> gone = screen;
    nav.reset();
    screen.reset();
    model.reset();
    // Longer than the 15 s relocalization interval, so a timer that still held or called the
    // screen would show up here.
    advance(20);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(deinits(), 1);
}

TEST_F(ARLocalizationViewControllerTest,
       the_badge_asks_to_relocalize_and_its_ok_resolves_the_nearest_anchor) {
    present();
    startMap();
    map->userPosition = cg::Point{100, 200};
    camera->track(arkit::ARTrackingState::limited, arkit::ARTrackingStateReason::excessiveMotion);
    advance(0.1);
    ASSERT_FALSE(screen->arErrorView()->isHidden());
    // The coaching overlay is turned off first so the OK's effect of turning it back on, animated,
    // can be seen.
    screen->coachingOverlay()->setActive(false, false);

    ui::GestureDriver::tap(*screen->arErrorView(), {10, 10});
    settle();
    auto alert = screen->shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Alert");
    EXPECT_EQ(alert->message(), "You need to re-localize for a better experience.");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::defaultStyle);

    // The alert's presentation has to finish before its action can be tapped.
    advance(ui::ViewController::kTransitionDuration);
    const auto resolvesBefore = localizer->resolving.size();
    ASSERT_TRUE(ui::ControlDriver::tapAlertAction(*alert, "OK"));
    advance(ui::ViewController::kTransitionDuration);
    EXPECT_TRUE(screen->coachingOverlay()->isActive());
    EXPECT_TRUE(screen->coachingOverlay()->lastChangeAnimated());
    EXPECT_EQ(localizer->resolving.size(), resolvesBefore + 1);
    EXPECT_EQ(localizer->resolving.back(), "a1");
}

TEST_F(ARLocalizationViewControllerTest,
       a_badge_relocalization_that_times_out_leaves_the_first_localization_resolving) {
    // The real localizer over a scriptable service: the session starts with limited tracking, so the
    // badge shows before the first localization, and the user answers its question "OK".
    auto service = std::make_shared<FakeCloudAnchorService>();
    // Presents with the real CloudAnchorLocalization instead of the fixture's fake localizer, so
    // the service's resolve and cancel calls can be counted.
    present(std::make_shared<CloudAnchorLocalization>(std::make_shared<FakeNetworkable>(), service));
    startMap();
    ASSERT_EQ(service->count("1.resolveCloudAnchor(a1)"), 1u);
    map->userPosition = cg::Point{100, 200};
    ASSERT_NO_FATAL_FAILURE(answerTheBadgeOK(arkit::ARTrackingStateReason::initializing));
    ASSERT_EQ(service->count("1.resolveCloudAnchor(a1)"), 2u) << "the relocalization's own resolve";

    // The relocalization's anchor does not resolve within 30 s: its resolve alone is given up.
    advance(ARLocalizationViewModel::kRelocalizationTimeout);
    EXPECT_EQ(service->count("1.cancel(a1)"), 1u);
    EXPECT_FALSE(ProgressOverlay::isShowing());
    EXPECT_EQ(states.back(), Kind::localizing);

    // The first localization's resolve still runs, and its success localizes the screen.
    ASSERT_TRUE(service->completeResolve("a1", translation(1, 0, 0)));
    settle();
    EXPECT_EQ(states.back(), Kind::localized);
    // Exactly one localized report, so the cancelled relocalization did not report too.
    EXPECT_EQ(count(Kind::localized), 1);
    ASSERT_NE(screen->anchorNode, nullptr);
    EXPECT_NEAR(screen->anchorNode->position().x, 1, 1e-6);
}

TEST_F(ARLocalizationViewControllerTest,
       the_route_title_shows_its_two_lines_one_under_the_other_in_its_panel_in_the_bar) {
    present();
    startMap();
    localize();
    // A three-point route, so selecting a pin leads to the navigation panel and its distance text.
    map->route = [](IndoorMapId) { return std::vector<cg::Point>{{100, 200}, {100, 250}, {100, 300}}; };
    ASSERT_NE(screen->searchResultsController, nullptr);
    // Selects pin 7, whose name the title shows.
    screen->searchResultsController->didSelect()(7);
    advance(0.5);  // the arrows stand and frames write the distance
    ASSERT_NE(screen->navigationDetailsView, nullptr);
    ASSERT_EQ(screen->navigatingToLbl->text(), "Destination: Cafe");
    // rfind from position 0 is a prefix check: the text starts with "Distance: ".
    ASSERT_EQ(screen->navigationDistanceLbl->text().rfind("Distance: ", 0), 0u);

    // Laid out as the display does it: nothing is sized by hand.
    window->layoutIfNeeded();
    const auto& bar = nav->navigationBar();
    const auto& panel = screen->navigationDetailsView;
    ASSERT_EQ(panel->superview(), bar);
    EXPECT_FALSE(panel->isHidden());
    const cg::Rect box = panel->frame();
    // The bar's row starts under the status bar and is as tall as the bar.
    const cg::Rect row = cg::Rect::make(0, ui::NavigationBar::kStatusBarHeight, bar->bounds().size.width,
                                        ui::NavigationBar::kBarHeight);
    EXPECT_TRUE(row.contains(box)) << "the panel lies in the bar's row";
    EXPECT_NEAR(box.midX(), row.midX(), 1e-9) << "centred";

    // Each line takes at least its text's size, the first above the second, both inside the panel with
    // the panel's 5-point sides and 2-point top and bottom.
    const auto top = screen->navigatingToLbl, bottom = screen->navigationDistanceLbl;
    const cg::Rect first = top->convertRectToView(top->bounds(), panel.get());
    const cg::Rect second = bottom->convertRectToView(bottom->bounds(), panel.get());
    for (const auto& [label, frame] : {std::pair{top, first}, std::pair{bottom, second}}) {
        SCOPED_TRACE(label->text());
        EXPECT_GE(frame.size.width, label->intrinsicContentSize().width - 1e-9);
        EXPECT_GE(frame.size.height, label->intrinsicContentSize().height - 1e-9);
        // The panel's bounds inset by 5 points on the sides and 2 points at top and bottom must
        // contain each label.
        EXPECT_TRUE(panel->bounds().insetBy(5, 2).contains(frame));
    }
    EXPECT_LE(first.maxY(), second.minY() + 1e-9);
    EXPECT_GT(second.minY(), first.minY());
    // The labels touch the panel's insets: the first starts 2 points from the top and the second
    // ends 2 points above the bottom.
    EXPECT_NEAR(first.minY(), 2, 1e-9);
    EXPECT_NEAR(second.maxY(), box.size.height - 2, 1e-9);
}

TEST_F(ARLocalizationViewControllerTest, the_badges_ok_does_nothing_once_the_screen_is_gone) {
    present();
    startMap();
    map->userPosition = cg::Point{100, 200};
    camera->track(arkit::ARTrackingState::limited, arkit::ARTrackingStateReason::initializing);
    advance(0.1);
    ui::GestureDriver::tap(*screen->arErrorView(), {10, 10});
    settle();
    ASSERT_NE(screen->shownAlert(), nullptr);
    // The OK action is kept so its handler can be run after the screen is gone.
    const auto ok = screen->shownAlert()->actions()[0];
    const auto resolvesBefore = localizer->resolving.size();

    advance(ui::ViewController::kTransitionDuration);
    // The alert is dismissed before the host dismisses the screen, then every reference is
    // dropped.
    screen->shownAlert()->dismiss(false);
    host->dismiss(false);
    std::weak_ptr<ARLocalizationViewController> gone = screen;
    nav.reset();
    screen.reset();
    settle();
    ASSERT_TRUE(gone.expired());
    // The handler runs on a freed screen and must ask for no resolve.
    ok->handler()(*ok);
    settle();
    EXPECT_EQ(localizer->resolving.size(), resolvesBefore);
}

TEST_F(ARLocalizationViewControllerTest,
       the_view_models_loader_and_alert_reach_the_screen_and_not_a_gone_one) {
    present();
    // The callbacks are taken from the view model before the screen goes, so they can be called
    // late.
    auto loader = model->showLoader();
    auto alert = model->showAlert();
    loader(true, std::nullopt);
    settle();
    EXPECT_TRUE(ProgressOverlay::isShowing());
    EXPECT_EQ(ProgressOverlay::text(), std::nullopt);
    // Hiding ignores the text argument.
    loader(false, "x");
    settle();
    EXPECT_FALSE(ProgressOverlay::isShowing());
    alert("Error", "Something");
    settle();
    ASSERT_NE(screen->shownAlert(), nullptr);
    EXPECT_EQ(screen->shownAlert()->message(), "Something");
    ASSERT_EQ(screen->shownAlert()->actions().size(), 1u);
    EXPECT_EQ(screen->shownAlert()->actions()[0]->title(), "OK");

    // Late calls from the background after the screen has gone reach nothing.
    advance(ui::ViewController::kTransitionDuration);
    screen->shownAlert()->dismiss(false);
    host->dismiss(false);
    nav.reset();
    screen.reset();
    settle();
    ASSERT_EQ(deinits(), 1);
    // A loader call queued after the screen is freed must not show the overlay.
    ns::GlobalQueue::shared().async([loader] { loader(true, "late"); });
    settle();
    EXPECT_FALSE(ProgressOverlay::isShowing());
}

TEST_F(ARLocalizationViewControllerTest, a_second_appearance_reuses_the_ar_view_and_keeps_the_placed_chain) {
    present();
    startMap();
    localize(translation(0, 0, -1));
    const auto sceneView = screen->sceneView;
    const auto anchor = screen->anchorNode;
    const auto origin = screen->mapOrigin;

    auto cover = std::make_shared<ui::ViewController>();
    cover->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    // A full-screen cover makes the AR screen disappear: its session pauses and both timers are
    // invalidated.
    nav->present(cover, false);
    settle();
    EXPECT_FALSE(sceneView->session()->isRunning());
    EXPECT_FALSE(screen->userPositionTimer->isValid());
    EXPECT_FALSE(screen->relocalizationTimer->isValid());
    nav->dismiss(false);
    settle();

    EXPECT_EQ(screen->sceneView, sceneView);
    EXPECT_TRUE(sceneView->session()->isRunning());
    EXPECT_EQ(screen->anchorNode, anchor);
    EXPECT_EQ(screen->mapOrigin, origin);
    EXPECT_EQ(origin->parentNode(), anchor);
    // One gesture recognizer and one AR view after reappearing, so set-up was not repeated onto
    // the kept views.
    EXPECT_EQ(screen->arErrorView()->gestureRecognizers().size(), 1u);
    EXPECT_EQ(
        std::count_if(screen->view()->subviews().begin(), screen->view()->subviews().end(),
                      [](const ui::ViewRef& v) { return std::dynamic_pointer_cast<arkit::ARSCNView>(v); }),
        1);
    // Both timers are valid again after reappearing.
    EXPECT_TRUE(screen->userPositionTimer->isValid());
    EXPECT_TRUE(screen->relocalizationTimer->isValid());

    // The rescheduled push runs again.
    map->userPosition.reset();
    advance(0.5);
    EXPECT_TRUE(map->userPosition);
}

TEST_F(ARLocalizationViewControllerTest,
       loader_calls_from_worker_threads_reach_the_screen_on_the_main_queue) {
    present();
    startMap();
    auto loader = model->showLoader();
    // From here on, the queue runs its blocks on real worker threads, and drain waits for them.
    ns::GlobalQueue::shared().resetForTesting();  // real worker threads from here on
    ns::GlobalQueue::shared().async([loader] { loader(true, "Working"); });
    ns::GlobalQueue::shared().drain();
    settle();
    EXPECT_TRUE(ProgressOverlay::isShowing());
    EXPECT_EQ(ProgressOverlay::text(), "Working");

    // The screen goes while a worker still holds the callback: the late call reaches nothing.
    nav->dismiss(false);
    settle();
    nav.reset();
    screen.reset();
    settle();
    ASSERT_EQ(deinits(), 1);
    // The overlay is cleared first, so anything showing afterwards could only come from the late
    // call.
    ProgressOverlay::dismiss();
    ns::GlobalQueue::shared().async([loader] { loader(true, "late"); });
    ns::GlobalQueue::shared().drain();
    settle();
    EXPECT_FALSE(ProgressOverlay::isShowing());
}

}  // namespace
}  // namespace wyvo::testing
