#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "SceneTestSupport.hpp"
#include "platform/scene/SCNMatrix4.hpp"

using namespace scn;

namespace {

constexpr float kQuarter = std::numbers::pi_v<float> / 2;

using scn::test::expectNear;

}  // namespace

TEST(SCNMatrix4, RotationsAreRightHanded) {
    struct Case {
        SCNVector3 axis;
        SCNVector3 point;
        SCNVector3 expected;
    };
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   // a quarter turn about y carries +x to -z
        {{0, 1, 0}, {0, 0, -2}, {-2, 0, 0}},  // and -z to -x
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 2, 0}, {1, 0, 0}, {0, 0, -1}},  // the axis need not be unit length
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},   // no axis: no rotation
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axis.x << "," << c.axis.y << "," << c.axis.z);
        expectNear(
            SCNMatrix4TransformPoint(SCNMatrix4MakeRotation(kQuarter, c.axis.x, c.axis.y, c.axis.z), c.point),
            c.expected);
    }
}

TEST(SCNMatrix4, CompositionReadsInOrder) {
    const SCNMatrix4 move = SCNMatrix4MakeTranslation(1, 0, 0);
    const SCNMatrix4 turn = SCNMatrix4MakeRotation(kQuarter, 0, 1, 0);
    const SCNVector3 p{0, 0, -2};

    // Mult(A, B) applies A first.
    expectNear(SCNMatrix4TransformPoint(SCNMatrix4Mult(turn, move), p), {-1, 0, 0});
    expectNear(SCNMatrix4TransformPoint(SCNMatrix4Mult(move, turn), p), {-2, 0, -1});
    // Rotate turns in the matrix's own frame: the translation stays where it was.
    const SCNMatrix4 rotated = SCNMatrix4Rotate(move, kQuarter, 0, 1, 0);
    expectNear(SCNMatrix4TransformPoint(rotated, p), {-1, 0, 0});
    expectNear(SCNMatrix4TransformPoint(rotated, {0, 0, 0}), {1, 0, 0});
    // Translate moves in the frame the matrix maps into.
    expectNear(SCNMatrix4TransformPoint(SCNMatrix4Translate(turn, 1, 0, 0), p), {-1, 0, 0});
    // A rotation by 0 leaves a matrix exactly as it was.
    SCNMatrix4 any = SCNMatrix4Mult(SCNMatrix4MakeScale(2, 3, 4), rotated);
    EXPECT_EQ(SCNMatrix4Rotate(any, 0, 0, 1, 0), any);
}

TEST(SCNMatrix4, LayoutMatchesTheColumnMatrix) {
    const SCNMatrix4 t = SCNMatrix4MakeTranslation(7, 8, 9);
    EXPECT_EQ(t.m[12], 7);
    EXPECT_EQ(t.m[13], 8);
    EXPECT_EQ(t.m[14], 9);
    const simd_float4x4 mat = SCNMatrix4ToMat4(t);
    EXPECT_EQ(mat.columns[3], (simd_float4{7, 8, 9, 1}));
    EXPECT_EQ(SCNMatrix4FromMat4(mat), t);
    const simd_float4 moved = simd_mul(mat, simd_float4{1, 1, 1, 1});
    EXPECT_EQ(moved, (simd_float4{8, 9, 10, 1}));
    const simd_float4x4 twice = simd_mul(mat, mat);
    EXPECT_EQ(twice.columns[3], (simd_float4{14, 16, 18, 1}));
}

TEST(SCNMatrix4, InverseUndoesAndSingularHasNone) {
    const SCNMatrix4 m = SCNMatrix4Rotate(
        SCNMatrix4Mult(SCNMatrix4MakeScale(2, 2, 2), SCNMatrix4MakeTranslation(1, 2, 3)), 0.7f, 1, 1, 0);
    const auto inv = SCNMatrix4Invert(m);
    ASSERT_TRUE(inv.has_value());
    expectNear(SCNMatrix4TransformPoint(*inv, SCNMatrix4TransformPoint(m, {4, -5, 6})), {4, -5, 6}, 1e-4f);

    EXPECT_FALSE(SCNMatrix4Invert(SCNMatrix4MakeScale(1, 0, 1)).has_value());
    SCNMatrix4 nan = SCNMatrix4Identity;
    nan.m[5] = std::nanf("");
    EXPECT_FALSE(SCNMatrix4Invert(nan).has_value());
}
