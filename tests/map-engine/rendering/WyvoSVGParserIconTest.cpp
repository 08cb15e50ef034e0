// Reading icon SVGs into icon templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MapFileSupport.hpp"
#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

using test::fixture;

TEST(WyvoSVGParserIcon, an_icon_becomes_a_template_with_its_layer_styles) {
    ns::LogCapture log;
    auto parser = std::make_shared<WyvoSVGParser>();
    const auto icon = parser->parseIconWithSVG(fixture("icon.svg"), "amenity");
    ASSERT_TRUE(icon);
    // The parser is held by a shared pointer here, so the icon can point back to it; the
    // stack-held parser in the last test gives a null parent instead.
    EXPECT_EQ(icon->getParent(), parser);
    EXPECT_EQ(icon->frame(), cg::Rect::make(0, 0, 24, 24));
    EXPECT_EQ(icon->backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(icon->rotateWithMap);
    EXPECT_FALSE(icon->scaleWithMap);
    EXPECT_TRUE(icon->waypointId.empty());

    const auto shapes = icon->arrayOfShapes();
    // The parser's own list of shapes must hold the same seven shapes as the icon.
    ASSERT_EQ(shapes.size(), 7u);
    EXPECT_EQ(shapes.size(), parser->arrayOfShapes().size());
    std::vector<std::string> names, classes, layers;
    for (const auto& s : shapes) {
        names.push_back(s->name());
        classes.push_back(s->className);
        // The last shape has no iconLayer entry at all, so its empty string comes from the key
        // being absent, as the later contains check confirms.
        layers.push_back(s->meta.getString("iconLayer"));
        EXPECT_FALSE(s->isInteractive);
    }
    // Lines are named "polyline"; every kind, polygons and rectangles too, carries its layer.
    EXPECT_THAT(names, ElementsAre("circle", "path", "polygon", "rect", "ellipse", "polyline", "polyline"));
    // Only the ellipse carries the class of its own, and it alone is named "SVGIconCustom".
    EXPECT_THAT(classes, ElementsAre("SVGIcon", "SVGIcon", "SVGIcon", "SVGIcon", "SVGIconCustom", "SVGIcon",
                                     "SVGIcon"));
    EXPECT_THAT(layers, ElementsAre("background", "foreground", "foreground", "middleground", "accent",
                                    "foreground", ""));
    EXPECT_FALSE(shapes[6]->meta.contains("iconLayer"));

    // The default style: the document's size and the three layer styles from the sheet.
    const WyvoIconStyleRef defaults = parser->defaultStyles();
    EXPECT_EQ(defaults->width, 24.0);
    EXPECT_EQ(defaults->height, 24.0);
    // fromRGBA(0, 0, 1) is pure blue, taken from the sheet's background rule.
    EXPECT_EQ(defaults->backgroundStyle->getFillColor(), ui::Color::fromRGBA(0, 0, 1));
    EXPECT_EQ(defaults->foregroundStyle->getFillColor(), ui::Color::white());
    EXPECT_EQ(defaults->foregroundStyle->getLineWidth(), 2);
    EXPECT_EQ(defaults->foregroundStyle->getLineJoin(), 1);
    EXPECT_TRUE(defaults->foregroundStyle->getClosePath());

    // Shapes of a coloured layer share its style object; a class of its own and no class get their own.
    EXPECT_EQ(shapes[1]->SVGstyle, defaults->foregroundStyle);
    EXPECT_EQ(shapes[2]->SVGstyle, defaults->foregroundStyle);
    EXPECT_EQ(shapes[5]->SVGstyle, defaults->foregroundStyle);
    EXPECT_EQ(shapes[0]->SVGstyle, defaults->backgroundStyle);
    // The ellipse and the layerless polyline get separate style objects, so only their colours are
    // compared.
    EXPECT_EQ(shapes[4]->SVGstyle->getFillColor(), ui::Color::fromRGBA(0, 1, 0));
    EXPECT_EQ(shapes[6]->SVGstyle->getFillColor(), ui::Color::black());
    EXPECT_EQ(shapes[6]->SVGstyle->getStrokeColor(), ui::Color::clear());
    // The middleground has no rule: its rectangle's empty style gets a black stroke.
    EXPECT_EQ(shapes[3]->SVGstyle, defaults->middlegroundStyle);
    EXPECT_EQ(shapes[3]->SVGstyle->getStrokeColor(), ui::Color::black());
    EXPECT_FALSE(shapes[3]->SVGstyle->hasFillColor());

    // The fixture must read without a single log line.
    EXPECT_TRUE(log.lines().empty());
}

TEST(WyvoSVGParserIcon, custom_icon_styles_and_the_document_transform) {
    auto parser = std::make_shared<WyvoSVGParser>();
    // Custom styles are looked up by icon type plus "Style", so "amenity" reads "amenityStyle". A
    // dict naming a layer restyles that layer, and one with width overrides the icon size.
    parser->setCustomStyles(ns::Dict{
        {"amenityStyle",
         ns::Array{ns::Dict{{"layerName", "foreground"}, {"fill", "#FF0000"}}, ns::Dict{{"width", 30}}}},
        {"pathTypeStyle", ns::Array{ns::Dict{{"height", "40"}}}}});
    const std::string svg =
        "<svg viewBox=\"0 0 24 24\"><use transform=\"matrix(2 0 0 2 0 0)\"/>"
        "<path class=\"foreground\" d=\"M0,0 L10,0 L10,10 Z\"/></svg>";

    const auto amenity = parser->parseIconWithSVG(svg, "amenity");
    ASSERT_TRUE(amenity);
    // The layer name "foreground" is stored in the styles under the capitalised key "Foreground".
    EXPECT_EQ(parser->styles().getDict("Foreground").getString("fill"), "#FF0000");
    EXPECT_EQ(parser->defaultStyles()->foregroundStyle->getFillColor(), ui::Color::fromRGBA(1, 0, 0));
    EXPECT_EQ(parser->defaultStyles()->width, 30.0);
    // Only the width was overridden, so the height stays at the viewBox's 24.
    EXPECT_EQ(parser->defaultStyles()->height, 24.0);
    // The transform reaches the shape after its outline is built, so the outline stays as written.
    const auto path = amenity->arrayOfShapes()[0];
    EXPECT_TRUE(path->hasTransformationMatrix());
    EXPECT_EQ(path->transformationMatrix, cg::AffineTransform::make(2, 0, 0, 2, 0, 0));
    // The box stays 0 to 10, not 0 to 20, because the doubling is held in the matrix rather than
    // baked into the outline.
    EXPECT_EQ(path->bezierPath->boundingBox(), cg::Rect::make(0, 0, 10, 10));

    const auto pathType = parser->parseIconWithSVG(svg, "pathType");
    ASSERT_TRUE(pathType);
    // The second parse rebuilds everything. The width falls back to 24, the string "40" becomes
    // height 40.0, and amenity's foreground rule no longer appears.
    EXPECT_EQ(parser->defaultStyles()->width, 24.0);
    EXPECT_EQ(parser->defaultStyles()->height, 40.0);
    EXPECT_FALSE(parser->styles().contains("Foreground"));
    // Each parse made its own default style; the first icon's shapes keep theirs.
    EXPECT_NE(amenity->arrayOfShapes()[0]->SVGstyle, pathType->arrayOfShapes()[0]->SVGstyle);
}

TEST(WyvoSVGParserIcon, a_reader_without_a_shared_owner_still_reads_icons) {
    // A parser on the stack has no shared owner to hand out, so its icon's parent is null.
    WyvoSVGParser parser;
    const auto icon = parser.parseIconWithSVG(
        "<svg viewBox=\"0 0 8 8\"><rect width=\"8\" height=\"8\"/></svg>", "pathType");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->getParent(), nullptr);
    EXPECT_EQ(icon->arrayOfShapes().size(), 1u);
    // The unterminated "<svg>" fails to read, so no icon comes back. The error sits at column 6,
    // just past the five characters of the input.
    EXPECT_EQ(parser.parseIconWithSVG("<svg>", "pathType"), nullptr);
    ASSERT_TRUE(parser.parserError());
    EXPECT_EQ(parser.parserError()->description, "line 1, column 6: no element found");
}

}  // namespace
}  // namespace wyvo
