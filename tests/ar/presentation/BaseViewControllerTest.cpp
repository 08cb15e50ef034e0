/*
 * Checks the shared base screen's alerts and progress overlay against a manual clock. showAlert,
 * showProgressHud and dismissProgressHud only queue work, which takes effect when the main run
 * loop runs, so each test calls run() or advance() before it looks. The fixture makes the screen
 * the root of a navigation controller that a host in a key window presents full screen, so alerts
 * can appear and the overlay can switch off the navigation controller's view as well. Alerts show
 * one at a time: identical ones fold into one, and an alert is held while the search list covers
 * the screen or while the screen is off a window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ar/presentation/BaseViewController.hpp"
#include "ar/presentation/DestinationListViewController.hpp"
#include "ar/presentation/ViewBlur.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/SearchController.hpp"
#include "platform/ui/Window.hpp"
#include "services/progress/ProgressOverlay.hpp"

namespace {

using wyvo::BaseViewController;

class BaseViewControllerTest : public ::testing::Test {
  protected:
    // The window is made key and visible before the host presents, so the screen is on a window
    // from the start; the last test shows that a screen off a window holds its alerts.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        nav->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
        host->present(nav, false);
    }
    // The overlay, the key window and the run loop are reset through static calls, so state from
    // one test does not carry into the next, and any work a test left queued is dropped.
    void TearDown() override {
        wyvo::ProgressOverlay::resetForTesting();
        ui::Window::resetKeyWindowForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // run() does the queued main-queue work without moving the clock. advance() moves the manual
    // clock, and the tests pass 0.3 to let a presentation or dismissal finish before the next tap
    // or check.
    void run() { ns::RunLoop::main().runUntilIdle(); }
    void advance(double seconds) { ns::RunLoop::main().advance(seconds); }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
    std::shared_ptr<BaseViewController> screen = std::make_shared<BaseViewController>();
    // The screen is the navigation controller's root, which is why the overlay also switches off
    // nav's view.
    std::shared_ptr<ui::NavigationController> nav = ui::NavigationController::make(screen);
};

TEST_F(BaseViewControllerTest, alerts_show_later_with_their_message_and_buttons) {
    // A nullopt message shows as an empty string, and the default actions are a single "OK" button
    // with no handler, so tapping it only dismisses the alert.
    screen->showAlert("Alert", std::nullopt);
    EXPECT_EQ(screen->shownAlert(), nullptr);  // only on the main queue
    run();
    auto alert = screen->shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Alert");
    EXPECT_EQ(alert->message(), "");
    EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::alert);
    EXPECT_FALSE(alert->accessibilityRespondsToUserInteraction());
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), "OK");
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::defaultStyle);
    EXPECT_FALSE(alert->actions()[0]->handler());
    // The alert has to finish presenting before its button takes a tap; the second advance lets
    // the dismissal finish, so shownAlert is null again.
    advance(0.3);
    EXPECT_TRUE(ui::ControlDriver::tapAlertAction(*alert, "OK"));
    advance(0.3);
    EXPECT_EQ(screen->shownAlert(), nullptr);

    // An explicit empty action list gives an alert with no buttons at all.
    screen->showAlert("Bare", "no buttons", {});
    run();
    ASSERT_NE(screen->shownAlert(), nullptr);
    EXPECT_TRUE(screen->shownAlert()->actions().empty());
}

TEST_F(BaseViewControllerTest, identical_alerts_give_one_and_others_wait_their_turn_in_order) {
    // Three calls with the same title and message yield one alert, and the waiting count of 2
    // covers only "Other" and "Third", so duplicates are dropped rather than queued.
    for (int i = 0; i < 3; ++i) screen->showAlert("Error", "Cannot find map data against");
    screen->showAlert("Error", "Other");
    screen->showAlert("Error", "Third");
    run();
    EXPECT_EQ(screen->shownAlert()->message(), "Cannot find map data against");
    EXPECT_EQ(screen->waitingAlertCount(), 2u);
    std::vector<std::string> seen;
    // Each round lets the current alert finish presenting, records it and taps OK; once it is
    // dismissed, the next waiting alert takes its place in the order it was asked for.
    for (int i = 0; i < 3; ++i) {
        advance(0.3);
        auto alert = screen->shownAlert();
        ASSERT_NE(alert, nullptr);
        seen.push_back(*alert->message());
        ui::ControlDriver::tapAlertAction(*alert, "OK");
        advance(0.3);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Cannot find map data against", "Other", "Third"}));
    EXPECT_EQ(screen->shownAlert(), nullptr);
    EXPECT_EQ(screen->waitingAlertCount(), 0u);
}

TEST_F(BaseViewControllerTest, an_alert_asked_while_the_search_list_is_up_shows_after_it_closes) {
    std::vector<wyvo::IndoorMapDestination> destinations{{0, 0, 0, 7, std::string("Caf\u00e9")}};
    auto list = std::make_shared<wyvo::DestinationListViewController>(destinations);
    auto search = ui::SearchController::make(list);
    screen->navigationItem().setSearchController(search);
    screen->setDefinesPresentationContext(true);
    // Because the screen defines the presentation context, beginning the search presents the list
    // over it; the advance lets that finish.
    ASSERT_TRUE(ui::ControlDriver::beginSearchEditing(*search));
    advance(0.3);
    list->search("");  // as the screen forwards the empty text
    // The alert is asked for while the list is up, so it is held (one waiting) instead of shown.
    screen->showAlert("Reached Destination", std::nullopt);
    run();
    EXPECT_EQ(screen->shownAlert(), nullptr);
    EXPECT_EQ(screen->waitingAlertCount(), 1u);
    // Picking a row closes the search, and after that dismissal the held alert is presented
    // without another call.
    ASSERT_TRUE(ui::ControlDriver::selectRow(*list->tableView(), {0, 0}));
    advance(0.3);
    EXPECT_FALSE(search->isActive());
    ASSERT_NE(screen->shownAlert(), nullptr);
    EXPECT_EQ(screen->shownAlert()->title(), "Reached Destination");
}

TEST_F(BaseViewControllerTest, operations_from_a_worker_thread_return_at_once_and_act_on_the_main_queue) {
    // Runs the work on a fresh thread and joins it, so the calls come from off the main thread and
    // have already returned before the checks.
    auto onWorker = [](const std::function<void()>& work) {
        std::thread worker(work);
        worker.join();
    };
    onWorker([this] {
        screen->showProgressHud("Fetching Token!");
        screen->showAlert("Error", "m");
    });
    EXPECT_FALSE(wyvo::ProgressOverlay::isShowing());
    EXPECT_EQ(screen->shownAlert(), nullptr);
    // Only this main-queue run shows the overlay, switches off the screen's touches and presents
    // the alert.
    run();
    EXPECT_TRUE(wyvo::ProgressOverlay::isShowing());
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    EXPECT_NE(screen->shownAlert(), nullptr);
    // The dismiss is deferred in the same way: the overlay stays until the next run.
    onWorker([this] { screen->dismissProgressHud(); });
    EXPECT_TRUE(wyvo::ProgressOverlay::isShowing());
    run();
    EXPECT_FALSE(wyvo::ProgressOverlay::isShowing());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
}

TEST_F(BaseViewControllerTest, shows_are_not_counted_one_dismiss_ends_them) {
    screen->showProgressHud("Initializing Map");
    // The second show replaces the text with none rather than stacking on the first, so one
    // dismiss ends both.
    screen->showProgressHud(std::nullopt);
    run();
    EXPECT_TRUE(wyvo::ProgressOverlay::isShowing());
    EXPECT_EQ(wyvo::ProgressOverlay::text(), std::nullopt);
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    // The screen sits inside nav, so nav's view loses touches too.
    EXPECT_FALSE(nav->view()->isUserInteractionEnabled());
    ASSERT_NE(wyvo::ProgressOverlay::view(), nullptr);
    EXPECT_FALSE(wyvo::ProgressOverlay::view()->isUserInteractionEnabled());  // the overlay lets touches by
    screen->dismissProgressHud();
    run();
    EXPECT_FALSE(wyvo::ProgressOverlay::isShowing());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(nav->view()->isUserInteractionEnabled());
}

TEST_F(BaseViewControllerTest, dismissing_the_overlay_removes_direct_blur_views_only) {
    const auto& root = screen->view();
    auto content = std::make_shared<ui::View>();
    root->addSubview(content);
    // addBlur inserts a dark, tagged blur that fills the root's bounds and puts it first among the
    // root's subviews, ahead of the content added earlier.
    wyvo::addBlur(*root);
    const auto blur = root->subviews().front();
    EXPECT_EQ(blur->tag(), wyvo::kBlurViewTag);
    EXPECT_EQ(blur->frame(), root->bounds());
    EXPECT_EQ(std::dynamic_pointer_cast<ui::VisualEffectView>(blur)->effect()->style(), ui::BlurEffectStyle::dark);
    // An untagged light blur is added directly on the root, and a tagged blur is added inside
    // content.
    root->addSubview(std::make_shared<ui::VisualEffectView>(ui::BlurEffect::effectWithStyle(ui::BlurEffectStyle::light)));
    wyvo::addBlur(*content, ui::BlurEffectStyle::light);
    screen->dismissProgressHud();
    run();
    // Both blurs directly on the root are removed, tagged or not, while the one nested inside
    // content stays.
    EXPECT_EQ(root->subviews(), std::vector<ui::ViewRef>{content});
    EXPECT_EQ(content->subviews().size(), 1u);
}

TEST_F(BaseViewControllerTest, a_screen_outside_a_navigation_controller_switches_only_its_own_view) {
    auto alone = std::make_shared<BaseViewController>();
    // nav's view is switched on first, so the check below shows that the overlay left it alone.
    nav->view()->setUserInteractionEnabled(true);
    alone->showProgressHud("x");
    run();
    EXPECT_FALSE(alone->view()->isUserInteractionEnabled());
    EXPECT_TRUE(nav->view()->isUserInteractionEnabled());
    // An alert for a screen not on a window waits until it appears.
    alone->showAlert("Later", std::nullopt);
    run();
    EXPECT_EQ(alone->waitingAlertCount(), 1u);
    // Presenting the screen puts it on a window, and the held alert shows at once, without a run.
    screen->present(alone, false);
    EXPECT_EQ(alone->waitingAlertCount(), 0u);
    ASSERT_NE(alone->shownAlert(), nullptr);
    EXPECT_EQ(alone->shownAlert()->title(), "Later");
}

}  // namespace
