// The map manager on the sample venue, used only through the indoor-map interface as the AR layer uses it:
// start, destinations, a finger tapping a unit on the map view, the route to it, following by position
// pushes, stop, cleanup and a second start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "BridgeTestSupport.hpp"
#include "ar/bridge/WyvoManager.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/GestureDriver.hpp"

namespace wyvo {
namespace {

using testing::kSampleVenues;
// The stored AR map's start point (the entrance) and the ground floor's scale (50 mm a pixel).
constexpr cg::Point kStart{220, 220};
constexpr double kPxPerMeter = 20;

scn::SCNVector3 arPosition(cg::Point mapPoint) {
    return {static_cast<float>((kStart.x - mapPoint.x) / kPxPerMeter), 0,
            static_cast<float>((kStart.y - mapPoint.y) / kPxPerMeter)};
}

class SampleVenueManagerTest : public testing::BridgeEngineTest {
  protected:
    void TearDown() override {
        if (map) map->cleanup();
        map.reset();
        BridgeEngineTest::TearDown();
    }
    // Starts the map; true once it reported success and is attached.
    bool startMap() {
        std::vector<bool> outcomes;
        map->initMap([&](const std::optional<QXError>& error) { outcomes.push_back(!error); });
        pump();
        return outcomes == std::vector<bool>{true} && map->isMapInitialized();
    }
    // A position push every half second, as the AR screen sends them.
    void push(cg::Point mapPoint) {
        map->updateUserPosition(arPosition(mapPoint), kStart, 0);
        pump();
        advance(0.5);
    }

    std::shared_ptr<IndoorMappable> map;
};

TEST_F(SampleVenueManagerTest, a_tapped_shop_is_routed_to_and_followed_until_the_map_is_cleaned_up) {
    if (!std::filesystem::exists(kSampleVenues + "/1/venue.json")) GTEST_SKIP() << "no sample venue";
    map = WyvoManager::create(std::make_shared<WyvoConfig>(kSampleVenues, "client", "secret", 1, 1));
    std::vector<IndoorMapId> tapped;
    std::vector<std::string> heard;
    int panned = 0;
    map->setOnDestinationSelected([&](IndoorMapId id) { tapped.push_back(id); });
    map->setOnNavigationInstructionUpdated(
        [&](const NavigationInstruction& i) { heard.push_back(i.title()); });
    map->setOnMapPanned([&] { ++panned; });
    ASSERT_TRUE(startMap());

    // The ground floor's destinations, one entry per waypoint; Tidal Shoes' door (855, 115) among them.
    const auto destinations = map->getDestinations(kStart);
    ASSERT_GE(destinations.size(), 20u);
    const auto shoes = std::find_if(destinations.begin(), destinations.end(),
                                    [](const IndoorMapDestination& d) { return d.id == 100010; });
    ASSERT_NE(shoes, destinations.end());
    EXPECT_EQ(shoes->name, std::optional<std::string>("Tidal Shoes"));
    EXPECT_FLOAT_EQ(shoes->x, -31.75f);
    EXPECT_FLOAT_EQ(shoes->z, 5.25f);

    // The map panel sizes the view; the user stands inside the shop and the map is focused on them, so a
    // finger at the middle of the view lands on the shop's unit.
    const auto view = map->getIndoorMapView();
    view->setFrame(cg::Rect::make(0, 0, 390, 300));
    push({855, 100});
    advance(2);
    EXPECT_EQ(map->getUserPosition(), std::optional<cg::Point>(cg::Point{855, 100}));
    map->focusUserPosition();
    pump();
    const auto shown = view->bounds();
    ui::GestureDriver::tap(*view,
                           {shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2});
    pump();
    ASSERT_EQ(tapped, std::vector<IndoorMapId>{100010});

    // Back at the entrance, the user asks for the route to the tapped shop and follows it.
    push(kStart);
    advance(2);
    map->setShouldFollowUser(true);
    const auto route = map->getAndDrawNavPath(tapped.front(), kStart);
    pump();
    ASSERT_GE(route.size(), 2u);
    ASSERT_EQ(heard, std::vector<std::string>{"Head toward 1"});
    EXPECT_NEAR(route.front().x, 0, 1.0);
    EXPECT_NEAR(route.front().z, 0, 1.0);
    EXPECT_NEAR(route.back().x, shoes->x, 0.01);
    EXPECT_NEAR(route.back().z, shoes->z, 0.01);
    for (std::size_t i = 1; i < route.size(); ++i) {
        const cg::Point a{kStart.x - route[i - 1].x * kPxPerMeter, kStart.y - route[i - 1].z * kPxPerMeter};
        const cg::Point b{kStart.x - route[i].x * kPxPerMeter, kStart.y - route[i].z * kPxPerMeter};
        const int pushes = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 4)));
        for (int k = 1; k <= pushes; ++k) {
            const double t = static_cast<double>(k) / pushes;
            push({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    push({kStart.x - route.back().x * kPxPerMeter, kStart.y - route.back().z * kPxPerMeter});
    // Every step was heard once, in order, up to the last.
    ASSERT_GE(heard.size(), 2u);
    for (std::size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i], "Head toward " + std::to_string(i + 1));
    // Refocusing while following is no pan of the user.
    EXPECT_EQ(panned, 0);

    map->stopNavigation();
    const auto afterStop = heard.size();
    push(kStart);
    EXPECT_EQ(heard.size(), afterStop);

    ns::LogCapture log;
    map->cleanup();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Wyvo cleanup completed"});
    EXPECT_FALSE(map->isMapInitialized());
    EXPECT_TRUE(map->getDestinations(kStart).empty());
    EXPECT_TRUE(map->getAndDrawNavPath(100010, kStart).empty());
    EXPECT_NE(map->getIndoorMapView(), view);

    // A second start attaches to a new map on a new view.
    ASSERT_TRUE(startMap());
    EXPECT_NE(map->getIndoorMapView(), view);
    EXPECT_EQ(map->getDestinations(kStart).size(), destinations.size());
}

}  // namespace
}  // namespace wyvo
