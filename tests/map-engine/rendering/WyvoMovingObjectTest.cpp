/*
 * Checks WyvoMovingObject's defaults, the layers it builds once it has a superview, which content
 * wins when an image, a custom view or neither is set, and how setters, timers, transforms and
 * superview moves behave. The fixture resets the main run loop, the global queue, the screen and
 * the shared user location around each test, and gives the run loop a manual clock. As a result,
 * queued work runs only inside pump() and timers fire only when a test advances the clock. Objects
 * are put on screen by adding them to the fixture's superview.
 */
#include "map-engine/rendering/WyvoMovingObject.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/ui/Screen.hpp"

namespace wyvo {
namespace {

class WyvoMovingObjectTest : public ::testing::Test {
  protected:
    // The manual clock is set after the run loop's reset, and the global queue is made
    // deterministic, so each test starts from an empty loop whose time moves only through
    // advance().
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().resetForTesting();
        ns::GlobalQueue::shared().setDeterministic(true);
        ui::Screen::main().resetForTesting();
        // The shared user location is cleared too, because the threshold test reads
        // WyvoUserLocation::sharedInstance() and must not see a marker left by an earlier test.
        WyvoUserLocation::resetForTesting();
    }
    // Resets again on the way out, so no queued work, timer or shared marker from this suite leaks
    // into the next one.
    void TearDown() override {
        WyvoUserLocation::resetForTesting();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // Loops while either the global queue or the main run loop reports work done in the pass,
    // because work run by one can enqueue work on the other; it returns after the first pass in
    // which neither did anything.
    static void pump() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    // The object's own sublayers that are not the layers of subviews, bottom first.
    static std::vector<ca::LayerRef> ownLayers(const WyvoMovingObject& object) {
        std::vector<ca::LayerRef> layers;
        // Layers of subviews are ui::ViewLayer instances and are skipped, so a custom view or
        // image view never counts as one of the object's own drawing layers.
        for (const auto& layer : object.layer()->sublayers())
            if (!std::dynamic_pointer_cast<ui::ViewLayer>(layer)) layers.push_back(layer);
        return layers;
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    // A 200 by 200 view shared by every test in the fixture; a test that adds several objects in
    // turn removes each before the next one.
    std::shared_ptr<ui::View> superview = std::make_shared<ui::View>(cg::Rect::make(0, 0, 200, 200));
};

TEST_F(WyvoMovingObjectTest, a_new_object_is_a_22_point_view_with_the_documented_defaults) {
    auto object = std::make_shared<WyvoMovingObject>();
    EXPECT_EQ(object->bounds(), cg::Rect::make(0, 0, 22, 22));
    EXPECT_EQ(object->width(), 0);
    EXPECT_EQ(object->height(), 0);
    EXPECT_EQ(object->speed(), 50);
    EXPECT_FLOAT_EQ(object->startAlpha(), 0.45f);
    EXPECT_FLOAT_EQ(object->confidenceAlpha(), 0.1f);
    EXPECT_EQ(object->pulseAnimationDuration(), 1.5);
    EXPECT_TRUE(object->color().nearlyEquals(ui::Color::fromRGBA(0, 0.478, 1)));
    EXPECT_TRUE(object->isUserInteractionEnabled());
    EXPECT_FALSE(object->rotateWithMap);
    EXPECT_EQ(object->anchorPoint(), (cg::Point{0.5, 0.5}));

    // The width accessor is separate from the bounds: it reads 0 while the bounds are 22 wide, and
    // setting 40 changes only the frame's width, leaving its height at 22.
    object->setWidth(40);
    EXPECT_EQ(object->frame().size, (cg::Size{40, 22}));
    EXPECT_EQ(object->width(), 40);

    // A grey given as white 0.5 with alpha 0.8 reads back as RGBA (0.5, 0.5, 0.5, 0.8);
    // nearlyEquals absorbs float rounding in both colour checks.
    object->setColor(ui::Color::fromWhite(0.5, 0.8));
    EXPECT_TRUE(object->color().nearlyEquals(ui::Color::fromRGBA(0.5, 0.5, 0.5, 0.8)));
}

TEST_F(WyvoMovingObjectTest, on_screen_it_draws_ring_circle_halo_and_dot_sized_from_its_settings) {
    auto object = std::make_shared<WyvoMovingObject>();
    object->setConfidenceRadius(40);
    superview->addSubview(object);
    // The animations are attached through queued work, so pump() must run before any layer is
    // inspected.
    pump();

    const auto layers = ownLayers(*object);
    ASSERT_EQ(layers.size(), 4u);
    EXPECT_EQ(layers[0], object->pulseLayer());
    EXPECT_EQ(layers[1], object->confidenceLayer());
    EXPECT_EQ(layers[2], object->whiteDotLayer());
    EXPECT_EQ(layers[3], object->dotLayer());
    // A confidence radius of 40 gives a 40 by 40 layer with corner radius 20, half the side, so
    // the layer is a circle 40 points across. Its opacity is the default confidenceAlpha of 0.1.
    EXPECT_EQ(object->confidenceLayer()->bounds(), cg::Rect::make(0, 0, 40, 40));
    EXPECT_EQ(object->confidenceLayer()->cornerRadius(), 20);
    EXPECT_FLOAT_EQ(object->confidenceLayer()->opacity(), 0.1f);
    EXPECT_EQ(object->pulseLayer()->opacity(), 0);
    // The pulse layer starts fully transparent, and its contents scale of 3 matches the screen
    // scale after the reset. The white dot is 24.2 wide, which is 1.1 times the 22-point side.
    EXPECT_EQ(object->pulseLayer()->contentsScale(), 3);
    EXPECT_DOUBLE_EQ(object->whiteDotLayer()->bounds().size.width, 24.2);
    EXPECT_FLOAT_EQ(object->whiteDotLayer()->shadowOpacity(), 0.3f);
    EXPECT_EQ(object->dotLayer()->bounds().size.width, 16);
    // All four layers sit at (11, 11), the centre of the 22 by 22 bounds, so the circles are
    // concentric.
    for (const auto& layer : layers) EXPECT_EQ(layer->position(), (cg::Point{11, 11}));

    // Both animations are attached on the main queue; the pop-in on entering.
    EXPECT_NE(object->pulseLayer()->animationForKey("pulse"), nullptr);
    auto breathing = std::dynamic_pointer_cast<ca::AnimationGroup>(object->dotLayer()->animationForKey("pulse"));
    ASSERT_NE(breathing, nullptr);
    EXPECT_TRUE(breathing->autoreverses);
    EXPECT_EQ(breathing->fillMode, ca::FillMode::both);
    auto ring = std::dynamic_pointer_cast<ca::AnimationGroup>(object->pulseLayer()->animationForKey("pulse"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->duration, 1.5);
    // The ring group's second animation is a keyframe animation with key times 0, 0.2 and 1; at(1)
    // throws if the group has fewer than two animations.
    auto fade = std::dynamic_pointer_cast<ca::KeyframeAnimation>(ring->animations.at(1));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->keyTimes, (std::vector<double>{0, 0.2, 1}));
    EXPECT_NE(object->layer()->animationForKey("popIn"), nullptr);
}

TEST_F(WyvoMovingObjectTest, a_picture_wins_over_a_custom_view_which_wins_over_the_dots) {
    struct Case {
        bool image, custom;
        bool expectImageView, expectCustom, expectDots;
    };
    // The three cases are image with custom view (image view shown), custom view alone (custom
    // view shown) and neither (the dots). When the dots are replaced, two own layers remain
    // instead of four.
    for (const Case c : {Case{true, true, true, false, false}, Case{false, true, false, true, false},
                         Case{false, false, false, false, true}}) {
        auto object = std::make_shared<WyvoMovingObject>();
        auto custom = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
        if (c.image) object->setImage(std::make_shared<cg::Image>(4, 4));
        if (c.custom) object->setCustomView(custom);
        superview->addSubview(object);
        // An image view can exist without being attached, so the check also requires the object to
        // be its superview.
        EXPECT_EQ(object->imageView() != nullptr && object->imageView()->superview() == object, c.expectImageView);
        EXPECT_EQ(custom->superview() == object, c.expectCustom);
        EXPECT_EQ(ownLayers(*object).size(), c.expectDots ? 4u : 2u);
        if (c.expectCustom) {
            EXPECT_EQ(custom->center(), (cg::Point{11, 11}));
        }
        if (c.expectImageView) {
            EXPECT_EQ(object->imageView()->contentMode(), ui::ContentMode::scaleAspectFit);
        }
        // Removing the object frees the shared superview for the next case.
        object->removeFromSuperview();
    }
}

TEST_F(WyvoMovingObjectTest, a_rebuild_shows_only_the_content_that_replaced_the_earlier_one) {
    const auto image = std::make_shared<cg::Image>(4, 4);
    auto earlier = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
    auto later = std::make_shared<ui::View>(cg::Rect::make(0, 0, 12, 12));
    struct Case {
        const char* what;
        std::shared_ptr<ui::View> custom;  // the custom view after the change
        bool image;
        ui::View* shown;  // the one subview expected; null: the image view
        bool dots;
    };
    const Case cases[] = {
        {"another custom view", later, false, later.get(), false},
        {"an image", earlier, true, nullptr, false},
        {"no custom view: the dots", nullptr, false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto object = std::make_shared<WyvoMovingObject>();
        object->setCustomView(earlier);
        superview->addSubview(object);
        ASSERT_EQ(earlier->superview(), object);
        object->setCustomView(c.custom);
        if (c.image) object->setImage(image);
        // The change is followed by an explicit rebuildLayers, and the checks read the subviews
        // and layers it leaves.
        object->rebuildLayers();
        const auto& subviews = object->subviews();
        if (c.dots) {
            EXPECT_TRUE(subviews.empty());
            EXPECT_EQ(ownLayers(*object).size(), 4u);
        } else {
            ASSERT_EQ(subviews.size(), 1u);
            EXPECT_EQ(subviews.front().get(), c.shown ? c.shown : object->imageView().get());
        }
        EXPECT_EQ(earlier->superview() == object, c.shown == earlier.get());
        object->removeFromSuperview();
    }

    // A custom view the host has put elsewhere meanwhile stays where it is.
    auto object = std::make_shared<WyvoMovingObject>();
    object->setCustomView(earlier);
    superview->addSubview(object);
    auto host = std::make_shared<ui::View>(cg::Rect::make(0, 0, 50, 50));
    // Moving the earlier view into another host before the rebuild tests that the rebuild detaches
    // only views it still owns.
    host->addSubview(earlier);
    object->setCustomView(later);
    object->rebuildLayers();
    EXPECT_EQ(earlier->superview(), host);
    EXPECT_EQ(object->subviews(), (std::vector<ui::ViewRef>{later}));
}

// Off screen, a setter only stores the value. On screen, a changed value sets shouldRedraw and
// updates the built layer at once. When the animation timer fires after its 1.5-second interval,
// the default pulse duration, it rebuilds the layers and clears the flag.
TEST_F(WyvoMovingObjectTest, setters_flag_a_redraw_only_on_screen_and_the_next_tick_rebuilds) {
    auto object = std::make_shared<WyvoMovingObject>();
    object->setConfidenceRadius(10);
    EXPECT_FALSE(object->shouldRedraw());  // off screen: rebuilt when added
    superview->addSubview(object);
    object->setConfidenceRadius(10);
    EXPECT_FALSE(object->shouldRedraw());  // the same value
    object->setConfidenceRadius(40);
    EXPECT_TRUE(object->shouldRedraw());
    EXPECT_EQ(object->confidenceLayer()->bounds().size.width, 40);  // the built layer at once

    const auto oldDot = object->dotLayer();
    object->setColor(ui::Color::fromRGBA(1, 0, 0));
    EXPECT_EQ(oldDot->backgroundColor(), ca::Color::make(1, 0, 0, 1));  // at once
    ASSERT_NE(object->animationTimer(), nullptr);
    EXPECT_DOUBLE_EQ(object->animationTimer()->interval(), 1.5);
    // Advancing exactly one interval fires the timer once: the flag clears and a new dot layer
    // replaces oldDot.
    ns::RunLoop::main().advance(1.5);
    EXPECT_FALSE(object->shouldRedraw());
    EXPECT_NE(object->dotLayer(), oldDot);
}

TEST_F(WyvoMovingObjectTest, an_infinite_delay_stops_every_pulse_and_lets_the_loop_go_idle) {
    auto object = std::make_shared<WyvoMovingObject>();
    // With an infinite delay neither pulse animation is attached, but the timer is still created
    // and stays valid.
    object->setDelayBetweenPulseCycles(INFINITY);
    superview->addSubview(object);
    pump();
    EXPECT_EQ(object->pulseLayer()->animationForKey("pulse"), nullptr);
    EXPECT_EQ(object->dotLayer()->animationForKey("pulse"), nullptr);
    ASSERT_NE(object->animationTimer(), nullptr);
    EXPECT_TRUE(object->animationTimer()->isValid());
    // Only the pop-in's end is left; after it nothing remains to run.
    ns::RunLoop::main().advance(1);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingWork());
}

TEST_F(WyvoMovingObjectTest, a_redraw_interval_that_is_not_positive_schedules_no_timer) {
    // Zero, a negative value and NaN all yield no timer; NaN fails every ordered comparison, so a
    // positive check rejects it as well.
    for (double duration : {0.0, -1.0, double(NAN)}) {
        auto object = std::make_shared<WyvoMovingObject>();
        object->setPulseAnimationDuration(duration);
        superview->addSubview(object);
        EXPECT_EQ(object->animationTimer(), nullptr) << duration;
        object->removeFromSuperview();
    }
}

TEST_F(WyvoMovingObjectTest, leaving_calls_the_block_without_rebuilding_and_a_removed_object_is_freed) {
    auto object = std::make_shared<WyvoMovingObject>();
    std::vector<bool> calls;  // whether a superview was given
    // The block records true when it is called with a superview and false when it is called with
    // none, so the expected sequence {true, false} is one add followed by one removal.
    object->setWillMoveToSuperviewAnimationBlock(
        [&calls](WyvoMovingObject&, const std::shared_ptr<ui::View>& to) { calls.push_back(to != nullptr); });
    superview->addSubview(object);
    pump();
    const auto dot = object->dotLayer();
    const auto timer = object->animationTimer();
    object->removeFromSuperview();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // Leaving keeps the same dot layer, because the layers are not rebuilt, but it invalidates the
    // timer taken while the object was on screen.
    EXPECT_EQ(object->dotLayer(), dot);
    EXPECT_FALSE(timer->isValid());

    std::weak_ptr<WyvoMovingObject> weak = object;
    superview->addSubview(object);
    pump();
    object->removeFromSuperview();
    object.reset();
    // After the last strong reference is dropped and five seconds of clock time run out any
    // remaining animations and timers, the weak pointer must be expired: nothing scheduled still
    // holds the object.
    ns::RunLoop::main().advance(5);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WyvoMovingObjectTest, thresholds_fall_back_to_their_defaults_and_the_marker_is_shared) {
    // Thresholds 0 and -5 are not positive and fall back to 30 for snapping and 100 for rerouting;
    // 12 is kept as given. Snapping to the wayfinding path also turns snapToGrid off.
    for (float t : {0.0f, -5.0f, 12.0f}) {
        WyvoMovingObject object;
        object.setSnapToGrid(true);
        object.snapToWayfindingPathWithThreshold(t);
        EXPECT_FALSE(object.snapToGrid());
        EXPECT_TRUE(object.shouldSnapToWayfindingPath());
        EXPECT_EQ(object.snapToWayfindingPathThreshold(), t > 0 ? t : 30);
        WyvoUserLocation user;
        user.autoRerouteWayfindingPathWithThreshold(t);
        EXPECT_TRUE(user.shouldAutoRerouteWayfindingPath());
        EXPECT_EQ(user.autoRerouteWayfindingPathThreshold(), t > 0 ? t : 100);
    }
    // sharedInstance returns the same pointer on each call; the fixture's reset makes it a fresh,
    // non-tracking marker whose setPosition moves its centre.
    const auto& marker = WyvoUserLocation::sharedInstance();
    EXPECT_EQ(marker, WyvoUserLocation::sharedInstance());
    EXPECT_FALSE(marker->tracking());
    marker->setPosition({30, 40});
    EXPECT_EQ(marker->center(), (cg::Point{30, 40}));
    EXPECT_EQ(marker->position(), (cg::Point{30, 40}));
}

TEST_F(WyvoMovingObjectTest, the_user_transform_goes_to_the_dots_or_to_what_replaces_them) {
    const auto half = cg::AffineTransform::makeScale(0.5, 0.5);
    auto object = std::make_shared<WyvoMovingObject>();
    // With no custom view the user transform goes to the dot and white-dot layers; once a custom
    // view is set, the same call transforms that view instead.
    object->setUserLocationTransform(half);
    EXPECT_EQ(object->dotLayer()->affineTransform(), half);
    EXPECT_EQ(object->whiteDotLayer()->affineTransform(), half);
    auto custom = std::make_shared<ui::View>(cg::Rect::make(0, 0, 8, 8));
    object->setCustomView(custom);
    object->setUserLocationTransform(half);
    EXPECT_EQ(custom->transform(), half);

    object->setOrientation(90);
    EXPECT_EQ(object->orientation(), 90);
    // For an affine transform with a = cos θ and b = sin θ, atan2(b, a) recovers the rotation
    // angle θ, so an orientation of 90 must give π/2, a rotation of the whole object in radians.
    EXPECT_NEAR(std::atan2(object->transform().b, object->transform().a), M_PI / 2, 1e-9);
}

}  // namespace
}  // namespace wyvo
