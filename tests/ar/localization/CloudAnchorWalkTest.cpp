// The localizer end to end: the HTTP client fetches the token from a token service on loopback, the
// simulated cloud-anchor service resolves the stored anchors as a generated walk passes them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "ar/data/Network.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"
#include "services/token-server/TokenServer.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The simulated error bounds. The checks below allow them plus a small floating-point tolerance.
constexpr double kTranslationError = 0.05;
constexpr double kRotationErrorDegrees = 1.0;

// Two anchors lie on the walk's path: lobby at the first corner, turned 90 degrees, and cafe at
// the second, turned 0. The seed is fixed.
CloudAnchorScenario walkScenario() {
    CloudAnchorScenario scenario;
    scenario.token = "walk-token";
    scenario.resolveRange = 2.0;
    scenario.dwellTime = 0.5;
    scenario.translationError = kTranslationError;
    scenario.rotationErrorDegrees = kRotationErrorDegrees;
    scenario.seed = 11;
    scenario.anchors = {{"lobby", {4, 1, 0}, 90}, {"cafe", {4, 1, -12}, 0}};
    return scenario;
}

using testing::anchor;

// Yaw about the vertical axis in degrees, from the x and z of the third column. A column of (1, 0,
// 0) gives atan2(1, 0), which is 90.
double yawDegrees(const scn::simd_float4x4& m) {
    return std::atan2(m.columns[2].x, m.columns[2].z) * 180 / std::numbers::pi;
}

class CloudAnchorWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        // The queue is not made deterministic here, so the token fetch runs without any drain from
        // the test.
        ns::GlobalQueue::shared().resetForTesting();  // real worker threads
        TokenService service;
        // start returns the port the server listens on, and the shared token service is pointed at
        // it.
        service.port = tokenServer.start();
        TokenService::setShared(service);
    }
    void TearDown() override {
        // The localizer is released before the server stops and the shared token service goes back
        // to its default.
        localizer.reset();
        tokenServer.stop();
        TokenService::setShared(TokenService{});
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }

    // A set-up against the loopback token service, waited for (bounded), then the session's hand-over.
    std::vector<QXError> setUpSession() {
        std::vector<QXError> errors;  // written on a worker thread, read after the future is ready
        auto done =
            localizer->setupLocalization([&errors](const QXError& error) { errors.push_back(error); });
        // The 30 s bound keeps a hung request from blocking forever. The session is stored only
        // when the main loop turns afterwards.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        done.get();
        ns::RunLoop::main().runUntilIdle();
        return errors;
    }

    // Walks east past the lobby, north past the café and back west, feeding every frame.
    void walk() {
        // The corners pass lobby at (4, 1, 0) and then cafe at (4, 1, -12).
        arkit::ARWalkFrameSource source({{0, 1.5f, 0}, {4, 1.5f, 0}, {4, 1.5f, -12}, {0, 1.5f, -12}},
                                        {1.2, 30.0, 100.0});
        while (auto frame = source.nextFrame()) {
            localizer->updateFrame(*frame);
            // lastTimestamp moves on only after the main loop turns, so a success delivered during
            // this turn records the previous frame's timestamp.
            ns::RunLoop::main().runUntilIdle();
            lastTimestamp = frame->timestamp;
        }
    }

    ARLocalizable::OnLocalizationSuccess record() {
        return [this](const std::string& id, const ARAnchorItem& item) {
            successes.push_back({id, item.transform, lastTimestamp});
        };
    }

    struct Success {
        std::string id;
        scn::simd_float4x4 transform;
        double frameTime;  // of the last frame fed before it came
    };

    ns::LogCapture console;  // the HTTP client's request dumps
    TokenServer tokenServer{"walk-token"};
    std::shared_ptr<SimulatedCloudAnchorService> cloudAnchors =
        std::make_shared<SimulatedCloudAnchorService>(walkScenario());
    std::unique_ptr<CloudAnchorLocalization> localizer =
        std::make_unique<CloudAnchorLocalization>(std::make_shared<Network>(), cloudAnchors);
    std::vector<Success> successes;
    double lastTimestamp = 0;
};

TEST_F(CloudAnchorWalkTest, a_walk_resolves_the_stored_anchors_in_the_order_it_reaches_them) {
    EXPECT_THAT(setUpSession(), IsEmpty());
    EXPECT_EQ(tokenServer.requestCount(), 1u);
    // ghost is not in the scenario, so it never resolves. Asking for cafe first does not set the
    // order; the walk does.
    localizer->resolveAnchors({anchor("cafe"), anchor("ghost"), anchor("lobby")}, record());
    walk();

    ASSERT_EQ(successes.size(), 2u);
    EXPECT_EQ(successes[0].id, "lobby");
    EXPECT_EQ(successes[1].id, "cafe");
    EXPECT_LT(successes[0].frameTime, successes[1].frameTime);
    for (const auto& success : successes) {
        SCOPED_TRACE(success.id);
        const auto* truth = cloudAnchors->scenario().anchor(success.id);
        const auto& p = success.transform.columns[3];
        // Position error is the straight-line distance from the scenario's stored anchor, and it
        // must stay within the bound plus tolerance.
        EXPECT_LE(std::hypot(p.x - truth->position.x, p.y - truth->position.y, p.z - truth->position.z),
                  kTranslationError + 1e-5);
        EXPECT_LE(std::abs(yawDegrees(success.transform) - truth->yawDegrees), kRotationErrorDegrees + 1e-3);
    }
    // The unknown id never resolved; nothing failed either.
    const auto outcomes = cloudAnchors->outcomes();
    // Only lobby and cafe left an outcome. ghost left none.
    ASSERT_EQ(outcomes.size(), 2u);
    for (const auto& outcome : outcomes) EXPECT_EQ(outcome.state, CloudAnchorState::success);
}

TEST_F(CloudAnchorWalkTest, a_wrong_token_fails_every_resolve) {
    // The server now hands out a token other than the scenario's. Set-up still succeeds, but every
    // resolve, ghost's included, fails as not authorized, in request order.
    tokenServer.setToken("stale-token");
    EXPECT_THAT(setUpSession(), IsEmpty());
    localizer->resolveAnchors({anchor("lobby"), anchor("cafe"), anchor("ghost")}, record());
    walk();

    EXPECT_THAT(successes, IsEmpty());
    std::vector<std::pair<std::string, CloudAnchorState>> outcomes;
    for (const auto& outcome : cloudAnchors->outcomes())
        outcomes.emplace_back(outcome.cloudIdentifier, outcome.state);
    EXPECT_THAT(outcomes, ElementsAre(std::pair{std::string("lobby"), CloudAnchorState::errorNotAuthorized},
                                      std::pair{std::string("cafe"), CloudAnchorState::errorNotAuthorized},
                                      std::pair{std::string("ghost"), CloudAnchorState::errorNotAuthorized}));
}

TEST_F(CloudAnchorWalkTest, an_unreachable_token_service_opens_no_session) {
    tokenServer.stop();  // nothing listens on the port any more
    const auto errors = setUpSession();
    ASSERT_EQ(errors.size(), 1u);
    // The refused connection surfaces as the description of RequestError::unknown.
    EXPECT_EQ(errors[0].message(), localizedDescription(RequestError::unknown));
    localizer->resolveAnchors({anchor("lobby")}, record());
    walk();
    EXPECT_THAT(successes, IsEmpty());
    // With no session, no resolve reaches the simulated service, so it records no outcome.
    EXPECT_THAT(cloudAnchors->outcomes(), IsEmpty());
}

}  // namespace
}  // namespace wyvo
