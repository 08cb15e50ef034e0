#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ar/presentation/NavigationInstructionsView.hpp"
#include "platform/graphics/Renderer.hpp"

namespace {

struct FlagPixels {
    int inked = 0;     // differ from the banner's grey background
    int coloured = 0;  // of those, plainly not a grey
};

// The banner as the map panel shows it, drawn with the real fonts; the pixels of its flag's box.
FlagPixels drawnFlag(const std::string& flag) {
    auto banner = wyvo::NavigationInstructionsView::make(cg::Rect::make(0, 0, 390, 100));
    banner->updateNavigationInstruction({flag, "Head toward 1", "Turn at the cafe"});
    banner->layoutIfNeeded();
    const cg::Rect box = banner->flagLabel()->frame();
    const cg::Image image = ca::Renderer::renderImage(*banner->layer(), banner->frame());
    const ca::Color background = image.pixel(2, 2);
    FlagPixels pixels;
    for (int y = static_cast<int>(box.minY()); y < static_cast<int>(box.maxY()); ++y)
        for (int x = static_cast<int>(box.minX()); x < static_cast<int>(box.maxX()); ++x) {
            const ca::Color c = image.pixel(x, y);
            if (std::abs(c.red - background.red) + std::abs(c.green - background.green) +
                    std::abs(c.blue - background.blue) >
                0.15)
                ++pixels.inked;
            if (std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) > 0.1)
                ++pixels.coloured;
        }
    return pixels;
}

TEST(BannerDrawing, an_arrow_that_asks_for_its_emoji_form_is_drawn_in_colour) {
    const struct {
        const char* flag;
        bool colour;
    } cases[] = {
        {"\u27A1\uFE0F", true},   // right
        {"\u2B05\uFE0F", true},   // left
        {"\u21AA\uFE0F", true},   // u-turn
        {"\U0001F53C", true},     // up: only the emoji font has it
        {"\u27A1\uFE0E", false},  // the text form asked for: a glyph of the text font, in greys
        {"\u2B05", false},        // no selector: the text font has it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        const FlagPixels pixels = drawnFlag(c.flag);
        EXPECT_GT(pixels.inked, 100) << "the flag is drawn";
        if (c.colour)
            EXPECT_GT(pixels.coloured, pixels.inked / 4);
        else
            EXPECT_EQ(pixels.coloured, 0);
    }
}

}  // namespace
