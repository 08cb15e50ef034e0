#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"
#include "services/cloud-anchors/FakeCloudAnchorService.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

// Each test gets a fresh service, and the main run loop is reset and given a ManualClock around
// it.
class FakeCloudAnchorServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    FakeCloudAnchorService service;
};

TEST_F(FakeCloudAnchorServiceTest, logs_calls_and_completes_resolves_when_told) {
    auto session = service.createSession();
    session->setAuthToken("");
    std::optional<ns::Error> slot;
    // setConfiguration reports refusal through the optional slot instead of throwing, and an empty
    // slot means it was accepted.
    session->setConfiguration({CloudAnchorMode::enabled}, slot);
    EXPECT_FALSE(slot);
    arkit::ARFrame frame;
    frame.timestamp = 0.5;
    // update hands back a frame carrying the same timestamp it was given.
    EXPECT_EQ(session->update(frame).timestamp, 0.5);

    std::vector<std::pair<std::string, CloudAnchorState>> seen;
    auto record = [&seen](std::shared_ptr<const CloudAnchor> anchor, CloudAnchorState state) {
        // A null anchor is recorded as "-" so failed resolves can still be compared.
        seen.emplace_back(anchor ? anchor->cloudIdentifier() : "-", state);
    };
    auto a = session->resolveCloudAnchor("a", record);
    auto b = session->resolveCloudAnchor("b", record);
    // futures() lists the outstanding futures in the order they were requested.
    EXPECT_THAT(service.futures(), ElementsAre(a, b));

    // A nullopt pose completes the future as not found with no anchor, and a matrix completes it
    // as a success. The callbacks then fire in completion order, b before a.
    EXPECT_TRUE(service.completeResolve("b", std::nullopt));
    EXPECT_TRUE(service.completeResolve("a", scn::matrix_identity_float4x4));
    // completeResolve returns false for an id already completed or never requested.
    EXPECT_FALSE(service.completeResolve("a", scn::matrix_identity_float4x4)) << "already completed";
    EXPECT_FALSE(service.completeResolve("c", std::nullopt)) << "never asked for";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_THAT(
        seen,
        ElementsAre(std::pair<std::string, CloudAnchorState>{"-", CloudAnchorState::errorCloudIdNotFound},
                    std::pair<std::string, CloudAnchorState>{"a", CloudAnchorState::success}));

    a->cancel();
    session.reset();
    // Each entry is prefixed with the session number 1. The empty token shows as "()", the mode
    // prints as its integer value, and cancelling and destruction are logged too.
    EXPECT_THAT(service.calls(),
                ElementsAre("createSession", "1.setAuthToken()", "1.setConfiguration(cloudAnchorMode=1)",
                            "1.update(0.5)", "1.resolveCloudAnchor(a)", "1.resolveCloudAnchor(b)",
                            "1.cancel(a)", "1.destroyed"));
    EXPECT_EQ(service.sessionsCreated(), 1u);
    // Resetting the only session pointer destroys it, leaving no session alive.
    EXPECT_EQ(service.sessionsAlive(), 0u);
}

TEST_F(FakeCloudAnchorServiceTest, refuses_what_it_is_told_to) {
    // An error with a domain, a code and a message, compared whole against what the service
    // reports.
    const ns::Error error{"test", 7, "refused"};
    service.refuseCreation(error);
    try {
        service.createSession();
        FAIL() << "creation was not refused";
    } catch (const CloudAnchorError& e) {
        EXPECT_EQ(e.error(), error);
    }
    // Passing nullopt lifts the refusal, so the next creation succeeds.
    service.refuseCreation(std::nullopt);
    auto session = service.createSession();

    service.refuseConfiguration(error);
    std::optional<ns::Error> slot;
    session->setConfiguration({CloudAnchorMode::enabled}, slot);
    EXPECT_EQ(slot, error);

    service.refuseFrames(error);
    EXPECT_THROW(session->update({}), CloudAnchorError);
    service.refuseFrames(std::nullopt);
    EXPECT_NO_THROW(session->update({}));

    service.refuseResolve("b", error);
    // A null completion callback is accepted.
    EXPECT_NO_THROW(session->resolveCloudAnchor("a", nullptr));
    EXPECT_THROW(session->resolveCloudAnchor("b", nullptr), CloudAnchorError);
    // The refused resolve for b adds no future, so only a's is held.
    EXPECT_EQ(service.futures().size(), 1u);
    // count matches whole log entries, and the earlier refused creation was logged as
    // "createSession refused".
    EXPECT_EQ(service.count("createSession refused"), 1u);
}

TEST_F(FakeCloudAnchorServiceTest, a_destroyed_session_leaves_its_futures_inert) {
    int completions = 0;
    auto session = service.createSession();
    auto future = session->resolveCloudAnchor("a", [&completions](auto, auto) { ++completions; });
    // The result is already queued when the session goes, yet the callback never runs and the
    // future ends up cancelled.
    EXPECT_TRUE(service.completeResolve("a", scn::matrix_identity_float4x4));
    session.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(future->state(), ResolveCloudAnchorFuture::State::cancelled);
}

}  // namespace
}  // namespace wyvo
