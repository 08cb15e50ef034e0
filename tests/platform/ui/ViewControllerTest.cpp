/*
 * Tests view controllers hosted in a key window whose root controller is a Recorder. It covers
 * lazy view loading, modal presentation and dismissal with their appearance callbacks, refusals
 * while a controller is busy, navigation bar layout and bar button taps, alerts, search
 * controllers, table cell reuse, and button taps. Every test resets the main run loop to a manual
 * clock and the main screen, installs the root in the window, and clears the call log, so only
 * calls made by the test itself are checked. Animated transitions take 0.3 s, and ControlDriver
 * calls simulate touches and return false when a touch is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/SearchController.hpp"
#include "platform/ui/TableViewController.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/Window.hpp"

namespace {

// Records its lifecycle calls as "<name>.<call>".
class Recorder : public ui::ViewController {
  public:
    // Keeps a reference to the log, not a copy, so the log must outlive the recorder. In the
    // fixture, calls is declared before root and is therefore destroyed after it.
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + ".didDisappear"); }

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

// Each test gets a window sized to the main screen, with root installed and visible, and the main
// run loop driven by its own manual clock.
class ViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ui::Screen::main().resetForTesting();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Installing root and showing the window already logged root's load and appearance calls;
        // clearing here leaves only the calls each test causes.
        calls.clear();
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::Window::resetKeyWindowForTesting();
    }
    void advance(double seconds) { ns::RunLoop::main().advance(seconds); }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    std::vector<std::string> calls;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<Recorder> root = std::make_shared<Recorder>("root", calls);
};

TEST_F(ViewControllerTest, root_view_is_made_on_first_use_at_the_screen_size_and_loads_once) {
    auto vc = std::make_shared<Recorder>("vc", calls);
    // The nib name and bundle strings are only stored and read back; nothing is loaded from them.
    ui::ViewController named(std::string("Nib"), std::string("Bundle"));
    EXPECT_EQ(named.nibName(), "Nib");
    EXPECT_EQ(named.nibBundle(), "Bundle");
    EXPECT_FALSE(vc->isViewLoaded());
    // The first view() call creates the view and runs viewDidLoad. The second call returns the
    // same view and logs nothing more, which is the "loads once" rule.
    const ui::ViewRef view = vc->view();
    EXPECT_EQ(vc->view(), view);
    // 390 x 844 is the main screen's size after its reset in SetUp.
    EXPECT_EQ(view->frame(), cg::Rect::make(0, 0, 390, 844));
    EXPECT_EQ(calls, std::vector<std::string>{"vc.didLoad"});
}

TEST_F(ViewControllerTest, animated_full_screen_present_and_dismiss_run_appearance_calls_in_time) {
    auto shown = std::make_shared<Recorder>("shown", calls);
    shown->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    bool completed = false;
    // Animated present: the new view loads, and both will-calls run at once inside present(); the
    // did-calls and the completion wait for the transition.
    root->present(shown, true, [&] { completed = true; });
    EXPECT_EQ(calls, (std::vector<std::string>{"shown.didLoad", "root.willDisappear", "shown.willAppear"}));
    EXPECT_TRUE(root->isInTransition());
    // 0.29 s leaves the 0.3 s transition unfinished; the next 0.01 s completes it, delivering
    // shown.didAppear before root.didDisappear.
    advance(0.29);
    EXPECT_FALSE(completed);
    advance(0.01);
    EXPECT_TRUE(completed);
    EXPECT_EQ(calls, (std::vector<std::string>{"shown.didLoad", "root.willDisappear", "shown.willAppear",
                                               "shown.didAppear", "root.didDisappear"}));
    EXPECT_EQ(root->presentedViewController(), shown);
    EXPECT_EQ(shown->presentingViewController(), root);
    EXPECT_EQ(shown->view()->window(), window);

    calls.clear();
    shown->dismiss(true);  // a presented controller asks its presenter
    // Dismissal mirrors presentation: both will-calls are immediate, and the did-calls come after
    // another 0.3 s.
    EXPECT_EQ(calls, (std::vector<std::string>{"shown.willDisappear", "root.willAppear"}));
    advance(0.3);
    EXPECT_EQ(calls, (std::vector<std::string>{"shown.willDisappear", "root.willAppear", "shown.didDisappear",
                                               "root.didAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Finishing the dismissal takes the presented view out of the window's hierarchy.
    EXPECT_EQ(shown->view()->superview(), nullptr);
}

TEST_F(ViewControllerTest, presentations_that_do_not_cover_the_presenter_leave_its_appearance_alone) {
    // An alert, a search controller and a plain controller left at its default style are each
    // presented and dismissed without animation, and none of them sends root any appearance call.
    for (const ui::ViewControllerRef& shown :
         {ui::ViewControllerRef(ui::AlertController::make("T", "M")), ui::ViewControllerRef(ui::SearchController::make(nullptr)),
          ui::ViewControllerRef(std::make_shared<ui::ViewController>())}) {
        calls.clear();
        root->present(shown, false);
        root->dismiss(false);
        EXPECT_TRUE(calls.empty());
    }
}

// Three attempts are refused, and each logs one line and skips its completion: presenting while
// first is still in transition, presenting again once first is shown, and presenting from a
// controller that is in no window.
TEST_F(ViewControllerTest, presenting_is_refused_with_one_line_while_busy_or_off_window) {
    ns::LogCapture capture;
    auto first = std::make_shared<ui::ViewController>();
    auto second = std::make_shared<ui::ViewController>();
    bool secondDone = false;
    root->present(first, true);
    root->present(second, false, [&] { secondDone = true; });  // in transition
    advance(0.3);
    root->present(second, false, [&] { secondDone = true; });  // already presenting
    auto offWindow = std::make_shared<ui::ViewController>();
    offWindow->present(second, false, [&] { secondDone = true; });
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(root->presentedViewController(), first);
    // Only first is presented, and root still refuses new presentations while first stays up.
    EXPECT_FALSE(root->canPresent());
}

TEST_F(ViewControllerTest, dismiss_from_a_child_goes_to_the_nearest_presented_ancestor) {
    auto screen = std::make_shared<Recorder>("screen", calls);
    auto nav = ui::NavigationController::make(screen);
    nav->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
    // A non-animated full-screen present runs all four appearance calls synchronously, and the
    // navigation controller passes them on to its top screen.
    root->present(nav, false);
    EXPECT_EQ(screen->navigationController(), nav);
    EXPECT_EQ(calls, (std::vector<std::string>{"screen.didLoad", "root.willDisappear", "screen.willAppear",
                                               "screen.didAppear", "root.didDisappear"}));
    bool done = false;
    // screen was not presented itself; it sits inside nav, so the dismissal goes to nav, the
    // nearest presented ancestor, and closes it.
    screen->dismiss(true, [&] { done = true; });
    advance(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(calls.back(), "root.didAppear");
    // Nothing to dismiss: the completion still runs.
    bool alone = false;
    // A controller with nothing presented and no presenter still calls the completion,
    // synchronously.
    std::make_shared<ui::ViewController>()->dismiss(true, [&] { alone = true; });
    EXPECT_TRUE(alone);
}

TEST_F(ViewControllerTest, navigation_bar_draws_its_appearance_and_the_top_items) {
    auto screen = std::make_shared<ui::ViewController>();
    auto nav = ui::NavigationController::make(screen);
    window->addSubview(nav->view());
    auto appearance = std::make_shared<ui::NavigationBarAppearance>();
    // The same half-transparent black appearance is used for both the standard and the scroll-edge
    // state, so the bar looks the same in either state.
    appearance->backgroundColor = ui::Color::black().withAlpha(0.3);
    nav->navigationBar()->setStandardAppearance(appearance);
    nav->navigationBar()->setScrollEdgeAppearance(appearance);
    int closes = 0;
    auto close = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::close, [&] { ++closes; });
    screen->navigationItem().setLeftBarButtonItem(close);
    screen->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("End Route", ui::BarButtonItemStyle::done, {}));
    screen->navigationItem().setTitle("Route");
    // Setting the item on the navigation item must give it a view in the bar right away, without a
    // layout pass.
    ASSERT_NE(close->view(), nullptr);
    EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "Route");
    // The tap returns true only when it reached the item's handler, which increments closes
    // exactly once.
    EXPECT_TRUE(ui::ControlDriver::tapBarButtonItem(*close));
    EXPECT_EQ(closes, 1);
    // Hidden items and bars that take no touches do nothing.
    close->setHidden(true);
    EXPECT_FALSE(ui::ControlDriver::tapBarButtonItem(*close));
    close->setHidden(false);
    // Turning off interaction on the navigation controller's view blocks taps on the item inside
    // its bar, even though the item itself is visible.
    nav->view()->setUserInteractionEnabled(false);
    EXPECT_FALSE(ui::ControlDriver::tapBarButtonItem(*close));
    EXPECT_EQ(closes, 1);
    // A search controller adds its bar under the items.
    auto search = ui::SearchController::make(nullptr);
    screen->navigationItem().setSearchController(search);
    EXPECT_EQ(search->searchBar()->superview(), nav->navigationBar());
    // With a search controller set, the bar height is the status bar, item row and search bar
    // heights added together.
    EXPECT_EQ(nav->navigationBar()->frame().size.height,
              ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kBarHeight + ui::NavigationBar::kSearchBarHeight);
    screen->navigationItem().setSearchController(nullptr);
    EXPECT_EQ(search->searchBar()->superview(), nullptr);
}

TEST_F(ViewControllerTest, navigation_bar_sizes_a_title_view_to_its_content_within_the_room_left) {
    // A fixed-advance measurer makes label widths depend only on character count; it is cleared at
    // the end of the test so later tests use the default.
    ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
    auto screen = std::make_shared<ui::ViewController>();
    auto nav = ui::NavigationController::make(screen);
    window->addSubview(nav->view());
    const auto& bar = nav->navigationBar();
    // The bar's full width is the reference for centring the title view.
    const double width = bar->bounds().size.width;
    // A panel sized by its constraints only: a label inset 4 on every side.
    auto label = std::make_shared<ui::Label>();
    label->setText("abcd");
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto panel = std::make_shared<ui::View>();
    panel->addSubview(label);
    ui::LayoutConstraint::activateConstraints({
        label->leadingAnchor().constraintEqualToAnchor(panel->leadingAnchor(), 4),
        label->trailingAnchor().constraintEqualToAnchor(panel->trailingAnchor(), -4),
        label->topAnchor().constraintEqualToAnchor(panel->topAnchor(), 4),
        label->bottomAnchor().constraintEqualToAnchor(panel->bottomAnchor(), -4),
    });
    screen->navigationItem().setTitleView(panel);
    // Re-reads the label's intrinsic size on every call, because it changes when the text does.
    const auto text = [&] { return label->intrinsicContentSize(); };
    const double row = ui::NavigationBar::kStatusBarHeight, barHeight = ui::NavigationBar::kBarHeight;
    // Centres a w x h box across the bar width and vertically within the item row that starts
    // below the status bar.
    const auto centred = [&](double w, double h) {
        return cg::Rect::make((width - w) / 2, row + (barHeight - h) / 2, w, h);
    };
    // Before any layout pass, the panel is already sized to the label plus the 4-point insets on
    // each side (+8 in each dimension) and centred in the bar.
    EXPECT_EQ(panel->frame(), centred(text().width + 8, text().height + 8));
    window->layoutIfNeeded();
    // The label is positioned at (4, 4) only after the window's layout pass resolves the
    // constraints.
    EXPECT_EQ(label->frame(), cg::Rect::make(4, 4, text().width, text().height));

    // Longer content: the next layout pass follows it.
    label->setText("abcdefghijkl");
    window->layoutIfNeeded();
    EXPECT_EQ(panel->frame(), centred(text().width + 8, text().height + 8));
    EXPECT_EQ(label->frame().size, text());

    // Too wide for the room the buttons leave: as wide as that room, beside the wider button.
    label->setText(std::string(60, 'x'));
    screen->navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withTitle("A", ui::BarButtonItemStyle::plain, {}));
    screen->navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withTitle("End Route", ui::BarButtonItemStyle::done, {}));
    window->layoutIfNeeded();
    const cg::Rect left = screen->navigationItem().leftBarButtonItem()->view()->frame();
    const cg::Rect right = screen->navigationItem().rightBarButtonItem()->view()->frame();
    EXPECT_EQ(panel->frame(), cg::Rect::make(left.maxX() + 8, row + (barHeight - text().height - 8) / 2,
                                             right.minX() - 8 - (left.maxX() + 8), text().height + 8));
    // A little narrower than the room: centred would run under the wider button, so it keeps clear of it.
    label->setText(std::string(26, 'x'));
    window->layoutIfNeeded();
    const double w = text().width + 8;
    ASSERT_GT((width + w) / 2, right.minX() - 8) << "centred, it would reach under the button";
    ASSERT_LT(w, right.minX() - left.maxX() - 16);
    EXPECT_DOUBLE_EQ(panel->frame().maxX(), right.minX() - 8);
    EXPECT_DOUBLE_EQ(panel->frame().size.width, w);
    ui::TextMeasurer::setDefaultMeasurer(nullptr);
}

TEST_F(ViewControllerTest, alert_action_closes_the_alert_then_runs_its_handler) {
    auto alert = ui::AlertController::make("Title", std::nullopt);
    std::vector<std::string> order;
    alert->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::defaultStyle, [&](ui::AlertAction& a) {
        order.push_back("handler " + a.title() + (root->presentedViewController() ? " while shown" : " after close"));
    }));
    alert->setAccessibilityRespondsToUserInteraction(false);
    EXPECT_FALSE(alert->accessibilityRespondsToUserInteraction());
    // The alert is not on screen yet, so the tap is refused.
    EXPECT_FALSE(ui::ControlDriver::tapAlertAction(*alert, "OK"));  // not on screen
    root->present(alert, false);
    const cg::Rect box = alert->box()->frame();
    // The alert box is centred on the 390 x 844 screen: 195 is half of 390 and 422 is half of 844.
    EXPECT_NEAR(box.midX(), 195, 1e-9);
    EXPECT_NEAR(box.midY(), 422, 1e-9);
    EXPECT_FALSE(ui::ControlDriver::tapAlertAction(*alert, "Nope"));
    // Tapping "OK" starts closing the alert, but the handler is deferred until the 0.3 s dismissal
    // ends. At that point root no longer has a presented controller, which gives the "after close"
    // text.
    EXPECT_TRUE(ui::ControlDriver::tapAlertAction(*alert, "OK"));
    EXPECT_TRUE(order.empty());
    advance(0.3);
    EXPECT_EQ(order, std::vector<std::string>{"handler OK after close"});
}

// Results controller and updater of a search, recording what the updater saw.
struct Updater : ui::SearchResultsUpdating {
    std::vector<std::string> seen;
    void updateSearchResultsForSearchController(ui::SearchController& search) override {
        const auto& results = search.searchResultsController();
        seen.push_back(search.searchBar()->text().value_or("<none>") + (results->view()->isHidden() ? " hidden" : " shown"));
    }
};

// Logs each search bar delegate callback in the order it arrives.
struct BarDelegate : ui::SearchBarDelegate {
    std::vector<std::string> events;
    void searchBarTextDidBeginEditing(ui::SearchBar&) override { events.push_back("begin"); }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { events.push_back("change " + text); }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { events.push_back("cancel"); }
    void searchBarTextDidEndEditing(ui::SearchBar&) override { events.push_back("end"); }
};

TEST_F(ViewControllerTest, active_search_shows_results_for_text_and_tells_the_updater_after) {
    auto screen = std::make_shared<ui::ViewController>();
    auto nav = ui::NavigationController::make(screen);
    root->present(nav, false);
    auto results = std::make_shared<ui::ViewController>();
    auto search = ui::SearchController::make(results);
    auto updater = std::make_shared<Updater>();
    auto delegate = std::make_shared<BarDelegate>();
    search->setSearchResultsUpdater(updater);
    search->searchBar()->setDelegate(delegate);
    // With the background not obscured, showing or hiding the results depends only on whether
    // there is text, which is what the updater log checks.
    search->setObscuresBackgroundDuringPresentation(false);
    screen->navigationItem().setSearchController(search);
    // This makes screen, not root, the controller that presents the search, as checked after the
    // transition.
    screen->setDefinesPresentationContext(true);

    // Beginning editing activates the search at once; its presentation completes after the 0.3 s
    // transition.
    EXPECT_TRUE(ui::ControlDriver::beginSearchEditing(*search));
    EXPECT_TRUE(search->isActive());
    advance(0.3);
    EXPECT_EQ(screen->presentedViewController(), search);
    EXPECT_EQ(results->parent(), search);
    EXPECT_TRUE(ui::ControlDriver::typeSearchText(*search, "Ca"));
    EXPECT_TRUE(ui::ControlDriver::typeSearchText(*search, ""));
    EXPECT_EQ(updater->seen, (std::vector<std::string>{"<none> hidden", "Ca shown", " hidden"}));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"begin", "change Ca", "change "}));
    // The results sit under the navigation bar.
    EXPECT_EQ(results->view()->frame().minY(), nav->navigationBar()->frame().maxY());

    // Cancel deactivates the search at once; the dismissal finishes after 0.3 s.
    EXPECT_TRUE(ui::ControlDriver::tapSearchCancel(*search));
    EXPECT_FALSE(search->isActive());
    advance(0.3);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    // The weak updater is not kept alive, and a gone updater is skipped.
    std::weak_ptr<Updater> weakUpdater = updater;
    updater.reset();
    EXPECT_TRUE(weakUpdater.expired());
    EXPECT_TRUE(ui::ControlDriver::beginSearchEditing(*search));
}

// A table controller whose row count follows the names vector, and which records each selected row
// index in picked.
class Rows : public ui::TableViewController {
  public:
    std::vector<std::string> names{"a", "b", "c"};
    std::vector<int> picked;
    // Registers the "Cell" identifier when the view loads, so cellForRowAtIndexPath can dequeue
    // it.
    void viewDidLoad() override { tableView()->registerClass("Cell"); }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(names.size()); }
    ui::TableViewCellRef cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCell("Cell", path);
        // The row indexes into names; the table asks only for rows below the count that
        // numberOfRowsInSection returns.
        cell->textLabel()->setText(names[static_cast<std::size_t>(path.row)]);
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override { picked.push_back(path.row); }
};

TEST_F(ViewControllerTest, table_rows_are_44_points_reuse_cells_and_report_picks) {
    auto rows = std::make_shared<Rows>();
    auto table = rows->tableView();
    table->reloadData();
    ASSERT_EQ(table->visibleCells().size(), 3u);
    // Rows are 44 points tall and as wide as the screen, so row 2 starts at y = 2 x 44 = 88.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame(), cg::Rect::make(0, 88, 390, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "b");
    const auto before = table->visibleCells();
    // Shrinking to one row and reloading reuses one of the three earlier cells for the remaining
    // row instead of creating a new one.
    rows->names = {"x"};
    table->reloadData();
    ASSERT_EQ(table->visibleCells().size(), 1u);
    EXPECT_EQ(table->visibleCells().front()->textLabel()->text(), "x");
    EXPECT_NE(std::find(before.begin(), before.end(), table->visibleCells().front()), before.end());  // reused

    EXPECT_TRUE(ui::ControlDriver::selectRow(*table, {0, 0}));
    // Row 1 no longer exists after the shrink, so this selection is refused and does not reach
    // didSelectRowAtIndexPath.
    EXPECT_FALSE(ui::ControlDriver::selectRow(*table, {0, 1}));  // no such row
    table->setHidden(true);
    EXPECT_FALSE(ui::ControlDriver::selectRow(*table, {0, 0}));
    EXPECT_EQ(rows->picked, std::vector<int>{0});

    ns::LogCapture capture;
    // An identifier that was never registered still yields a cell, but logs exactly one line.
    EXPECT_NE(table->dequeueReusableCell("Unknown", {0, 0}), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

// A tap reaches the action only when the button is enabled, no ancestor is hidden, and the button
// takes touches; each of those blocks the tap on its own.
TEST_F(ViewControllerTest, buttons_act_only_when_enabled_and_touchable) {
    auto parent = std::make_shared<ui::View>();
    auto button = std::make_shared<ui::Button>();
    parent->addSubview(button);
    int taps = 0;
    button->setAction([&] { ++taps; });
    EXPECT_TRUE(ui::ControlDriver::tapButton(*button));
    button->setEnabled(false);
    EXPECT_FALSE(ui::ControlDriver::tapButton(*button));
    button->setEnabled(true);
    parent->setHidden(true);
    EXPECT_FALSE(ui::ControlDriver::tapButton(*button));
    parent->setHidden(false);
    button->setUserInteractionEnabled(false);
    EXPECT_FALSE(ui::ControlDriver::tapButton(*button));
    EXPECT_EQ(taps, 1);
}

}  // namespace
