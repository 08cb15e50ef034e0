#include <gtest/gtest.h>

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
