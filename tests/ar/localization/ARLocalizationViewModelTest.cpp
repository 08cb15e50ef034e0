// The view model's localization flow over the real localizer, a scriptable cloud-anchor service, an
// in-memory AR-map store and a scriptable indoor map.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FakeNetworkable.hpp"
#include "ar/common/QXError.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"
#include "services/cloud-anchors/FakeCloudAnchorService.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/realtime-db/MemoryDatabase.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The AR-map id; its record is stored under "maps/" followed by this id.
constexpr const char* kMapId = "1_10_100";

using testing::translation;

using testing::stateText;

// An AR-map record: start point (100, 200), anchors with their map positions; each anchor's stored
// origin transform is a translation whose x is the anchor's number in the list.
std::string record(const std::vector<std::pair<std::string, cg::Point>>& anchors) {
    // Builds the JSON record by hand. Each origin transform is sixteen numbers in column order, so
    // index 12 holds the translation x: the anchor's 1-based place in the list. For {a1, a2}, a2's
    // stored origin x is 2.
    std::string list;
    int n = 0;
    for (const auto& [id, p] : anchors) {
        if (!list.empty()) list += ",";
        list += R"({"id":")" + id + R"(","currentPosition":{"x":)" + std::to_string(p.x) + R"(,"y":)" +
                std::to_string(p.y) + R"(},"originTransform":[1,0,0,0,0,1,0,0,0,0,1,0,)" +
                std::to_string(++n) + ",0,0,1]}";
    }
    // metaData carries the start point that becomes the model's startingPoint once localized.
    return R"({"fullName":"Ground","metaData":{"starting2DPoint":{"x":100,"y":200},"originRotationAngle":0},
              "anchors":[)" +
           list + "]}";
}

// A token service that answers only when the test says so.
class HeldNetwork : public Networkable {
  public:
    // Each token request is held unanswered; the handler is stored rather than called.
    void send(const Endpoint&, ReplyHandler handler) override { held.push_back(std::move(handler)); }
    void answer(const std::string& body) {
        // Emptying held before calling means a handler that sends again is held for the next
        // answer, instead of changing the list being walked.
        auto handlers = std::exchange(held, {});
        for (auto& h : handlers) {
            // Every held request gets a 200 reply carrying the given body.
            h(Result<NetworkReply, RequestError>::success(
                NetworkReply{HTTPURLResponse{std::nullopt, 200, {}}, body}));
        }
    }
    std::vector<ReplyHandler> held;
};

// A localizer that reports whatever id the test likes.
class ScriptedLocalizer : public ARLocalizable {
  public:
    using ARLocalizable::setupLocalization;
    // Set-up succeeds at once, with no error.
    void setupLocalization(OnError, SetupCompletion completion) override { completion(nullptr); }
    void updateFrame(const arkit::ARFrame&) override {}
    ResolveBatch resolveAnchors(const std::vector<ARAnchorItemData>&,
                                OnLocalizationSuccess success) override {
        // Only the last success handler is kept, so the test can report any id through it; the
        // batch returned is always 0.
        onSuccess = std::move(success);
        return 0;
    }
    // Both stop overloads count into stops, so a test can check that nothing was stopped.
    void stopResolvingAnchors() override { ++stops; }
    void stopResolvingAnchors(ResolveBatch) override { ++stops; }
    void cleanup() override {}
    OnLocalizationSuccess onSuccess;
    int stops = 0;
};

class ARLocalizationViewModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().setDeterministic(true);
        TokenService::setShared(TokenService{});
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
        // Records written to this store are what the view model reads through the databaseURL
        // configured below.
        memory = MemoryDatabase::named("viewmodel");
        ARMapData::configure(ns::Dict{
            {"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}, {"databaseURL", "memory://viewmodel"}});
    }
    void TearDown() override {
        model.reset();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
    }

    // Queue work can post to the run loop and the reverse, so both run until neither reports any
    // work done.
    static void settle() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }

    // Makes the view model as the entry object does and links the screen's callbacks before the
    // start-up block runs (so "Fetching Token!" shows). Nothing has run yet.
    void make(std::shared_ptr<ARLocalizable> localizer = nullptr) {
        // A localizer passed in replaces the fixture's real one for this view model.
        model = ARLocalizationViewModel::create(localizer ? localizer : this->localizer, map);
        model->setId(kMapId);
        // Loader events read "loader <text>", or "loader off" when hidden.
        model->setShowLoader([this](bool show, const std::optional<std::string>& text) {
            events.push_back(show ? "loader " + text.value_or("") : "loader off");
        });
        model->setShowAlert([this](const std::string& title, const std::optional<std::string>& message) {
            events.push_back("alert " + title + " / " + message.value_or(""));
        });
        model->setOnLocalizationStateChange(
            [this](const LocalizationState& state) { events.push_back(stateText(state)); });
    }

    // The screen's road to the first resolves: map start, then the AR-map fetch.
    void startFlow() {
        // The start-up set-up runs first. The map start then waits for finishStart, whose
        // completion starts the AR-map fetch.
        settle();  // the start-up set-up first
        model->initIndoorMap([this] {
            ++mapStarted;
            model->fetchAndResolveAnchors([this](const Matrix4x4& origin, const ARAnchorItem& anchor) {
                // One pair per completion: the stored origin x (the anchor's place in the record)
                // and the resolved pose x.
                successes.emplace_back(origin.matrix.at(12), anchor.transform.columns[3].x);
            });
        });
        settle();
        map->finishStart();
        settle();
    }

    // The run loop's clock; tests move time with set and advance.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    std::shared_ptr<MemoryDatabase> memory;
    std::shared_ptr<testing::FakeNetworkable> network = std::make_shared<testing::FakeNetworkable>();
    std::shared_ptr<FakeCloudAnchorService> service = std::make_shared<FakeCloudAnchorService>();
    // The real localizer, over the fake token network and the fake cloud-anchor service.
    std::shared_ptr<CloudAnchorLocalization> localizer =
        std::make_shared<CloudAnchorLocalization>(network, service);
    std::shared_ptr<testing::FakeIndoorMappable> map = std::make_shared<testing::FakeIndoorMappable>();
    std::shared_ptr<ARLocalizationViewModel> model;
    std::vector<std::string> events;
    int mapStarted = 0;
    // (stored origin x, resolved pose x) per completion.
    std::vector<std::pair<double, float>> successes;
    ns::LogCapture console;
};

TEST_F(ARLocalizationViewModelTest, the_first_resolved_anchor_localizes_once_and_stops_the_others) {
    ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, record({{"a1", {10, 20}}, {"a2", {30, 40}}})));
    make();
    startFlow();
    EXPECT_EQ(mapStarted, 1);
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!", "loader Initializing Map", "loader off",
                                    "fetchingAnchors", "localizing"));
    // Both anchors are sent to the service for resolving.
    EXPECT_EQ(service->count("1.resolveCloudAnchor(a1)"), 1u);
    EXPECT_EQ(service->count("1.resolveCloudAnchor(a2)"), 1u);
    EXPECT_EQ(model->hostedAnchors.size(), 2u);
    // No starting point is known until an anchor resolves.
    EXPECT_FALSE(model->startingPoint);

    events.clear();
    // a2 resolves with pose x 7. Its stored origin x is 2, as the second anchor, so the one
    // success is {2.0, 7.0}, and the record's start point (100, 200) is taken.
    ASSERT_TRUE(service->completeResolve("a2", translation(7, 0, 0)));
    settle();
    EXPECT_THAT(events, ElementsAre("loader off", "localized"));
    EXPECT_THAT(successes, ElementsAre(std::pair{2.0, 7.0f}));
    EXPECT_EQ(model->startingPoint, (cg::Point{100, 200}));
    // The win cancels the other anchor's resolve.
    EXPECT_EQ(service->count("1.cancel(a1)"), 1u);
    // The cancelled resolve delivers nothing, even when the service answers it.
    service->completeResolve("a1", translation(1, 0, 0));
    settle();
    EXPECT_THAT(events, ElementsAre("loader off", "localized"));
    EXPECT_EQ(successes.size(), 1u);
}

