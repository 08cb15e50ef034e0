// The object that does a start's work: a fresh localizer per start over the configured cloud-anchor
// service, and the clean-up of the newest start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EntryObjectsTestSupport.hpp"
#include "ar/common/QXError.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LocalizationSDKTest : public testing::EntryObjectsTest {
  protected:
    // Starts from the host without letting the main queue present anything, then runs the start-up
    // set-up.
    std::shared_ptr<ARLocalizable> start(LocalizationSDK& sdk, const std::string& id) {
        sdk.startLocalizaition(id, host, hostCallback());
        ns::GlobalQueue::shared().drain();
        return sdk.localizationManager;
    }

    // Runs one more set-up on the localizer and returns the errors it reported.
    static std::vector<std::string> setUpAgain(ARLocalizable& localizer) {
        std::vector<std::string> errors;
        auto done = localizer.setupLocalization(
            [&](const QXError& error) { errors.push_back(error.message().value_or("(no message)")); });
        ns::GlobalQueue::shared().drain();
        done.get();
        return errors;
    }
};

TEST_F(LocalizationSDKTest, cleanup_without_a_start_cleans_the_back_end_only) {
    LocalizationSDK sdk(map);
    EXPECT_EQ(sdk.localizationManager, nullptr);
    sdk.cleanup();
    EXPECT_THAT(map->calls, ElementsAre("cleanup"));
    EXPECT_THAT(console.lines(), ElementsAre("LocalizationSDK cleaup completed"));
}

TEST_F(LocalizationSDKTest, each_start_makes_a_new_localizer_and_cleanup_reaches_only_the_newest) {
    LocalizationSDK sdk(map);
    const auto first = start(sdk, "1_10_100");
    ASSERT_NE(first, nullptr);
    const auto second = start(sdk, "1_10_101");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(sdk.localizationManager, second);
    settle();
    ASSERT_EQ(cloudAnchors->sessionsAlive(), 2u);

    console.clear();
    sdk.cleanup();
    EXPECT_THAT(console.lines(),
                ElementsAre("CloudAnchorLocalization cleaup completed", "LocalizationSDK cleaup completed"));
    EXPECT_EQ(std::count(map->calls.begin(), map->calls.end(), "cleanup"), 1);
    EXPECT_EQ(cloudAnchors->count("2.destroyed"), 1u);
    EXPECT_EQ(cloudAnchors->count("1.destroyed"), 0u);
    EXPECT_EQ(sdk.localizationManager, second);  // kept, cleaned up
}

TEST_F(LocalizationSDKTest, the_cloud_anchor_service_is_read_at_each_start_and_its_absence_fails_the_setup) {
    LocalizationSDK sdk(map);
    LocalizationSDK::setCloudAnchorService(nullptr);
    EXPECT_EQ(LocalizationSDK::cloudAnchorService(), nullptr);
    const auto without = start(sdk, "1_10_100");
    settle();
    EXPECT_THAT(setUpAgain(*without), ElementsAre("No cloud-anchor service configured"));
    EXPECT_EQ(cloudAnchors->sessionsCreated(), 0u);

    // A service set later serves the starts made from then on; the earlier localizer stays without one.
    LocalizationSDK::setCloudAnchorService(cloudAnchors);
    const auto with = start(sdk, "1_10_100");
    settle();
    EXPECT_EQ(cloudAnchors->sessionsCreated(), 1u);
    EXPECT_THAT(setUpAgain(*with), IsEmpty());
    EXPECT_EQ(cloudAnchors->sessionsCreated(), 2u);
    EXPECT_THAT(setUpAgain(*without), ElementsAre("No cloud-anchor service configured"));
}

TEST_F(LocalizationSDKTest, a_null_back_end_or_presenter_is_refused_before_anything_starts) {
    EXPECT_THROW(LocalizationSDK(nullptr), std::invalid_argument);
    LocalizationSDK sdk(map);
    const auto earlier = start(sdk, "1_10_100");
    EXPECT_THROW(sdk.startLocalizaition("1_10_100", nullptr, hostCallback()), std::invalid_argument);
    EXPECT_EQ(sdk.localizationManager, earlier);
    settle();
    EXPECT_EQ(cloudAnchors->sessionsCreated(), 1u);
}

}  // namespace
}  // namespace wyvo
