/*
 * Renders small layer trees with ca::Renderer::renderImage into cg::Image pixels and checks chosen
 * pixels against expected colours through expectSamples and colorNear. renderImage takes the
 * tree's root, the region in points, a scale in pixels per point and a background colour; without
 * one, the background is clear. The tests cover shape layers, layer geometry, hiding, group
 * opacity, z order, content drawn by code, PNG output, a CairoContext fed bad values, corner
 * radius, borders, shadows and placing contents by gravity. rectLayer and plainLayer build the
 * layers most tests use.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "GraphicsTestSupport.hpp"
#include "platform/graphics/CairoContext.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/graphics/ShapeLayer.hpp"

namespace {

using ca::test::colorNear;
using ca::test::expectSamples;
using ca::test::kBlue;
using ca::test::kRed;
using ca::test::kWhite;
using ca::test::Sample;

// Builds a shape layer whose path is the rect, without setting a frame, so the tests read the
// rect's coordinates as where it lands in the parent. A nullopt fill leaves the shape unfilled.
std::shared_ptr<ca::ShapeLayer> rectLayer(const cg::Rect& rect, std::optional<ca::Color> fill) {
    auto layer = std::make_shared<ca::ShapeLayer>();
    cg::Path path;
    path.addRect(rect);
    layer->setPath(path);
    layer->setFillColor(fill);
    return layer;
}

TEST(Renderer, fills_and_strokes_shape_layers_with_their_settings) {
    auto root = std::make_shared<ca::Layer>();
    // The 4-wide stroke is centred on the outline, so it covers x = 8..12 over the fill's edge.
    // That is why (10, 20) is blue and (7, 20) is white.
    auto square = rectLayer(cg::Rect::make(10, 10, 20, 20), kRed);
    square->setStrokeColor(kBlue);
    square->setLineWidth(4);
    root->addSublayer(square);

    // Even-odd: the inner square is a hole.
    auto ring = std::make_shared<ca::ShapeLayer>();
    cg::Path ringPath;
    ringPath.addRect(cg::Rect::make(40, 10, 20, 20));
    ringPath.addRect(cg::Rect::make(45, 15, 10, 10));
    ring->setPath(ringPath);
    // The ring sets no fill colour, and the samples expect its filled band to come out black.
    ring->setFillRule(cg::FillRule::evenOdd);
    root->addSublayer(ring);

    // Dashes 4 on, 4 off along y = 50, and a stroke drawn only over its first half.
    auto dashed = std::make_shared<ca::ShapeLayer>();
    cg::Path line;
    line.moveTo({0, 50});
    line.lineTo({40, 50});
    dashed->setPath(line);
    dashed->setFillColor(std::nullopt);
    dashed->setStrokeColor(kRed);
    dashed->setLineWidth(2);
    // Dashes start at x = 0: on over 0..4, off over 4..8, on over 8..12. Hence red at 1, white at
    // 5 and red at 9.
    dashed->setLineDashPattern({4, 4});
    root->addSublayer(dashed);
    auto half = std::make_shared<ca::ShapeLayer>();
    cg::Path line2;
    line2.moveTo({0, 60});
    line2.lineTo({40, 60});
    half->setPath(line2);
    half->setStrokeColor(kBlue);
    half->setLineWidth(2);
    // Half of the 40-long line is drawn, x = 0..20. Hence blue at 10 and white at 30.
    half->setStrokeEnd(0.5);
    root->addSublayer(half);

    // Region width 64 at scale 1 gives an image 64 pixels wide.
    const cg::Image image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 64, 64), 1, kWhite);
    ASSERT_EQ(image.width(), 64);
    expectSamples(image, {{20, 20, kRed},
                          {10, 20, kBlue},  // on the outline: the stroke lies over the fill
                          {7, 20, kWhite},
                          {42, 12, ca::Color::black()},
                          {50, 20, kWhite},
                          {1, 50, kRed},
                          {5, 50, kWhite},
                          {9, 50, kRed},
                          {10, 60, kBlue},
                          {30, 60, kWhite}});
}

TEST(Renderer, places_layers_by_position_anchor_transform_and_bounds_origin) {
    auto root = std::make_shared<ca::Layer>();
    root->setFrame(cg::Rect::make(0, 0, 100, 100));

    // A 20x10 box with its anchor at the centre, placed at (50, 50) and turned a quarter: 10 wide, 20 high.
    auto box = std::make_shared<ca::Layer>();
    box->setBounds(cg::Rect::make(0, 0, 20, 10));
    box->setPosition({50, 50});
    // Rotating the 20 × 10 box a quarter turn about its centre at (50, 50) makes it cover x =
    // 45..55 and y = 40..60. So (50, 42) is red and (42, 50) is white.
    box->setAffineTransform(cg::AffineTransform::makeRotation(std::numbers::pi / 2));
    box->setBackgroundColor(kRed);
    root->addSublayer(box);

    // Bounds origin (100, 100): a sublayer drawn at (100, 100) shows at the layer's top left (70, 0).
    auto scrolled = std::make_shared<ca::Layer>();
    scrolled->setBounds(cg::Rect::make(100, 100, 30, 30));
    // The 30 × 30 layer centred at (85, 15) has its frame at x = 70..100, y = 0..30. The sublayer
    // rect at (100, 100)..(110, 110) in its bounds maps to x = 70..80 in the root.
    scrolled->setPosition({85, 15});
    scrolled->addSublayer(rectLayer(cg::Rect::make(100, 100, 10, 10), kBlue));
    root->addSublayer(scrolled);

    const cg::Image image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 100, 100), 1, kWhite);
    expectSamples(image, {{50, 42, kRed},
                          {50, 58, kRed},
                          {42, 50, kWhite},
                          {58, 50, kWhite},
                          {72, 2, kBlue},
                          {82, 2, kWhite},
                          {69, 2, kWhite}});

    // Scale and region: the same tree at twice the size, starting at (40, 40).
    const cg::Image zoomed = ca::Renderer::renderImage(*root, cg::Rect::make(40, 40, 20, 20), 2, kWhite);
    ASSERT_EQ(zoomed.width(), 40);
    expectSamples(zoomed, {{20, 6, kRed}, {2, 20, kWhite}});
}

TEST(Renderer, hidden_transparent_ordered_and_degenerate_layers) {
    auto root = std::make_shared<ca::Layer>();
    auto hidden = rectLayer(cg::Rect::make(0, 0, 10, 10), kRed);
    hidden->setHidden(true);
    root->addSublayer(hidden);

    // Group opacity: two overlapping opaque children of a half-transparent layer look like one layer.
    auto group = std::make_shared<ca::Layer>();
    group->setOpacity(0.5);
    group->addSublayer(rectLayer(cg::Rect::make(20, 0, 20, 10), kBlue));
    group->addSublayer(rectLayer(cg::Rect::make(30, 0, 20, 10), kBlue));
    root->addSublayer(group);

    // A higher z position draws on top whatever the order.
    auto top = rectLayer(cg::Rect::make(0, 20, 10, 10), kRed);
    // The red layer is added before the blue one at the same place, yet (5, 25) must come out red.
    top->setZPosition(1);
    root->addSublayer(top);
    root->addSublayer(rectLayer(cg::Rect::make(0, 20, 10, 10), kBlue));

    // A layer scaled to nothing draws nothing and harms nothing after it.
    auto flat = rectLayer(cg::Rect::make(0, 40, 10, 10), kRed);
    // A zero x-scale collapses the layer and its red sublayer. The blue layer added afterwards
    // must still draw at (25, 45).
    flat->setAffineTransform(cg::AffineTransform::makeScale(0, 1));
    flat->addSublayer(rectLayer(cg::Rect::make(0, 40, 10, 10), kRed));
    root->addSublayer(flat);
    root->addSublayer(rectLayer(cg::Rect::make(20, 40, 10, 10), kBlue));

    const cg::Image image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 64, 64), 1, kWhite);
    // Blue at opacity 0.5 over white: (0.5·1 + 0.5·0, 0.5, 1) = (0.5, 0.5, 1). The overlap at x =
    // 35 is the same, because the two children fade as one picture.
    const ca::Color halfBlue = ca::Color::make(0.5, 0.5, 1);
    expectSamples(image, {{5, 5, kWhite},
                          {25, 5, halfBlue},
                          {35, 5, halfBlue},
                          {45, 5, halfBlue},
                          {5, 25, kRed},
                          {5, 45, kWhite},
                          {25, 45, kBlue}});
}

// Content drawn by code, as views do it.
class DrawnLayer : public ca::Layer, public ca::ContentDrawing {
  public:
    // Draws a blue 5 × 5 square at the layer's origin and a "W" glyph at (10, 0). The renderer
    // calls this for layers that also derive from ca::ContentDrawing.
    void drawContent(cg::Context& context) const override {
        context.setFillColor(kBlue);
        context.fillRect(cg::Rect::make(0, 0, 5, 5));
        context.showText("W", {10, 0}, "DejaVu Sans-Bold", 20);
    }
};

TEST(Renderer, draws_background_then_content_then_sublayers) {
    auto layer = std::make_shared<DrawnLayer>();
    layer->setFrame(cg::Rect::make(10, 10, 40, 30));
    layer->setBackgroundColor(kRed);
    layer->addSublayer(rectLayer(cg::Rect::make(2, 2, 2, 2), ca::Color::make(0, 1, 0)));
    auto root = std::make_shared<ca::Layer>();
    root->addSublayer(layer);

    const cg::Image image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 64, 64));
    // The red background is at (30, 35). The blue content square lands at 10..15 in the root and
    // the green sublayer at 12..14, so (13, 13) being green shows sublayers drawn after content.
    // (8, 8) is outside the layer and keeps the default clear background.
    expectSamples(
        image,
        {{8, 8, ca::Color::clear()}, {30, 35, kRed}, {11, 11, kBlue}, {13, 13, ca::Color::make(0, 1, 0)}});
    // The glyph covers some of its box in black.
    int dark = 0;
    // This box lies right of the blue square and inside the red background, whose red channel is
    // 1. Any pixel with red under 0.2 must therefore be glyph ink.
    for (int y = 10; y < 34; ++y)
        for (int x = 20; x < 42; ++x)
            if (image.pixel(x, y).red < 0.2) ++dark;
    EXPECT_GT(dark, 20);
}

TEST(Renderer, writes_png_and_refuses_impossible_images) {
    auto root = rectLayer(cg::Rect::make(0, 0, 4, 4), kRed);
    const cg::Image image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 4, 4));
    const std::string png = image.pngData();
    ASSERT_GT(png.size(), 8u);
    // The first eight bytes must be the standard PNG signature.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    // Adding the process id keeps test runs in separate processes from writing the same temporary
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("wyvo-renderer-test-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(image.writePNG(path.string(), &error)) << error;
    EXPECT_EQ(std::filesystem::file_size(path), png.size());
    std::filesystem::remove(path);
    // A write into a directory that doesn't exist fails, and the error message names the path.
    EXPECT_FALSE(image.writePNG("/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);

    // A zero width, a 1e9-point width, a NaN scale and a null region each give an empty image
    // rather than a render.
    EXPECT_TRUE(ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 0, 10)).isEmpty());
    EXPECT_TRUE(ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 1e9, 10)).isEmpty());
    EXPECT_TRUE(ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 10, 10), std::nan("")).isEmpty());
    EXPECT_TRUE(ca::Renderer::renderImage(*root, cg::Rect::null()).isEmpty());
    // An empty image cannot be written, and reading any pixel from it gives clear.
    EXPECT_FALSE(cg::Image().writePNG(path.string(), &error));
    EXPECT_EQ(cg::Image().pixel(0, 0), ca::Color::clear());
}

TEST(Renderer, the_cairo_context_survives_bad_numbers) {
    cg::Image image(8, 8);
    cg::CairoContext context(image);
    // Negative or all-zero dashes, a NaN width, a negative miter limit, malformed text bytes, a
    // NaN transform, an extra restore and an unmatched end of transparency layer are fed in turn.
    // After all of them, the context must still be valid and fill red normally.
    context.setLineDash(0, {-1, 2});
    context.setLineDash(0, {0, 0});
    context.setLineWidth(std::nan(""));
    context.setMiterLimit(-3);
    context.showText("\xff\xfe bad \xc0\xaf", {0, 0}, "", 8);
    context.saveGState();
    context.concatCTM(cg::AffineTransform::make(std::nan(""), 0, 0, 1, 0, 0));
    context.fillRect(cg::Rect::make(0, 0, 8, 8));
    context.restoreGState();
    context.restoreGState();  // unbalanced
    context.endTransparencyLayer();
    EXPECT_TRUE(context.isValid());
    context.setFillColor(kRed);
    context.fillRect(cg::Rect::make(0, 0, 8, 8));
    EXPECT_TRUE(colorNear(image.pixel(4, 4), kRed));
}

}  // namespace

namespace {

// Builds a plain layer with a frame and a background colour, and nothing else.
std::shared_ptr<ca::Layer> plainLayer(const cg::Rect& frame, ca::Color background) {
    auto layer = std::make_shared<ca::Layer>();
    layer->setFrame(frame);
    layer->setBackgroundColor(background);
    return layer;
}

TEST(Renderer, rounds_the_background_by_the_corner_radius) {
    struct Case {
        cg::Float radius;
        ca::Color corner;  // the pixel just inside the top left corner
    };
    // Radius 0 keeps the corner pixel red, and 20 rounds it off to white. Radius 1000, far more
    // than the 40-point side, still leaves the centre and the edge midpoints red.
    for (const Case& c : {Case{0, kRed}, Case{20, kWhite}, Case{1000, kWhite}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius));
        auto root = std::make_shared<ca::Layer>();
        auto rounded = plainLayer(cg::Rect::make(10, 10, 40, 40), kRed);
        rounded->setCornerRadius(c.radius);
        root->addSublayer(rounded);
        const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 60, 60), 1, kWhite);
        expectSamples(image, {{11, 11, c.corner}, {30, 30, kRed}, {12, 30, kRed}, {30, 47, kRed}});
    }
}

TEST(Renderer, a_border_runs_inside_the_bounds_above_the_sublayers) {
    // A 40 x 40 layer at (10, 10); a blue sublayer covers all of it, so the border must be drawn over it.
    struct Case {
        const char* name;
        cg::Float width, radius;
        std::optional<ca::Color> background;
        std::vector<Sample> samples;
    };
    const Case cases[] = {
        {"width 4", 4, 0, kWhite, {{11, 30, kRed}, {13, 30, kRed}, {15, 30, kBlue}, {30, 48, kRed}, {9, 30, kWhite}}},
        {"no background", 2, 0, std::nullopt, {{10, 10, kRed}, {30, 11, kRed}, {30, 30, kBlue}, {52, 30, kWhite}}},
        {"rounded", 4, 20, kWhite, {{11, 11, kWhite}, {30, 11, kRed}, {30, 15, kBlue}, {48, 30, kRed}}},
        {"wider than half", 30, 0, kWhite, {{30, 30, kRed}, {11, 11, kRed}, {55, 30, kWhite}}},
        {"zero width", 0, 0, kWhite, {{11, 30, kBlue}, {30, 30, kBlue}}},
        {"not finite", std::numeric_limits<cg::Float>::infinity(), 0, kWhite, {{11, 30, kBlue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<ca::Layer>();
        auto framed = std::make_shared<ca::Layer>();
        framed->setFrame(cg::Rect::make(10, 10, 40, 40));
        framed->setBackgroundColor(c.background);
        framed->setCornerRadius(c.radius);
        framed->setBorderWidth(c.width);
        framed->setBorderColor(kRed);
        auto inside = plainLayer(cg::Rect::make(0, 0, 40, 40), kBlue);
        inside->setCornerRadius(c.radius);
        framed->addSublayer(inside);
        root->addSublayer(framed);
        const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 60, 60), 1, kWhite);
        for (const auto& sample : c.samples) {
            SCOPED_TRACE("pixel " + std::to_string(sample.x) + "," + std::to_string(sample.y));
            EXPECT_TRUE(colorNear(image.pixel(sample.x, sample.y), sample.color));
        }
    }
}

TEST(Renderer, a_border_alone_keeps_a_faded_group_to_its_bounds) {
    // Only the border paints: the group kept to where the layer paints must still hold it.
    auto root = std::make_shared<ca::Layer>();
    auto framed = std::make_shared<ca::Layer>();
    framed->setFrame(cg::Rect::make(10, 10, 40, 40));
    framed->setBorderWidth(4);
    framed->setBorderColor(kRed);
    framed->setOpacity(0.5f);
    root->addSublayer(framed);
    const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 60, 60), 1, kWhite);
    // Red at 0.5 over white gives (1, 0.5, 0.5) on the border, while the empty inside stays white.
    expectSamples(image, {{12, 30, ca::Color::make(1, 0.5, 0.5)}, {30, 30, kWhite}});
}

TEST(Renderer, a_shadow_darkens_beside_the_layer_even_inside_a_faded_group) {
    struct Case {
        cg::Float radius;
        float parentOpacity;
    };
    // Parent opacity 0.999 barely changes colours but makes the parent a faded group. The same
    // expectations must still hold inside it.
    for (const Case& c : {Case{0, 1}, Case{6, 1}, Case{6, 0.999f}}) {
        SCOPED_TRACE("radius " + std::to_string(c.radius) + " parent " + std::to_string(c.parentOpacity));
        auto root = std::make_shared<ca::Layer>();
        auto parent = std::make_shared<ca::Layer>();
        parent->setFrame(cg::Rect::make(0, 0, 80, 80));
        parent->setOpacity(c.parentOpacity);
        root->addSublayer(parent);
        auto card = plainLayer(cg::Rect::make(20, 20, 30, 30), kBlue);
        card->setCornerRadius(5);
        // The offset moves the shadow 8 points down, to y = 28..58, so (35, 54) is just below the
        // card. It stays white until the shadow opacity is raised from its default.
        card->setShadowOffset({0, 8});
        card->setShadowRadius(c.radius);
        parent->addSublayer(card);
        const auto withoutShadow = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 80, 80), 1, kWhite);
        EXPECT_TRUE(colorNear(withoutShadow.pixel(35, 54), kWhite));

        card->setShadowOpacity(0.5f);
        const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 80, 80), 1, kWhite);
        const ca::Color below = image.pixel(35, 54);
        EXPECT_LT(below.red, 0.8);
        EXPECT_GT(below.red, 0.3);
        EXPECT_NEAR(below.red, below.blue, 1e-9);  // grey: the shadow's colour
        expectSamples(image, {{35, 35, kBlue}, {35, 75, kWhite}, {35, 5, kWhite}, {5, 35, kWhite}});
    }
}

TEST(Renderer, group_opacity_fades_overlapping_sublayers_as_one_picture) {
    struct Case {
        bool group;
        ca::Color overlap;
    };
    // Red under blue, both opaque, in a parent at 0.5 over white.
    for (const Case& c :
         {Case{true, ca::Color::make(0.5, 0.5, 1)}, Case{false, ca::Color::make(0.5, 0.25, 0.75)}}) {
        SCOPED_TRACE(c.group ? "group" : "each on its own");
        auto root = std::make_shared<ca::Layer>();
        auto parent = std::make_shared<ca::Layer>();
        parent->setFrame(cg::Rect::make(0, 0, 60, 40));
        parent->setOpacity(0.5f);
        parent->setAllowsGroupOpacity(c.group);
        parent->addSublayer(plainLayer(cg::Rect::make(0, 0, 30, 40), kRed));
        parent->addSublayer(plainLayer(cg::Rect::make(15, 0, 30, 40), kBlue));
        root->addSublayer(parent);
        const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 60, 40), 1, kWhite);
        // With a group, the whole picture fades at once, so the overlap shows only blue at half
        // strength: (0.5, 0.5, 1). Without a group, red at 0.5 over white gives (1, 0.5, 0.5), and
        // blue at 0.5 over that gives (0.5, 0.25, 0.75).
        expectSamples(image, {{20, 20, c.overlap},
                              {5, 20, ca::Color::make(1, 0.5, 0.5)},
                              {40, 20, ca::Color::make(0.5, 0.5, 1)},
                              {55, 20, kWhite}});
    }
}

}  // namespace

namespace {

TEST(Renderer, contents_are_placed_by_gravity_and_scale) {
    // A 20 × 10 red picture at 2 pixels a point is 10 × 5 points; the layer is 40 × 40 at (0, 0).
    auto picture = std::make_shared<cg::Image>(20, 10);
    {
        // The context's lifetime ends at the closing brace, before the picture is used as
        // contents.
        cg::CairoContext context(*picture);
        context.setFillColor(kRed);
        context.fillRect(cg::Rect::make(0, 0, 20, 10));
    }
    struct Case {
        std::string gravity;
        cg::Float scale;
        cg::Rect expected;  // where the picture lands
    };
    for (const Case& c :
         {Case{"resize", 2, cg::Rect::make(0, 0, 40, 40)}, Case{"nonsense", 2, cg::Rect::make(0, 0, 40, 40)},
          Case{"center", 2, cg::Rect::make(15, 17.5, 10, 5)},
          Case{"center", 0, cg::Rect::make(10, 15, 20, 10)},  // a bad scale counts as 1
          Case{"topLeft", 2, cg::Rect::make(0, 0, 10, 5)},
          Case{"bottomRight", 2, cg::Rect::make(30, 35, 10, 5)},
          Case{"right", 2, cg::Rect::make(30, 17.5, 10, 5)},
          Case{"resizeAspect", 2, cg::Rect::make(0, 10, 40, 20)},
          Case{"resizeAspectFill", 2, cg::Rect::make(-20, 0, 80, 40)}}) {
        SCOPED_TRACE(c.gravity + " at " + std::to_string(c.scale));
        auto root = std::make_shared<ca::Layer>();
        auto layer = std::make_shared<ca::Layer>();
        layer->setFrame(cg::Rect::make(0, 0, 40, 40));
        layer->setContents(picture);
        layer->setContentsScale(c.scale);
        layer->setContentsGravity(c.gravity);
        root->addSublayer(layer);
        const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 40, 40), 1, kWhite);
        // Inside the expected rect (a pixel in from its edges) red, a pixel outside it white.
        const cg::Rect r = c.expected.intersection(cg::Rect::make(0, 0, 40, 40));
        // Rounding min edges up and max edges down, minus one, keeps the samples on whole pixels
        // inside. For example, centre at scale 2 gives x0 = 15, y0 = 18, x1 = 24 and y1 = 21.
        const int x0 = static_cast<int>(std::ceil(r.minX())), y0 = static_cast<int>(std::ceil(r.minY()));
        const int x1 = static_cast<int>(std::floor(r.maxX())) - 1,
                  y1 = static_cast<int>(std::floor(r.maxY())) - 1;
        expectSamples(image, {{x0, y0, kRed}, {x1, y1, kRed}, {(x0 + x1) / 2, (y0 + y1) / 2, kRed}});
        // The white probes sit two pixels outside, left and below, and are skipped when the
        // picture reaches the image's edge, as with resize.
        if (x0 > 1) expectSamples(image, {{x0 - 2, (y0 + y1) / 2, kWhite}});
        if (y1 < 37) expectSamples(image, {{(x0 + x1) / 2, y1 + 2, kWhite}});
    }
}

}  // namespace