TEST_F(ARLocalizationViewModelTest, a_map_without_anchors_stops_at_localizing_and_a_missing_map_is_an_error) {
    ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, record({})));
    make();
    startFlow();
    // Ten minutes go on the clock, then a zero-length advance lets any timer due by then fire; no
    // new state follows "localizing".
    clock->advance(600);
    ns::RunLoop::main().advance(0);
    settle();
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!", "loader Initializing Map", "loader off",
                                    "fetchingAnchors", "localizing"));

    events.clear();
    // An id with no stored record: the fetch fails with an alert and an error state, and the
    // completion never runs.
    model->setId("9_9_9");
    model->fetchAndResolveAnchors(
        [this](const Matrix4x4&, const ARAnchorItem&) { successes.emplace_back(); });
    settle();
    EXPECT_THAT(events, ElementsAre("fetchingAnchors", "loader off", "alert Error / Cannot find map data",
                                    "error: Failed to localize. Cannot find map data against"));
    EXPECT_THAT(successes, IsEmpty());
}

TEST_F(ARLocalizationViewModelTest, the_map_start_answers_once_and_its_watchdog_gives_up_after_a_minute) {
    make();
    settle();
    events.clear();
    // A start-up error: one alert, no state, no completion.
    model->initIndoorMap([this] { ++mapStarted; });
    map->finishStart(QXError::failedToInitialiseIndoorMap("Invalid Host"));
    settle();
    EXPECT_THAT(events, ElementsAre("loader Initializing Map", "loader off",
                                    "alert Error / Failed to initalise indoor map Invalid Host"));
    ns::RunLoop::main().advance(120);  // the answered start's watchdog is off
    EXPECT_EQ(events.size(), 3u);

    // No answer: nothing before 60 s, the loader goes and "timed out" shows at 60 s; a late answer is
    // ignored.
    events.clear();
    model->initIndoorMap([this] { ++mapStarted; });
    // Just under the 60 s watchdog, only the loader has shown.
    ns::RunLoop::main().advance(59.9);
    EXPECT_THAT(events, ElementsAre("loader Initializing Map"));
    ns::RunLoop::main().advance(0.1);
    EXPECT_THAT(events, ElementsAre("loader Initializing Map", "loader off",
                                    "alert Error / Failed to initalise indoor map timed out"));
    map->finishStart();
    settle();
    EXPECT_EQ(events.size(), 3u);
    // Neither the failed start nor the timed-out one ran the completion.
    EXPECT_EQ(mapStarted, 0);
}

TEST_F(ARLocalizationViewModelTest,
       the_ar_map_read_waits_for_the_start_up_set_up_so_its_resolves_reach_the_session) {
    ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, record({{"a1", {10, 20}}})));
    auto slowToken = std::make_shared<HeldNetwork>();
    // Set before make, so the view model's localizer waits on a token request that only answer()
    // completes.
    localizer = std::make_shared<CloudAnchorLocalization>(slowToken, service);
    make();
    model->fetchAndResolveAnchors([this](const Matrix4x4& o, const ARAnchorItem& a) {
        successes.emplace_back(o.matrix.at(12), a.transform.columns[3].x);
    });
    settle();
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!")) << "read before the set-up ended";
    // Exactly one token request is waiting, from the start-up set-up.
    ASSERT_EQ(slowToken->held.size(), 1u);
    slowToken->answer(R"({"token":"t"})");
    settle();
    // The fetch was held until the token came, then went on to resolve.
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!", "fetchingAnchors", "localizing"));
    EXPECT_EQ(service->count("1.resolveCloudAnchor(a1)"), 1u);
    EXPECT_FALSE(console.contains("skipped"));
    // The screen's set-up after a successful one opens no second session.
    model->setupLocalization();
    settle();
    EXPECT_EQ(service->sessionsCreated(), 1u);
    ASSERT_TRUE(service->completeResolve("a1", translation(3, 0, 0)));
    settle();
    // a1 is the first anchor, so its stored origin x is 1.
    EXPECT_THAT(successes, ElementsAre(std::pair{1.0, 3.0f}));
}

