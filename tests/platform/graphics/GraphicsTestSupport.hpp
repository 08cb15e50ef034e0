#pragma once
// Constants, colours and checks the graphics tests share.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <string>

#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Layer.hpp"

namespace ca::test {

inline constexpr double kPi = std::numbers::pi;

inline constexpr Color kRed = Color::make(1, 0, 0);
inline constexpr Color kBlue = Color::make(0, 0, 1);
inline constexpr Color kWhite = Color::make(1, 1, 1);

// Equal within `eps` in every channel; the failure shows both colours.
inline ::testing::AssertionResult colorNear(const Color& actual, const Color& expected, double eps = 0.02) {
    if (std::abs(actual.red - expected.red) <= eps && std::abs(actual.green - expected.green) <= eps &&
        std::abs(actual.blue - expected.blue) <= eps && std::abs(actual.alpha - expected.alpha) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.red << ", " << actual.green << ", " << actual.blue << ", " << actual.alpha
           << ") instead of (" << expected.red << ", " << expected.green << ", " << expected.blue << ", "
           << expected.alpha << ")";
}

// One pixel of a drawn picture and the colour it should have.
struct Sample {
    int x, y;
    Color color;
};

inline void expectSamples(const cg::Image& image, std::initializer_list<Sample> samples) {
    for (const auto& s : samples) {
        SCOPED_TRACE("pixel " + std::to_string(s.x) + "," + std::to_string(s.y));
        EXPECT_TRUE(colorNear(image.pixel(s.x, s.y), s.color));
    }
}

// Points equal to 1e-9 in x and y.
inline void expectNear(cg::Point actual, cg::Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

}  // namespace ca::test
