/*
 * Checks that sendAction calls the action synchronously with the recogniser itself, only while it
 * is enabled and harmlessly when none is set, and that failure requirements and delegates expire
 * once their owners release them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/GestureRecognizer.hpp"

namespace {

TEST(GestureRecognizerTest, the_action_runs_only_while_enabled_and_sees_the_recogniser_state) {
    int calls = 0;
    ui::GestureRecognizerState seen = ui::GestureRecognizerState::possible;
    auto rotation = std::make_shared<ui::RotationGestureRecognizer>([&](ui::GestureRecognizer& r) {
        ++calls;
        seen = r.state();
        static_cast<ui::RotationGestureRecognizer&>(r).setRotation(0);
    });
    rotation->setState(ui::GestureRecognizerState::changed);
    rotation->setRotation(0.5);
    rotation->sendAction();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, ui::GestureRecognizerState::changed);
    // The handler's reset is already visible here, so the action ran inside sendAction.
    EXPECT_EQ(rotation->rotation(), 0);

    rotation->setEnabled(false);
    rotation->sendAction();
    EXPECT_EQ(calls, 1);

    ui::PanGestureRecognizer withoutAction;
    withoutAction.sendAction();  // nothing to call: no crash
    EXPECT_FALSE(withoutAction.hasAction());
}

TEST(GestureRecognizerTest, failure_requirements_and_delegates_are_held_weakly) {
    auto single = std::make_shared<ui::TapGestureRecognizer>();
    {
        auto twice = std::make_shared<ui::TapGestureRecognizer>();
        twice->numberOfTapsRequired = 2;
        single->requireGestureRecognizerToFail(twice);
        EXPECT_EQ(single->failureRequirement(), twice);
        auto delegate = std::make_shared<ui::GestureRecognizerDelegate>();
        single->setDelegate(delegate);
        // The base delegate refuses simultaneous recognition.
        EXPECT_FALSE(single->delegate()->shouldRecognizeSimultaneouslyWithGestureRecognizer(*single, *twice));
    }
    // Both owners went out of scope above, so the weak references have expired.
    EXPECT_EQ(single->failureRequirement(), nullptr);
    EXPECT_EQ(single->delegate(), nullptr);
    EXPECT_EQ(single->numberOfTapsRequired, 1);
    EXPECT_EQ(ui::LongPressGestureRecognizer().minimumPressDuration, 0.5);
}

}  // namespace