TEST_F(ARLocalizationViewModelTest, set_up_failures_hide_the_loader_and_the_screen_retries_after_them) {
    network->replyWith(401, "{}");
    make();
    model->setupLocalization();  // while the start-up set-up runs: chained after it
    // No request goes out until the start-up set-up finishes.
    EXPECT_EQ(network->requests().size(), 0u);
    settle();
    // The start-up failure hides the loader silently; the screen's own failure alerts and prints.
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!", "loader off",
                                    "alert Error / " +
                                        QXError::failedToInitializeAR(std::nullopt).localizedDescription()));
    // One request each from the start-up set-up and from the screen's call, both answered 401.
    EXPECT_EQ(network->requests().size(), 2u);
    EXPECT_TRUE(console.contains("***There is an error The operation couldn"));
    // A failed set-up opens no session.
    EXPECT_EQ(service->sessionsCreated(), 0u);

    network->replyWith(200, R"({"token":"t"})");
    // After a failure the screen may set up again; a second call after the success adds no
    // session.
    model->setupLocalization();
    settle();
    model->setupLocalization();
    settle();
    EXPECT_EQ(service->sessionsCreated(), 1u);
}

TEST_F(ARLocalizationViewModelTest, refused_frames_and_resolves_alert_and_print) {
    ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, record({{"a1", {10, 20}}, {"a2", {30, 40}}})));
    // Only a2 is refused; a1 still goes to the service.
    service->refuseResolve("a2",
                           makeCloudAnchorError(CloudAnchorErrorCode::resolveRefused, "resolve refused"));
    make();
    startFlow();
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!", "loader Initializing Map", "loader off",
                                    "fetchingAnchors", "localizing", "alert Error / resolve refused"));
    EXPECT_TRUE(console.contains("Error when resolving resolve refused"));
    EXPECT_EQ(service->count("1.resolveCloudAnchor(a1)"), 1u);

    events.clear();
    service->refuseFrames(makeCloudAnchorError(CloudAnchorErrorCode::frameRefused, "frame refused"));
    // Each refused frame alerts again: two frames, two alerts.
    model->updateFrame(arkit::ARFrame{});
    model->updateFrame(arkit::ARFrame{});
    EXPECT_THAT(events, ElementsAre("alert Error / frame refused", "alert Error / frame refused"));
    EXPECT_TRUE(console.contains("Error when updating frame frame refused"));
}

TEST_F(ARLocalizationViewModelTest, a_success_for_an_id_outside_its_list_is_an_error_and_stops_nothing) {
    auto scripted = std::make_shared<ScriptedLocalizer>();
    ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, record({{"a1", {10, 20}}})));
    make(scripted);
    startFlow();
    events.clear();
    ASSERT_TRUE(scripted->onSuccess);
    // "zz" is not one of the record's anchors.
    scripted->onSuccess("zz", ARAnchorItem{});
    EXPECT_THAT(events, ElementsAre("loader off", "alert Error / Cannot find localized anchor data",
                                    "error: Failed to localize. Cannot find localized anchor data"));
    EXPECT_FALSE(model->startingPoint);
    // A success that matches no anchor stops no resolve and runs no completion.
    EXPECT_EQ(scripted->stops, 0);
    EXPECT_THAT(successes, IsEmpty());
}

