/*
 * Converts between the stored list of sixteen numbers and the SIMD matrix, and codes the list to
 * and from JSON, checking the type of each element while decoding.
 */
#include "ar/common/Matrix4x4.hpp"

#include <algorithm>

namespace wyvo {

Matrix4x4::Matrix4x4(const scn::simd_float4x4& from) {
    matrix.reserve(16);
    for (const auto& column : from.columns)
        for (std::size_t row = 0; row < 4; ++row) matrix.push_back(static_cast<double>(column[row]));
}

scn::simd_float4x4 Matrix4x4::toSimd() const {
    scn::simd_float4x4 result = scn::matrix_identity_float4x4;
    // Example: a 12-number list fills columns 0-2 and leaves column 3 as the identity's (0, 0, 0,
    // 1); a 20-number list drops positions 16-19.
    const std::size_t n = std::min<std::size_t>(matrix.size(), 16);
    for (std::size_t k = 0; k < n; ++k) result.columns[k / 4][k % 4] = static_cast<float>(matrix[k]);
    return result;
}

void to_json(nlohmann::json& json, const Matrix4x4& value) {
    json = nlohmann::json{{"matrix", value.matrix}};
}

void from_json(const nlohmann::json& json, Matrix4x4& value) {
    using json_t = nlohmann::json;
    if (!json.is_object())
        throw json_t::type_error::create(
            302, std::string("Matrix4x4 must be an object, but is ") + json.type_name(), &json);
    // at() throws when "matrix" is absent, and that exception is also an
    // nlohmann::json::exception.
    const json_t& list = json.at("matrix");
    if (!list.is_array())
        throw json_t::type_error::create(
            302, std::string("\"matrix\" must be an array, but is ") + list.type_name(), &list);
    std::vector<double> numbers;
    numbers.reserve(list.size());
    for (const auto& element : list) {
        if (!element.is_number())
            throw json_t::type_error::create(
                302, std::string("\"matrix\" must hold numbers only, but holds ") + element.type_name(),
                &element);
        numbers.push_back(element.get<double>());
    }
    // The list is assigned only after every element has passed, so a failed decode leaves `value`
    // unchanged.
    value.matrix = std::move(numbers);
}

}  // namespace wyvo
