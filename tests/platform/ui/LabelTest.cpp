/*
 * Checks fonts, text measurement and Label layout and drawing. Font names are looked up in
 * fontconfig, the default measurer can be swapped and restored, and with a fixed-advance measurer
 * Label's lines, alignment, shrinking and sizing come out as exact numbers. Rendered-pixel tests
 * then compare measured boxes with the ink the renderer draws, including emoji that must come from
 * the colour emoji font, and a cross-dissolve transition is checked against the manual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/CairoTextMeasurer.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/ViewTransition.hpp"

namespace {

TEST(Font, NamesAreLookedUpInFontconfigLikeTheRendererReadsThem) {
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"DejaVu Sans", true},         {"dejavu sans", true},          {"DEJAVU SANS-Bold", true},
        {"DejaVu Sans-Oblique", true}, {"No Such Family Wyvo", false}, {"", false},
    };
    // Matching ignores case and accepts a style suffix after a hyphen; an unknown family or an
    // empty name gives nothing.
    for (const Case& c : cases) {
        const auto font = ui::Font::fontWithName(c.name, 12);
        EXPECT_EQ(font.has_value(), c.found) << c.name;
        if (font) {
            // The name is kept as given, not normalised.
            EXPECT_EQ(font->fontName(), c.name);
            EXPECT_EQ(font->pointSize(), 12);
        }
    }
    EXPECT_EQ(ui::Font::systemFontOfSize(17), ui::Font("DejaVu Sans", 17));
    // A default Font is the 17-point system font, and the system font is DejaVu Sans.
    EXPECT_EQ(ui::Font(), ui::Font::systemFontOfSize(17));
    EXPECT_NE(ui::Font("DejaVu Sans", 17), ui::Font("DejaVu Sans", 16));
    EXPECT_EQ(ui::Font("A", 3).fontWithSize(5), ui::Font("A", 5));
}

TEST(TextMeasurer, DefaultIsTheCairoMeasurerAndNullRestoresIt) {
    // The fixed measurer gives "ab" at 10 points a width of 10, 5 per character.
    ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
    EXPECT_EQ(ui::TextMeasurer::defaultMeasurer()->sizeOfText("ab", "x", 10).width, 10);
    // Null puts back the default Cairo measurer, which measures the same as a fresh one.
    ui::TextMeasurer::setDefaultMeasurer(nullptr);
    const ui::CairoTextMeasurer cairo;
    EXPECT_EQ(ui::TextMeasurer::defaultMeasurer()->sizeOfText("Wayfinding", "DejaVu Sans", 17),
              cairo.sizeOfText("Wayfinding", "DejaVu Sans", 17));
}

class FixedMeasurer : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
    }
    // Restores the default so later tests measure with Cairo again.
    void TearDown() override { ui::TextMeasurer::setDefaultMeasurer(nullptr); }
};

TEST_F(FixedMeasurer, LabelLaysOutLinesAlignmentAndShrinking) {
    auto label = std::make_shared<ui::Label>(cg::Rect::make(0, 0, 100, 40));
    label->setFont(ui::Font("DejaVu Sans", 10));
    label->setText("abcd\nab\nabcdef");
    EXPECT_EQ(label->lines(), (std::vector<std::string>{"abcd"}));  // one line by default
    label->setNumberOfLines(0);
    EXPECT_EQ(label->lines().size(), 3u);
    // With 5 per character and 12 per line at 10 points, the widest line "abcdef" gives 30 and
    // three lines give 36.
    EXPECT_EQ(label->intrinsicContentSize(), (cg::Size{30, 36}));

    struct Case {
        ui::TextAlignment alignment;
        double x;
    };
    for (const Case& c : {Case{ui::TextAlignment::left, 0}, Case{ui::TextAlignment::center, 35},
                          Case{ui::TextAlignment::right, 70}}) {
        label->setTextAlignment(c.alignment);
        // The 36-high text is centred in the 40-high label at y = 2; across the width the 100 − 30
        // = 70 left over is split as 35 for center and taken whole for right.
        EXPECT_EQ(label->textRect(), cg::Rect::make(c.x, 2, 30, 36));
    }

    label->setNumberOfLines(1);
    label->setText("abcdefghijklmnopqrstuvwxyz0123456789");  // 180 wide in a 100-wide label
    EXPECT_EQ(label->drawnPointSize(), 10);
    label->setAdjustsFontSizeToFitWidth(true);
    // Shrinking to fit scales 10 points by 100/180, about 5.56.
    EXPECT_DOUBLE_EQ(label->drawnPointSize(), 10 * 100.0 / 180.0);
    label->setMinimumScaleFactor(0.8);
    // The minimum scale factor 0.8 stops the shrink at 8 points.
    EXPECT_DOUBLE_EQ(label->drawnPointSize(), 8);
    label->sizeToFit();
    // sizeToFit measures at the font's own 10 points: 36 × 5 = 180 wide and one 12-high line.
    EXPECT_EQ(label->frame().size, (cg::Size{180, 12}));
}

TEST(Label, MeasuredBoxMatchesWhatTheRendererDraws) {
    auto label = std::make_shared<ui::Label>(cg::Rect::make(0, 0, 200, 60));
    label->setFont(ui::Font::systemFontOfSize(20));
    label->setText("Wayfinding");
    label->setTextAlignment(ui::TextAlignment::center);
    label->setTextColor(ui::Color::black());
    const cg::Rect box = label->textRect();
    const cg::Image image = ca::Renderer::renderImage(*label->layer(), cg::Rect::make(0, 0, 200, 60));
    // Finds the bounding box of pixels with alpha above 0.3.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).alpha > 0.3) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    // The ink lies inside the measured line box and fills its width but for the side bearings.
    EXPECT_GE(minX, box.origin.x - 1);
    EXPECT_LE(maxX, box.origin.x + box.size.width + 1);
    // The gaps left and right of the ink add up to less than 6 pixels.
    EXPECT_LT(minX - box.origin.x + (box.origin.x + box.size.width - maxX), 6);
    EXPECT_GE(minY, box.origin.y - 1);
    EXPECT_LE(maxY, box.origin.y + box.size.height + 1);
}

// The inked pixels of a text drawn as the instruction banner draws its flag (bold, 30 points), in red.
// `ownColours` tells whether some ink is not red: a colour glyph brings its own colours. `inkColumns`
// gets the first and one past the last column with ink.
std::vector<bool> ink(const std::string& text, cg::Size* measured = nullptr, bool* ownColours = nullptr,
                      std::pair<int, int>* inkColumns = nullptr) {
    auto label = std::make_shared<ui::Label>(cg::Rect::make(0, 0, 60, 60));
    label->setFont(ui::Font::boldSystemFontOfSize(30));
    label->setTextColor(ui::Color::redColor());
    label->setText(text);
    // Measures before rendering so callers can compare the box with the ink.
    if (measured) *measured = label->intrinsicContentSize();
    const cg::Image image = ca::Renderer::renderImage(*label->layer(), cg::Rect::make(0, 0, 60, 60));
    std::vector<bool> inked;
    // first and end start at opposite extremes, so a blank render reports (60, 0).
    int first = image.width(), end = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const ca::Color c = image.pixel(x, y);
            inked.push_back(c.alpha > 0.3);
            if (c.alpha > 0.3) first = std::min(first, x), end = std::max(end, x + 1);
            // Any clearly opaque pixel that is not close to pure red counts as an own colour.
            if (ownColours && c.alpha > 0.5 && (c.red < 0.5 || c.green > 0.3 || c.blue > 0.3))
                *ownColours = true;
        }
    if (inkColumns) *inkColumns = {first, end};
    return inked;
}

TEST(Label, EmojiTheFontLacksOrThatAskForTheEmojiFormAreDrawnFromTheColourEmojiFont) {
    // A private-use character no font has: the missing-glyph box.
    const auto box = ink("\uE000");
    const struct {
        const char* text;
        bool emoji;  // drawn from the colour emoji font
    } flags[] = {
        // The system font has no glyph.
        {"\U0001F3C1", true},
        {"\U0001F53C", true},
        {"\U0001F53D", true},
        // The system font has one, but U+FE0F asks for the emoji form.
        {"\u2B05\uFE0F", true},
        {"\u27A1\uFE0F", true},
        {"\u21AA\uFE0F", true},
        // U+FE0E asks for the text form, as does a bare arrow.
        {"\u2B05\uFE0E", false},
        {"\u27A1\uFE0E", false},
        {"\u27A1", false},
    };
    for (const auto& flag : flags) {
        SCOPED_TRACE(flag.text);
        cg::Size measured;
        bool ownColours = false;
        std::pair<int, int> columns;
        const auto drawn = ink(flag.text, &measured, &ownColours, &columns);
        // The ink lies within the measured width and fills it but for the side bearings.
        EXPECT_GE(columns.first, 0);
        EXPECT_LE(columns.second, measured.width + 1);
        EXPECT_GT(columns.second - columns.first, measured.width - 8);
        const long inked = std::count(drawn.begin(), drawn.end(), true);
        long differing = 0, either = 0;
        // Counts pixels inked in one render but not the other, and pixels inked in either.
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            differing += drawn[i] != box[i];
            either += drawn[i] || box[i];
        }
        EXPECT_GT(inked, 100) << "the glyph has ink";
        EXPECT_GT(differing, either / 3) << "and it is not the missing-glyph box";
        EXPECT_EQ(ownColours, flag.emoji);
        EXPECT_GT(measured.width, 20);
        EXPECT_LT(measured.width, 60) << "measured with the font it is drawn with";
    }
    // Text the font has stays in it: a mixed line measures as its two parts together.
    cg::Size flag, word, both;
    ink("\U0001F3C1", &flag);
    ink("Go", &word);
    ink("Go\U0001F3C1", &both);
    EXPECT_NEAR(both.width, flag.width + word.width, 1e-6);
    EXPECT_NEAR(both.height, word.height, 1e-6);
}

TEST(ViewTransition, CrossDissolveIsRecordedAndChangesAtOnce) {
    // Both the transition history and the run loop are reset so only this test's transition is
    // recorded and timed.
    ui::ViewTransition::resetForTesting();
    ns::RunLoop::main().resetForTesting();
    auto clock = std::make_shared<ns::ManualClock>();
    ns::RunLoop::main().setClock(clock);
    auto label = std::make_shared<ui::Label>();
    label->setHidden(true);
    bool finished = false;
    // The animations block runs at once, so the label is visible immediately.
    ui::ViewTransition::transitionWithView(
        label, 0.3, ui::TransitionKind::crossDissolve, [&] { label->setHidden(false); },
        [&](bool f) { finished = f; });
    EXPECT_FALSE(label->isHidden());
    const auto history = ui::ViewTransition::history();
    ASSERT_EQ(history.size(), 1u);
    // The history holds the view weakly, so it is reached through lock.
    EXPECT_EQ(history[0].view.lock(), label);
    EXPECT_EQ(history[0].duration, 0.3);
    EXPECT_EQ(history[0].kind, ui::TransitionKind::crossDissolve);
    // The completion gets true only after the 0.3 s duration: not at 0.29 s, but at 0.31 s.
    ns::RunLoop::main().advance(0.29);
    EXPECT_FALSE(finished);
    ns::RunLoop::main().advance(0.02);
    EXPECT_TRUE(finished);
    // Resets again so no pending work from this test reaches later tests.
    ns::RunLoop::main().resetForTesting();
}

}  // namespace
