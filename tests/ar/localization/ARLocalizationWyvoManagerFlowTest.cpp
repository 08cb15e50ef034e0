// The localization and route flow of the flow test with the real map manager on the sample venue in place
// of the scripted map: the map starts from its WyvoConfig, the user's pushes move the marker on the 2D map,
// a destination chosen on the map is routed by the engine from the marker, the route manager's instructions
// reach the screen as the user walks, and the walk ends in arrival.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LocalizationFlowSupport.hpp"
#include "ar/bridge/WyvoManager.hpp"
#include "ar/common/Helpers.hpp"
#include "ar/common/ThemeColors.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

const std::string kSampleVenues = std::string(WYVO_SOURCE_DIR) + "/samples/venue";
// Tidal Shoes: its first waypoint (855, 115), the route target, on the ground floor.
constexpr IndoorMapId kShop = 100010;

class ARLocalizationWyvoManagerFlowTest : public testing::LocalizationFlowTest {
  protected:
    void SetUp() override {
        resetEngineState();
        LocalizationFlowTest::SetUp();
    }
    void TearDown() override {
        if (map) map->cleanup();
        LocalizationFlowTest::TearDown();
        map.reset();
        resetEngineState();
    }
    static void resetEngineState() {
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        WyvoUserLocation::resetForTesting();
        ui::ViewAnimation::resetForTesting();
        ThemeColors::resetForTesting();
    }

    std::shared_ptr<WyvoManager> map =
        WyvoManager::create(std::make_shared<WyvoConfig>(kSampleVenues, "client", "secret", 1, 1));
};

TEST_F(ARLocalizationWyvoManagerFlowTest, the_real_map_guides_from_the_localized_user_to_a_shop) {
    if (!std::filesystem::exists(kSampleVenues + "/1/venue.json")) GTEST_SKIP() << "no sample venue";
    startLocalizing(map);
    ASSERT_TRUE(pumpUntil([this] { return count("localizing") == 1; })) << ::testing::PrintToString(states());
    ASSERT_TRUE(map->isMapInitialized());
    EXPECT_FALSE(map->getDestinations({220, 220}).empty());

    playOpening();
    stand(5, [this] { return count("localized") == 1; });
    ASSERT_EQ(count("localized"), 1u) << ::testing::PrintToString(states());
    walk({{0, 0, 0}, {-20.75f, 0, 0}});
    stand(30, [this] { return count("localized") == 2; });
    EXPECT_THAT(states(), ElementsAre("fetchingAnchors (off main)", "localizing", "localized", "localizing",
                                      "localized"));
    // The pushes put the marker where the user stands: the north corridor's anchor (635, 220).
    stand(1, [] { return false; });
    const auto marker = map->getUserPosition();
    ASSERT_TRUE(marker);
    EXPECT_LT(distance(*marker, {635, 220}), 20 * 0.5);

    // The shop chosen on the map is routed to from the marker; the route's first instruction reaches the
    // screen while the route is built, before the route itself.
    ASSERT_TRUE(map->onDestinationSelected());
    map->onDestinationSelected()(kShop);
    ASSERT_THAT(screen->events, ElementsAre("instruction Turn Left", "start " + std::to_string(kShop)));
    ASSERT_FALSE(screen->route.empty());
    const auto& last = screen->route.back();
    EXPECT_NEAR(last.x, (220 - 855) / 20.0, 0.5);
    EXPECT_NEAR(last.z, (220 - 115) / 20.0, 0.5);
    destinationNode->setPosition(last);
    const auto here = userNode->position();
    std::vector<scn::simd_float3> path{{here.x, 0, here.z}};
    for (const auto& p : screen->route) path.push_back({p.x, 0, p.z});
    walk(path);

    // The corner comes, then the arrival's instruction, then arrival within a metre ends the route.
    EXPECT_THAT(screen->events, ElementsAre("instruction Turn Left", "start " + std::to_string(kShop),
                                            "instruction Arrive at your destination", "stop", "reached"));
    EXPECT_FALSE(model->isNavigating());
    EXPECT_FALSE(map->wyvoNavigationManager()->isNavigating());

    model->finishLocalization();
    EXPECT_EQ(states().back(), "finished");
}

}  // namespace
}  // namespace wyvo
