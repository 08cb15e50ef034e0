/*
 * Checks how WyvoInstruction turns a WyvoDirection into a step: its text from the direction's
 * class, its origin, decision and completion points from the waypoint triple, and its pixel
 * distance from the first segment. The setters behind initWithDirection can be called again, and
 * each updates only its own part.
 */
#include <gtest/gtest.h>

#include "map-engine/controller/WyvoInstruction.hpp"

namespace wyvo {
namespace {

WyvoWaypointPtr at(std::int64_t id, double x, double y) {
    return std::make_shared<WyvoWaypoint>(id, 1, x, y);
}

TEST(WyvoInstruction, a_turn_step_runs_from_before_the_turn_over_the_turn_point) {
    const auto a = at(1, 0, 0), b = at(2, 10, 0), c = at(3, 10, 10);
    auto step =
        WyvoInstruction::initWithDirection(WyvoDirection::initWithA(a, b, c, std::nullopt, std::nullopt));
    EXPECT_EQ(step->direction, RIGHT);
    EXPECT_EQ(step->text, "Turn Right");
    EXPECT_EQ(step->originPoint, a);
    EXPECT_EQ(step->decisionPoint, b);
    EXPECT_EQ(step->completionPoint, c);
    // The distance is that of the first segment only: a (0, 0) to b (10, 0) is 10, not the leg on
    // to c.
    EXPECT_EQ(step->pixelDistance, 10);
    EXPECT_FALSE(step->surroundingDefinition || step->surroundingElements || step->nextFloor ||
                 step->pathType);
}

TEST(WyvoInstruction, texts_of_u_turns_left_turns_and_arrival) {
    const auto a = at(1, 0, 0), b = at(2, 100, 0);
    // The heading goes from 360 along a to b to about 166 from b towards (20, 20), a change of
    // about -194 that lies inside the U-turn band.
    auto uturn = WyvoInstruction::initWithDirection(
        WyvoDirection::initWithA(a, b, at(3, 20, 20), std::nullopt, std::nullopt));
    EXPECT_EQ(uturn->direction, UTURN);
    EXPECT_EQ(uturn->text, "Make a U-Turn");

    // Turning from heading 360 to 270 is a change of -90, which falls in the left band.
    auto left = WyvoInstruction::initWithDirection(
        WyvoDirection::initWithA(a, b, at(3, 100, -50), std::nullopt, std::nullopt));
    EXPECT_EQ(left->text, "Turn Left");

    auto arrive = WyvoInstruction::initWithDirection(
        WyvoDirection::initWithA(a, b, nullptr, std::nullopt, std::nullopt));
    EXPECT_EQ(arrive->direction, ARRIVE);
    EXPECT_EQ(arrive->text, "Arrive at your destination");
    EXPECT_EQ(arrive->originPoint, a);
    // With no third waypoint there is no turn, so the step ends at b and has no decision point.
    EXPECT_EQ(arrive->decisionPoint, nullptr);
    EXPECT_EQ(arrive->completionPoint, b);
}

TEST(WyvoInstruction, distance_rounds_halves_away_from_zero_and_needs_coordinates) {
    struct Case {
        double x;
        float expected;
    } cases[] = {{10.5, 11}, {10.49, 10}, {0, 0}, {-30.5, 31}};
    for (const auto& c : cases) {
        auto step = WyvoInstruction::initWithDirection(
            WyvoDirection::initWithA(at(1, 0, 0), at(2, c.x, 0), nullptr, std::nullopt, std::nullopt));
        EXPECT_EQ(step->pixelDistance, c.expected) << c.x;
    }
    // A default-built waypoint has no coordinates, so no distance can be measured and it stays 0.
    auto noCoordinates = std::make_shared<WyvoWaypoint>();
    auto step = WyvoInstruction::initWithDirection(
        WyvoDirection::initWithA(noCoordinates, at(2, 50, 0), nullptr, std::nullopt, std::nullopt));
    EXPECT_EQ(step->pixelDistance, 0);
}

TEST(WyvoInstruction, a_missing_direction_leaves_the_step_as_it_is) {
    auto empty = WyvoInstruction::initWithDirection(nullptr);
    EXPECT_TRUE(empty->direction.empty() && empty->text.empty());
    EXPECT_FALSE(empty->originPoint || empty->completionPoint);

    // The setters may be called again with another direction; a null one changes nothing.
    auto step = WyvoInstruction::initWithDirection(
        WyvoDirection::initWithA(at(1, 0, 0), at(2, 10, 0), nullptr, std::nullopt, std::nullopt));
    step->setTextWithDirection(nullptr);
    step->setPointsWithDirection(nullptr);
    step->setDistanceWithDirection(nullptr);
    EXPECT_EQ(step->text, "Arrive at your destination");
    EXPECT_EQ(step->pixelDistance, 10);
    // Only the text follows the new left turn; the points and the distance keep their arrival
    // values.
    step->setTextWithDirection(WyvoDirection::initWithA(at(1, 0, 0), at(2, 10, 0), at(3, 10, -10), {}, {}));
    EXPECT_EQ(step->text, "Turn Left");
}

TEST(WyvoInstruction, phrases_fill_their_named_words) {
    EXPECT_EQ(WyvoInstruction::phrase(phrases::kFloorChange,
                                      {{"mover", "Elevator"}, {"direction", "up"}, {"floor", "Level 2"}}),
              "Take the Elevator up to Level 2");
    // Only names that have a value are replaced: {b} has none and "{c" is never closed, so both
    // stay as written.
    EXPECT_EQ(WyvoInstruction::phrase("{a}{b} {c", {{"a", "x"}}), "x{b} {c");
}

}  // namespace
}  // namespace wyvo
