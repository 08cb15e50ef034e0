/*
 * Checks that Matrix4x4 stores a simd matrix as 16 doubles in column order and rebuilds it
 * exactly, how it turns lists of other lengths into a matrix, that its JSON form is an object
 * holding only "matrix", and that ARMap and anchor records are built field by field.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ar/common/ARMap.hpp"
#include "ar/common/Matrix4x4.hpp"

using wyvo::Matrix4x4;

namespace {

// Each entry equals its index, so a misplaced value shows which position it came from.
std::vector<double> counting(std::size_t n) {
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), 0.0);
    return v;
}

}  // namespace

TEST(Matrix4x4, RoundTripsASimdMatrixExactly) {
    scn::simd_float4x4 m;
    float f = 0.1f;
    for (auto& column : m.columns)
        for (std::size_t r = 0; r < 4; ++r) column[r] = (f *= -1.37f);
    const Matrix4x4 stored(m);
    ASSERT_EQ(stored.matrix.size(), 16u);
    // Entry 4 is column 1, row 0, which shows the storage runs column after column.
    EXPECT_EQ(stored.matrix[4], static_cast<double>(m.columns[1][0]));
    // Every float fits a double exactly, so the round trip must give back the same matrix.
    EXPECT_EQ(stored.toSimd(), m);
}

TEST(Matrix4x4, ListLengths) {
    struct Case {
        const char* name;
        std::vector<double> list;
        scn::simd_float4x4 expected;
    };
    const scn::simd_float4x4 counted{{{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}}}};
    // Entries past 16 are ignored; a shorter list fills the leading entries and the rest keep
    // their identity values, so five values fill column 0 and the top of column 1 while column 1,
    // row 1 stays 1.
    const Case cases[] = {
        {"sixteen: column after column", counting(16), counted},
        {"twenty: the first sixteen", counting(20), counted},
        {"empty: identity", {}, scn::matrix_identity_float4x4},
        {"five: the rest from identity",
         {2, 3, 4, 5, 6},
         {{{{2, 3, 4, 5}, {6, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}},
        {"fifteen", counting(15), {{{{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 1}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Matrix4x4(c.list).toSimd(), c.expected);
    }
}

TEST(Matrix4x4, CodedUnderMatrix) {
    const nlohmann::json encoded = Matrix4x4(counting(16));
    ASSERT_TRUE(encoded.is_object());
    EXPECT_EQ(encoded.size(), 1u);
    EXPECT_EQ(encoded.at("matrix"), nlohmann::json(counting(16)));
    EXPECT_EQ(encoded.get<Matrix4x4>().matrix, counting(16));

    EXPECT_EQ(nlohmann::json::parse(R"({"matrix": [1, 2.5, -3e2]})").get<Matrix4x4>().matrix,
              (std::vector<double>{1, 2.5, -300}));
    // Each case breaks one rule: missing key, non-list, text, boolean or null element, a bare
    // list, and a key differing only in case.
    for (const char* bad : {R"({})", R"({"matrix": 5})", R"({"matrix": [1, "2"]})", R"({"matrix": [true]})",
                            R"({"matrix": [null]})", R"([1, 2])", R"({"Matrix": [1]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(nlohmann::json::parse(bad).get<Matrix4x4>(), nlohmann::json::exception);
    }
}

TEST(ARMap, RecordsAreBuiltFieldByFieldInOrder) {
    const wyvo::ARMap map{"Full", 12.5, "Display", {}, {{100, 200}, 90, 0, 0, 0}};
    EXPECT_TRUE(map.anchors.empty());
    EXPECT_EQ(map.metaData.starting2DPoint, (cg::Point{100, 200}));
    const wyvo::ARAnchorItemData anchor{"a1", {3, 4}, Matrix4x4(counting(16))};
    // Column 3, row 0 is entry 12 of the counting list.
    EXPECT_EQ(anchor.originTransform.toSimd().columns[3][0], 12);
}
