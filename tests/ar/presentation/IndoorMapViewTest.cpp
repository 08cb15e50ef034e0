/*
 * Tests the bottom map panel on a 390 by 800 root: its layout, and how device pitch sampled from
 * the motion device chooses between a medium height of 0.45 of the superview (360) and a large one
 * of 0.85 (680). It also covers how dragging the top strip moves the height and snaps it on
 * release, and how map pans and the focus button toggle auto-focus. Motion samples and animations
 * run on a manual clock and a recorded animation history, both reset around each test, and a
 * fixed-advance text measurer keeps label sizes independent of fonts. makePanel builds the panel
 * over the shared map view and lays out the root before any frame is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ar/common/Helpers.hpp"
#include "ar/presentation/IndoorMapView.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/motion/MotionDevice.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/ImageNamed.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace {

using wyvo::IndoorMapView;
using Detents = IndoorMapView::Detents;

// Lets a second recogniser on the strip watch the panel's drags.
class DragWatcher : public ui::GestureRecognizerDelegate {
  public:
    // Answering yes lets the test's own pan recogniser on the strip fire alongside the panel's, so
    // drag() can watch each move.
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }
};

class IndoorMapViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        cm::MotionDevice::shared().resetForTesting();
        ui::ViewAnimation::resetForTesting();
        // A fixed-advance measurer keeps text sizing independent of installed fonts; TearDown puts
        // the default back.
        ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
    }
    void TearDown() override {
        panel.reset();
        root.reset();
        ui::TextMeasurer::setDefaultMeasurer(nullptr);
        ui::ViewAnimation::resetForTesting();
        cm::MotionDevice::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }

    std::shared_ptr<IndoorMapView> makePanel() {
        // Passing root makes the panel add itself there, and layoutIfNeeded settles the frames the
        // tests compare.
        panel = IndoorMapView::make(map, root);
        root->layoutIfNeeded();
        return panel;
    }
    // The device held at `degrees` of pitch for one posture sample.
    void sampleAt(double degrees) {
        // Pitch goes in as radians, and advancing by the update interval delivers a sample to the
        // panel.
        cm::MotionDevice::shared().setAttitude({wyvo::Helpers::toRadians(degrees), 0, 0});
        ns::RunLoop::main().advance(IndoorMapView::kMotionUpdateInterval);
    }
    double height() const { return panel->frame().height(); }
    static std::size_t animations() { return ui::ViewAnimation::history().size(); }
    // Drags the strip from its middle through the given vertical offsets; returns the heights seen during
    // the drag.
    std::vector<double> drag(const std::vector<double>& offsets) {
        auto watcher = std::make_shared<DragWatcher>();
        std::vector<double> during;
        auto watch = std::make_shared<ui::PanGestureRecognizer>([&](ui::GestureRecognizer& r) {
            if (r.state() != ui::GestureRecognizerState::changed) return;
            during.push_back(height());
            // A panel with no superview has no height constraint, so 0 is recorded then.
            lastConstant = panel->heightConstraint() ? panel->heightConstraint()->constant() : 0;
        });
        watch->setDelegate(watcher);
        panel->topView()->addGestureRecognizer(watch);
        std::vector<cg::Point> points{{195, 25}};
        for (double dy : offsets) points.push_back({195, 25 + dy});
        ui::GestureDriver::pan(*panel->topView(), points);
        // Removing the watcher keeps later drags and the recogniser-count checks unaffected.
        panel->topView()->removeGestureRecognizer(watch);
        return during;
    }

    double lastConstant = 0;  // the height constraint's constant at the last move of a drag
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    // The root is 800 high, so medium is 360 and large is 680.
    ui::ViewRef root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 390, 800));
    ui::ViewRef map = std::make_shared<ui::View>();
    std::shared_ptr<IndoorMapView> panel;
};

TEST_F(IndoorMapViewTest, detents_and_their_raw_values) {
    EXPECT_EQ(IndoorMapView::rawValue(Detents::small), 0.25);
    EXPECT_EQ(IndoorMapView::rawValue(Detents::medium), 0.45);
    EXPECT_EQ(IndoorMapView::rawValue(Detents::large), 0.85);
    EXPECT_EQ(IndoorMapView::detents(0.25), Detents::small);
    EXPECT_EQ(IndoorMapView::detents(0.45), Detents::medium);
    EXPECT_EQ(IndoorMapView::detents(0.85), Detents::large);
    // Only the exact raw values map back. Anything else gives nullopt, including a value a hair
    // off 0.45, a negative, a percentage or NaN.
    for (double other : {0.5, 0.0, 0.4500000001, -0.45, 45.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(IndoorMapView::detents(other), std::nullopt) << other;
}

TEST_F(IndoorMapViewTest, the_panel_sits_at_the_bottom_with_its_parts_stacked) {
    makePanel();
    EXPECT_EQ(panel->superview(), root);
    EXPECT_EQ(root->subviews().back(), panel);
    // The panel is anchored to the bottom, so at the medium height its top is at 800 − 360 = 440.
    EXPECT_EQ(panel->frame(), cg::Rect::make(0, 440, 390, 360));
    EXPECT_FALSE(panel->translatesAutoresizingMaskIntoConstraints());
    ASSERT_TRUE(panel->heightConstraint());
    EXPECT_EQ(panel->heightConstraint()->constant(), 360);
    EXPECT_EQ(panel->indoorMapViewDetent(), Detents::medium);
    EXPECT_EQ(panel->layer()->cornerRadius(), 22);
    EXPECT_TRUE(panel->layer()->masksToBounds());
    EXPECT_TRUE(panel->onMapPanned());
    EXPECT_FALSE(panel->shouldAutoFocus());

    // Bottom to top: map, banner, strip, button.
    const auto& button = panel->autoFocusButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(panel->subviews(), (std::vector<ui::ViewRef>{map, panel->navigationInstructionView(), panel->topView(), button}));
    EXPECT_EQ(panel->mapView(), map);
    EXPECT_EQ(map->frame(), cg::Rect::make(0, 0, 390, 360));

    const auto& banner = panel->navigationInstructionView();
    EXPECT_EQ(banner->frame(), cg::Rect::make(0, 0, 390, 100));
    EXPECT_TRUE(banner->isHidden());
    EXPECT_TRUE(banner->isUserInteractionEnabled());

    const auto& strip = panel->topView();
    EXPECT_EQ(strip->frame(), cg::Rect::make(0, 0, 390, 50));
    EXPECT_EQ(strip->backgroundColor(), ui::Color::clear());
    EXPECT_TRUE(strip->isUserInteractionEnabled());
    EXPECT_EQ(strip->subviews(), (std::vector<ui::ViewRef>{panel->topDarkLine()}));
    const auto& line = panel->topDarkLine();
    // The line is centred: (390 − 58.5) / 2 = 165.75 from the left and 12 down the strip.
    EXPECT_EQ(line->frame(), cg::Rect::make((390 - 58.5) / 2, 12, 58.5, 6));
    EXPECT_EQ(line->backgroundColor(), ui::Color::darkGray());
    EXPECT_EQ(line->layer()->cornerRadius(), 3);

    // The button sits 16 in from the right edge (x = 324), directly below the 50-point strip.
    EXPECT_EQ(button->frame(), cg::Rect::make(390 - 16 - 50, 50, 50, 50));
    EXPECT_TRUE(button->isHidden());
    ASSERT_TRUE(button->image());  // the "scope" symbol
    EXPECT_EQ(ui::imageSize(*button->image()), ui::imageSize(*ui::systemImageNamed("scope")));
    EXPECT_EQ(button->backgroundColor(), ui::Color::white());
    const auto& layer = *button->layer();
    EXPECT_EQ(layer.cornerRadius(), 8);
    EXPECT_EQ(layer.borderWidth(), 1);
    EXPECT_EQ(layer.borderColor(), ca::Color::black());
    EXPECT_EQ(layer.shadowColor(), ca::Color::black());
    EXPECT_FLOAT_EQ(layer.shadowOpacity(), 0.5f);
    EXPECT_EQ(layer.shadowOffset(), (cg::Size{0, 2}));
    EXPECT_EQ(layer.shadowRadius(), 4);
    EXPECT_FALSE(layer.masksToBounds());

    // The pan recogniser sits on the strip only.
    ASSERT_EQ(strip->gestureRecognizers().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::PanGestureRecognizer>(strip->gestureRecognizers()[0]));
    EXPECT_TRUE(panel->gestureRecognizers().empty());
    EXPECT_TRUE(map->gestureRecognizers().empty());
}

TEST_F(IndoorMapViewTest, posture_chooses_the_height_and_animates_only_changes) {
    makePanel();
    struct Step {
        double degrees;
        Detents detent;
        double height;
        std::size_t animations;  // in the history so far
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Above 40 degrees counts as upright and gives medium; 40 or less, or NaN, counts as tilted
    // and gives large. A sample that leaves the detent unchanged adds no animation, so the count
    // grows only at the switches.
    const Step steps[] = {
        {90, Detents::medium, 360, 0},     // upright at the start: no change
        {70, Detents::medium, 360, 0},
        {40, Detents::large, 680, 1},      // 40 or less: tilted
        {10, Detents::large, 680, 1},      // the same side again: nothing
        {40.01, Detents::medium, 360, 2},  // above 40: upright
        {nan, Detents::large, 680, 3},     // not a number: tilted
        {-20, Detents::large, 680, 3},
        {89, Detents::medium, 360, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.degrees);
        sampleAt(step.degrees);
        EXPECT_EQ(panel->indoorMapViewDetent(), step.detent);
        EXPECT_EQ(panel->heightConstraint()->constant(), step.height);
        EXPECT_EQ(height(), step.height) << "the frame changes at once";
        EXPECT_EQ(panel->frame().maxY(), 800);
        EXPECT_EQ(animations(), step.animations);
    }
    for (const auto& record : ui::ViewAnimation::history()) {
        EXPECT_EQ(record.duration, 0.3);
        EXPECT_FALSE(record.keyPaths.empty());
    }
    // The layer carries a bounds animation while the frame already holds the new value.
    EXPECT_NE(panel->layer()->animationForKey("bounds"), nullptr);
}

TEST_F(IndoorMapViewTest, failed_or_empty_motion_updates_are_ignored) {
    makePanel();
    // Failed samples leave the detent and height as they were; once the failure clears, the same
    // 10-degree pitch makes the panel large.
    cm::MotionDevice::shared().setFailure(ns::Error{"CMErrorDomain", 102, "no motion"});
    sampleAt(10);
    sampleAt(10);
    EXPECT_EQ(panel->indoorMapViewDetent(), Detents::medium);
    EXPECT_EQ(height(), 360);
    cm::MotionDevice::shared().setFailure(std::nullopt);
    sampleAt(10);
    EXPECT_EQ(panel->indoorMapViewDetent(), Detents::large);
}

TEST_F(IndoorMapViewTest, drags_move_the_height_unbounded_and_snap_on_release) {
    struct Case {
        std::vector<double> offsets;  // finger positions below the start, one per move
        std::vector<double> during;   // the panel's heights after each move
        double constant;              // the height constraint's constant at the last move
        double released;              // the height after the release
    };
    // During a drag the height is 360 minus the finger's offset. On release it snaps to large when
    // above half the root (400) and to medium otherwise, so exactly 400 goes to 360.
    const Case cases[] = {
        {{-50, -100}, {410, 460}, 460, 680},    // more than half of 800: 0.85
        {{-40}, {400}, 400, 360},               // exactly half: 0.45
        {{30}, {330}, 330, 360},
        {{-1200}, {1560}, 1560, 680},           // past the superview, unbounded until release
        {{200, 500}, {160, 0}, -140, 360},      // below zero: drawn as 0, the constant kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.during.back());
        // Each case starts afresh with a new clock, animation history, root and panel, so the
        // single recorded animation belongs to this release.
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ui::ViewAnimation::resetForTesting();
        root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 390, 800));
        makePanel();
        const auto during = drag(c.offsets);
        EXPECT_EQ(during, c.during);
        EXPECT_EQ(lastConstant, c.constant);
        EXPECT_EQ(height(), c.released);
        EXPECT_EQ(panel->heightConstraint()->constant(), c.released);
        EXPECT_EQ(panel->frame().maxY(), 800);
        ASSERT_EQ(animations(), 1u) << "only the release animates";
        EXPECT_EQ(ui::ViewAnimation::history()[0].duration, 0.3);
        EXPECT_EQ(panel->indoorMapViewDetent(), Detents::medium) << "a drag leaves the detent alone";
        // Lets the release animation run out before the next case replaces the panel.
        ns::RunLoop::main().advance(0.3);
    }
}

TEST_F(IndoorMapViewTest, after_a_drag_only_a_change_of_posture_moves_the_panel) {
    makePanel();
    // The drag snaps to 680 but leaves the detent medium, so the upright samples match it and
    // change nothing.
    EXPECT_EQ(drag({-100}), (std::vector<double>{460}));
    EXPECT_EQ(height(), 680);
    const auto afterDrag = animations();
    sampleAt(80);
    sampleAt(85);
    EXPECT_EQ(height(), 680) << "still medium: upright samples change nothing";
    EXPECT_EQ(animations(), afterDrag);
    // Tilting switches to large and animates even though the height is already 680; going upright
    // again brings it back to 360.
    sampleAt(30);
    EXPECT_EQ(panel->indoorMapViewDetent(), Detents::large);
    EXPECT_EQ(height(), 680);
    EXPECT_EQ(animations(), afterDrag + 1);
    sampleAt(60);
    EXPECT_EQ(height(), 360);
    EXPECT_EQ(animations(), afterDrag + 2);
}

TEST_F(IndoorMapViewTest, only_the_strip_drags_the_panel) {
    makePanel();
    auto mapPan = std::make_shared<ui::PanGestureRecognizer>();
    map->addGestureRecognizer(mapPan);  // the map's own gestures
    // Pans on the map, the panel body and the banner cause no height change; only the strip's
    // recogniser moves the panel.
    ui::GestureDriver::pan(*map, {{195, 200}, {195, 100}});
    ui::GestureDriver::pan(*panel, {{195, 200}, {195, 100}});
    ui::GestureDriver::pan(*panel->navigationInstructionView(), {{195, 80}, {195, 0}});
    EXPECT_EQ(height(), 360);
    EXPECT_EQ(animations(), 0u);
}

TEST_F(IndoorMapViewTest, panning_the_map_and_pressing_the_button_toggle_auto_focus) {
    makePanel();
    const auto button = panel->autoFocusButton();
    // Without a listener neither fails.
    panel->onMapPanned()();
    // A pan reveals the button, and tapping the button hides it again.
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(ui::ControlDriver::tapButton(*button));
    EXPECT_TRUE(button->isHidden());

    std::vector<bool> told;
    // With a listener set, each pan reports false and the tap reports true; the tap on the hidden
    // button reports nothing.
    panel->setShouldAutoFocus([&](bool on) { told.push_back(on); });
    EXPECT_FALSE(ui::ControlDriver::tapButton(*button)) << "a hidden button takes no tap";
    panel->onMapPanned()();
    EXPECT_FALSE(button->isHidden());
    panel->onMapPanned()();
    EXPECT_TRUE(ui::ControlDriver::tapButton(*button));
    EXPECT_TRUE(button->isHidden());
    EXPECT_EQ(told, (std::vector<bool>{false, false, true}));
}

TEST_F(IndoorMapViewTest, the_banner_shows_each_instruction_and_hides_at_the_end) {
    makePanel();
    const auto& banner = panel->navigationInstructionView();
    // Ending before any instruction leaves the banner hidden.
    panel->endNavigation();
    EXPECT_TRUE(banner->isHidden());
    panel->updateNavigationInstruction({"\u27A1\uFE0F", "Head toward 1", "Turn right at the cafe"});
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->flagLabel()->text(), "\u27A1\uFE0F");
    EXPECT_EQ(banner->titleLabel()->text(), "Head toward 1");
    EXPECT_EQ(banner->directionLabel()->text(), "Turn right at the cafe");
    // Ending hides the banner but keeps the last texts.
    panel->endNavigation();
    EXPECT_TRUE(banner->isHidden());
    EXPECT_EQ(banner->titleLabel()->text(), "Head toward 1");
    EXPECT_EQ(banner->directionLabel()->text(), "Turn right at the cafe");
}

TEST_F(IndoorMapViewTest, a_panel_that_goes_away_leaves_nothing_behind) {
    makePanel();
    const auto strip = panel->topView();
    const auto recognizer = strip->gestureRecognizers().at(0);
    const auto onMapPanned = panel->onMapPanned();
    const auto button = panel->autoFocusButton();
    std::weak_ptr<IndoorMapView> weak = panel;
    // Once removed and released, the panel is destroyed: its strip loses the recogniser, the
    // stored callback and button action do nothing, and motion updates stop.
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_TRUE(weak.expired()) << "neither its callbacks nor its motion handler keep it alive";
    EXPECT_TRUE(strip->gestureRecognizers().empty());
    EXPECT_EQ(recognizer->view(), nullptr);
    onMapPanned();  // does nothing
    button->setHidden(false);
    EXPECT_TRUE(button->action());
    button->action()();  // does nothing
    // The action did nothing, so the button stays visible.
    EXPECT_FALSE(button->isHidden());
    sampleAt(10);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingWork()) << "the motion updates ended with it";
}

TEST_F(IndoorMapViewTest, without_a_superview_the_height_stays_put) {
    // With no map view and no superview, the panel makes its own map view, puts it first among its
    // subviews, and has no height constraint.
    panel = IndoorMapView::make(nullptr, nullptr, cg::Rect::make(0, 0, 300, 200));
    ASSERT_TRUE(panel->mapView());
    EXPECT_EQ(panel->subviews().front(), panel->mapView());
    EXPECT_FALSE(panel->heightConstraint());
    EXPECT_TRUE(panel->onMapPanned());
    // The pitch still sets the detent to large, but the frame stays put and nothing animates, and
    // the later drag up by 100 leaves it unchanged as well.
    sampleAt(10);
    EXPECT_EQ(panel->indoorMapViewDetent(), Detents::large);
    EXPECT_EQ(panel->frame(), cg::Rect::make(0, 0, 300, 200));
    ui::GestureDriver::pan(*panel->topView(), {{150, 25}, {150, -75}});
    EXPECT_EQ(panel->frame(), cg::Rect::make(0, 0, 300, 200));
    EXPECT_EQ(animations(), 0u);
}

}  // namespace
