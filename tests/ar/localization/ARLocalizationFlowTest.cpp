// The whole localization and route flow on the sample files, on real worker threads: the token from a
// loopback token service, the stored AR map of the sample venue's ground floor from its database
// document, anchors resolved by the simulated service from the sample scenario as a generated walk
// passes them. The test plays the screen: it feeds every frame, pushes the user's position every
// 0.5 s, asks whether to relocalize every 15 s, walks the route it is given and checks arrival.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LocalizationFlowSupport.hpp"
#include "ar/common/Helpers.hpp"
#include "platform/scene/SCNMatrix4.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using testing::kSamples;

constexpr IndoorMapId kDestination = 100016;

class ARLocalizationFlowTest : public testing::LocalizationFlowTest {
  protected:
    std::shared_ptr<testing::FakeIndoorMappable> map = std::make_shared<testing::FakeIndoorMappable>();
};

TEST_F(ARLocalizationFlowTest, the_sample_floor_localizes_relocalizes_and_guides_to_a_destination) {
    // The sample venue's ground floor at its scale (20 px a metre); one destination down the north
    // corridor and round the east corner, and its route from the north corridor's anchor.
    map->pxPerMeter = 20;
    map->destinations = {{kDestination, "Destination", {1050, 400}}};
    map->route = [](IndoorMapId) { return std::vector<cg::Point>{{635, 220}, {1050, 220}, {1050, 400}}; };

    startLocalizing(map);
    map->finishStart();
    ASSERT_TRUE(pumpUntil([this] { return count("localizing") == 1; })) << ::testing::PrintToString(states());

    // The opening (the session initializing, then the user standing by the entrance anchor) localizes;
    // walking 20 m up the corridor brings a relocalization against the anchor nearest the user.
    playOpening();
    stand(5, [this] { return count("localized") == 1; });
    ASSERT_EQ(count("localized"), 1u) << ::testing::PrintToString(states());
    EXPECT_EQ(model->startingPoint, (cg::Point{220, 220}));
    walk({{0, 0, 0}, {-20.75f, 0, 0}});
    stand(30, [this] { return count("localized") == 2; });
    EXPECT_THAT(states(), ElementsAre("fetchingAnchors (off main)", "localizing", "localized", "localizing",
                                      "localized"));
    std::vector<std::string> resolved;
    for (const auto& outcome : cloudAnchors->outcomes()) resolved.push_back(outcome.cloudIdentifier);
    EXPECT_THAT(resolved, ElementsAre("gf-entrance", "gf-north-corridor"));

    // The route: picked on the map, densified, walked to the end.
    map->tapDestination(kDestination);
    ASSERT_THAT(screen->events, ElementsAre("start " + std::to_string(kDestination)));
    ASSERT_FALSE(screen->route.empty());
    const auto& last = screen->route.back();
    EXPECT_NEAR(last.x, (220 - 1050) / 20.0, 1e-3);
    EXPECT_NEAR(last.z, (220 - 400) / 20.0, 1e-3);
    destinationNode->setPosition(last);
    const auto here = userNode->position();
    std::vector<scn::simd_float3> path{{here.x, 0, here.z}};
    for (const auto& p : screen->route) path.push_back({p.x, 0, p.z});
    walk(path);
    EXPECT_THAT(screen->events, ElementsAre("start " + std::to_string(kDestination), "stop", "reached"));
    EXPECT_FALSE(model->isNavigating());
    // The map saw the user near the destination.
    ASSERT_TRUE(map->userPosition);
    EXPECT_LT(distance(*map->userPosition, {1050, 400}), 20 * 1.5);

    model->finishLocalization();
    EXPECT_EQ(states().back(), "finished");
}

TEST_F(ARLocalizationFlowTest, every_sample_anchor_places_the_map_at_the_floor_pose) {
    // Read as the flow reads them: the stored record from its database document, the true poses from
    // the scenario. Whichever anchor resolves, anchor pose, origin transform and the map's turn put the
    // map frame where the floor lies.
    ARMapData data;
    std::optional<ARMap> loaded;
    data.getMap("1_10_100",
                [&loaded](std::optional<ARMap> m, std::optional<ns::Error>) { loaded = std::move(m); });
    ASSERT_TRUE(pumpUntil([&loaded] { return loaded.has_value(); }));
    ASSERT_EQ(loaded->anchors.size(), cloudAnchors->scenario().anchors.size());
    const auto turn = scn::SCNMatrix4ToMat4(scn::SCNMatrix4MakeRotation(
        static_cast<float>(Helpers::toRadians(loaded->metaData.originRotationAngle)), 0, 1, 0));
    for (const auto& stored : loaded->anchors) {
        SCOPED_TRACE(stored.id);
        const auto* truth = cloudAnchors->scenario().anchor(stored.id);
        ASSERT_NE(truth, nullptr);
        const auto placed = scn::simd_mul(scn::simd_mul(truth->pose(), stored.originTransform.toSimd()), turn);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(placed.columns[c][r], floorPose.columns[c][r], 1e-5);
        }
        // And the anchor stands at its stored map position.
        const auto p =
            Helpers::convertAndGetPointIn3D(loaded->metaData.starting2DPoint, stored.currentPosition, 20);
        const auto w = inWorld({p.x, p.y, p.z});
        EXPECT_NEAR(truth->position.x, w.x, 1e-4);
        EXPECT_NEAR(truth->position.z, w.z, 1e-4);
    }
}

}  // namespace
}  // namespace wyvo
