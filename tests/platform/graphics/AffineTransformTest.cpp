/*
 * Tests AffineTransform: composition order, rotation direction, inversion, and mapping of points,
 * rects and sizes. concat(t, s) applies t first and then s. The scale, rotate and translate
 * methods act before the existing transform, as the worked points show.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "GraphicsTestSupport.hpp"
#include "platform/graphics/AffineTransform.hpp"

namespace cg {
namespace {

using ca::test::expectNear;
using ca::test::kPi;

TEST(AffineTransformTest, ConcatAppliesFirstThenSecond) {
    const AffineTransform t = AffineTransform::makeTranslation(10, 0);
    const AffineTransform s = AffineTransform::makeScale(2, 3);
    // t then s maps (1,1) to (11,1) and then to (22,3). s then t maps it to (2,3) and then to
    // (12,3).
    expectNear(AffineTransform::concat(t, s).apply(Point{1, 1}), {22, 3});
    expectNear(AffineTransform::concat(s, t).apply(Point{1, 1}), {12, 3});
}

TEST(AffineTransformTest, ScaleRotateTranslateComeBeforeTheExistingTransform) {
    // Positive angles turn +x towards +y (visually clockwise with y down).
    expectNear(AffineTransform::makeRotation(kPi / 2).apply(Point{1, 0}), {0, 1});
    // The rotation acts first, turning (1,0) into (0,1), and the translation then gives (10,1).
    expectNear(AffineTransform::makeTranslation(10, 0).rotate(kPi / 2).apply(Point{1, 0}), {10, 1});
    expectNear(AffineTransform::makeRotation(kPi / 2).translate(1, 0).apply(Point{0, 0}), {0, 1});
    // The scale acts first, turning (1,1) into (2,3), and the translation then gives (3,4).
    expectNear(AffineTransform::makeTranslation(1, 1).scale(2, 3).apply(Point{1, 1}), {3, 4});
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
    EXPECT_FALSE(AffineTransform::makeScale(1, -1).isIdentity());
}

TEST(AffineTransformTest, InvertRoundTripsAndKeepsSingularTransforms) {
    const AffineTransform t = AffineTransform::makeTranslation(5, -7).rotate(0.3).scale(2, 0.5);
    bool ok = false;
    const AffineTransform inv = t.inverted(&ok);
    EXPECT_TRUE(ok);
    // Concatenating with the inverse must give the identity, up to rounding.
    const AffineTransform roundTrip = AffineTransform::concat(t, inv);
    for (double v :
         {roundTrip.a - 1, roundTrip.b, roundTrip.c, roundTrip.d - 1, roundTrip.tx, roundTrip.ty}) {
        EXPECT_NEAR(v, 0, 1e-12);
    }
    expectNear(inv.apply(t.apply(Point{3, 4})), {3, 4});

    const AffineTransform singular = AffineTransform::makeScale(0, 1).translate(3, 4);
    // A singular transform is returned unchanged, and ok reports false.
    EXPECT_EQ(singular.inverted(&ok), singular);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(singular.isInvertible());
}

TEST(AffineTransformTest, RectBecomesBoundingBoxOfCorners) {
    // The corners (10,0), (0,10) and (10,10) map to (h,h), (−h,h) and (0,2h), so the box spans x
    // −h..h and y 0..2h.
    const Rect r = AffineTransform::makeRotation(kPi / 4).apply(Rect::make(0, 0, 10, 10));
    const double h = 10 / std::sqrt(2.0);
    EXPECT_NEAR(r.minX(), -h, 1e-9);
    EXPECT_NEAR(r.maxX(), h, 1e-9);
    EXPECT_NEAR(r.minY(), 0, 1e-9);
    EXPECT_NEAR(r.maxY(), 2 * h, 1e-9);
    // The rect spans x 1..3 and y 1..3. It maps to x −3..−1 and y 2..6, giving origin (−3,2) and
    // size (2,4).
    EXPECT_EQ(AffineTransform::makeScale(-1, 2).apply(Rect::make(1, 1, 2, 2)), Rect::make(-3, 2, 2, 4));
    EXPECT_TRUE(AffineTransform::makeRotation(1).apply(Rect::null()).isNull());
    // Sizes ignore translation and take only the scale.
    EXPECT_EQ(AffineTransform::makeScale(2, 3).translate(100, 100).apply(Size{1, 1}), (Size{2, 3}));
}

}  // namespace
}  // namespace cg
