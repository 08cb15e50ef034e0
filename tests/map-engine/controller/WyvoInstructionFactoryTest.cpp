/*
 * Checks how WyvoInstructionFactory reads its option dictionary and builds steps when it has
 * neither a controller nor navigation. Values of the wrong type fall back to their defaults or are
 * dropped, and steps from createFromDirection or createEmpty carry no surrounding landmarks.
 */
#include <gtest/gtest.h>

#include "map-engine/controller/WyvoInstructionFactory.hpp"

namespace wyvo {
namespace {

TEST(WyvoInstructionFactory, options_default_and_truncate) {
    auto defaults = WyvoInstructionFactory::initWithOptions(ns::Dict{});
    EXPECT_EQ(defaults->visualLimitRight(), 60);
    EXPECT_EQ(defaults->visualLimitLeft(), 60);
    EXPECT_EQ(defaults->visualRange(), 250);
    EXPECT_EQ(defaults->layersOfInterest(), std::vector<std::string>{"Units"});
    EXPECT_TRUE(defaults->visualObstacles().empty());
    EXPECT_FALSE(defaults->controller() || defaults->navKit());

    // Numbers are cut toward zero, not rounded: 30.9 gives 30 and -2.7 gives -2, while the string
    // "50" is read as the number 50.
    auto set = WyvoInstructionFactory::initWithOptions(
        ns::Dict{{"visualLimitRight", 30.9},
                 {"visualLimitLeft", -2.7},
                 {"visualRange", "50"},
                 {"layersOfInterest", ns::Array{"Units", 4, "Kiosks"}},
                 {"visualObstacles", "Walls"}});
    EXPECT_EQ(set->visualLimitRight(), 30);
    EXPECT_EQ(set->visualLimitLeft(), -2);
    EXPECT_EQ(set->visualRange(), 50);
    // The non-string entry 4 is dropped, and the strings keep their order.
    EXPECT_EQ(set->layersOfInterest(), (std::vector<std::string>{"Units", "Kiosks"}));
    EXPECT_TRUE(set->visualObstacles().empty());  // not an array: ignored

    // A range far past any 32-bit value still comes back large, and a dictionary where a number is
    // expected leaves the default 60.
    auto huge = WyvoInstructionFactory::initWithOptions(
        ns::Dict{{"visualRange", 1e30}, {"visualLimitLeft", ns::Dict{}}});
    EXPECT_GT(huge->visualRange(), 2000000000);
    EXPECT_EQ(huge->visualLimitLeft(), 60);
}

TEST(WyvoInstructionFactory, steps_made_without_a_controller_or_navigation_carry_no_landmarks) {
    auto factory = WyvoInstructionFactory::initWithOptions(ns::Dict{});
    auto a = std::make_shared<WyvoWaypoint>(1, 1, 0, 0), b = std::make_shared<WyvoWaypoint>(2, 1, 10, 0);
    auto step =
        factory->createFromDirection(WyvoDirection::initWithA(a, b, nullptr, std::nullopt, std::nullopt));
    EXPECT_EQ(step->text, "Arrive at your destination");
    // With no controller or navigation there is nothing to look landmarks up in, so the step gets
    // neither a definition nor elements.
    EXPECT_EQ(factory->getSurroundingDefinitionForInstruction(step), nullptr);
    EXPECT_EQ(step->surroundingElements, nullptr);

    auto empty = factory->createEmpty();
    EXPECT_TRUE(empty->direction.empty() && !empty->originPoint && empty->pixelDistance == 0);
    EXPECT_EQ(factory->getSurroundingDefinitionForInstruction(nullptr), nullptr);
}

}  // namespace
}  // namespace wyvo
