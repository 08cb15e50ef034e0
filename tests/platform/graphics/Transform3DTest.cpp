/*
 * Checks the 3D transform against the 2D affine transform. The embedding round-trips, concat and
 * the chained operations follow the affine order, and inversion reports a singular matrix through
 * its flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "GraphicsTestSupport.hpp"
#include "platform/graphics/Transform3D.hpp"

using ca::Transform3D;

namespace {

using ca::test::expectNear;

}  // namespace

TEST(Transform3D, affineEmbeddingRoundTripsAndActsLikeTheAffineTransform) {
    const cg::AffineTransform affine = cg::AffineTransform::makeRotation(0.3).scale(2, 3).translate(5, -7);
    const Transform3D t = Transform3D::makeAffineTransform(affine);
    EXPECT_TRUE(t.isAffine());
    // Exact equality: embedding and then extracting must lose nothing.
    EXPECT_EQ(t.affineTransform(), affine);
    for (cg::Point p : {cg::Point{0, 0}, cg::Point{1, 2}, cg::Point{-4, 9}})
        expectNear(t.apply(p), affine.apply(p));

    // Only a rotation about the z axis stays in the plane, so only it counts as affine.
    EXPECT_FALSE(Transform3D::makeRotation(0.5, 1, 0, 0).isAffine());
    EXPECT_TRUE(Transform3D::makeRotation(0.5, 0, 0, 1).isAffine());
}

TEST(Transform3D, concatAndPrependingOperationsFollowTheAffineConventions) {
    const auto a = cg::AffineTransform::makeTranslation(10, 0);
    const auto b = cg::AffineTransform::makeRotation(std::numbers::pi / 2);
    const Transform3D t =
        Transform3D::concat(Transform3D::makeAffineTransform(a), Transform3D::makeAffineTransform(b));
    // translate first, then rotate: (1, 0) -> (11, 0) -> (0, 11)
    expectNear(t.apply({1, 0}), {0, 11});
    // concat(a, b) applies a first, just as the affine concat does.
    expectNear(t.apply({1, 0}), cg::AffineTransform::concat(a, b).apply(cg::Point{1, 0}));

    // z rotation turns the same way as the affine rotation; rotate() puts the rotation first.
    expectNear(Transform3D::makeRotation(std::numbers::pi / 2, 0, 0, 1).apply({1, 0}), {0, 1});
    // (1, 0) is turned to (0, 1), then moved by 10 to (10, 1).
    expectNear(Transform3D::makeTranslation(10, 0, 0).rotate(std::numbers::pi / 2, 0, 0, 1).apply({1, 0}),
               {10, 1});
    expectNear(Transform3D::identity().scale(2, 3, 1).apply({1, 1}), {2, 3});
    // A zero axis yields the identity.
    EXPECT_TRUE(Transform3D::makeRotation(1, 0, 0, 0).isIdentity());
}

TEST(Transform3D, inverseUndoesAndSingularIsReported) {
    const Transform3D t = Transform3D::makeRotation(0.7, 1, 1, 0).translate(3, 4, 5).scale(2, 2, 2);
    bool ok = false;
    const Transform3D inv = t.inverted(&ok);
    ASSERT_TRUE(ok);
    // t times its inverse should be the identity; a sample of diagonal, translation and
    // off-diagonal entries is checked within 1e-12.
    const Transform3D id = Transform3D::concat(t, inv);
    EXPECT_NEAR(id.m11, 1, 1e-12);
    EXPECT_NEAR(id.m22, 1, 1e-12);
    EXPECT_NEAR(id.m33, 1, 1e-12);
    EXPECT_NEAR(id.m41, 0, 1e-12);
    EXPECT_NEAR(id.m13, 0, 1e-12);

    const Transform3D singular = Transform3D::makeScale(0, 1, 1);
    // A singular matrix comes back unchanged, with ok cleared.
    EXPECT_EQ(singular.inverted(&ok), singular);
    EXPECT_FALSE(ok);
}
