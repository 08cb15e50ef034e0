/*
 * Tests pin down how WyvoStyle tracks its properties: each property has a has-flag kept apart from
 * its value. Setters drop values that mean nothing: zero, negative or NaN widths and miter limits,
 * the miter join and an empty dash array. Once a property is removed, its getter falls back to 0
 * or clear. initWithStyle builds a new, independent style from a shared one, leaving out opacity
 * and dashes. For WyvoIconStyle, the tests check that the factory and the layer setters mark
 * styles as closed paths, and that copy() gives each layer a style of its own.
 */
#include "map-engine/rendering/WyvoStyle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using wyvo::WyvoIconStyle;
using wyvo::WyvoStyle;

namespace {

TEST(WyvoStyle, newStyleHasNothingSet) {
    WyvoStyle s;
    EXPECT_FALSE(s.hasLineWidth() || s.hasStrokeColor() || s.hasFillColor() || s.hasLineJoin() ||
                 s.hasMiterLimit() || s.hasStrokeDashArray() || s.hasOpacity());
    EXPECT_FALSE(s.getFillColor().has_value());
    EXPECT_FALSE(s.getPath().has_value());
    EXPECT_FALSE(s.getClosePath());
}

TEST(WyvoStyle, settersStoreOnlyMeaningfulValues) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    WyvoStyle s;
    s.setLineWidth(2);
    // Each rejected value leaves the earlier 2 in place, so hasLineWidth stays true after every
    // pass.
    for (float bad : {0.0f, -1.0f, nan}) {
        s.setLineWidth(bad);
        EXPECT_TRUE(s.hasLineWidth());
        EXPECT_EQ(s.getLineWidth(), 2);
    }
    s.removeLineWidth();
    EXPECT_FALSE(s.hasLineWidth());
    // After removal the getter reads 0, not the last stored 2.
    EXPECT_EQ(s.getLineWidth(), 0);

    s.setLineJoin(0);  // miter is the default and is not stored
    EXPECT_FALSE(s.hasLineJoin());
    s.setLineJoin(1);
    EXPECT_TRUE(s.hasLineJoin());
    EXPECT_EQ(s.getLineJoin(), 1);
    // Setting a join does not bring a miter limit with it.
    EXPECT_FALSE(s.hasMiterLimit());

    // Zero and NaN are both dropped, so the limit stays unset until 4 is given.
    s.setMiterLimit(0);
    s.setMiterLimit(nan);
    EXPECT_FALSE(s.hasMiterLimit());
    s.setMiterLimit(4);
    EXPECT_EQ(s.getMiterLimit(), 4);

    // An empty dash array counts as unset.
    s.setStrokeDashArray({});
    EXPECT_FALSE(s.hasStrokeDashArray());
    s.setStrokeDashArray({5, 3});
    EXPECT_EQ(s.getStrokeDashArray(), (std::vector<double>{5, 3}));

    s.setOpacity(1.5f);  // not clamped
    EXPECT_TRUE(s.hasOpacity());
    EXPECT_EQ(s.getOpacity(), 1.5f);
}

TEST(WyvoStyle, coloursCanBeSetToNothingAndRemovedToClear) {
    WyvoStyle s;
    // nullopt is a stored value, not an unset one: hasFillColor turns true while the getter yields
    // an empty optional.
    s.setFillColor(std::nullopt);
    EXPECT_TRUE(s.hasFillColor());
    EXPECT_FALSE(s.getFillColor().has_value());

    s.setStrokeColor(ui::Color::black());
    s.removeStrokeColor();
    s.removeFillColor();
    EXPECT_FALSE(s.hasStrokeColor());
    EXPECT_FALSE(s.hasFillColor());
    // Removed colours read back as clear.
    EXPECT_EQ(s.getStrokeColor(), ui::Color::clear());
    EXPECT_EQ(s.getFillColor(), ui::Color::clear());
}

