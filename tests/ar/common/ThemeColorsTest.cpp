#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ar/common/ThemeColors.hpp"

using wyvo::ThemeColors;

namespace {

struct RGB {
    double red, green, blue;
};

void expectColor(const std::optional<ui::Color>& actual, RGB expected, double alpha = 1.0) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->red(), expected.red, 5e-5);
    EXPECT_NEAR(actual->green(), expected.green, 5e-5);
    EXPECT_NEAR(actual->blue(), expected.blue, 5e-5);
    EXPECT_NEAR(actual->alpha(), alpha, 1e-12);
}

}  // namespace

TEST(ThemeColors, HexColours) {
    struct Case {
        std::string hex;
        std::optional<RGB> expected;
    };
    const RGB amber{1.0, 0.6902, 0.0};
    const Case cases[] = {
        {"#FFB000", amber},
        {"FFB000", amber},
        {"#ffb000", amber},
        {"FFB0ZZ", RGB{0.0, 1.0, 0.6902}},     // the scan stops at the first non-digit
        {" FFB00", RGB{0.0588, 0.9843, 0.0}},  // leading blanks are skipped
        {"0x00FF", RGB{0, 0, 1}},              // "0x" before a digit is a prefix
        {"0xZZZZ", RGB{0, 0, 0}},              // ...but not before a non-digit: reads as 0
        {"FFB000\u0301", amber},               // a combining accent belongs to the "0" before it
        {"##FFB000", std::nullopt},            // seven characters after the first '#'
        {"#FFB", std::nullopt},
        {"#", std::nullopt},
        {"", std::nullopt},
        {"ZZZZZZ", std::nullopt},                   // no hex digit at all
        {"FFB00\uFE0F", std::nullopt},              // a variation selector is not a character of its own
        {"FFB00\u00e9", RGB{0.0588, 0.9843, 0.0}},  // six characters (seven bytes)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.hex + "\"");
        const auto color = ThemeColors::colorWithHex(c.hex);
        if (!c.expected) {
            EXPECT_FALSE(color.has_value());
            continue;
        }
        expectColor(color, *c.expected);
    }
    expectColor(ThemeColors::colorWithHex("#2e7cbd", 0.5), {0.1804, 0.4863, 0.7412}, 0.5);
}

TEST(ThemeColors, ThemeValuesAreMadeOnceAndCanBeReplaced) {
    ThemeColors::resetForTesting();
    expectColor(ThemeColors::indoorMapHighlightColor(), {1.0, 0.6902, 0.0});
    expectColor(ThemeColors::navPathStrokeColor(), {0.1804, 0.4863, 0.7412});
    expectColor(ThemeColors::navInstructionsBackgroundColor(), {0.1804, 0.1804, 0.1804});
    expectColor(ThemeColors::navigationDirectionTextColor(), {0.5961, 0.5961, 0.5961});

    ThemeColors::setNavPathStrokeColor(std::nullopt);
    ThemeColors::setIndoorMapHighlightColor(ui::Color::white());
    EXPECT_FALSE(ThemeColors::navPathStrokeColor().has_value());
    EXPECT_EQ(ThemeColors::indoorMapHighlightColor(), ui::Color::white());
    ThemeColors::resetForTesting();
    EXPECT_TRUE(ThemeColors::navPathStrokeColor().has_value());

    // Readers on several threads all get the one value.
    std::vector<std::optional<ui::Color>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = ThemeColors::navInstructionsBackgroundColor(); });
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, seen.front());
    ThemeColors::resetForTesting();
}
