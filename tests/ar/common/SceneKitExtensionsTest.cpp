/*
 * Checks the SceneKit helpers: vector arithmetic, distance and comparison, turning a node about
 * the vertical axis to face a target, turning a node by degrees in its own frame, and animate(),
 * which runs its body inside a locked, timed SCNTransaction and posts the completion to the main
 * run loop to fire after the duration. The animate tests drive a manual clock on the main run
 * loop.
 */
#include <gtest/gtest.h>

#include <future>
#include <numbers>
#include <thread>

#include "ar/common/SceneKitExtensions.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/scene/SCNTransaction.hpp"

using scn::SCNVector3;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Component-wise tolerance, since turned positions come from trigonometry.
void expectNear(const SCNVector3& actual, const SCNVector3& expected, float eps = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Exact comparison through the library's own equality.
bool same(const SCNVector3& a, const SCNVector3& b) {
    return wyvo::equals(a, b);
}

// Whether another thread can take the transaction lock right now.
bool lockFreeForOtherThreads() {
    // std::async with launch::async runs the probe on a new thread and get() waits for it, so the
    // probe sees the lock as another thread would.
    return std::async(std::launch::async,
                      [] {
                          const bool taken = scn::SCNTransaction::tryLock();
                          // Releases a lock it managed to take, so the probe leaves the lock as it
                          // found it.
                          if (taken) scn::SCNTransaction::unlock();
                          return taken;
                      })
        .get();
}

}  // namespace

TEST(SceneKitExtensions, VectorOperations) {
    EXPECT_TRUE(same(SCNVector3{1, 2, 3} + SCNVector3{1, 1, 1}, {2, 3, 4}));
    EXPECT_TRUE(same(SCNVector3{1, 2, 3} - SCNVector3{1, 1, 1}, {0, 1, 2}));
    EXPECT_TRUE(same(SCNVector3{1, 2, 3} * 2.0f, {2, 4, 6}));
    EXPECT_TRUE(same(SCNVector3{2, 4, 6} / 2.0f, {1, 2, 3}));
    SCNVector3 v{1, 1, 1};
    v += {1, 2, 3};
    EXPECT_TRUE(same(v, {2, 3, 4}));
    v -= {2, 3, 4};
    EXPECT_TRUE(same(v, {0, 0, 0}));

    // sqrt(9 + 16 + 144) = 13.
    EXPECT_EQ(wyvo::calculateDistance({0, 0, 0}, {3, 4, 12}), 13.0f);
    // The 2D point keeps x and z and drops the height y.
    EXPECT_EQ(wyvo::toCGPoint({1, 2, 3}), (cg::Point{1, 3}));
    EXPECT_TRUE(wyvo::equals({1, 2, 3}, {1, 2, 3}));
    // Equality is exact: a difference of 0.0001 already counts.
    EXPECT_FALSE(wyvo::equals({1, 2, 3}, {1, 2, 3.0001f}));

    const scn::SCNMatrix4 a = scn::SCNMatrix4MakeTranslation(1, 0, 0);
    const scn::SCNMatrix4 b = scn::SCNMatrix4MakeRotation(0.5f, 0, 1, 0);
    // The operator multiplies in the same order as SCNMatrix4Mult.
    EXPECT_EQ(a * b, scn::SCNMatrix4Mult(a, b));
}

