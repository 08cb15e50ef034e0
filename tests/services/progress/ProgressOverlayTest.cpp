/*
 * Checks ProgressOverlay, a static overlay shown over the key window. show adds one full-window
 * view with optional text and a flag that sets whether the view takes touches, repeated shows
 * reuse that view, and dismiss removes it. With no key window, show only records its state and
 * logs one line. The fixture makes a 390 x 844 window key before each test and clears the overlay
 * and the key window afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Log.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "services/progress/ProgressOverlay.hpp"

namespace {

class ProgressOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override { window->makeKeyAndVisible(); }
    void TearDown() override {
        wyvo::ProgressOverlay::resetForTesting();
        ui::Window::resetKeyWindowForTesting();
    }
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(cg::Rect::make(0, 0, 390, 844));
};

TEST_F(ProgressOverlayTest, shows_on_the_key_window_with_its_text_and_goes_with_one_dismiss) {
    // With true as the second argument, the view does not take touches.
    wyvo::ProgressOverlay::show("Fetching Token!", true);
    ASSERT_TRUE(wyvo::ProgressOverlay::isShowing());
    EXPECT_EQ(wyvo::ProgressOverlay::text(), "Fetching Token!");
    const auto view = wyvo::ProgressOverlay::view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->superview(), window);
    EXPECT_EQ(view->frame(), window->bounds());
    EXPECT_FALSE(view->isUserInteractionEnabled());  // touches pass through
    EXPECT_EQ(view->textLabel()->text(), "Fetching Token!");
    // The box is centred horizontally: 390 / 2 = 195.
    EXPECT_NEAR(view->box()->frame().midX(), 195, 1e-9);

    // Showing again with no text and false hides the label and makes the view take touches, all on
    // the same view.
    wyvo::ProgressOverlay::show(std::nullopt, false);
    EXPECT_EQ(wyvo::ProgressOverlay::text(), std::nullopt);
    EXPECT_TRUE(view->textLabel()->isHidden());
    EXPECT_TRUE(view->isUserInteractionEnabled());
    EXPECT_EQ(window->subviews().size(), 1u);  // one overlay however often shown

    wyvo::ProgressOverlay::dismiss();
    EXPECT_FALSE(wyvo::ProgressOverlay::isShowing());
    // After dismiss, view() returns nullptr and the overlay is gone from the window.
    EXPECT_EQ(wyvo::ProgressOverlay::view(), nullptr);
    EXPECT_TRUE(window->subviews().empty());
}

TEST_F(ProgressOverlayTest, without_a_key_window_it_shows_in_state_only_and_says_so) {
    ui::Window::resetKeyWindowForTesting();
    ns::LogCapture capture;
    // show is called with the text alone, and there is no window to attach a view to.
    wyvo::ProgressOverlay::show("Loading");
    EXPECT_TRUE(wyvo::ProgressOverlay::isShowing());
    EXPECT_EQ(wyvo::ProgressOverlay::view(), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