TEST_F(ARLocalizationViewModelTest,
       relocalization_resolves_the_nearest_anchor_under_a_thirty_second_watchdog) {
    // With the start point at (100, 200), a2 at (90, 190) is about 14 pixels away and a1 at (10,
    // 20) about 201.
    ASSERT_TRUE(
        memory->setJSON(std::string("maps/") + kMapId, record({{"a1", {10, 20}}, {"a2", {90, 190}}})));
    make();
    startFlow();
    // The first localization, by a1, puts {1.0, 1.0} into successes.
    service->completeResolve("a1", translation(1, 0, 0));
    settle();
    events.clear();

    // Nothing to resolve (no user position yet): the loader comes and goes, nothing is reported.
    model->resolveForNearestAnchor(
        [this](const Matrix4x4&, const ARAnchorItem&) { successes.emplace_back(); });
    EXPECT_THAT(events, ElementsAre("loader Relocalizing", "loader off"));

    // The user at the start point: a2 is nearest. No success: stopped at 30 s, not at 29.9 s.
    model->updateUserPosition({0, 0, 0});
    events.clear();
    model->resolveForNearestAnchor(
        [this](const Matrix4x4&, const ARAnchorItem&) { successes.emplace_back(); });
    EXPECT_THAT(events, ElementsAre("loader Relocalizing", "localizing"));
    // This is the second resolve of a2; the first came from the initial flow.
    EXPECT_EQ(service->count("1.resolveCloudAnchor(a2)"), 2u);
    ns::RunLoop::main().advance(29.9);
    EXPECT_EQ(service->count("1.cancel(a2)"), 1u);  // the first localization's stop only
    ns::RunLoop::main().advance(0.1);
    // At 30 s the watchdog cancels the resolve and hides the loader.
    EXPECT_EQ(service->count("1.cancel(a2)"), 2u);
    EXPECT_THAT(events, ElementsAre("loader Relocalizing", "localizing", "loader off"));
    EXPECT_TRUE(console.contains("Relocalization found no anchor within 30.0 s"));

    // A success ends the wait: localized, and the watchdog stays quiet.
    events.clear();
    console.clear();
    model->resolveForNearestAnchor(
        [this](const Matrix4x4& o, const ARAnchorItem&) { successes.emplace_back(o.matrix.at(12), 0); });
    // a2's stored origin x is 2; this completion records 0 as its second value.
    ASSERT_TRUE(service->completeResolve("a2", translation(2, 0, 0)));
    settle();
    // Sixty seconds on, the watchdog has done nothing.
    ns::RunLoop::main().advance(60);
    EXPECT_THAT(events, ElementsAre("loader Relocalizing", "localizing", "loader off", "localized"));
    EXPECT_THAT(successes, ElementsAre(std::pair{1.0, 1.0f}, std::pair{2.0, 0.0f}));
    EXPECT_FALSE(console.contains("Relocalization found no anchor"));
}

TEST_F(ARLocalizationViewModelTest,
       the_user_position_goes_to_the_map_from_the_start_point_with_heading_zero) {
    ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, record({{"a1", {10, 20}}})));
    make();
    model->initIndoorMap({});
    map->finishStart();
    settle();
    // A heading of 9, so the check below can show the update resets it.
    map->lastHeading = 9;
    model->updateUserPosition({1, 0, 2});  // no AR map yet: relative to (0, 0)
    // Map position = start point - 50 × (x, z) in metres, here (0 - 50, 0 - 100).
    EXPECT_EQ(map->userPosition, (cg::Point{-50, -100}));
    EXPECT_EQ(map->lastHeading, 0);
    model->arMapMetaData = ARMapMetadata{{100, 200}};
    model->updateUserPosition({1, 0, 2});
    // Now from the record's start point: (100 - 50, 200 - 100).
    EXPECT_EQ(map->userPosition, (cg::Point{50, 100}));
}

