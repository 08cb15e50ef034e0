/*
 * Checks ui::Color's named grays, the clamping of components into 0…1 and the tolerance of
 * nearlyEquals.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Color.hpp"

namespace ui {
namespace {

TEST(ColorTest, NamedColours) {
    struct Case {
        Color color;
        double white, alpha;
    };
    const Case cases[] = {
        {Color::clear(), 0, 0},  {Color::black(), 0, 1},          {Color::white(), 1, 1},
        {Color::gray(), 0.5, 1}, {Color::darkGray(), 1.0 / 3, 1}, {Color::lightGray(), 2.0 / 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.color.red(), c.white);
        EXPECT_DOUBLE_EQ(c.color.green(), c.white);
        EXPECT_DOUBLE_EQ(c.color.blue(), c.white);
        EXPECT_DOUBLE_EQ(c.color.alpha(), c.alpha);
    }
    EXPECT_EQ(Color(), Color::clear());
}

TEST(ColorTest, ComponentsStayInUnitRange) {
    const Color c = Color::fromRGBA(1.5, -0.2, NAN, 0.25);
    // Out-of-range components are clamped: 1.5 becomes 1, −0.2 becomes 0, and NaN becomes 0.
    EXPECT_EQ(c, Color::fromRGBA(1, 0, 0, 0.25));
    EXPECT_EQ(c.withAlpha(2).alpha(), 1);
    EXPECT_EQ(Color::fromWhite(0.5, 0.5), Color::gray().withAlpha(0.5));
}

TEST(ColorTest, NearlyEqualsUsesTolerance) {
    const Color a = Color::fromRGBA(46 / 255.0, 124 / 255.0, 189 / 255.0);
    EXPECT_TRUE(a.nearlyEquals(Color::fromRGBA(0.1804, 0.4863, 0.7412), 1e-4));
    // The four-decimal values miss the exact ones by up to about 2.5e-5, which the default
    // tolerance does not cover but 1e-4 does.
    EXPECT_FALSE(a.nearlyEquals(Color::fromRGBA(0.1804, 0.4863, 0.7412)));
    // Alpha is compared as well, so a changed alpha fails even with a tolerance.
    EXPECT_FALSE(a.nearlyEquals(a.withAlpha(0.5), 1e-4));
}

}  // namespace
}  // namespace ui
