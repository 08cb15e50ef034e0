/*
 * Tests WyvoIconView drawing, restyling, scaling, pulse animation and cleanup against an icon
 * parsed from one SVG. The fixture resets the main run loop, installs a manual clock, and parses a
 * three-shape icon: background circle, foreground path, and a rect with its own class. `draw`
 * replays `displayInContext` into a recorder, so each test checks the order and state of the
 * recorded paints. Restyling tests track which layer style each shape ends up with, the resulting
 * scale transform, and when the redraw request reaches the main queue.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"

namespace wyvo {
namespace {

using Paint = ui::GraphicsContextRecorder::Paint;

class WyvoIconViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears main-queue work queued by an earlier test, so `runUntilIdle` later only runs what
        // this test posted.
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        parser = std::make_shared<WyvoSVGParser>();
        // Shape order is circle 0, path 1, rect 2; the tests index shapes this way, and only the
        // background and foreground classes are swapped by restyling.
        icon = parser->parseIconWithSVG(
            "<svg viewBox=\"0 0 24 24\"><style>.foreground{fill:#FFFFFF;stroke:#000000;stroke-width:3;"
            "stroke-linejoin:bevel;stroke-miterlimit:5;}.background{fill:#0000FF;}.own{fill:#00FF00;}</style>"
            "<circle class=\"background\" cx=\"12\" cy=\"12\" r=\"12\"/>"
            "<path class=\"foreground\" d=\"M6,6 L18,6 L18,18 Z\"/>"
            "<rect class=\"own\" x=\"0\" y=\"0\" width=\"2\" height=\"2\"/></svg>",
            "amenity");
        ASSERT_TRUE(icon);
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    // A fresh recorder each call, so the paints from earlier draws never add up.
    std::vector<Paint> draw() {
        ui::GraphicsContextRecorder recorder;
        icon->displayInContext(recorder);
        return recorder.paints();
    }

    // A colour passed as nullopt leaves `setFillColor` uncalled on a new style, unlike the
    // explicit `setFillColor(std::nullopt)` used further down.
    static WyvoIconStyleRef styleOf(std::optional<ui::Color> fg, std::optional<ui::Color> bg,
                                    std::optional<double> width, std::optional<double> height) {
        auto style = std::make_shared<WyvoIconStyle>();
        style->foregroundStyle = std::make_shared<WyvoStyle>();
        if (fg) style->foregroundStyle->setFillColor(fg);
        style->backgroundStyle = std::make_shared<WyvoStyle>();
        if (bg) style->backgroundStyle->setFillColor(bg);
        style->width = width;
        style->height = height;
        return style;
    }

    std::shared_ptr<WyvoSVGParser> parser;
    std::shared_ptr<WyvoIconView> icon;
};

TEST_F(WyvoIconViewTest, draws_each_shape_stroke_first_then_fill_with_its_style) {
    const auto paints = draw();
    // Three shapes, each a stroke then a fill, gives 6 paints.
    ASSERT_EQ(paints.size(), 6u);
    // Sheet styles always carry both colours (clear unless the rule says otherwise). Background circle:
    EXPECT_EQ(paints[0].kind, Paint::Kind::stroke);
    // The background rule sets no stroke, so its stroke paint is fully transparent.
    EXPECT_EQ(paints[0].state.strokeColor.alpha, 0);
    EXPECT_EQ(paints[1].kind, Paint::Kind::fill);
    EXPECT_EQ(paints[1].state.fillColor, ca::Color::make(0, 0, 1));
    // The background rule has no stroke-width, so the line width stays at 1.
    EXPECT_EQ(paints[1].state.lineWidth, 1);
    // Foreground path: the stroke, then the fill over it, with the style's line settings.
    EXPECT_EQ(paints[2].kind, Paint::Kind::stroke);
    EXPECT_EQ(paints[2].state.strokeColor, ca::Color::make(0, 0, 0));
    EXPECT_EQ(paints[2].state.lineWidth, 3);
    EXPECT_EQ(paints[2].state.lineJoin, ca::LineJoin::bevel);
    EXPECT_EQ(paints[2].state.miterLimit, 5);
    EXPECT_EQ(paints[3].kind, Paint::Kind::fill);
    EXPECT_EQ(paints[3].state.fillColor, ca::Color::make(1, 1, 1));
    // The fill uses shape 1's own outline, not a shared or translated one.
    EXPECT_EQ(paints[3].path, *icon->arrayOfShapes()[1]->bezierPath);
    // Its own class: line settings back to the defaults.
    EXPECT_EQ(paints[4].kind, Paint::Kind::stroke);
    EXPECT_EQ(paints[4].state.lineJoin, ca::LineJoin::miter);
    // A miter limit of 10 rather than the 5 above shows that the line state is reset for each
    // shape.
    EXPECT_EQ(paints[4].state.miterLimit, 10);
    EXPECT_EQ(paints[5].state.fillColor, ca::Color::make(0, 1, 0));

    // A colour that is flagged but missing paints nothing (not the previous shape's colour); a style
    // with neither colour draws nothing.
    auto style = std::make_shared<WyvoStyle>();
    style->setFillColor(std::nullopt);
    icon->arrayOfShapes()[2]->setSVGStyle(style);
    // Shapes 0 and 1 still give a stroke and a fill each (4 paints), and shape 2 gives none.
    EXPECT_EQ(draw().size(), 4u);
    icon->arrayOfShapes()[2]->setSVGStyle(std::make_shared<WyvoStyle>());
    EXPECT_EQ(draw().size(), 4u);

    icon->cleanUp();
    EXPECT_TRUE(draw().empty());
}

TEST_F(WyvoIconViewTest, restyling_swaps_layer_styles_and_scales_to_the_style_size) {
    // Starting the pulse and completing one display leaves `needsDisplay` false, so the later
    // check shows that restyling asks for a redraw.
    icon->setIsAnimated(true, 1.5f);
    icon->setNeedsDisplay();
    icon->displayInContext(*std::make_unique<ui::GraphicsContextRecorder>());
    ASSERT_FALSE(icon->needsDisplay());

    const auto red = ui::Color::fromRGBA(1, 0, 0);
    const auto big = styleOf(red, std::nullopt, 48, 48);
    icon->drawIconWithStyle(big);
    EXPECT_TRUE(icon->layer()->animationKeys().empty());  // the pulse ended
    EXPECT_EQ(icon->customStyle, big);
    // The style size over the 24×24 viewBox: 48 / 24 = 2 on each axis.
    EXPECT_EQ(icon->transform(), cg::AffineTransform::makeScale(2, 2));
    const auto shapes = icon->arrayOfShapes();
    EXPECT_EQ(shapes[0]->SVGstyle, big->backgroundStyle);
    EXPECT_EQ(shapes[1]->SVGstyle, big->foregroundStyle);
    EXPECT_EQ(shapes[1]->fillColor(), ca::Color::make(1, 0, 0));
    EXPECT_EQ(shapes[2]->SVGstyle->getFillColor(),
              ui::Color::fromRGBA(0, 1, 0));  // its own class keeps its style
    // The redraw is asked for on the main queue.
    EXPECT_FALSE(icon->needsDisplay());
    // The redraw runs only once the queued main-queue work has been processed.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(icon->needsDisplay());

    // A width without a height keeps the transform; the icon keeps its own copy completed with its
    // natural size, and the given style (which other icons may share) stays as it was.
    const auto half = styleOf(red, std::nullopt, 10, std::nullopt);
    // Width 10 with no height leaves the 2× scale in place, and the stored copy gets the natural
    // 24×24 size.
    icon->drawIconWithStyle(half);
    EXPECT_EQ(icon->transform(), cg::AffineTransform::makeScale(2, 2));
    EXPECT_EQ(half->width, 10.0);
    EXPECT_FALSE(half->height);
    ASSERT_NE(icon->customStyle, half);
    EXPECT_EQ(icon->customStyle->width, 24.0);
    EXPECT_EQ(icon->customStyle->height, 24.0);
    EXPECT_EQ(icon->customStyle->foregroundStyle, half->foregroundStyle);

    // Without a style the three layers draw nothing; the icon's own class still does.
    icon->drawIconWithStyle(nullptr);
    const auto paints = draw();
    // Only shape 2's stroke and fill remain.
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[1].state.fillColor, ca::Color::make(0, 1, 0));

    // Back to the parent's default style, including its size.
    parser->defaultStyles()->width = 12.0;
    parser->defaultStyles()->height = 36.0;
    icon->resetIconStyle();
    EXPECT_EQ(icon->customStyle, parser->defaultStyles());
    // 12 / 24 = 0.5 across and 36 / 24 = 1.5 down.
    EXPECT_EQ(icon->transform(), cg::AffineTransform::makeScale(0.5, 1.5));
    EXPECT_EQ(icon->arrayOfShapes()[1]->SVGstyle, parser->defaultStyles()->foregroundStyle);
}

TEST_F(WyvoIconViewTest, an_icon_without_a_parent_size_keeps_its_transform) {
    // With a null parent, restyling has no size to scale from, so the 3× transform set next
    // survives.
    WyvoIconView orphan(cg::Rect::make(0, 0, 24, 24), nullptr, icon->arrayOfShapes());
    orphan.setTransform(cg::AffineTransform::makeScale(3, 3));
    orphan.drawIconWithStyle(styleOf(std::nullopt, std::nullopt, 48, 48));
    EXPECT_EQ(orphan.transform(), cg::AffineTransform::makeScale(3, 3));

    auto flat = std::make_shared<WyvoSVGParser>();
    // A 0×0 viewBox gives no natural size, and the transform stays the identity.
    const auto zero = flat->parseIconWithSVG("<svg viewBox=\"0 0 0 0\"><circle r=\"1\"/></svg>", "amenity");
    ASSERT_TRUE(zero);
    zero->drawIconWithStyle(styleOf(std::nullopt, std::nullopt, 48, 48));
    EXPECT_TRUE(zero->transform().isIdentity());
    orphan.resetIconStyle();  // no parent: restyled with nothing
    EXPECT_EQ(orphan.arrayOfShapes()[1]->SVGstyle, nullptr);
}

TEST_F(WyvoIconViewTest, the_pulse_starts_and_stopping_it_removes_every_animation) {
    EXPECT_FALSE(icon->getIsAnimated());
    // The 1.3 becomes the `toValue` of the scale animation stored under "animateScale".
    icon->setIsAnimated(true, 1.3f);
    EXPECT_TRUE(icon->getIsAnimated());
    EXPECT_TRUE(icon->needsDisplay());
    const auto pulse =
        std::dynamic_pointer_cast<ca::BasicAnimation>(icon->layer()->animationForKey("animateScale"));
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->keyPath, "transform.scale");
    EXPECT_EQ(std::get<double>(pulse->fromValue), 1.0);
    EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(pulse->toValue)), 1.3f);
    EXPECT_EQ(pulse->duration, 1);
    EXPECT_TRUE(pulse->autoreverses);
    EXPECT_EQ(pulse->repeatCount, ca::Animation::kRepeatForever);
    EXPECT_EQ(pulse->timingFunction, ca::TimingFunction::easeInEaseOut);

    // An extra animation under another key shows that stopping removes every animation, not just
    // the pulse.
    icon->layer()->addAnimation(ca::BasicAnimation::animationWithKeyPath("transform"), "animateLayer");
    icon->setIsAnimated(false, 1.3f);
    EXPECT_FALSE(icon->getIsAnimated());
    EXPECT_TRUE(icon->layer()->animationKeys().empty());
}

TEST_F(WyvoIconViewTest, clean_up_drops_shapes_parent_and_superview) {
    auto map = std::make_shared<ui::View>();
    map->addSubview(icon);
    std::weak_ptr<WyvoSVGParser> weakParser = parser;
    // The copy takes the same parser as its parent, and `setShapes({})` empties only the copy's
    // array.
    auto copy = std::make_shared<WyvoIconView>(icon->frame(), parser, icon->arrayOfShapes());
    copy->setShapes({});
    EXPECT_TRUE(copy->arrayOfShapes().empty());
    EXPECT_EQ(copy->getParent(), parser);  // placed icons share the template's reader

    icon->cleanUp();
    EXPECT_TRUE(icon->arrayOfShapes().empty());
    EXPECT_EQ(icon->getParent(), nullptr);
    EXPECT_EQ(icon->superview(), nullptr);
    EXPECT_TRUE(map->subviews().empty());
    // Once the copy and the fixture's pointer are gone, the weak pointer expires, so `cleanUp`
    // left the icon holding no reference to the parser.
    copy.reset();
    parser.reset();
    EXPECT_TRUE(weakParser.expired());
}

}  // namespace
}  // namespace wyvo