TEST(WyvoStyle, copyCarriesEverythingButOpacityAndDashes) {
    auto source = std::make_shared<WyvoStyle>();
    cg::Path outline;
    outline.addRect(cg::Rect::make(0, 0, 4, 4));
    source->setPath(outline);
    source->setStrokeColor(ui::Color::white());
    source->setFillColor(ui::Color::black());
    source->setLineWidth(3);
    source->setLineJoin(2);
    source->setMiterLimit(7);
    source->setOpacity(0.5f);
    source->setStrokeDashArray({1, 2});
    source->closePath(true);

    // initWithStyle returns a new object, so the copy's pointer differs from the source's.
    auto copy = WyvoStyle::initWithStyle(source);
    ASSERT_NE(copy, source);
    ASSERT_TRUE(copy->getPath().has_value());
    EXPECT_EQ(copy->getPath()->boundingBox(), cg::Rect::make(0, 0, 4, 4));
    EXPECT_EQ(copy->getStrokeColor(), ui::Color::white());
    EXPECT_EQ(copy->getFillColor(), ui::Color::black());
    EXPECT_EQ(copy->getLineWidth(), 3);
    EXPECT_EQ(copy->getLineJoin(), 2);
    EXPECT_EQ(copy->getMiterLimit(), 7);
    EXPECT_TRUE(copy->getClosePath());
    // Opacity and dashes stay unset on the copy even though the source had both.
    EXPECT_FALSE(copy->hasOpacity());
    EXPECT_FALSE(copy->hasStrokeDashArray());

    // The copy is independent of its source.
    copy->setLineWidth(9);
    EXPECT_EQ(source->getLineWidth(), 3);

    // A null source gives a style with nothing set and no path.
    auto empty = WyvoStyle::initWithStyle(nullptr);
    EXPECT_FALSE(empty->hasFillColor() || empty->hasLineWidth() || empty->getPath().has_value());
}

TEST(WyvoStyle, highlightStyleChangesOnlyTheFill) {
    WyvoStyle highlight;
    highlight.setFillColor(ui::Color::fromRGBA(1, 0, 0));
    EXPECT_TRUE(highlight.hasFillColor());
    EXPECT_FALSE(highlight.hasStrokeColor() || highlight.hasLineWidth() || highlight.hasLineJoin() ||
                 highlight.hasMiterLimit() || highlight.hasOpacity() || highlight.hasStrokeDashArray());
}

TEST(WyvoIconStyle, layerSettersMarkStylesClosedPlainFieldsDoNot) {
    auto fg = std::make_shared<WyvoStyle>();
    auto bg = std::make_shared<WyvoStyle>();
    // The arguments go to foreground, middleground and background in that order. The factory
    // closes the path of each non-null style and sets hidden to false.
    auto icon = WyvoIconStyle::initWithStyleForeground(fg, nullptr, bg);
    EXPECT_TRUE(fg->getClosePath());
    EXPECT_TRUE(bg->getClosePath());
    EXPECT_EQ(icon->middlegroundStyle, nullptr);
    EXPECT_EQ(icon->hidden, false);
    // A default-built icon style leaves hidden unset, unlike the factory.
    EXPECT_FALSE(WyvoIconStyle().hidden.has_value());

    auto plain = std::make_shared<WyvoStyle>();
    // Assigning the member directly skips the setter, so the path stays open until
    // setStyleMiddleground is called.
    icon->middlegroundStyle = plain;
    EXPECT_FALSE(plain->getClosePath());
    icon->setStyleMiddleground(plain);
    EXPECT_TRUE(plain->getClosePath());
}

TEST(WyvoIconStyle, copyGivesPrivateLayerStyles) {
    auto fg = std::make_shared<WyvoStyle>();
    fg->setFillColor(ui::Color::white());
    auto icon = WyvoIconStyle::initWithStyleForeground(fg, nullptr, nullptr);
    icon->width = 24;
    icon->height = 12;

    auto copy = icon->copy();
    ASSERT_TRUE(copy->middlegroundStyle);  // a missing layer style becomes an empty one
    EXPECT_FALSE(copy->middlegroundStyle->hasFillColor());
    ASSERT_TRUE(copy->foregroundStyle);
    // The copy holds a distinct style object with the same fill, not the caller's shared one.
    EXPECT_NE(copy->foregroundStyle, fg);
    EXPECT_EQ(copy->foregroundStyle->getFillColor(), ui::Color::white());
    EXPECT_EQ(copy->width, 24);
    EXPECT_EQ(copy->height, 12);
    EXPECT_EQ(copy->hidden, false);

    // Styles are shared by reference: a change through one holder shows in the other, not in the copy.
    auto sharer = WyvoIconStyle::initWithStyleForeground(fg, nullptr, nullptr);
    fg->setFillColor(ui::Color::black());
    EXPECT_EQ(sharer->foregroundStyle->getFillColor(), ui::Color::black());
    EXPECT_EQ(copy->foregroundStyle->getFillColor(), ui::Color::white());
}

}  // namespace
