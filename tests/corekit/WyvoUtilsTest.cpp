/*
 * Checks the geometry helpers of WyvoUtils (distance from a point to a segment with its foot,
 * distance between points, and dist2 on WyvoPoints) and WyvoCoreUtils JSON parsing, which hands
 * either an error or a parsed dictionary to a callback.
 */
#include <gtest/gtest.h>

#include "corekit/WyvoCoreUtils.hpp"
#include "corekit/WyvoUtils.hpp"

namespace wyvo {
namespace {

TEST(WyvoUtilsDistances, to_segments_and_points) {
    struct Case {
        cg::Point p, a, b, foot;
        float distance;
    };
    const Case cases[] = {
        {{5, 3}, {0, 0}, {10, 0}, {5, 0}, 3},     // above the middle
        {{-4, 3}, {0, 0}, {10, 0}, {0, 0}, 5},    // beyond the first end
        {{13, 4}, {0, 0}, {10, 0}, {10, 0}, 5},   // beyond the second end
        {{3, 4}, {0, 0}, {0, 0}, {0, 0}, 5},      // a segment of no length
    };
    // Each case runs with and without a foot pointer. The foot starts at (-1, -1) so a missed
    // write shows, and past an end it clamps to that end: (-4, 3) gives foot (0, 0) and distance
    // 5.
    for (const auto& c : cases) {
        cg::Point foot{-1, -1};
        EXPECT_FLOAT_EQ(WyvoUtils::distanceToLine(c.p, c.a, c.b, &foot), c.distance);
        EXPECT_EQ(foot, c.foot);
        EXPECT_FLOAT_EQ(WyvoUtils::distanceToLine(c.p, c.a, c.b, nullptr), c.distance);
    }
    EXPECT_FLOAT_EQ(WyvoUtils::distanceBetweenPoint1({0, 0}, {3, 4}), 5);
    // The third coordinate is left out: (0, 0) to (6, 8) gives 10 even though the map ids 7 and 9
    // differ.
    EXPECT_FLOAT_EQ(WyvoUtils::dist2(WyvoPoint(0, 0, 7), WyvoPoint(6, 8, 9)), 10);
}

TEST(WyvoCoreUtilsJSON, parses_objects_and_reports_errors) {
    int calls = 0;
    WyvoCoreUtils::parseJSONWithData(R"({"b": 1, "a": {"c": [1, 2]}})", [&](const std::string& error, const ns::Dict& d) {
        ++calls;
        EXPECT_TRUE(error.empty());
        // Keys keep the order of the text, "b" before "a".
        EXPECT_EQ(d.keys(), (std::vector<std::string>{"b", "a"}));
        EXPECT_EQ(d.getDict("a").getArray("c").size(), 2u);
    });
    // 50000 nested arrays under "a", far past the 64-level limit that the error names.
    const std::string deep = "{\"a\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
    // An unclosed object, a top-level array, empty text, a bare string and the deep nesting must
    // each give an error and an empty dictionary.
    for (const std::string bad : {"{", "[1]", "", "\"text\"", deep.c_str()}) {
        WyvoCoreUtils::parseJSONWithData(bad, [&](const std::string& error, const ns::Dict& d) {
            ++calls;
            EXPECT_FALSE(error.empty()) << bad.substr(0, 20);
            EXPECT_TRUE(d.empty());
        });
    }
    WyvoCoreUtils::parseJSONWithData(deep, [&](const std::string& error, const ns::Dict&) {
        EXPECT_EQ(error, "Invalid JSON: JSON nested deeper than 64 levels");
    });
    // One good parse plus five bad ones; the last parse does not count calls.
    EXPECT_EQ(calls, 6);
}

}  // namespace
}  // namespace wyvo
