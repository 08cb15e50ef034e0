/*
 * Drives synthetic taps, long presses, pans and rotations through GestureDriver onto a window-less
 * view and checks what its recognisers report. The fixture resets the main run loop and gives it a
 * manual clock at 0, so clock->now() shows how much time each driver call let pass. attach puts a
 * recogniser on outer whose action logs its state as an integer, the clock time and the touch
 * location converted into inner, which sits at (100, 100) turned a quarter turn and doubled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/View.hpp"

namespace {

using State = ui::GestureRecognizerState;

// A delegate that allows any pair of recognisers to act at once; the last test sets it on one of
// two pans.
struct Simultaneous : ui::GestureRecognizerDelegate {
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                            ui::GestureRecognizer&) override {
        return true;
    }
};

class GestureDriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        // A window-less tree: outer → inner, the inner view zoomed by 2 and turned a quarter turn.
        outer->addSubview(inner);
        inner->setTransform(cg::AffineTransform::makeRotation(std::numbers::pi / 2).scale(2, 2));
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    // A recogniser on `outer` that records "<name> <state> @<time> (x, y in inner)".
    template <class R>
    std::shared_ptr<R> attach(const std::string& name) {
        auto r = std::make_shared<R>([this, name](ui::GestureRecognizer& g) {
            const cg::Point p = g.locationInView(inner.get());
            char text[96];
            // Rounding to three decimals hides floating-point noise from the rotation, and adding
            // 0.0 turns −0 into 0 so the text never shows −0.
            std::snprintf(text, sizeof text, "%s %d @%g (%g, %g)", name.c_str(), static_cast<int>(g.state()),
                          clock->now(), std::round(p.x * 1000) / 1000 + 0.0,
                          std::round(p.y * 1000) / 1000 + 0.0);
            events.push_back(text);
        });
        outer->addGestureRecognizer(r);
        return r;
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(0);
    std::shared_ptr<ui::View> outer = std::make_shared<ui::View>(cg::Rect::make(0, 0, 400, 400));
    std::shared_ptr<ui::View> inner = std::make_shared<ui::View>(cg::Rect::make(100, 100, 100, 100));
    std::vector<std::string> events;
};

TEST_F(GestureDriverTest, taps_respect_tap_counts_failure_requirements_and_the_enabled_flag) {
    auto single = attach<ui::TapGestureRecognizer>("single");
    auto twice = attach<ui::TapGestureRecognizer>("double");
    twice->numberOfTapsRequired = 2;
    // With this requirement the single tap waits for the double tap to fail, so a double tap logs
    // only double; once twice is disabled it no longer holds single back.
    single->requireGestureRecognizerToFail(twice);
    // The press never reports here: these taps take no clock time, below its minimum press
    // duration.
    auto press = attach<ui::LongPressGestureRecognizer>("press");

    // The inner view's middle (150, 150) is its bounds point (50, 50); 20 points right on screen is
    // 10 points down in the turned, doubled view.
    ui::GestureDriver::tap(*outer, {170, 150});
    ui::GestureDriver::doubleTap(*outer, {170, 150});
    twice->setEnabled(false);  // nothing to wait for: two single taps
    ui::GestureDriver::doubleTap(*outer, {170, 150});
    EXPECT_EQ(events, (std::vector<std::string>{"single 3 @0 (50, 40)", "double 3 @0 (50, 40)",
                                                "single 3 @0 (50, 40)", "single 3 @0 (50, 40)"}));
    EXPECT_EQ(single->state(), State::possible);
    EXPECT_EQ(clock->now(), 0);
}

TEST_F(GestureDriverTest, a_long_press_begins_at_its_minimum_and_ends_when_lifted) {
    attach<ui::TapGestureRecognizer>("tap");
    auto press = attach<ui::LongPressGestureRecognizer>("press");
    press->minimumPressDuration = 2.0;
    struct Case {
        double duration;
        std::vector<std::string> expected;
    } cases[] = {
        {1.5, {}},
        {2.0, {"press 1 @2 (50, 50)", "press 3 @2 (50, 50)"}},
        {3.0, {"press 1 @2 (50, 50)", "press 3 @3 (50, 50)"}},
    };
    for (const Case& c : cases) {
        events.clear();
        clock->set(0);
        // longPress advances the clock by the whole duration, so each case restarts from 0; 1.5 s
        // never reaches the 2 s minimum, at 2 s the press begins and ends together, and at 3 s it
        // begins at 2 and ends at 3.
        ui::GestureDriver::longPress(*outer, {150, 150}, c.duration);
        EXPECT_EQ(events, c.expected) << c.duration;
        EXPECT_EQ(clock->now(), c.duration);
    }
}

TEST_F(GestureDriverTest, a_pan_reports_translation_and_velocity_in_any_view) {
    auto pan = attach<ui::PanGestureRecognizer>("pan");
    std::vector<cg::Vector> translations, velocities;
    pan->setAction([&](ui::GestureRecognizer& g) {
        auto& p = static_cast<ui::PanGestureRecognizer&>(g);
        events.push_back(std::to_string(static_cast<int>(p.state())));
        translations.push_back(p.translationInView(inner.get()));
        velocities.push_back(p.velocityInView(nullptr));
        // On the first changed call the translation is reset, so later reports count only from
        // there.
        if (p.state() == State::changed && translations.size() == 2) p.setTranslation({0, 0}, nullptr);
    });
    ui::GestureDriver::pan(*outer, {{150, 150}, {160, 150}, {160, 170}}, 0.5);
    EXPECT_EQ(events, (std::vector<std::string>{"1", "2", "2", "3"}));
    auto near = [](cg::Vector a, cg::Vector b) {
        return std::abs(a.dx - b.dx) < 1e-9 && std::abs(a.dy - b.dy) < 1e-9;
    };
    // In the inner view a move right is a move down at half the length; the reset drops the first move.
    const std::vector<cg::Vector> expectedTranslations{{0, 0}, {0, -5}, {10, 0}, {10, 0}};
    // With no view the velocity stays in touch coordinates: 10 points in one 0.5 s step is 20 per
    // second, 20 points is 40, and the two steps make the 1.0 s the clock shows.
    const std::vector<cg::Vector> expectedVelocities{{0, 0}, {20, 0}, {0, 40}, {0, 40}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(translations[i], expectedTranslations[i])) << i;
        EXPECT_TRUE(near(velocities[i], expectedVelocities[i])) << i;
    }
    EXPECT_EQ(clock->now(), 1.0);

    events.clear();
    ui::GestureDriver::pan(*outer, {{1, 1}});  // no move, no pan
    EXPECT_TRUE(events.empty());
}

TEST_F(GestureDriverTest, rotations_add_each_step_to_what_the_handler_left) {
    auto rotation = attach<ui::RotationGestureRecognizer>("rotation");
    std::vector<double> seen;
    rotation->setAction([&](ui::GestureRecognizer& g) {
        auto& r = static_cast<ui::RotationGestureRecognizer&>(g);
        seen.push_back(r.rotation());
        if (r.state() == State::changed) r.setRotation(0);  // as a handler that applies each step does
    });
    // The list holds angles, and each step adds its difference from the previous angle to whatever
    // rotation the handler left: 0.1, then 0.3 − 0.1 = 0.2, then 0.25 − 0.3 = −0.05; the end
    // reports 0 because the handler reset it.
    ui::GestureDriver::rotate(*outer, {150, 150}, {0.1, 0.3, 0.25});
    ASSERT_EQ(seen.size(), 5u);
    const double expected[] = {0, 0.1, 0.2, -0.05, 0};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(seen[i], expected[i], 1e-12) << i;
    // The velocity equals the last step, −0.05, times 60.
    EXPECT_NEAR(rotation->velocity(), -0.05 * 60, 1e-9);
}

TEST_F(GestureDriverTest, recognisers_of_one_kind_act_together_only_when_a_delegate_allows_it) {
    auto first = attach<ui::PanGestureRecognizer>("first");
    auto second = attach<ui::PanGestureRecognizer>("second");
    // Two points start a pan even without movement; without a delegate only the first recogniser
    // acts, logging three events.
    ui::GestureDriver::pan(*outer, {{150, 150}, {150, 150}});
    EXPECT_EQ(events.size(), 3u);
    EXPECT_EQ(events.front().rfind("first", 0), 0u);

    events.clear();
    auto delegate = std::make_shared<Simultaneous>();
    second->setDelegate(delegate);
    ui::GestureDriver::pan(*outer, {{150, 150}, {150, 150}});
    // A delegate on just one of the two is enough for both pans to act, doubling the log.
    EXPECT_EQ(events.size(), 6u);

    events.clear();
    outer->removeGestureRecognizer(first);
    outer->removeGestureRecognizer(second);
    inner->addGestureRecognizer(second);
    EXPECT_EQ(second->view(), inner);
    ui::GestureDriver::pan(*outer, {{150, 150}, {150, 150}});  // no longer on the driven view
    EXPECT_TRUE(events.empty());
}

}  // namespace
