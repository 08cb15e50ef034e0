// The host's entry object: the AR-map id of a start, the presentation of the screen, and the wrapped state
// callback (clean-up on `finished` before the host hears it, every state passed on unchanged).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "EntryObjectsTestSupport.hpp"
#include "ar/bridge/WyvoManager.hpp"
#include "ar/common/WyvoConfig.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The three clean-up lines in the order the tests expect them: the localizer's, the back end's,
// then the SDK's. They must match the console output character for character.
constexpr const char* kCleanupLines[] = {"CloudAnchorLocalization cleaup completed", "Wyvo cleanup completed",
                                         "LocalizationSDK cleaup completed"};

// Keeps, in console order, each line that contains both "clea" and "completed". That prefix
// matches the "cleaup" and the "cleanup" spellings alike, so all three entry objects' lines are
// caught.
std::vector<std::string> cleanupLinesIn(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const auto& line : lines) {
        if (line.find("clea") != std::string::npos && line.find("completed") != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// An AR-map record with one anchor; the start point (100, 200).
std::string recordWithAnchor(const std::string& anchorId) {
    // The anchor id is spliced in between two raw string literals. originTransform holds 16
    // numbers forming an identity matrix.
    return R"({"fullName":"Ground","metaData":{"starting2DPoint":{"x":100,"y":200},"originRotationAngle":0},
              "anchors":[{"id":")" +
           anchorId +
           R"(","currentPosition":{"x":10,"y":20},"originTransform":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]})";
}

// The two startAndPresent overloads return the screen that ends up presented from the presenter,
// once the presentation's animation is over.
class UserSDKTest : public testing::EntryObjectsTest {
  protected:
    // Starts from the host and lets the main queue present the screen.
    std::shared_ptr<ARLocalizationViewController> startAndPresent(UserSDK& sdk, std::int64_t venue = 12,
                                                                  std::int64_t building = 3,
                                                                  std::int64_t floor = 45) {
        // The default ids 12, 3 and 45 give the map id "12_3_45", the key that several tests store
        // a record under.
        return startAndPresent(sdk, *host, venue, building, floor);
    }
    // The same from a given view controller; the presentation's animation is over on return.
    std::shared_ptr<ARLocalizationViewController> startAndPresent(UserSDK& sdk, ui::ViewController& from,
                                                                  std::int64_t venue, std::int64_t building,
                                                                  std::int64_t floor) {
        // shared_from_this requires `from` to be owned by a shared_ptr already; otherwise it
        // throws std::bad_weak_ptr.
        sdk.startLocalization(venue, building, floor, from.shared_from_this(), hostCallback());
        settle();
        // Advancing by the transition duration finishes the animated presentation, so
        // presentedScreen sees a settled controller.
        ns::RunLoop::main().advance(ui::ViewController::kTransitionDuration);
        return presentedScreen(from);
    }
};

// Each id is printed in full decimal and joined with underscores: negatives keep their sign, and
// the int64 extremes come out whole.
TEST_F(UserSDKTest, the_ids_join_in_plain_decimal_into_the_view_models_map_id) {
    struct Case {
        std::int64_t venue, building, floor;
        std::string id;
    };
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const Case cases[] = {
        {12, 3, 45, "12_3_45"},
        {7, 0, -2, "7_0_-2"},
        {0, 0, 0, "0_0_0"},
        {max, min, 1, "9223372036854775807_-9223372036854775808_1"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh SDK. The host dismisses the screen after each case, so it is free
        // to present again in the next one.
        auto sdk = UserSDK::create(map);
        const auto screen = startAndPresent(*sdk, c.venue, c.building, c.floor);
        ASSERT_NE(screen, nullptr) << c.id;
        ASSERT_NE(screen->viewModel, nullptr);
        EXPECT_EQ(screen->viewModel->id(), c.id);
        host->dismiss(false);
        settle();
    }
    const auto lines = console.lines();
    // One "Starting localization" line per case gives 4.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Starting localization"), 4);
}

// The start logs at once, but the presentation, the view load and the map's initMap all wait for
// the main run loop.
TEST_F(UserSDKTest, the_screen_is_presented_full_screen_animated_as_root_only_once_the_main_queue_runs) {
    auto sdk = UserSDK::create(map);
    sdk->startLocalization(12, 3, 45, host, hostCallback());
    EXPECT_THAT(console.lines(), ElementsAre("Starting localization"));
    EXPECT_EQ(host->presentedViewController(), nullptr);
    EXPECT_THAT(map->calls, IsEmpty());  // the screen's view (and the map's start) waits too

    // Running the main loop until it is idle lets the queued presentation happen. The screen is
    // the navigation controller's only child.
    ns::RunLoop::main().runUntilIdle();
    const auto navigation =
        std::dynamic_pointer_cast<ui::NavigationController>(host->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle(), ui::ModalPresentationStyle::fullScreen);
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    const auto screen =
        std::dynamic_pointer_cast<ARLocalizationViewController>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->nibName(), "ARLocalizationViewController");
    EXPECT_TRUE(screen->isViewLoaded());
    EXPECT_THAT(map->calls, ElementsAre("initMap"));
    // Animated: the transition takes its time.
    EXPECT_TRUE(navigation->isInTransition());
    // The transition stays in progress until its full duration has passed on the main loop.
    ns::RunLoop::main().advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(navigation->isInTransition());
}

// The callback copies the clean-up lines at the moment it hears `finished`. Comparing that copy
// with the final console shows all three lines were printed before the host was told.
TEST_F(UserSDKTest, finished_is_heard_after_the_three_cleanup_lines) {
    // The real back end: it prints its own clean-up line (its start fails: there is no venue there).
    const auto wyvoManager =
        WyvoManager::create(std::make_shared<WyvoConfig>("/nonexistent-venues", "client", "secret", 1, 1));
    auto sdk = UserSDK::create(wyvoManager);
    std::vector<std::string> linesWhenHeard;
    onHeard = [&](const LocalizationState& state) {
        if (state.kind() == LocalizationState::Kind::finished)
            linesWhenHeard = cleanupLinesIn(console.lines());
    };
    const auto screen = startAndPresent(*sdk);
    ASSERT_NE(screen, nullptr);
    ns::RunLoop::main().advance(1);  // the map's failure has been shown and the screen is free
    // The console is cleared and the overlay reset so that only the lines produced by
    // finishLocalization are counted.
    console.clear();
    ProgressOverlay::resetForTesting();

    screen->viewModel->finishLocalization();
    EXPECT_THAT(states(), ElementsAre("finished"));
    EXPECT_THAT(linesWhenHeard, ElementsAre(kCleanupLines[0], kCleanupLines[1], kCleanupLines[2]));
    EXPECT_THAT(cleanupLinesIn(console.lines()),
                ElementsAre(kCleanupLines[0], kCleanupLines[1], kCleanupLines[2]));
}

TEST_F(UserSDKTest,
       states_other_than_finished_reach_the_host_unchanged_on_their_own_thread_and_clean_nothing) {
    // The two starts are checked in turn: a floor with a stored map, then one without.
    ns::GlobalQueue::shared().resetForTesting();  // real worker threads: fetchingAnchors comes from one
    std::vector<bool> onMain;
    onHeard = [&](const LocalizationState&) { onMain.push_back(ns::isMainThread()); };
    ASSERT_TRUE(memory->setJSON("maps/12_3_45", recordWithAnchor("a1")));
    auto sdk = UserSDK::create(map);
    sdk->startLocalization(12, 3, 45, host, hostCallback());
    // A single session has been created once the localizer has set up.
    ASSERT_TRUE(pumpUntil([&] { return presentedScreen(*host) && cloudAnchors->sessionsCreated() == 1; }));
    const auto screen = presentedScreen(*host);
    map->finishStart();  // the screen then fetches the AR map and resolves its anchor
    ASSERT_TRUE(
        pumpUntil([&] { return cloudAnchors->completeResolve("a1", scn::matrix_identity_float4x4); }));
    // Three states are expected from the first start: fetchingAnchors, localizing and localized.
    ASSERT_TRUE(pumpUntil([&] { return states().size() == 3; }));

    // A floor without a stored map: the view model's error state.
    ns::RunLoop::main().advance(ui::ViewController::kTransitionDuration);
    // The second start is made from the first screen, for map id "7_0_-2", which has no stored
    // record.
    sdk->startLocalization(7, 0, -2, screen, hostCallback());
    ASSERT_TRUE(pumpUntil([&] { return presentedScreen(*screen) != nullptr; }));
    map->finishStart();
    // Two more states come from the second start, for five in all.
    ASSERT_TRUE(pumpUntil([&] { return states().size() == 5; }));

    EXPECT_THAT(states(), ElementsAre("fetchingAnchors", "localizing", "localized", "fetchingAnchors",
                                      "error: Failed to localize. Cannot find map data against"));
    // Only the two fetchingAnchors states arrive off the main thread. This shows the wrapper
    // passes each state on the thread it came from, without hopping to main.
    EXPECT_THAT(onMain, ElementsAre(false, true, true, false, true));
    EXPECT_THAT(cleanupLinesIn(console.lines()), IsEmpty());
    EXPECT_EQ(std::count(map->calls.begin(), map->calls.end(), "cleanup"), 0);
}

TEST_F(UserSDKTest, a_released_user_sdk_still_passes_finished_on_and_cleans_nothing) {
    ASSERT_TRUE(memory->setJSON("maps/12_3_45", recordWithAnchor("a1")));
    auto sdk = UserSDK::create(map);
    auto screen = startAndPresent(*sdk);
    ASSERT_NE(screen, nullptr);
    map->finishStart();
    settle();
    ASSERT_EQ(cloudAnchors->sessionsAlive(), 1u);
    // Drops the test's reference to the SDK before the screen closes.
    sdk.reset();

    ASSERT_TRUE(tapClose(*screen));
    // `finished` still reaches the host. No clean-up line is printed, no back-end cleanup is
    // called and session 1 stays alive.
    EXPECT_THAT(states(), ElementsAre("fetchingAnchors", "localizing", "finished"));
    EXPECT_THAT(cleanupLinesIn(console.lines()), IsEmpty());
    EXPECT_EQ(std::count(map->calls.begin(), map->calls.end(), "cleanup"), 0);
    EXPECT_EQ(cloudAnchors->sessionsAlive(), 1u);

    // The screen goes, and nothing of the entry objects keeps it.
    ns::RunLoop::main().advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(host->presentedViewController(), nullptr);
    // Once the test releases its own reference, the deinit line shows that nothing else kept the
    // screen.
    screen.reset();
    settle();
    EXPECT_TRUE(console.contains("Deinit:  ARLocalizationViewController"));
}

TEST_F(UserSDKTest, closing_a_screen_cleans_up_its_own_start_and_not_a_later_one) {
    ASSERT_TRUE(memory->setJSON("maps/12_3_45", recordWithAnchor("a1")));
    auto sdk = UserSDK::create(map);
    const auto first = startAndPresent(*sdk);
    ASSERT_NE(first, nullptr);
    map->finishStart();  // the loader goes: the close button takes touches
    settle();
    // Session 1 belongs to the first start and has received its auth token.
    ASSERT_THAT(cloudAnchors->calls(), ::testing::Contains("1.setAuthToken(entry-token)"));
    // The second start presents over the first screen; its localizer opens session 2.
    const auto second = startAndPresent(*sdk, *first, 12, 3, 46);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(cloudAnchors->sessionsCreated(), 2u);

    std::vector<std::string> sessionsWhenHeard;
    // On each `finished`, this records which sessions have been destroyed so far.
    onHeard = [&](const LocalizationState& state) {
        if (state.kind() != LocalizationState::Kind::finished) return;
        sessionsWhenHeard.clear();
        for (const auto& call : cloudAnchors->calls()) {
            if (call.ends_with(".destroyed")) sessionsWhenHeard.push_back(call);
        }
    };
    ASSERT_TRUE(tapClose(*first));
    // Closing the first screen destroys only session 1 and calls the back end's cleanup once, all
    // before the host hears `finished`.
    EXPECT_THAT(sessionsWhenHeard, ElementsAre("1.destroyed"));
    EXPECT_EQ(std::count(map->calls.begin(), map->calls.end(), "cleanup"), 1);

    // Finishing the second start then destroys session 2 and makes a second back-end cleanup call.
    second->viewModel->finishLocalization();
    EXPECT_THAT(sessionsWhenHeard, ElementsAre("1.destroyed", "2.destroyed"));
    EXPECT_EQ(std::count(map->calls.begin(), map->calls.end(), "cleanup"), 2);
    EXPECT_THAT(states(), ElementsAre("fetchingAnchors", "localizing", "finished", "finished"));
}

// A null back end or presenter throws std::invalid_argument before any session is created or any
// state is sent.
TEST_F(UserSDKTest, a_null_back_end_or_presenter_is_refused) {
    EXPECT_THROW(UserSDK::create(nullptr), std::invalid_argument);
    auto sdk = UserSDK::create(map);
    EXPECT_THROW(sdk->startLocalization(1, 2, 3, nullptr, hostCallback()), std::invalid_argument);
    settle();
    EXPECT_EQ(cloudAnchors->sessionsCreated(), 0u);
    EXPECT_THAT(states(), IsEmpty());
}

}  // namespace
}  // namespace wyvo
