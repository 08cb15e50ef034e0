// Layer borders, clipping to the bounds, and transactions.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GraphicsTestSupport.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/graphics/Transaction.hpp"

namespace {

using ca::test::expectSamples;
using ca::test::kBlue;
using ca::test::kRed;
using ca::test::kWhite;

// A mid grey used as the border colour, distinct from the red, blue and white that the pictures
// also use.
constexpr ca::Color kGrey = ca::Color::make(2.0 / 3, 2.0 / 3, 2.0 / 3);

// Builds a layer with the given frame; a nullopt background leaves only its sublayers and the
// backdrop to show.
std::shared_ptr<ca::Layer> plain(const cg::Rect& frame, std::optional<ca::Color> background) {
    auto layer = std::make_shared<ca::Layer>();
    layer->setFrame(frame);
    layer->setBackgroundColor(background);
    return layer;
}

// The frame spans 10..50 and the border is 4 wide. Pixels 11, 13 and 48 are grey even though the
// blue sublayer covers the whole layer, so the border is drawn over the sublayers. Pixel 15 lies
// past the border and shows blue, and pixels 9 and 50 lie outside the frame and show white.
TEST(LayerBorder, a_border_runs_inside_the_bounds_above_the_sublayers) {
    auto root = std::make_shared<ca::Layer>();
    auto framed = plain(cg::Rect::make(10, 10, 40, 40), kRed);
    framed->setBorderWidth(4);
    framed->setBorderColor(kGrey);
    framed->addSublayer(plain(cg::Rect::make(0, 0, 40, 40), kBlue));  // covers the whole layer
    root->addSublayer(framed);
    // Renders the 60 × 60 area of the tree on a white backdrop.
    const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 60, 60), 1, kWhite);
    expectSamples(image, {{11, 30, kGrey},
                          {13, 30, kGrey},
                          {48, 30, kGrey},
                          {30, 11, kGrey},
                          {30, 48, kGrey},
                          {15, 30, kBlue},
                          {30, 30, kBlue},
                          {9, 30, kWhite},
                          {50, 30, kWhite}});

    // No width, or a clear colour: no border.
    for (auto change : {+[](ca::Layer& l) { l.setBorderWidth(0); },
                        +[](ca::Layer& l) { l.setBorderColor(ca::Color::clear()); }}) {
        // Each pass starts from the same bordered layer and applies one change, so a red pixel at
        // 11 shows that the change alone removed the border.
        auto layer = plain(cg::Rect::make(10, 10, 40, 40), kRed);
        layer->setBorderWidth(4);
        layer->setBorderColor(kGrey);
        change(*layer);
        auto holder = std::make_shared<ca::Layer>();
        holder->addSublayer(layer);
        const auto plainImage = ca::Renderer::renderImage(*holder, cg::Rect::make(0, 0, 60, 60), 1, kWhite);
        expectSamples(plainImage, {{11, 30, kRed}});
    }
}

// A corner radius of 20 on a 40 × 40 layer makes a circle. The blue sublayer spans 0..60 on
// screen. With masking, pixels outside the frame (5 and 55) and the corner (11, 11) show white,
// while (30, 11), near the top of the circle, stays blue.
TEST(LayerBorder, masking_to_bounds_clips_sublayers_to_the_rounded_bounds) {
    for (bool masks : {false, true}) {
        SCOPED_TRACE(masks ? "masking" : "not masking");
        auto root = std::make_shared<ca::Layer>();
        // No background, so any colour seen comes from the sublayer or the white backdrop.
        auto clipper = plain(cg::Rect::make(10, 10, 40, 40), std::nullopt);
        clipper->setCornerRadius(20);
        clipper->setMasksToBounds(masks);
        // A sublayer reaching far beyond the bounds on every side.
        clipper->addSublayer(plain(cg::Rect::make(-10, -10, 60, 60), kBlue));
        root->addSublayer(clipper);
        const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 60, 60), 1, kWhite);
        const ca::Color outside = masks ? kWhite : kBlue;
        expectSamples(
            image,
            {{30, 30, kBlue}, {5, 30, outside}, {55, 30, outside}, {11, 11, outside}, {30, 11, kBlue}});
    }
}

// A radius of half the side makes a circle. The corners (1, 1) and (28, 28) lie outside it and
// show white, the 3-wide grey ring is drawn over the red sublayer at (15, 1) and (1, 15), and the
// centre shows the red sublayer.
TEST(LayerBorder, a_round_clipped_bordered_label_sized_layer_draws_a_disc_with_a_ring) {
    // The shape of a step marker: 30 × 30, corner radius 15, a light grey border of 3, clipping.
    auto root = std::make_shared<ca::Layer>();
    auto disc = plain(cg::Rect::make(0, 0, 30, 30), kBlue);
    disc->setCornerRadius(15);
    disc->setBorderWidth(3);
    disc->setBorderColor(kGrey);
    disc->setMasksToBounds(true);
    disc->addSublayer(plain(cg::Rect::make(0, 0, 30, 30), kRed));
    root->addSublayer(disc);
    const auto image = ca::Renderer::renderImage(*root, cg::Rect::make(0, 0, 30, 30), 1, kWhite);
    expectSamples(image, {{15, 15, kRed}, {1, 1, kWhite}, {28, 28, kWhite}, {15, 1, kGrey}, {1, 15, kGrey}});
}

TEST(LayerTransaction, begins_and_commits_pair_up_and_nest) {
    EXPECT_EQ(ca::Transaction::depth(), 0u);
    // An unmatched commit leaves the depth at 0.
    ca::Transaction::commit();  // without a begin: nothing
    EXPECT_EQ(ca::Transaction::depth(), 0u);
    ca::Transaction::begin();
    ca::Transaction::begin();
    EXPECT_EQ(ca::Transaction::depth(), 2u);
    // Changes inside take effect at once.
    auto layer = std::make_shared<ca::ShapeLayer>();
    layer->setStrokeEnd(0.5);
    EXPECT_DOUBLE_EQ(layer->strokeEnd(), 0.5);
    // Two commits match the two begins and bring the depth back to 0.
    ca::Transaction::commit();
    ca::Transaction::commit();
    EXPECT_EQ(ca::Transaction::depth(), 0u);
}

}  // namespace
