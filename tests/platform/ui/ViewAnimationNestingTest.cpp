/*
 * Checks that an animation block opened inside another block takes the outer block's duration,
 * whatever duration it asks for itself. It also checks that a zero-second block with no enclosing
 * block leaves no layer animation. Each test starts the main run loop on a fresh manual clock and
 * clears the animation history, so time moves only when the test advances it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace {

class ViewAnimationNestingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ui::ViewAnimation::resetForTesting();
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
    }
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
};

TEST_F(ViewAnimationNestingTest, an_inner_block_takes_the_enclosing_duration_whatever_its_own) {
    auto view = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
    for (double inner : {0.0, 0.3, 5.0}) {
        SCOPED_TRACE(inner);
        // Each case clears the history and the earlier rotation so that it sees exactly its own
        // two blocks: inner first, then outer.
        ui::ViewAnimation::resetForTesting();
        view->layer()->removeAllAnimations();
        std::optional<bool> innerDone;
        ui::View::animateWithDuration(1.0, [&] {
            ui::View::animateWithDuration(
                inner, [&] { view->setTransform(cg::AffineTransform::makeRotation(inner + 1)); },
                [&](bool f) { innerDone = f; });
            view->setAlpha(inner / 10);
        });
        const auto* rotation =
            dynamic_cast<const ca::BasicAnimation*>(view->layer()->animationForKey("transform").get());
        ASSERT_NE(rotation, nullptr);
        EXPECT_EQ(rotation->duration, 1.0);
        const auto history = ui::ViewAnimation::history();
        ASSERT_EQ(history.size(), 2u);  // the inner block ends first
        EXPECT_EQ(history[0].duration, 1.0);
        EXPECT_EQ(history[0].keyPaths, std::vector<std::string>{"transform"});
        EXPECT_EQ(history[1].keyPaths, std::vector<std::string>{"opacity"});
        // The inner block asked for 0, 0.3 or 5 seconds, but its completion is bound to the outer
        // 1.0 s. It must not fire at 0.99 s and must fire once the clock reaches 1.0 s.
        ns::RunLoop::main().advance(0.99);
        EXPECT_FALSE(innerDone.has_value());
        ns::RunLoop::main().advance(0.01);
        EXPECT_EQ(innerDone, true);
    }
    // Outside any block a 0-s block still animates nothing.
    ui::ViewAnimation::resetForTesting();
    view->layer()->removeAllAnimations();
    ui::View::animateWithDuration(0, [&] { view->setAlpha(1); });
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

}  // namespace
