/*
 * Tests the view animation block. Setters called inside a block change the view's model value at
 * once and add one basic animation per changed key path to the view's layer, from the old value to
 * the new one. Each block is recorded in a history with its duration, delay, options, spring
 * settings and key paths, in the order the blocks end. Completion handlers are driven by the main
 * run loop on a manual clock, so the tests advance time to see when they fire and whether they
 * report that the animation finished.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace {

using ::testing::ElementsAre;

// Every test gets a fresh main run loop bound to its own manual clock and an empty animation
// history, and both are reset again afterwards.
class ViewAnimationTest : public ::testing::Test {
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

// Returns null both when no animation is stored under the key and when the stored one is not a
// basic animation, so callers assert non-null first.
const ca::BasicAnimation* basic(const ui::View& view, const std::string& key) {
    return dynamic_cast<const ca::BasicAnimation*>(view.layer()->animationForKey(key).get());
}

TEST_F(ViewAnimationTest, a_block_changes_the_model_at_once_and_records_layer_animations) {
    auto view = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
    std::optional<bool> finished;
    ui::View::animateWithDuration(
        0.5, 0.25, ui::ViewAnimationOptions::curveLinear | ui::ViewAnimationOptions::allowUserInteraction,
        [&] {
            EXPECT_NE(ui::ViewAnimation::current(), nullptr);
            view->setCenter({20, 30});
            view->setTransform(cg::AffineTransform::makeScale(2, 2));
            view->setAlpha(0.5);
            view->setAlpha(0.5);  // no change: nothing recorded
        },
        [&](bool f) { finished = f; });

    EXPECT_EQ(ui::ViewAnimation::current(), nullptr);
    EXPECT_EQ(view->center(), (cg::Point{20, 30}));
    const auto* position = basic(*view, "position");
    ASSERT_NE(position, nullptr);
    // The view was made with frame (0, 0, 10, 10), so its centre before the change, (5, 5), is the
    // from value.
    EXPECT_EQ(std::get<cg::Point>(position->fromValue), (cg::Point{5, 5}));
    EXPECT_EQ(std::get<cg::Point>(position->toValue), (cg::Point{20, 30}));
    EXPECT_EQ(position->duration, 0.5);
    EXPECT_EQ(position->timingFunction, ca::TimingFunction::linear);
    const auto* transform = basic(*view, "transform");
    ASSERT_NE(transform, nullptr);
    // The 2D scale is stored on the layer as a 3D transform whose z scale is 1.
    EXPECT_EQ(std::get<ca::Transform3D>(transform->toValue), ca::Transform3D::makeScale(2, 2, 1));
    EXPECT_EQ(std::get<double>(basic(*view, "opacity")->toValue), 0.5);

    const auto history = ui::ViewAnimation::history();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].duration, 0.5);
    EXPECT_EQ(history[0].delay, 0.25);
    EXPECT_TRUE(ui::hasOption(history[0].options, ui::ViewAnimationOptions::allowUserInteraction));
    EXPECT_EQ(ui::curveOf(history[0].options), ui::ViewAnimationOptions::curveLinear);
    EXPECT_FALSE(history[0].spring);
    // Key paths follow the order of the setter calls; the second setAlpha(0.5) added no second
    // opacity entry.
    EXPECT_THAT(history[0].keyPaths, ElementsAre("position", "transform", "opacity"));

    // At 0.5 s the layer animations are already gone, but the completion also waits for the 0.25 s
    // delay, so it fires only at 0.75 s.
    ns::RunLoop::main().advance(0.5);
    EXPECT_FALSE(finished.has_value());  // the delay counts too
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    ns::RunLoop::main().advance(0.25);
    EXPECT_EQ(finished, true);
}

TEST_F(ViewAnimationTest, spring_blocks_zero_durations_and_interruptions) {
    auto view = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));

    bool springDone = false;
    ui::View::animateWithDuration(
        0.55, 0, 1.0, 0.6, ui::ViewAnimationOptions::allowUserInteraction,
        [&] { view->setFrame(cg::Rect::make(0, 0, 20, 20)); }, [&](bool) { springDone = true; });
    // back() is this spring block's entry, since history keeps the blocks in the order they ended.
    const auto spring = ui::ViewAnimation::history().back();
    EXPECT_TRUE(spring.spring);
    EXPECT_EQ(spring.springDamping, 1.0);
    EXPECT_EQ(spring.springVelocity, 0.6);
    // A frame change is recorded as two key paths, position and bounds, not as a single frame
    // animation.
    EXPECT_THAT(spring.keyPaths, ElementsAre("position", "bounds"));
    ns::RunLoop::main().advance(0.55);
    EXPECT_TRUE(springDone);

    // No duration: no layer animation, completion on the next turn.
    std::optional<bool> instant;
    // Zero duration: the change is applied without any layer animation, and the completion is
    // queued rather than called inside animateWithDuration.
    ui::View::animateWithDuration(
        0,
        [&] {
            view->setCenter({1, 1});
        },
        [&](bool f) { instant = f; });
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    EXPECT_FALSE(instant.has_value());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(instant, true);

    // Removing the animations before their end reports finished = false.
    std::optional<bool> interrupted;
    ui::View::animateWithDuration(
        1,
        [&] {
            view->setCenter({9, 9});
        },
        [&](bool f) { interrupted = f; });
    // Removing the animations before the 1 s mark is what makes the completion report false once
    // the clock reaches it.
    view->layer()->removeAllAnimations();
    ns::RunLoop::main().advance(1);
    EXPECT_EQ(interrupted, false);

    // Outside a block nothing is recorded.
    view->setCenter({0, 0});
    EXPECT_TRUE(view->layer()->animationKeys().empty());
}

TEST_F(ViewAnimationTest, an_inner_block_takes_the_enclosing_duration_whatever_its_own) {
    auto view = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
    // The three inner durations are shorter than, zero, and longer than the enclosing 1.0 s; all
    // three must be overridden.
    for (double inner : {0.0, 0.3, 5.0}) {
        SCOPED_TRACE(inner);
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
        // The completion is tied to the outer 1.0 s, so it must still be pending after 0.99 s and
        // run after the last 0.01 s.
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
