/*
 * Checks SimulatedCloudAnchorService against a two-anchor scenario. A resolve succeeds once the
 * tracked camera has stayed within resolveRange of its anchor for dwellTime, and the delivered
 * pose is perturbed within the scenario's error bounds. A wrong token fails every resolve,
 * cancelled or orphaned resolves never deliver, and resolving without the cloud-anchor mode
 * throws. The helpers build frames, open configured sessions and record deliveries in seen. feed
 * sends a frame and then drains the main run loop, so each frame's outcome is visible at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"

namespace wyvo {
namespace {

// The camera sits at height 1.5, the same as both anchors, so distances are measured across the
// floor. Column 3 carries the position.
arkit::ARFrame frameAt(double t, float x, float z,
                       arkit::ARTrackingState tracking = arkit::ARTrackingState::normal) {
    arkit::ARFrame frame;
    frame.timestamp = t;
    frame.camera.trackingState = tracking;
    frame.camera.transform.columns[3] = {x, 1.5f, z, 1};
    return frame;
}

// Heading of the z column in degrees: the identity gives atan2(0, 1) = 0, and a column with x = 1,
// z = 0 gives 90.
double yawOf(const scn::simd_float4x4& m) {
    return std::atan2(m.columns[2].x, m.columns[2].z) * 180 / std::numbers::pi;
}

class SimulatedCloudAnchorServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        CloudAnchorScenario scenario;
        scenario.token = "good";
        scenario.resolveRange = 2;
        scenario.dwellTime = 1;
        scenario.translationError = 0.1;
        scenario.rotationErrorDegrees = 2;
        scenario.seed = 42;
        // Anchor a stands at x = 10 with yaw 30, and anchor b at z = 20 with yaw -90. Each is
        // within 2 m only of its own spot.
        scenario.anchors = {{"a", {10, 1.5f, 0}, 30}, {"b", {0, 1.5f, 20}, -90}};
        service = std::make_shared<SimulatedCloudAnchorService>(scenario);
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    std::shared_ptr<CloudAnchorSession> openSession(const std::string& token) {
        auto session = service->createSession();
        session->setAuthToken(token);
        std::optional<ns::Error> slot;
        session->setConfiguration({CloudAnchorMode::enabled}, slot);
        EXPECT_FALSE(slot);
        return session;
    }

    std::shared_ptr<ResolveCloudAnchorFuture> resolve(CloudAnchorSession& session, const std::string& id) {
        return session.resolveCloudAnchor(
            id, [this, id](std::shared_ptr<const CloudAnchor> anchor, CloudAnchorState state) {
                seen.push_back({id, state, anchor ? std::optional(anchor->transform()) : std::nullopt});
            });
    }

    void feed(CloudAnchorSession& session, const arkit::ARFrame& frame) {
        session.update(frame);
        ns::RunLoop::main().runUntilIdle();
    }

    struct Seen {
        std::string id;
        CloudAnchorState state;
        std::optional<scn::simd_float4x4> transform;
    };
    std::shared_ptr<SimulatedCloudAnchorService> service;
    std::vector<Seen> seen;
};

TEST_F(SimulatedCloudAnchorServiceTest, resolves_an_anchor_after_the_camera_stayed_near_it) {
    auto session = openSession("good");
    resolve(*session, "a");
    resolve(*session, "ghost");

    feed(*session, frameAt(0.0, 8.5f, 0));  // 1.5 m away: the stay begins
    feed(*session, frameAt(0.9, 9.0f, 0));
    feed(*session, frameAt(1.0, 7.0f, 0));  // 3 m away: the stay is broken
    feed(*session, frameAt(1.5, 9.0f, 0));
    // The stay begun at 1.5 s lasted only 0.5 s before tracking dropped.
    feed(*session, frameAt(2.0, 9.0f, 0, arkit::ARTrackingState::limited));  // not tracked: broken again
    feed(*session, frameAt(2.1, 9.0f, 0));
    feed(*session, frameAt(3.0, 9.0f, 0));
    // The stay restarted at 2.1 s, so at 3.0 s it has lasted 0.9 s, short of the 1 s dwell time.
    EXPECT_TRUE(seen.empty());
    feed(*session, frameAt(3.1, 9.0f, 0));  // stayed 1 s
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].id, "a");
    EXPECT_EQ(seen[0].state, CloudAnchorState::success);
    ASSERT_TRUE(seen[0].transform);
    // resolvedPose returns the same pose that was delivered to the callback.
    EXPECT_EQ(*seen[0].transform, *service->resolvedPose("a"));

    // The pose is the true one within the scenario's error, and not exactly it.
    const auto& t = seen[0].transform->columns[3];
    // The horizontal offset must stay within the 0.1 m translation error, with slack for float
    // rounding. Height is left exact, and yaw stays within the 2 degree rotation error.
    const double offset = std::hypot(t.x - 10.0, t.z - 0.0);
    EXPECT_LE(offset, 0.1 + 1e-6);
    EXPECT_EQ(t.y, 1.5f);
    EXPECT_LE(std::abs(yawOf(*seen[0].transform) - 30), 2 + 1e-4);
    // The delivered pose must differ from the true pose, which shows the error is actually
    // applied.
    EXPECT_NE(*seen[0].transform, service->scenario().anchors[0].pose());

    // Standing next to an unknown id for long changes nothing; nor does anything after success.
    for (int i = 0; i < 10; ++i) feed(*session, frameAt(4.0 + i, 10, 0));
    EXPECT_EQ(seen.size(), 1u);
    // outcomes has a single entry, since ghost is still pending.
    ASSERT_EQ(service->outcomes().size(), 1u);
    EXPECT_EQ(service->outcomes()[0].cloudIdentifier, "a");
    EXPECT_FALSE(service->resolvedPose("ghost"));
}

TEST_F(SimulatedCloudAnchorServiceTest, a_wrong_token_fails_every_resolve) {
    // The empty token is refused just like "bad".
    for (const std::string token : {"bad", ""}) {
        seen.clear();
        auto session = openSession(token);
        resolve(*session, "a");
        resolve(*session, "ghost");
        EXPECT_TRUE(seen.empty()) << "delivered on the main queue";
        feed(*session, frameAt(0, 10, 0));
        feed(*session, frameAt(5, 10, 0));
        // Both the real id and ghost fail as not authorized, and neither carries a pose.
        ASSERT_EQ(seen.size(), 2u);
        for (const auto& s : seen) {
            EXPECT_EQ(s.state, CloudAnchorState::errorNotAuthorized);
            EXPECT_FALSE(s.transform);
        }
    }
    // Two tokens times two resolves make four outcomes.
    EXPECT_EQ(service->outcomes().size(), 4u);
}

TEST_F(SimulatedCloudAnchorServiceTest, cancelled_and_orphaned_resolves_never_complete) {
    auto session = openSession("good");
    auto a = resolve(*session, "a");
    a->cancel();
    auto b = resolve(*session, "b");
    // The camera sits on b at 0 s and 1 s, reaching the 1 s dwell. update is called directly so
    // the main run loop does not drain in between.
    session->update(frameAt(0, 0, 20));
    session->update(frameAt(1, 0, 20));  // b is sent to the main queue ...
    session.reset();                     // ... and its session goes away before it gets there
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(seen.empty());
    // The session going away cancels b even though its result was already on the way.
    EXPECT_EQ(b->state(), ResolveCloudAnchorFuture::State::cancelled);

    // This session is never configured, so the cloud-anchor mode stays off.
    auto off = service->createSession();
    off->setAuthToken("good");
    try {
        off->resolveCloudAnchor("a", nullptr);
        FAIL() << "resolve without the cloud-anchor mode";
    } catch (const CloudAnchorError& e) {
        EXPECT_EQ(e.error().code, static_cast<long long>(CloudAnchorErrorCode::cloudAnchorModeDisabled));
    }
}

}  // namespace
}  // namespace wyvo
