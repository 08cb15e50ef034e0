#pragma once
// A 4x4 transform in storable form: sixteen numbers, column after column (position k holds column
// k / 4, row k % 4; positions 12-14 are the translation of a rigid transform). Coded as
// {"matrix": [ ... ]}.
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/scene/Simd.hpp"

namespace wyvo {

struct Matrix4x4 {
    std::vector<double> matrix;

    Matrix4x4() = default;
    // Keeps the list as it is; its length is not checked.
    explicit Matrix4x4(std::vector<double> matrix) : matrix(std::move(matrix)) {}
    // The sixteen elements of the matrix, each widened to 64 bits.
    explicit Matrix4x4(const scn::simd_float4x4& from);

    // Element (column c, row r) is position 4c + r, narrowed to 32 bits. Positions past 15 are
    // ignored; positions missing from a shorter list take the identity's value.
    scn::simd_float4x4 toSimd() const;
};

// Coding. Decoding throws nlohmann::json::exception when "matrix" is missing, when the value is not
// an object, or when "matrix" is not a list of numbers.
void to_json(nlohmann::json& json, const Matrix4x4& value);
void from_json(const nlohmann::json& json, Matrix4x4& value);

}  // namespace wyvo