TEST_F(ARLocalizationViewModelTest, relocalization_is_due_after_240_seconds_or_beyond_10_metres) {
    make();
    settle();
    EXPECT_TRUE(model->shouldRelocalize({0, 0, 0}));  // nothing recorded
    model->lastLocalizationTime = ns::RunLoop::main().now();
    EXPECT_TRUE(model->shouldRelocalize({0, 0, 0}));  // no position recorded
    model->lastLocalizationPosition = scn::SCNVector3{0, 0, 0};
    // Relocalization is due when 240 s have passed or the user has moved more than 10 m. Exactly
    // 10 m is not due, and y counts: (6, 8, 0.1) is just over 10.
    const struct {
        double elapsed;
        scn::SCNVector3 user;
        bool expected;
    } cases[] = {
        {239, {10.0f, 0, 0}, false}, {239, {10.01f, 0, 0}, true}, {239, {0, 0, 0}, false},
        {240, {0, 0, 0}, true},      {239, {6, 8, 0.1f}, true},
    };
    const double start = *model->lastLocalizationTime;
    for (const auto& c : cases) {
        // Setting the manual clock moves the run loop's now.
        clock->set(start + c.elapsed);
        EXPECT_EQ(model->shouldRelocalize(c.user), c.expected) << c.elapsed << " s, x " << c.user.x;
    }
    model->lastLocalizationTime.reset();  // a position alone
    EXPECT_TRUE(model->shouldRelocalize({0, 0, 0}));
}

TEST_F(ARLocalizationViewModelTest, nearest_anchors_are_ordered_by_distance_the_first_stored_winning_ties) {
    make();
    model->initIndoorMap({});
    map->finishStart();
    settle();
    // Anchors on one line, at map x with y 0.
    auto at = [](std::string id, double x) { return ARAnchorItemData{std::move(id), {x, 0}, {}}; };
    auto ids = [](const std::vector<ARAnchorItemData>& anchors) {
        std::vector<std::string> out;
        for (const auto& a : anchors) out.push_back(a.id);
        return out;
    };
    // "three" and "also-three" are both 3 from the origin; the one stored first comes first.
    model->hostedAnchors = {at("five", 5), at("three", 3), at("four", 4), at("also-three", -3)};
    EXPECT_THAT(ids(model->findNearestAnchors(2)), IsEmpty()) << "no user position";
    // Without a user position the search also logs nothing.
    EXPECT_THAT(console.lines(), IsEmpty());

    map->userPosition = cg::Point{0, 0};
    EXPECT_THAT(ids(model->findNearestAnchors(1)), ElementsAre("three"));
    EXPECT_THAT(ids(model->findNearestAnchors(2)), ElementsAre("three", "also-three"));
    // Dropping "also-three" lets "four" take second place.
    model->hostedAnchors.pop_back();
    EXPECT_THAT(ids(model->findNearestAnchors(2)), ElementsAre("three", "four"));
    // A count above the number of anchors returns all of them; zero and negative counts return
    // none.
    EXPECT_THAT(ids(model->findNearestAnchors(9)), ElementsAre("three", "four", "five"));
    EXPECT_THAT(ids(model->findNearestAnchors(0)), IsEmpty());
    EXPECT_THAT(ids(model->findNearestAnchors(-1)), IsEmpty());
    // The first search with a position logs that position.
    EXPECT_EQ(console.lines().front(), "currentUserPosition (0.0, 0.0)");
}

TEST_F(ARLocalizationViewModelTest, finishing_reports_finished_and_the_callbacks_do_not_keep_the_view_model) {
    make();
    settle();
    model->finishLocalization();
    EXPECT_THAT(events, ElementsAre("loader Fetching Token!", "finished"));
    // A null callback is allowed; finishing then reports nothing.
    model->setOnLocalizationStateChange(nullptr);
    model->finishLocalization();  // no callback: nothing

    std::weak_ptr<ARLocalizationViewModel> weak = model;
    // The callback the view model handed to the map.
    auto selected = map->onDestinationSelected();
    ASSERT_TRUE(selected);
    model.reset();
    // The map still holds the callback, yet the view model is freed, so the callback does not own
    // it.
    EXPECT_TRUE(weak.expired());
    selected(100001);  // into nothing
    map->announce(NavigationInstruction("", "Head toward 1", "Turn Left"));
}

}  // namespace
}  // namespace wyvo
