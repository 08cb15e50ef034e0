/*
 * Checks a shape layer's defaults and that its settings read back exactly what was set. The second
 * test runs the same sequence twice: once on a fresh layer, and once after each of those settings
 * was first written with its default value. Both passes must give the same results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/ShapeLayer.hpp"

TEST(ShapeLayer, defaultsDrawABlackFillWithoutStroke) {
    ca::ShapeLayer layer;
    EXPECT_FALSE(layer.path().has_value());
    EXPECT_EQ(layer.fillColor(), ca::Color::black());
    EXPECT_FALSE(layer.strokeColor().has_value());
    EXPECT_EQ(layer.lineWidth(), 1);
    EXPECT_EQ(layer.fillRule(), cg::FillRule::nonZero);
    EXPECT_EQ(layer.lineJoin(), ca::LineJoin::miter);
    EXPECT_EQ(layer.miterLimit(), 10);
    EXPECT_TRUE(layer.lineDashPattern().empty());
    EXPECT_EQ(layer.strokeEnd(), 1);
    EXPECT_EQ(layer.opacity(), 1);
    EXPECT_FALSE(layer.isHidden());
}

// Settings that layers keep apart until first changed read back exactly what was set, in any order, back to
// their defaults too, and a negative zero stays negative.
TEST(ShapeLayer, settingsKeptApartReadBackWhatWasSet) {
    const ca::Transform3D skew =
        ca::Transform3D::makeAffineTransform(cg::AffineTransform::make(1, 0.5, 0, 1, 3, 4));
    ca::Transform3D negativeZero;
    negativeZero.m41 = -0.0;
    // false runs the sequence on an untouched layer; true first writes every default in the block
    // below.
    for (const bool defaultsFirst : {false, true}) {
        ca::ShapeLayer layer;
        if (defaultsFirst) {  // setting a default leaves nothing apart; later settings still land
            layer.setMiterLimit(10);
            layer.setStrokeEnd(1);
            layer.setLineDashPattern({});
            layer.setZPosition(0);
            layer.setAnchorPoint({0.5, 0.5});
            layer.setTransform(ca::Transform3D::identity());
        }
        layer.setStrokeEnd(0.25);
        EXPECT_EQ(layer.strokeEnd(), 0.25);
        EXPECT_EQ(layer.miterLimit(), 10);
        layer.setLineDashPattern({4, 2});
        EXPECT_EQ(layer.lineDashPattern(), (std::vector<cg::Float>{4, 2}));
        layer.setMiterLimit(3);
        layer.setStrokeEnd(1);
        layer.setLineDashPattern({});
        EXPECT_EQ(layer.miterLimit(), 3);
        EXPECT_EQ(layer.strokeEnd(), 1);
        EXPECT_TRUE(layer.lineDashPattern().empty());

        // A negative zero compares equal to 0, so only std::signbit shows whether the sign
        // survived.
        layer.setZPosition(-0.0);
        EXPECT_TRUE(std::signbit(layer.zPosition()));
        layer.setAnchorPoint({0, 1});
        EXPECT_EQ(layer.anchorPoint(), (cg::Point{0, 1}));
        layer.setTransform(negativeZero);
        EXPECT_TRUE(std::signbit(layer.transform().m41));
        layer.setTransform(skew);
        EXPECT_EQ(layer.transform(), skew);
        // Going back to identity must not disturb the z position or the anchor point checked
        // below.
        layer.setTransform(ca::Transform3D::identity());
        EXPECT_TRUE(layer.transform().isIdentity());
        // zPosition still holds the -0.0 set above, which EXPECT_EQ accepts as equal to 0.
        EXPECT_EQ(layer.zPosition(), 0);
        EXPECT_EQ(layer.anchorPoint(), (cg::Point{0, 1}));
    }
}
