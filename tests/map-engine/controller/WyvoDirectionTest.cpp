#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "map-engine/controller/WyvoDirection.hpp"

namespace wyvo {
namespace {

WyvoWaypointPtr at(double x, double y) {
    static std::int64_t next = 1;
    return std::make_shared<WyvoWaypoint>(next++, 1, x, y);
}

std::string classify(float angle, std::optional<double> threshold,
                     std::optional<double> uTurn = std::nullopt) {
    WyvoDirection direction;
    direction.angle = angle;
    direction.threshold = threshold.value_or(kDefaultTurnThreshold);
    direction.uTurnThreshold = uTurn.value_or(kDefaultUTurnThreshold);
    return direction.getValue();
}

struct ClassCase {
    float angle;
    const char* expected;
};

// Heading changes over the whole circle, both signs: a turn of exactly a bound is never of that class.
TEST(WyvoDirection, classes_cover_the_whole_circle_with_the_default_threshold) {
    const std::vector<ClassCase> cases = {
        {0, FORWARD},     {15, FORWARD},   {20, FORWARD},      {20.5f, RIGHT}, {100, RIGHT},
        {135, RIGHT},     {135.5f, UTURN}, {150, UTURN},       {180, UTURN},   {224.5f, UTURN},
        {225, LEFT},      {300, LEFT},     {339.5f, LEFT},     {340, FORWARD}, {359.9f, FORWARD},
        {-15, FORWARD},   {-20, FORWARD},  {-20.5f, LEFT},     {-100, LEFT},   {-135, LEFT},
        {-135.5f, UTURN}, {-180, UTURN},   {-224.5f, UTURN},   {-225, RIGHT},  {-270, RIGHT},
        {-339.5f, RIGHT}, {-340, FORWARD}, {-359.9f, FORWARD},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(c.angle, std::nullopt), c.expected) << "angle " << c.angle;
}

// With the threshold 50 the turns between the threshold and the U-turn bound stay turns: nothing from
// 130 to 135 degrees (either side, either sign) is announced as going straight on.
TEST(WyvoDirection, classes_cover_the_whole_circle_with_threshold_50) {
    const std::vector<ClassCase> cases = {
        {0, FORWARD},     {50, FORWARD},    {50.5f, RIGHT},   {129.5f, RIGHT}, {130, RIGHT},  {132, RIGHT},
        {135, RIGHT},     {135.5f, UTURN},  {224.5f, UTURN},  {225, LEFT},     {228, LEFT},   {230, LEFT},
        {309.5f, LEFT},   {310, FORWARD},   {-50, FORWARD},   {-50.5f, LEFT},  {-130, LEFT},  {-133, LEFT},
        {-135, LEFT},     {-135.5f, UTURN}, {-224.5f, UTURN}, {-225, RIGHT},   {-228, RIGHT}, {-230, RIGHT},
        {-309.5f, RIGHT}, {-310, FORWARD},
    };
    for (const auto& c : cases) EXPECT_EQ(classify(c.angle, 50), c.expected) << "angle " << c.angle;
    // Fractional thresholds count in whole degrees.
    EXPECT_EQ(classify(50.5f, 50.9), RIGHT);
    // A threshold past the U-turn bound leaves only straight on and U-turns.
    EXPECT_EQ(classify(134, 140), FORWARD);
    EXPECT_EQ(classify(136, 140), UTURN);
}

TEST(WyvoDirection, a_triple_is_classified_from_the_headings_of_its_two_segments) {
    // Right angle on screen (y grows downward): headings 360 then 90.
    auto right = WyvoDirection::initWithA(at(0, 0), at(10, 0), at(10, 10), std::nullopt, std::nullopt);
    EXPECT_FLOAT_EQ(right->angle, -270);
    EXPECT_EQ(right->value, RIGHT);
    EXPECT_EQ(*right->threshold, kDefaultTurnThreshold);
    EXPECT_EQ(*right->uTurnThreshold, kDefaultUTurnThreshold);

    auto left = WyvoDirection::initWithA(at(0, 0), at(10, 0), at(10, -10), 50, 45);
    EXPECT_FLOAT_EQ(left->angle, -90);
    EXPECT_EQ(left->value, LEFT);

    auto arrive = WyvoDirection::initWithA(at(0, 0), at(10, 0), nullptr, std::nullopt, std::nullopt);
    EXPECT_EQ(arrive->value, ARRIVE);
    EXPECT_EQ(arrive->angle, 0);

    WyvoDirection blank;
    EXPECT_TRUE(blank.value.empty());
    EXPECT_FALSE(blank.a || blank.threshold);
}

TEST(WyvoDirection, headings_run_clockwise_on_screen_from_plus_x) {
    const auto o = at(5, 5);
    EXPECT_FLOAT_EQ(WyvoDirection::getAngleFrom(o, at(15, 5)), 360);
    EXPECT_FLOAT_EQ(WyvoDirection::getAngleFrom(o, at(5, 15)), 90);
    EXPECT_FLOAT_EQ(WyvoDirection::getAngleFrom(o, at(-5, 5)), 180);
    EXPECT_FLOAT_EQ(WyvoDirection::getAngleFrom(o, at(5, -5)), 270);
    EXPECT_FLOAT_EQ(WyvoDirection::getAngleFrom(o, o), 360);
    EXPECT_EQ(WyvoDirection::getAngleFrom(nullptr, o), 0);
    EXPECT_EQ(WyvoDirection::getAngleFrom(o, nullptr), 0);
}

}  // namespace
}  // namespace wyvo
