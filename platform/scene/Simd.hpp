#pragma once
// Small fixed-size vector and matrix types of 32-bit floats in the form the AR session and the
// scene graph exchange transforms: a 4x4 matrix held as four column vectors. Points are column
// vectors, so a transform T maps a point p to T * p.
#include <array>
#include <cstddef>

namespace scn {

struct simd_float3 {
    float x = 0, y = 0, z = 0;
    float& operator[](std::size_t i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](std::size_t i) const { return i == 0 ? x : i == 1 ? y : z; }
    bool operator==(const simd_float3&) const = default;
};

struct simd_float4 {
    float x = 0, y = 0, z = 0, w = 0;
    float& operator[](std::size_t i) { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    float operator[](std::size_t i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : w; }
    bool operator==(const simd_float4&) const = default;
};

struct simd_float4x4 {
    std::array<simd_float4, 4> columns{};
    bool operator==(const simd_float4x4&) const = default;
};

inline constexpr simd_float4x4 matrix_identity_float4x4{
    {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}};

// Matrix product a * b (b is applied first).
simd_float4x4 simd_mul(const simd_float4x4& a, const simd_float4x4& b);
// The matrix applied to a column vector.
simd_float4 simd_mul(const simd_float4x4& m, const simd_float4& v);

}  // namespace scn
