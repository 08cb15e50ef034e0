// The controller's units of a destination, as the map manager's highlight asks for them: the shapes that
// draw the units, and no destination answered with its own error.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BridgeTestSupport.hpp"

namespace wyvo {
namespace {

using DestinationUnitsContract = testing::BridgeEngineTest;

TEST_F(DestinationUnitsContract, units_come_once_within_the_call_or_with_the_reason_for_none) {
    auto controller = start();
    ASSERT_NE(controller, nullptr);
    const auto& venue = wyvo->activeVenue();
    struct Case {
        std::int64_t destination;  // 0: no destination
        std::size_t units;
        int errorType;  // 0: no error
        std::string message;
    };
    const std::vector<Case> cases{
        {501, 2, 0, ""},  // two units on map 101
        {503, 1, 0, ""},  // on map 103, not shown yet: parsed for the answer
        {0, 0, 5, "Method msut take WyvoDestination object input."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        int calls = 0;
        std::vector<ShapeRef> units;
        WyvoErrorPtr error;
        controller->getUnitsFromDestination(
            c.destination ? venue->destinations.getById(c.destination) : nullptr,
            [&](std::vector<ShapeRef> u, WyvoErrorPtr e) {
                ++calls;
                units = std::move(u);
                error = std::move(e);
            });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(units.size(), c.units);
        EXPECT_EQ(error ? error->type() : 0, c.errorType);
        EXPECT_EQ(error ? error->message().value_or("") : "", c.message);
        // The shapes are the ones that draw the units.
        auto drawn = WyvoController::getShapesFromLayerName(
            "Units", controller->renderer()->searchForMapWithMapId(101));
        const auto top = WyvoController::getShapesFromLayerName(
            "Units", controller->renderer()->searchForMapWithMapId(103));
        drawn.insert(drawn.end(), top.begin(), top.end());
        for (const auto& u : units) EXPECT_NE(std::find(drawn.begin(), drawn.end(), u), drawn.end());
    }
}

}  // namespace
}  // namespace wyvo
