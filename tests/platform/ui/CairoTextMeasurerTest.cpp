#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/CairoTextMeasurer.hpp"

namespace {

TEST(CairoTextMeasurer, measures_with_the_font_the_renderer_draws_with) {
    const ui::CairoTextMeasurer m;
    const cg::Size one = m.sizeOfText("Hall", "DejaVu Sans", 10);
    EXPECT_GT(one.width, 15);
    EXPECT_LT(one.width, 30);
    EXPECT_GT(one.height, 10);

    // Twice the size, twice the extent; two lines, twice the height and the widest line's width.
    const cg::Size big = m.sizeOfText("Hall", "DejaVu Sans", 20);
    EXPECT_NEAR(big.width, 2 * one.width, 0.5);
    const cg::Size two = m.sizeOfText("Hall\nLobby A", "DejaVu Sans", 10);
    EXPECT_NEAR(two.height, 2 * one.height, 1e-9);
    EXPECT_NEAR(two.width, m.sizeOfText("Lobby A", "DejaVu Sans", 10).width, 1e-9);

    EXPECT_GT(m.sizeOfText("Hall", "Helvetica-Bold", 10).width, 0);  // unknown family: fontconfig's fallback
    EXPECT_EQ(m.sizeOfText("", "DejaVu Sans", 10).width, 0);
    EXPECT_EQ(m.sizeOfText("", "DejaVu Sans", 10).height, one.height);
    EXPECT_EQ(m.sizeOfText("Hall", "DejaVu Sans", 0), cg::Size{});
    EXPECT_EQ(m.sizeOfText("Hall", "DejaVu Sans", std::nan("")), cg::Size{});
    // Bad UTF-8 is measured as replacement characters, and later measuring still works.
    EXPECT_GT(m.sizeOfText("\xff\xfe", "DejaVu Sans", 10).width, 0);
    EXPECT_EQ(m.sizeOfText("Hall", "DejaVu Sans", 10), one);
}

}  // namespace