TEST(SceneKitExtensions, LookAtTurnsAboutTheVerticalAxisOnly) {
    struct Case {
        SCNVector3 target;
        float yaw;
    };
    // A target along +x needs −π/2, along −x +π/2, and along +z a half turn.
    const Case cases[] = {
        {{0, 5, -1}, 0},        // straight ahead along -z; the target's height plays no part
        {{1, 0, 0}, -kPi / 2},  // to the right
        {{-1, 0, 0}, kPi / 2},  // to the left
        {{0, 0, 1}, kPi},       // behind
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        auto node = scn::SCNNode::node();
        // A pitch and roll are set first to show the turn replaces them instead of adding to them.
        node->setEulerAngles({0.3f, 0, 0.2f});  // cleared by the turn
        wyvo::lookAt(*node, c.target);
        expectNear(node->eulerAngles(), {0, c.yaw, 0});
        // The node's -z axis now points at the target on the ground plane.
        const SCNVector3 ahead = scn::SCNMatrix4TransformPoint(node->transform(), {0, 0, -1});
        // From the origin the ground direction is the target's x and z; dividing by its length
        // gives a unit vector, e.g. (0, −1) for the first case.
        const cg::Point dir{c.target.x, c.target.z};
        const double len = std::hypot(dir.x, dir.y);
        EXPECT_NEAR(ahead.x, dir.x / len, 1e-5);
        EXPECT_NEAR(ahead.z, dir.y / len, 1e-5);
    }
    // The node's own position counts: from (2, 0, 0) the target (2, 0, -3) lies straight ahead.
    auto moved = scn::SCNNode::node();
    moved->setPosition({2, 0, 0});
    // Target minus position is (0, 0, −3), straight along −z, so no turn is needed.
    wyvo::lookAt(*moved, {2, 0, -3});
    expectNear(moved->eulerAngles(), {0, 0, 0});
}

TEST(SceneKitExtensions, RotateNodeHorizantallyTurnsInTheNodesOwnFrame) {
    auto node = scn::SCNNode::node();
    // Rotated 90° about x, the node's own y axis is not world y, so a turn about world y would
    // give a different result.
    node->setTransform(scn::SCNMatrix4Rotate(scn::SCNMatrix4MakeTranslation(1, 0, 0), kPi / 2, 1, 0, 0));
    const scn::SCNMatrix4 before = node->transform();

    // A zero turn leaves the transform exactly as it was.
    wyvo::rotateNodeHorizantally(*node, 0);
    EXPECT_EQ(node->transform(), before);

    // The angle is in degrees.
    wyvo::rotateNodeHorizantally(*node, 90);
    // The origin stays where it was; the node's own y axis is the turning axis.
    expectNear(node->position(), {1, 0, 0});
    // A quarter turn about its own y axis sends the node's local point 2 ahead to where its local
    // point 2 to the left used to be.
    expectNear(scn::SCNMatrix4TransformPoint(node->transform(), {0, 0, -2}),
               scn::SCNMatrix4TransformPoint(before, {-2, 0, 0}));
    // A map-origin node at (1, 0, 0) turned by 180 degrees puts a point 2 m ahead behind it.
    auto origin = scn::SCNNode::node();
    origin->setTransform(scn::SCNMatrix4MakeTranslation(1, 0, 0));
    wyvo::rotateNodeHorizantally(*origin, 180);
    auto pin = scn::SCNNode::node();
    origin->addChildNode(pin);
    pin->setPosition({0, 0, -2});
    // The half turn maps the child's local (0, 0, −2) to (0, 0, 2), offset by the parent's (1, 0,
    // 0).
    expectNear(pin->worldPosition(), {1, 0, 2});
    expectNear(origin->worldPosition(), {1, 0, 0});
}

class AnimateTest : public testing::Test {
  protected:
    // A manual clock makes timed main-loop work fire only when the test advances time.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    }
    // Clears pending work so scheduled completions cannot reach later tests.
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

TEST_F(AnimateTest, HoldsTheLockWhileTheBodyRunsAndCompletesAfterTheDuration) {
    bool ran = false, lockedDuringBody = false, completed = false;
    double durationInBody = -1;
    wyvo::animate(
        0.4,
        [&] {
            ran = true;
            // Probed from another thread, since that is where a held lock would block.
            lockedDuringBody = !lockFreeForOtherThreads();
            durationInBody = scn::SCNTransaction::animationDuration();
        },
        [&] { completed = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(lockedDuringBody);
    EXPECT_EQ(durationInBody, 0.4);
    // After animate returns, the lock is free again and no transaction is left open.
    EXPECT_TRUE(lockFreeForOtherThreads());
    EXPECT_EQ(scn::SCNTransaction::depth(), 0);

    // Running pending work without moving the clock must not fire the completion, which is timed.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(completed);
    // Advancing by exactly the duration fires it.
    ns::RunLoop::main().advance(0.4);
    EXPECT_TRUE(completed);

    // Without a completion nothing is left on the main queue.
    wyvo::animate(0.4, [] {});
    EXPECT_FALSE(ns::RunLoop::main().hasPendingWork());
}
