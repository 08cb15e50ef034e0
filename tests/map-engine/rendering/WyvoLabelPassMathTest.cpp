#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>

#include "SameBits.hpp"
#include "corekit/WyvoUtils.hpp"
#include "map-engine/rendering/WyvoLabelPassMath.hpp"

namespace wyvo {
namespace {

using test::sameBits;
bool sameBits(const cg::Rect& a, const cg::Rect& b) {
    return sameBits(a.origin.x, b.origin.x) && sameBits(a.origin.y, b.origin.y) &&
           sameBits(a.size.width, b.size.width) && sameBits(a.size.height, b.size.height);
}
bool sameBits(const cg::AffineTransform& s, const cg::AffineTransform& t) {
    return sameBits(s.a, t.a) && sameBits(s.b, t.b) && sameBits(s.c, t.c) && sameBits(s.d, t.d) &&
           sameBits(s.tx, t.tx) && sameBits(s.ty, t.ty);
}

// Label boxes as the pass meets them: turned, zoomed and moved transforms; rectangles with negative
// sizes, empty and null ones too.
TEST(LabelPassMathTest, boxes_and_transforms_are_bit_for_bit_those_of_the_platform) {
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> angle(-2 * std::numbers::pi, 2 * std::numbers::pi);
    std::uniform_real_distribution<double> scale(0.05, 20), place(-5000, 5000), side(-200, 200);
    for (int i = 0; i < 20000; ++i) {
        const auto t1 = cg::AffineTransform::concat(
            cg::AffineTransform::concat(cg::AffineTransform::makeRotation(angle(random)),
                                        cg::AffineTransform::makeScale(scale(random), scale(random))),
            cg::AffineTransform::makeTranslation(place(random), place(random)));
        const auto t2 = cg::AffineTransform::make(scale(random), side(random) / 100, side(random) / 100, scale(random),
                                                  place(random), place(random));
        const auto both = labelpass::concat(t1, t2);
        ASSERT_TRUE(sameBits(both, cg::AffineTransform::concat(t1, t2))) << i;
        cg::Rect rect = cg::Rect::make(place(random), place(random), side(random), side(random));
        if (i % 50 == 0) rect = cg::Rect::null();
        if (i % 50 == 1) rect = cg::Rect::zero();
        ASSERT_TRUE(sameBits(labelpass::boxUnder(both, rect), both.apply(rect))) << i;
    }
}

// Overlap and containment against the platform's, on rectangles that touch, share edges, have
// negative or zero sizes, or are null.
TEST(LabelPassMathTest, overlaps_and_containment_answer_as_the_platform_does) {
    std::mt19937 random(3);
    std::uniform_int_distribution<int> at(-6, 6), side(-4, 4);  // small whole numbers: many shared edges
    for (int i = 0; i < 40000; ++i) {
        cg::Rect a = cg::Rect::make(at(random), at(random), side(random), side(random));
        const cg::Rect b = cg::Rect::make(at(random), at(random), side(random), side(random));
        if (i % 97 == 0) a = cg::Rect::null();
        const cg::Point p{at(random) * 0.5, at(random) * 0.5};
        ASSERT_EQ(labelpass::overlaps(a, b), a.intersects(b)) << i;
        ASSERT_EQ(labelpass::overlaps(b, a), b.intersects(a)) << i;
        ASSERT_EQ(labelpass::holds(a, p), a.contains(p)) << i;
    }
}

// The distance against the float of hypot, as WyvoUtils measures it: map-sized offsets, whole numbers,
// offsets whose root lies on or next to the middle between two floats (where the shortcut must give
// way), and the extremes.
TEST(LabelPassMathTest, distances_are_the_float_of_hypot) {
    auto check = [](cg::Point a, cg::Point b) {
        const float expected = WyvoUtils::distanceBetweenPoint1(a, b);
        const float got = labelpass::distance(a, b);
        EXPECT_TRUE(sameBits(got, expected) || (std::isnan(got) && std::isnan(expected)))
            << "(" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y << "): " << got << " vs " << expected;
    };
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(0, 4000);
    for (int i = 0; i < 200000; ++i) check({coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)});
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 300; y += 7) check({0, 0}, {static_cast<double>(x), static_cast<double>(y)});

    // Offsets along one axis whose length is the middle between two floats, or a few units of the
    // last place of a double away from it.
    std::uniform_real_distribution<float> length(1, 6000);
    for (int i = 0; i < 5000; ++i) {
        const float f = length(random);
        const double middle = (static_cast<double>(f) + std::nextafter(f, std::numeric_limits<float>::infinity())) / 2;
        for (int steps = -70; steps <= 70; steps += 5) {
            double d = middle;
            for (int k = 0; k < std::abs(steps); ++k)
                d = std::nextafter(d, steps < 0 ? 0.0 : std::numeric_limits<double>::infinity());
            check({0, 0}, {d, 0});
            check({0, 0}, {d * 0.6, d * 0.8});
        }
    }

    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<cg::Point, cg::Point> extremes[] = {
        {{0, 0}, {0, 0}},           {{1, 1}, {1, 1}},      {{0, 0}, {3, 4}},     {{0, 0}, {1e200, 1e200}},
        {{0, 0}, {1e-200, 3e-200}}, {{0, 0}, {1e-31, 0}},  {{0, 0}, {1e30, 1}},  {{0, 0}, {inf, 1}},
        {{0, 0}, {inf, nan}},       {{0, 0}, {nan, 2}},    {{-inf, 0}, {inf, 0}}};
    for (const auto& [a, b] : extremes)
        check(a, b);
}

}  // namespace
}  // namespace wyvo
