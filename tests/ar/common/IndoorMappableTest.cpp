/*
 * Runs a fake indoor map through the IndoorMappable interface from before its start, through
 * start, queries, position updates and a tapped destination, to cleanup, and checks the 32-bit
 * range check used for ids.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FakeIndoorMappable.hpp"
#include "ar/common/IndoorMappable.hpp"

using wyvo::IndoorMappable;
using wyvo::QXError;
using wyvo::testing::FakeIndoorMappable;

// The AR layer drives an indoor map only through the interface; this walks a session through it.
TEST(IndoorMappable, ASessionThroughTheInterface) {
    auto config = std::make_shared<wyvo::WyvoConfig>("maps.example", "client", "secret", 7, 42);
    auto fake = std::make_shared<FakeIndoorMappable>(config);
    // Three waypoints: two share id 5 and name, and the third has no name, so duplicates and
    // missing names both reach the results.
    fake->destinations = {{5, "Cafe", {50, 100}}, {5, "Cafe", {150, 100}}, {9, std::nullopt, {100, 200}}};
    // The route ignores the id and always returns the same two points.
    fake->route = [](wyvo::IndoorMapId) { return std::vector<cg::Point>{{100, 200}, {50, 100}}; };
    // Every call below goes through this base pointer, so only the interface is exercised.
    std::shared_ptr<IndoorMappable> map = fake;

    // Not started: answers without a map.
    EXPECT_FALSE(map->isMapInitialized());
    EXPECT_TRUE(map->getDestinations({100, 200}).empty());
    EXPECT_TRUE(map->getAndDrawNavPath(5, {100, 200}).empty());
    EXPECT_FALSE(map->getUserPosition().has_value());

    std::vector<wyvo::IndoorMapId> selected;
    map->setOnDestinationSelected([&](wyvo::IndoorMapId id) { selected.push_back(id); });
    // The outer optional records whether the callback ran at all; an empty inner one means the
    // start succeeded.
    std::optional<std::optional<QXError>> heard;
    config->venueID = 43;  // a change before the start is the one the map starts with
    map->initMap([&](const std::optional<QXError>& error) { heard = error; });
    // The fake finishes its start only when told, so the callback runs here and not inside
    // initMap.
    fake->finishStart();
    ASSERT_TRUE(heard.has_value());
    EXPECT_FALSE(heard->has_value());
    EXPECT_TRUE(map->isMapInitialized());
    // The fake keeps the configuration it started with, which shows the venue change made before
    // initMap took effect.
    EXPECT_EQ(fake->startedWith->venueID, 43);

    // One entry per waypoint; the same id may come twice.
    const auto destinations = map->getDestinations({100, 200});
    ASSERT_EQ(destinations.size(), 3u);
    EXPECT_EQ(destinations[0].id, destinations[1].id);
    // Positions move opposite to the map offset: the point 50 left of the start gives x 1, the one
    // 50 right of it gives x −1.
    EXPECT_EQ(destinations[0].x, 1);
    EXPECT_EQ(destinations[0].z, 2);
    EXPECT_EQ(destinations[1].x, -1);
    EXPECT_FALSE(destinations[2].name.has_value());
    // Extensors and svg stay unset when the map supplies none.
    EXPECT_FALSE(destinations[0].extensors.has_value());
    EXPECT_FALSE(destinations[0].svg.has_value());

    map->updateUserPosition({1, 0, 2}, {100, 200}, 0);
    // The AR position (1, 0, 2) converts back to the first waypoint (50, 100).
    EXPECT_EQ(map->getUserPosition(), (cg::Point{50, 100}));
    EXPECT_EQ(map->getAndDrawNavPath(5, {100, 200}).size(), 2u);
    // The fake invokes the callback registered before initMap, as a tap on the map would.
    fake->tapDestination(9);
    EXPECT_EQ(selected, std::vector<wyvo::IndoorMapId>{9});

    // Cleanup both drops the map and clears the stored selection callback.
    map->cleanup();
    EXPECT_FALSE(map->isMapInitialized());
    EXPECT_FALSE(map->onDestinationSelected());
}

TEST(IndoorMappable, IdsOutsideThirtyTwoBitsAreRefused) {
    EXPECT_EQ(wyvo::checkedInt32(42), 42);
    EXPECT_EQ(wyvo::checkedInt32(-1), -1);
    // 2147483647 is the largest 32-bit signed value; one beyond either end must give nullopt.
    EXPECT_EQ(wyvo::checkedInt32(2147483647), 2147483647);
    EXPECT_FALSE(wyvo::checkedInt32(2147483648LL).has_value());
    EXPECT_FALSE(wyvo::checkedInt32(-2147483649LL).has_value());
}
