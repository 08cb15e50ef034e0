/*
 * Checks the shared main screen: after resetForTesting it reports 390 x 844 bounds at scale 3,
 * valid values replace those, and a zero, negative, NaN or infinite scale or negative-size bounds
 * are ignored.
 */
#include "platform/ui/Screen.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ScreenTest, the_main_screen_is_a_phone_screen_until_set_and_refuses_nonsense) {
    auto& screen = ui::Screen::main();
    screen.resetForTesting();
    EXPECT_EQ(screen.bounds(), cg::Rect::make(0, 0, 390, 844));
    EXPECT_EQ(screen.scale(), 3);
    screen.setBounds(cg::Rect::make(0, 0, 800, 600));
    screen.setScale(2);
    for (double bad : {0.0, -1.0, double(NAN), double(INFINITY)}) screen.setScale(bad);
    screen.setBounds(cg::Rect::make(0, 0, -1, 5));
    EXPECT_EQ(screen.bounds(), cg::Rect::make(0, 0, 800, 600));
    EXPECT_EQ(screen.scale(), 2);
    screen.resetForTesting();
    // The reset restores defaults on the same instance.
    EXPECT_EQ(&screen, &ui::Screen::main());
    EXPECT_EQ(screen.scale(), 3);
}

}  // namespace
