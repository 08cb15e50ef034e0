/*
 * Tests ca::Layer geometry (frame from bounds, position, anchor point and transform), the sublayer
 * tree, typed key-value storage and animations. Animation completions run on the main ns::RunLoop,
 * which reads a ns::ManualClock, so time moves only when a test calls advance() or runUntilIdle().
 * The fixture resets the main loop and installs its own clock before each test, and resets the
 * loop again afterwards. The tests record completion calls as strings or counters and check how
 * many ran and whether each was reported as finished or cut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Layer.hpp"

using ca::Layer;

namespace {

// A tolerance is needed because the frame after a rotation by pi/2 comes from floating-point sines
// and cosines, which are not exactly 0 and 1.
void expectRect(const cg::Rect& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.origin.x, x, 1e-9);
    EXPECT_NEAR(r.origin.y, y, 1e-9);
    EXPECT_NEAR(r.size.width, w, 1e-9);
    EXPECT_NEAR(r.size.height, h, 1e-9);
}

class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
    // gtest builds a new fixture object for each test, so each test gets a fresh clock.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
};

}  // namespace

// The frame origin is position minus anchor times size: with a 20 × 10 bounds, anchor (0.5, 0.5)
// and position (100, 50), it is (90, 45).
TEST_F(LayerTest, frameFollowsBoundsPositionAnchorAndTransform) {
    auto layer = std::make_shared<Layer>();
    EXPECT_EQ(layer->anchorPoint(), (cg::Point{0.5, 0.5}));
    layer->setBounds(cg::Rect::make(5, 5, 20, 10));  // the bounds origin does not move the frame
    layer->setPosition({100, 50});
    expectRect(layer->frame(), 90, 45, 20, 10);

    layer->setAnchorPoint({0, 0});
    // Anchor (0, 0) puts the position at the frame's top-left corner.
    expectRect(layer->frame(), 100, 50, 20, 10);

    layer->setAnchorPoint({0.5, 0.5});
    layer->setAffineTransform(cg::AffineTransform::makeRotation(std::numbers::pi / 2));
    // A quarter turn about the anchor at (100, 50) swaps the size to 10 × 20, giving origin (100 -
    // 5, 50 - 10) = (95, 40).
    expectRect(layer->frame(), 95, 40, 10, 20);  // turned about the anchor point
    EXPECT_TRUE(layer->transform().isAffine());

    layer->setTransform(ca::Transform3D::makeScale(2, 3, 1));
    // A scale of (2, 3) makes the size 40 × 30 about (100, 50), giving origin (80, 35).
    expectRect(layer->frame(), 80, 35, 40, 30);
    // A 3D scale with z of 1 reads back as the 2D affine scale.
    EXPECT_EQ(layer->affineTransform(), cg::AffineTransform::makeScale(2, 3));

    layer->setTransform(ca::Transform3D::identity());
    layer->setAnchorPoint({0.25, 1});
    // With anchor (0.25, 1), setFrame places the position at (10 + 0.25·40, 20 + 1·8) = (20, 28)
    // and sets the bounds size to 40 × 8 while the bounds origin stays (5, 5).
    layer->setFrame(cg::Rect::make(10, 20, 40, 8));
    EXPECT_EQ(layer->position(), (cg::Point{20, 28}));
    expectRect(layer->bounds(), 5, 5, 40, 8);
    expectRect(layer->frame(), 10, 20, 40, 8);
    // A null frame is ignored, and the previous frame stays.
    layer->setFrame(cg::Rect::null());
    expectRect(layer->frame(), 10, 20, 40, 8);
}

TEST_F(LayerTest, sublayersAreOrderedAndReparentedWithoutCycles) {
    auto root = std::make_shared<Layer>(), a = std::make_shared<Layer>(), b = std::make_shared<Layer>();
    auto c = std::make_shared<Layer>();
    root->addSublayer(a);
    root->addSublayer(b);
    // Index 0 puts c ahead of a and b.
    root->insertSublayer(c, 0);
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerRef>{c, a, b}));
    EXPECT_EQ(a->superlayer(), root);

    // Adding a layer that already has a superlayer takes it out of the old one first.
    b->addSublayer(a);  // moves a from root to b
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerRef>{c, b}));
    EXPECT_EQ(a->superlayer(), b);

    // Each of these three calls is refused: an ancestor, which would make a cycle, the layer
    // itself, and null. None of them adds a sublayer.
    a->addSublayer(root);  // root is an ancestor of a: refused
    a->addSublayer(a);
    a->addSublayer(nullptr);
    EXPECT_TRUE(a->sublayers().empty());
    EXPECT_EQ(root->superlayer(), nullptr);

    // An index past the end appends the layer.
    root->insertSublayer(a, 99);
    EXPECT_EQ(root->sublayers().back(), a);
    a->removeFromSuperlayer();
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers(), (std::vector<ca::LayerRef>{c, b}));

    std::weak_ptr<Layer> weakRoot = root;
    // Only the test held root strongly, so resetting it destroys root and b's superlayer then
    // reads null.
    root.reset();  // the superlayer link is weak
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_EQ(b->superlayer(), nullptr);
}

// Values of any type are stored and read back by asking for a type.
TEST_F(LayerTest, keyValueStorageHoldsAnyValue) {
    Layer layer;
    layer.setValue("route", std::string("optimal"));
    layer.setValue("leg", std::make_shared<int>(7));
    ASSERT_NE(layer.valueForKey<std::string>("route"), nullptr);
    EXPECT_EQ(*layer.valueForKey<std::string>("route"), "optimal");
    // Asking for the wrong type gives nullptr instead of a conversion.
    EXPECT_EQ(layer.valueForKey<double>("route"), nullptr);  // wrong type reads as absent
    EXPECT_EQ(**layer.valueForKey<std::shared_ptr<int>>("leg"), 7);
    layer.setValue("route", std::string("alternative"));
    EXPECT_EQ(*layer.valueForKey<std::string>("route"), "alternative");
    // Storing an empty std::any makes the key read as nullptr.
    layer.setValue("route", std::any{});
    EXPECT_EQ(layer.valueForKey("route"), nullptr);
}

// Both animations run on the run loop: pop, with the default 0.25 s, ends within 0.3 s, while
// scale, at 1 s, is still running.
TEST_F(LayerTest, animationsAreKeptByKeyInOrderAndCompleteOnTheRunLoop) {
    auto layer = std::make_shared<Layer>();
    std::vector<std::string> events;
    auto make = [&](const std::string& name, double duration) {
        auto a = ca::BasicAnimation::animationWithKeyPath("transform.scale");
        a->fromValue = 1.0;
        a->toValue = 2.0;
        a->duration = duration;
        a->completion = [&events, name](bool finished) {
            events.push_back(name + (finished ? " done" : " cut"));
        };
        return a;
    };
    auto scale = make("scale", 1);
    layer->addAnimation(scale, "animateScale");
    // Changing the caller's object after adding it does not change the stored animation, whose
    // duration stays 1.
    scale->duration = 99;                          // the layer keeps its own copy
    layer->addAnimation(make("pop", 0), "popIn");  // duration 0 takes the default 0.25 s
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"animateScale", "popIn"}));
    EXPECT_EQ(layer->animationForKey("animateScale")->duration, 1);

    ns::RunLoop::main().advance(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"pop done"}));
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"animateScale"}));

    // Adding under a key already in use replaces the running animation; its completion reports
    // false once the loop has run until idle.
    layer->addAnimation(make("scale2", 1), "animateScale");  // replaces the unfinished one
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"pop done", "scale cut"}));
    // Advancing 2 s ends scale2 (1 s long), which reports finished and is removed, leaving no
    // keys.
    ns::RunLoop::main().advance(2);
    EXPECT_EQ(events, (std::vector<std::string>{"pop done", "scale cut", "scale2 done"}));
    EXPECT_TRUE(layer->animationKeys().empty());
}

// Checks that a forever-repeating animation never reports finished, and that an animation with
// removedOnCompletion false keeps its key after finishing and reports only once.
TEST_F(LayerTest, repeatingAndKeptAnimations) {
    auto layer = std::make_shared<Layer>();
    int forever = 0, kept = 0;
    auto pulse = ca::KeyframeAnimation::animationWithKeyPath("transform.scale");
    pulse->values = {0.05, 1.25, 1.0};
    pulse->repeatCount = ca::Animation::kRepeatForever;
    pulse->completion = [&](bool finished) { forever += finished ? 100 : 1; };
    layer->addAnimation(pulse, "pulse");

    auto grow = ca::BasicAnimation::animationWithKeyPath("strokeEnd");
    grow->duration = 1;
    grow->autoreverses = true;
    grow->repeatCount = 2;  // active for 1 × 2 × 2 = 4 s
    grow->removedOnCompletion = false;
    grow->completion = [&](bool finished) { kept += finished ? 100 : 1; };
    layer->addAnimation(grow, "grow");
    EXPECT_EQ(grow->activeDuration(), 4);

    // At 3.9 s the 4 s active time has not yet passed.
    ns::RunLoop::main().advance(3.9);
    EXPECT_EQ(kept, 0);
    // kept is 100, one finished call, and both keys stay: grow because it is not removed on
    // completion, and pulse because it never ends.
    ns::RunLoop::main().advance(1000);
    EXPECT_EQ(kept, 100);
    EXPECT_EQ(forever, 0);
    EXPECT_EQ(layer->animationKeys(), (std::vector<std::string>{"pulse", "grow"}));

    layer->removeAllAnimations();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(forever, 1);  // cut when removed
    EXPECT_EQ(kept, 100);   // already finished: not reported twice
}

// The active duration is duration divided by speed: 2 / 4 = 0.5 s.
TEST_F(LayerTest, groupsCopyTheirMembersAndSpeedScalesTheActiveTime) {
    auto group = ca::AnimationGroup::animation();
    group->duration = 2;
    auto fade = ca::KeyframeAnimation::animationWithKeyPath("opacity");
    fade->values = {0.45, 0.45, 0.0};
    fade->keyTimes = {0, 0.2, 1};
    group->animations = {fade};
    group->speed = 4;
    EXPECT_EQ(group->activeDuration(), 0.5);

    auto layer = std::make_shared<Layer>();
    int done = 0;
    group->completion = [&](bool finished) { done += finished ? 1 : 100; };
    layer->addAnimation(group, "pulse");
    auto stored = std::dynamic_pointer_cast<ca::AnimationGroup>(layer->animationForKey("pulse"));
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->animations.size(), 1u);
    // The layer copies the group's member animations too, so clearing fade's key times afterwards
    // leaves the stored three.
    EXPECT_NE(stored->animations[0], fade);  // a copy, not the caller's object
    fade->keyTimes.clear();
    EXPECT_EQ(std::dynamic_pointer_cast<ca::KeyframeAnimation>(stored->animations[0])->keyTimes.size(), 3u);
    // After 0.5 s the group completes as finished, adding 1 rather than the 100 that a cut would
    // add.
    ns::RunLoop::main().advance(0.5);
    EXPECT_EQ(done, 1);

    // A speed of 0 or below never uses up the active time, so the active duration is infinite.
    for (float still : {0.0f, -1.0f}) {
        group->speed = still;
        EXPECT_TRUE(std::isinf(group->activeDuration()));
    }
}
