#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/CairoContext.hpp"

namespace {

// A run written as its face ('T' the requested text face, 'E' the colour emoji face) and its text.
std::vector<std::string> runsOf(const std::string& text) {
    const cg::FontRequest request = cg::fontRequestForName("DejaVu Sans-Bold");
    std::vector<std::string> runs;
    for (const cg::FontRun& run : cg::fontRunsOfText(text, request)) {
        EXPECT_TRUE(run.font == request || run.font.family == cg::kEmojiFontFamily) << run.font.family;
        runs.push_back((run.font == request ? "T:" : "E:") + run.text);
    }
    return runs;
}

TEST(FontRuns, a_presentation_selector_picks_the_face_of_the_character_before_it) {
    // The arrows are in both faces; the flag only in the emoji face. The emoji face has no glyph for the
    // selectors, so a selector after an emoji-face character is left out (it draws nothing).
    const struct {
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {"\u2B05", {"T:\u2B05"}},                                  // no selector: the text face has it
        {"\u2B05\uFE0F", {"E:\u2B05"}},                            // emoji form asked for
        {"\u27A1\uFE0F", {"E:\u27A1"}},                            //
        {"\u21AA\uFE0F", {"E:\u21AA"}},                            //
        {"\u2B05\uFE0E", {"T:\u2B05\uFE0E"}},                      // text form asked for
        {"\U0001F3C1", {"E:\U0001F3C1"}},                          // only the emoji face has it
        {"\U0001F3C1\uFE0F", {"E:\U0001F3C1"}},                    //
        {"Go \u27A1\uFE0F now", {"T:Go ", "E:\u27A1", "T: now"}},  // only the asking character moves
        {"\u27A1\uFE0F\u2B05", {"E:\u27A1", "T:\u2B05"}},          // the selector asks for one character
        {"\u27A1\uFE0E\u2B05\uFE0F", {"T:\u27A1\uFE0E", "E:\u2B05"}},
        {"\uE000\uFE0F", {"T:\uE000\uFE0F"}},  // no face has it: the missing-glyph box of the text face
        {"\uFE0F\u2B05", {"T:\uFE0F\u2B05"}},  // a selector with nothing before it asks for nothing
    };
    for (const auto& c : cases) EXPECT_EQ(runsOf(c.text), c.runs) << c.text;
}

}  // namespace
