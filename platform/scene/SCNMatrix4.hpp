#pragma once
// 4x4 transforms of the scene graph.
//
// An SCNMatrix4 has the same element order as simd_float4x4: sixteen floats, column after column,
// element (column c, row r) at m[4c + r]; the translation of a rigid transform sits in column 3.
// Functions compose in the order their names read: SCNMatrix4Mult(A, B) is "A, then B", which in
// column-vector terms is the product B * A.
#include <array>
#include <optional>

#include "platform/scene/SCNVector3.hpp"
#include "platform/scene/Simd.hpp"

namespace scn {

struct SCNMatrix4 {
    std::array<float, 16> m{};

    float& at(int column, int row) { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float at(int column, int row) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    bool operator==(const SCNMatrix4&) const = default;
};

inline constexpr SCNMatrix4 SCNMatrix4Identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

bool SCNMatrix4IsIdentity(const SCNMatrix4& m);
bool SCNMatrix4EqualToMatrix4(const SCNMatrix4& a, const SCNMatrix4& b);

SCNMatrix4 SCNMatrix4MakeTranslation(float tx, float ty, float tz);
SCNMatrix4 SCNMatrix4MakeScale(float sx, float sy, float sz);
// A right-handed rotation by `angle` radians about the axis (x, y, z); a zero axis gives identity.
SCNMatrix4 SCNMatrix4MakeRotation(float angle, float x, float y, float z);

// A, then B (column-vector product B * A).
SCNMatrix4 SCNMatrix4Mult(const SCNMatrix4& a, const SCNMatrix4& b);
// The rotation first, in the transform's own (local) frame, then m: m * R.
SCNMatrix4 SCNMatrix4Rotate(const SCNMatrix4& m, float angle, float x, float y, float z);
// m, then the translation, in the frame m maps into: T * m.
SCNMatrix4 SCNMatrix4Translate(const SCNMatrix4& m, float tx, float ty, float tz);
// The inverse, or nothing when the matrix is singular (or holds values that are not finite).
std::optional<SCNMatrix4> SCNMatrix4Invert(const SCNMatrix4& m);

// The point (x, y, z, 1) carried through the transform, divided by w when w is neither 0 nor 1.
SCNVector3 SCNMatrix4TransformPoint(const SCNMatrix4& m, const SCNVector3& p);

SCNMatrix4 SCNMatrix4FromMat4(const simd_float4x4& mat);
simd_float4x4 SCNMatrix4ToMat4(const SCNMatrix4& m);

}  // namespace scn
