/*
 * Tests CloudAnchorLocalization against a fake HTTP client and a fake cloud-anchor service, on a
 * manual-clock main run loop and a deterministic background queue, so each test decides when
 * background work and main-queue hand-overs run. The fixture builds a fresh localizer per test.
 * runSetup drives setupLocalization to its end and returns the errors it reported, and record
 * collects each delivered anchor as its id and transform. Tests compare the service's recorded
 * call strings, where the number before the dot names the session that got the call, along with
 * console lines and successes. RawSession and RawService let a test fire resolve completions
 * itself, from any thread and any number of times.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FakeNetworkable.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"
#include "services/cloud-anchors/FakeCloudAnchorService.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

using testing::translation;

using testing::anchor;

// Only the timestamp is set, and tests read it back from the session's recorded update call:
// frame(0.5) appears as "1.update(0.5)".
arkit::ARFrame frame(double timestamp) {
    arkit::ARFrame f;
    f.timestamp = timestamp;
    return f;
}

// A session that keeps each resolve's completion for the test to call however it likes.
class RawSession : public CloudAnchorSession {
  public:
    void setAuthToken(const std::string&) override {}
    void setConfiguration(const CloudAnchorSessionConfiguration&, std::optional<ns::Error>&) override {}
    // Returns the frame's timestamp and never refuses a frame, so only resolves differ from a
    // working session.
    CloudAnchorFrame update(const arkit::ARFrame& f) override { return {f.timestamp}; }
    std::shared_ptr<ResolveCloudAnchorFuture> resolveCloudAnchor(
        const std::string& id, ResolveCloudAnchorFuture::Completion c) override {
        // The completion is kept uncalled, so the test picks when it fires, on which thread and
        // how often.
        completions.push_back(std::move(c));
        return std::make_shared<ResolveCloudAnchorFuture>(id, nullptr);
    }
    std::vector<ResolveCloudAnchorFuture::Completion> completions;
};

// Every createSession returns the same RawSession, so the test can reach the completions the
// localizer registered.
class RawService : public CloudAnchorService {
  public:
    std::shared_ptr<CloudAnchorSession> createSession() override { return session; }
    std::shared_ptr<RawSession> session = std::make_shared<RawSession>();
};

class CloudAnchorLocalizationTest : public ::testing::Test {
  protected:
    // Background work runs only when a test drains the queue, and time moves only when the manual
    // clock is advanced. The shared token service is reset before the localizer is built.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        TokenService::setShared(TokenService{});
        localizer = std::make_unique<CloudAnchorLocalization>(network, service);
    }
    void TearDown() override {
        // The localizer is released before the queues and run loop it posts to are reset.
        localizer.reset();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }

    // Runs background work and the main queue until both are empty.
    static void settle() {
        // Background work posts to the main loop, and main-loop work may post back. The loop
        // therefore repeats until one pass of both runs nothing: a token fetch on the queue, then
        // the session hand-over on the main loop, then a pass that counts zero.
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }

    // One set-up, run to its end; the errors it reported.
    std::vector<QXError> runSetup() {
        std::vector<QXError> errors;
        auto done =
            localizer->setupLocalization([&errors](const QXError& error) { errors.push_back(error); });
        settle();
        // Once both queues are settled the set-up's future must be ready. A zero wait checks this
        // without blocking.
        EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        // get() rethrows any exception stored in the future, which fails the test.
        done.get();
        return errors;
    }

    ARLocalizable::OnLocalizationSuccess record() {
        // Successes are stored in delivery order, keeping only the id and the item's transform.
        return [this](const std::string& id, const ARAnchorItem& item) {
            successes.emplace_back(id, item.transform);
        };
    }

    std::shared_ptr<testing::FakeNetworkable> network = std::make_shared<testing::FakeNetworkable>();
    std::shared_ptr<FakeCloudAnchorService> service = std::make_shared<FakeCloudAnchorService>();
    std::unique_ptr<CloudAnchorLocalization> localizer;
    // Filled by record's callbacks. Tests read it after settle, because deliveries arrive through
    // the main queue.
    std::vector<std::pair<std::string, scn::simd_float4x4>> successes;
    // Captures what the localizer logs, so tests can check exact messages or that nothing was
    // printed.
    ns::LogCapture console;
};

TEST_F(CloudAnchorLocalizationTest, sets_up_a_session_with_the_token_and_hands_it_to_the_main_queue) {
    network->replyWith(200, R"({"token": "tok-1", "expires": 3600})");
    std::vector<QXError> errors;
    auto done = localizer->setupLocalization([&errors](const QXError& error) { errors.push_back(error); });
    // At this point the session exists, but its hand-over to the main loop has not run. The future
    // is already ready, and a frame fed now reaches no session.
    ns::GlobalQueue::shared().drain();  // the background part only
    EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    localizer->updateFrame(frame(0.25));
    EXPECT_EQ(service->count("1.update(0.25)"), 0u) << "the session is stored on the main queue";

    // Turning the main loop stores the session, so the next frame reaches it as session 1's
    // update.
    ns::RunLoop::main().runUntilIdle();
    localizer->updateFrame(frame(0.5));
    EXPECT_THAT(errors, IsEmpty());
    // The token and configuration reach the session before any frame does. Only the second frame
    // shows up, because the first came before the session was stored.
    EXPECT_THAT(service->calls(), ElementsAre("createSession", "1.setAuthToken(tok-1)",
                                              "1.setConfiguration(cloudAnchorMode=1)", "1.update(0.5)"));
    const auto requests = network->requests();
    // Exactly one token request is made: a GET with no header and no body.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "http://127.0.0.1:3001/token");
    EXPECT_EQ(requests[0].method, RequestMethod::get);
    EXPECT_FALSE(requests[0].header);
    EXPECT_FALSE(requests[0].body);
    EXPECT_THAT(console.lines(), IsEmpty());
}

TEST_F(CloudAnchorLocalizationTest, an_empty_token_is_passed_on_unchanged) {
    network->replyWith(200, R"({"token": ""})");
    EXPECT_THAT(runSetup(), IsEmpty());
    // An empty token string is forwarded as it is rather than treated as a failure.
    EXPECT_EQ(service->count("1.setAuthToken()"), 1u);
}

TEST_F(CloudAnchorLocalizationTest, a_failed_token_request_is_reported_once_and_opens_no_session) {
    // Each case gives either an HTTP reply or a transfer failure, plus the RequestError whose
    // description the reported message must match. A 401 gives unauthorized, a 500 gives
    // unexpectedStatusCode, a number where the token string belongs gives decode, and a transfer
    // failure passes through unchanged.
    const struct {
        long status;
        const char* body;
        std::optional<RequestError> transfer;
        RequestError expected;
    } cases[] = {
        {401, R"({"token": "x"})", std::nullopt, RequestError::unauthorized},
        {500, "", std::nullopt, RequestError::unexpectedStatusCode},
        {200, R"({"token": 5})", std::nullopt, RequestError::decode},
        {0, "", RequestError::unknown, RequestError::unknown},
    };
    for (const auto& c : cases) {
        // Labels any failure in this case with the expected description.
        SCOPED_TRACE(localizedDescription(c.expected));
        // A fresh client, service and localizer per case, so calls and session counts don't carry
        // over from the previous case.
        network = std::make_shared<testing::FakeNetworkable>();
        service = std::make_shared<FakeCloudAnchorService>();
        localizer = std::make_unique<CloudAnchorLocalization>(network, service);
        if (c.transfer) {
            network->failWith(*c.transfer);
        } else {
            network->replyWith(c.status, c.body);
        }
        const auto errors = runSetup();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].kind(), QXError::Kind::failedToInitializeAR);
        EXPECT_EQ(errors[0].message(), localizedDescription(c.expected));
        EXPECT_EQ(service->sessionsCreated(), 0u);

        // Later frames and resolves do nothing and throw nothing; each skipped resolve says so.
        console.clear();
        EXPECT_NO_THROW(localizer->updateFrame(frame(1)));
        EXPECT_NO_THROW(localizer->resolveAnchors({anchor("a"), anchor("b")}, record()));
        settle();
        // Each skipped anchor gets its own line, in the order it was asked for.
        EXPECT_THAT(console.lines(),
                    ElementsAre("Resolve of cloud anchor a skipped: no cloud-anchor session",
                                "Resolve of cloud anchor b skipped: no cloud-anchor session"));
        EXPECT_THAT(service->calls(), IsEmpty());
        EXPECT_THAT(successes, IsEmpty());
    }
}

TEST_F(CloudAnchorLocalizationTest, a_refused_session_creation_keeps_the_session_held_before) {
    ASSERT_THAT(runSetup(), IsEmpty());
    // Only the second set-up's creation is refused. Its message is reported, while session 1 from
    // the first set-up stays in use.
    service->refuseCreation(ns::Error{"test", 1, "service down"});
    const auto errors = runSetup();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind(), QXError::Kind::failedToInitializeAR);
    EXPECT_EQ(errors[0].message(), "service down");

    localizer->updateFrame(frame(1));
    EXPECT_EQ(service->count("1.update(1)"), 1u);

    // A refused frame is the session's error, thrown unchanged.
    const ns::Error refusal{"test", 2, "frame refused"};
    // With frames refused, updateFrame throws a CloudAnchorError that carries the very ns::Error
    // the session refused with.
    service->refuseFrames(refusal);
    try {
        localizer->updateFrame(frame(2));
        FAIL() << "the refused frame did not throw";
    } catch (const CloudAnchorError& e) {
        EXPECT_EQ(e.error(), refusal);
    }
}

TEST_F(CloudAnchorLocalizationTest, a_refused_configuration_is_reported_once_and_the_session_used_anyway) {
    service->refuseConfiguration(ns::Error{"test", 3, "bad configuration"});
    // The refusal is reported once, but the session is still stored: frames and resolves reach
    // session 1.
    auto errors = runSetup();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind(), QXError::Kind::failedToInitializeAR);
    EXPECT_EQ(errors[0].message(), "bad configuration");
    localizer->updateFrame(frame(1));
    localizer->resolveAnchors({anchor("a")}, record());
    EXPECT_THAT(service->calls(), Contains("1.update(1)"));
    EXPECT_THAT(service->calls(), Contains("1.resolveCloudAnchor(a)"));

    // The next set-up's configuration is taken: no earlier error is reported again, and its session
    // replaces the first.
    service->refuseConfiguration(std::nullopt);
    EXPECT_THAT(runSetup(), IsEmpty());
    localizer->updateFrame(frame(2));
    EXPECT_EQ(service->count("2.update(2)"), 1u);
    EXPECT_EQ(service->count("1.destroyed"), 1u);
}

TEST_F(CloudAnchorLocalizationTest, resolves_in_order_and_stops_at_the_first_refusal) {
    ASSERT_THAT(runSetup(), IsEmpty());
    service->clearCalls();
    // An empty batch makes no service call.
    localizer->resolveAnchors({}, record());
    EXPECT_THAT(service->calls(), IsEmpty());

    const ns::Error refusal{"test", 4, "resolve refused"};
    // Refusing b makes resolveAnchors throw at b. So a and b were asked for, and c never was.
    service->refuseResolve("b", refusal);
    try {
        localizer->resolveAnchors({anchor("a"), anchor("b"), anchor("c")}, record());
        FAIL() << "the refused resolve did not throw";
    } catch (const CloudAnchorError& e) {
        EXPECT_EQ(e.error(), refusal);
    }
    EXPECT_THAT(service->calls(), ElementsAre("1.resolveCloudAnchor(a)", "1.resolveCloudAnchor(b)"));

    // The resolve started before the refusal goes on.
    EXPECT_TRUE(service->completeResolve("a", translation(1, 2, 3)));
    settle();
    ASSERT_EQ(successes.size(), 1u);
    EXPECT_EQ(successes[0].first, "a");
    EXPECT_EQ(successes[0].second, translation(1, 2, 3));
}

TEST_F(CloudAnchorLocalizationTest, reports_every_anchor_that_comes_back_on_the_main_queue) {
    ASSERT_THAT(runSetup(), IsEmpty());
    localizer->resolveAnchors({anchor("a"), anchor("b"), anchor("c")}, record());
    EXPECT_TRUE(service->completeResolve("a", std::nullopt));  // no anchor: nothing reported
    EXPECT_TRUE(service->completeResolve("c", translation(0, 0, 5)));
    EXPECT_TRUE(service->completeResolve("b", translation(4, 0, 0)));
    // Completions only post to the main queue, so nothing arrives before settle. Afterwards,
    // deliveries follow completion order (c, then b), not request order.
    EXPECT_THAT(successes, IsEmpty());
    settle();
    EXPECT_THAT(successes, ElementsAre(std::pair{std::string("c"), translation(0, 0, 5)},
                                       std::pair{std::string("b"), translation(4, 0, 0)}));
    EXPECT_THAT(console.lines(), IsEmpty());
}

TEST_F(CloudAnchorLocalizationTest, stop_cancels_each_pending_resolve_once_and_silences_late_ones) {
    ASSERT_THAT(runSetup(), IsEmpty());
    localizer->resolveAnchors({anchor("a"), anchor("b")}, record());
    EXPECT_TRUE(service->completeResolve("a", translation(1, 0, 0)));  // on its way to the main queue
    // Stopping twice still cancels each pending resolve only once. a's result, already posted, is
    // dropped when it reaches the main queue.
    localizer->stopResolvingAnchors();
    localizer->stopResolvingAnchors();
    settle();
    EXPECT_THAT(successes, IsEmpty());
    EXPECT_EQ(service->count("1.cancel(a)"), 1u);
    EXPECT_EQ(service->count("1.cancel(b)"), 1u);
    // After the cancel there is no pending completion left for b, so completeResolve returns
    // false.
    EXPECT_FALSE(service->completeResolve("b", translation(2, 0, 0)));

    // The session stays: frames and new resolves (a relocalization) go on.
    localizer->updateFrame(frame(3));
    // A new resolve of b registers a new completion that delivers normally through the same
    // session.
    localizer->resolveAnchors({anchor("b")}, record());
    EXPECT_TRUE(service->completeResolve("b", translation(2, 0, 0)));
    settle();
    EXPECT_THAT(successes, ElementsAre(std::pair{std::string("b"), translation(2, 0, 0)}));
    EXPECT_EQ(service->count("1.update(3)"), 1u);
}

TEST_F(CloudAnchorLocalizationTest, a_batch_stop_cancels_that_batchs_resolves_only) {
    ASSERT_THAT(runSetup(), IsEmpty());
    // The first localization resolves a and b; a relocalization then asks for a once more.
    const auto first = localizer->resolveAnchors({anchor("a"), anchor("b")}, record());
    // Each resolveAnchors call returns its own batch handle, even when the same id is asked for
    // again.
    const auto again = localizer->resolveAnchors({anchor("a")}, record());
    EXPECT_NE(first, again);
    EXPECT_TRUE(service->completeResolve("a", translation(9, 0, 0)));  // the first a, on its way
    // Stopping the second batch cancels only its own a. The first a's result, already on its way,
    // still arrives, and b stays pending.
    localizer->stopResolvingAnchors(again);
    localizer->stopResolvingAnchors(again);  // nothing left in it
    settle();
    EXPECT_EQ(service->count("1.cancel(a)"), 1u);
    EXPECT_EQ(service->count("1.cancel(b)"), 0u);
    EXPECT_THAT(successes, ElementsAre(std::pair{std::string("a"), translation(9, 0, 0)}));
    EXPECT_FALSE(service->completeResolve("a", translation(1, 0, 0))) << "the second a is cancelled";

    // The first batch goes on; a full stop still ends it.
    EXPECT_TRUE(service->completeResolve("b", translation(2, 0, 0)));
    settle();
    EXPECT_EQ(successes.size(), 2u);
    // The first batch is still tracked after its b completed, so the full stop calls cancel on b
    // once.
    localizer->stopResolvingAnchors();
    EXPECT_EQ(service->count("1.cancel(b)"), 1u);
}

TEST_F(CloudAnchorLocalizationTest,
       cleanup_releases_the_session_cancels_resolves_and_prints_its_line_per_call) {
    ASSERT_THAT(runSetup(), IsEmpty());
    localizer->resolveAnchors({anchor("a")}, record());
    EXPECT_TRUE(service->completeResolve("a", translation(1, 0, 0)));
    // cleanup comes after a's result was posted but before it was delivered. The delivery is
    // dropped, a is cancelled, and no session is left alive.
    localizer->cleanup();
    settle();
    EXPECT_THAT(successes, IsEmpty());
    EXPECT_EQ(service->sessionsAlive(), 0u);
    EXPECT_EQ(service->count("1.cancel(a)"), 1u);
    EXPECT_THAT(console.lines(), ElementsAre("CloudAnchorLocalization cleaup completed"));

    console.clear();
    service->clearCalls();
    // Without a session, frames and resolves do nothing and throw nothing. A resolve logs its skip
    // line, and each cleanup logs its line again.
    EXPECT_NO_THROW(localizer->updateFrame(frame(1)));
    EXPECT_NO_THROW(localizer->resolveAnchors({anchor("a")}, record()));
    localizer->cleanup();
    EXPECT_THAT(service->calls(), IsEmpty());
    EXPECT_THAT(console.lines(), ElementsAre("Resolve of cloud anchor a skipped: no cloud-anchor session",
                                             "CloudAnchorLocalization cleaup completed"));

    // Set up again, it is ready again.
    EXPECT_THAT(runSetup(), IsEmpty());
    localizer->updateFrame(frame(2));
    EXPECT_EQ(service->count("2.update(2)"), 1u);
}

TEST_F(CloudAnchorLocalizationTest, a_setup_still_running_at_cleanup_stores_no_session) {
    auto done = localizer->setupLocalization(nullptr);
    ns::GlobalQueue::shared().drain();  // the session is made and on its way to the main queue
    // cleanup runs while the session's hand-over is still queued. Settling afterwards must not
    // store that session, so no frame reaches session 1 and no session stays alive.
    localizer->cleanup();
    settle();
    done.get();
    localizer->updateFrame(frame(1));
    EXPECT_THAT(service->calls(), Not(Contains("1.update(1)")));
    EXPECT_EQ(service->sessionsAlive(), 0u);
}

TEST_F(CloudAnchorLocalizationTest, a_session_calling_back_off_the_main_thread_twice_or_late_is_tamed) {
    auto raw = std::make_shared<RawService>();
    // Rebuilt over RawService so the test holds the raw completions the localizer registered.
    localizer = std::make_unique<CloudAnchorLocalization>(network, raw);
    ASSERT_THAT(runSetup(), IsEmpty());
    localizer->resolveAnchors({anchor("a"), anchor("b")}, record());
    ASSERT_EQ(raw->session->completions.size(), 2u);
    auto resolved = [](float x) {
        return std::make_shared<const CloudAnchor>("other id", translation(x, 0, 0));
    };

    // a's completion fires first from another thread and then again from this one. Only the first
    // call's result is delivered, and only once.
    std::thread([&] { raw->session->completions[0](resolved(1), CloudAnchorState::success); }).join();
    raw->session->completions[0](resolved(2), CloudAnchorState::success);
    EXPECT_THAT(successes, IsEmpty()) << "delivered on the main queue only";
    settle();
    // Once, with the stored id asked for (not the id the session gave back).
    EXPECT_THAT(successes, ElementsAre(std::pair{std::string("a"), translation(1, 0, 0)}));

    // b's completion posts its result, but the stop before settle drops it.
    raw->session->completions[1](resolved(3), CloudAnchorState::success);
    localizer->stopResolvingAnchors();
    settle();
    EXPECT_EQ(successes.size(), 1u) << "nothing after the stop";
}

}  // namespace
}  // namespace wyvo

namespace wyvo {
namespace {

TEST_F(CloudAnchorLocalizationTest, main_thread_operations_stop_when_called_from_another_thread) {
    // In the threadsafe style each death test re-runs the test binary for that one test, which
    // suits a child process that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::pair<std::string, std::function<void(CloudAnchorLocalization&)>>> operations = {
        {"updateFrame", [](CloudAnchorLocalization& l) { l.updateFrame(frame(0.25)); }},
        {"resolveAnchors", [](CloudAnchorLocalization& l) { l.resolveAnchors({}, nullptr); }},
        {"stopResolvingAnchors", [](CloudAnchorLocalization& l) { l.stopResolvingAnchors(); }},
        {"stopResolvingAnchors", [](CloudAnchorLocalization& l) { l.stopResolvingAnchors(1); }},
        {"cleanup", [](CloudAnchorLocalization& l) { l.cleanup(); }},
    };
    ns::RunLoop::main().runUntilIdle();  // this thread turns the main run loop
    for (const auto& [name, operation] : operations) {
        const auto& call = operation;  // clang 14 lets no lambda capture a structured binding
        // Calling the operation from a background thread must end the process with exactly this
        // message, including the operation's name. The pattern is anchored to the whole output.
        EXPECT_DEATH(
            {
                std::thread background([&] { call(*localizer); });
                background.join();
            },
            "^CloudAnchorLocalization\\." + name + " must be called on the main thread\n$");
        call(*localizer);  // on the main thread: fine
    }
}

}  // namespace
}  // namespace wyvo
