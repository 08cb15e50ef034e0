/*
 * Checks how CloudAnchorScenario reads JSON text and files. It covers reading explicit values, the
 * defaults for omitted fields, looking up anchors by id, and building an anchor's pose from its
 * position and yaw. It also covers the error reported for each kind of malformed input. Every
 * refusal is a CloudAnchorScenarioError whose message is expected to contain a specific reason.
 * Further checks cover the nesting-depth limit and load() refusing a missing file or a file that
 * is not regular.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/cloud-anchors/CloudAnchorScenario.hpp"

namespace wyvo {
namespace {

TEST(CloudAnchorScenarioTest, reads_a_full_scenario_and_fills_defaults) {
    // 4294967295 is the largest 32-bit unsigned value, so the seed must come through without
    // truncation.
    const auto scenario = CloudAnchorScenario::fromJSON(R"({
        "token": "demo", "resolveRange": 2.5, "dwellTime": 0.5, "translationError": 0.05,
        "rotationErrorDegrees": 1, "seed": 4294967295,
        "anchors": [{"id": "a", "position": [1, 2, 3], "yawDegrees": 90}, {"id": "b", "position": [0, 0, -1]}]
    })");
    EXPECT_EQ(scenario.token, "demo");
    EXPECT_EQ(scenario.resolveRange, 2.5);
    EXPECT_EQ(scenario.dwellTime, 0.5);
    EXPECT_EQ(scenario.translationError, 0.05);
    EXPECT_EQ(scenario.rotationErrorDegrees, 1);
    EXPECT_EQ(scenario.seed, 4294967295u);
    ASSERT_EQ(scenario.anchors.size(), 2u);
    // anchor() returns a pointer into the anchors vector itself, or nullptr for an id that is not
    // listed.
    EXPECT_EQ(scenario.anchor("b"), &scenario.anchors[1]);
    EXPECT_EQ(scenario.anchor("c"), nullptr);
    // Anchor b gives no yawDegrees, so its yaw defaults to 0.
    EXPECT_EQ(scenario.anchors[1].yawDegrees, 0);

    // A quarter turn about y takes the anchor's -z to -x; the pose sits at its position.
    const auto pose = scenario.anchors[0].pose();
    EXPECT_NEAR(-pose.columns[2].x, -1, 1e-6);
    EXPECT_NEAR(-pose.columns[2].z, 0, 1e-6);
    // Column 3 holds the translation with w = 1.
    EXPECT_EQ(pose.columns[3], (scn::simd_float4{1, 2, 3, 1}));

    // The process id in the file name keeps test processes that run at the same time from sharing
    // a file.
    const auto path = std::filesystem::path(::testing::TempDir()) /
                      ("cloud-anchor-scenario-" + std::to_string(::getpid()) + ".json");
    // A token plus an empty anchor list is the least a scenario needs, as the refusal cases below
    // show.
    std::ofstream(path) << R"({"token": "", "anchors": []})";
    const auto minimal = CloudAnchorScenario::load(path.string());
    std::filesystem::remove(path);
    // The omitted fields take their defaults: resolveRange 3, dwellTime 1, translationError 0 and
    // seed 1.
    EXPECT_EQ(minimal.resolveRange, 3.0);
    EXPECT_EQ(minimal.dwellTime, 1.0);
    EXPECT_EQ(minimal.translationError, 0.0);
    EXPECT_EQ(minimal.seed, 1u);
}

TEST(CloudAnchorScenarioTest, refuses_bad_scenarios_with_a_clear_reason) {
    // Each reason only has to appear inside the message. Keys are case-sensitive (resolverange is
    // unknown), and 1e999 overflows a double, so the reader rejects it as not JSON, unlike 1e300,
    // which parses but lies too far away.
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {"[1]", "must be a JSON object"},
        {R"({"anchors": []})", "token must be text"},
        {R"({"token": 5, "anchors": []})", "token must be text"},
        {R"({"token": ""})", "anchors must be a list"},
        {R"({"token": "", "anchors": [], "resolverange": 1})", "unknown key \"resolverange\""},
        {R"({"token": "", "anchors": [], "resolveRange": -1})", "resolveRange must lie between"},
        {R"({"token": "", "anchors": [], "dwellTime": "1"})", "dwellTime must be a number"},
        {R"({"token": "", "anchors": [], "seed": 1.5})", "seed must be a whole number"},
        {R"({"token": "", "anchors": [], "seed": 1e999})", "not JSON"},
        {R"({"token": "", "anchors": [3]})", "anchors[0] must be an object"},
        {R"({"token": "", "anchors": [{"position": [0, 0, 0]}]})", "anchors[0].id must be non-empty text"},
        {R"({"token": "", "anchors": [{"id": "", "position": [0, 0, 0]}]})",
         "anchors[0].id must be non-empty text"},
        {R"({"token": "", "anchors": [{"id": "a", "position": [0, 0]}]})",
         "anchors[0].position must be a list of three"},
        {R"({"token": "", "anchors": [{"id": "a", "position": [0, 0, "x"]}]})",
         "anchors[0].position must be a number"},
        {R"({"token": "", "anchors": [{"id": "a", "position": [0, 0, 1e300]}]})",
         "anchors[0].position lies too far"},
        {R"({"token": "", "anchors": [{"id": "a", "position": [0, 0, 0], "yaw": 1}]})",
         "anchors[0] has an unknown key"},
        {R"({"token": "", "anchors": [{"id": "a", "position": [0, 0, 0], "yawDegrees": null}]})",
         "anchors[0].yawDegrees must be a number"},
        {R"({"token": "", "anchors": [{"id": "a", "position": [0, 0, 0]}, {"id": "a", "position": [1, 1, 1]}]})",
         "anchors[1].id \"a\" is listed twice"},
    };
    // If fromJSON returns instead of throwing, the case is recorded as a failure, and a thrown
    // message without the reason fails the find.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            CloudAnchorScenario::fromJSON(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const CloudAnchorScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The input nests 100000 brackets deep, and parsing it must end in a CloudAnchorScenarioError
    // rather than any other outcome.
    const std::string deep =
        R"({"token": "", "anchors": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_THROW(CloudAnchorScenario::fromJSON(deep), CloudAnchorScenarioError);
    // The shared JSON reader refuses it as it streams, at the scenario's own limit of 16 levels.
    for (const std::string& text : {deep, R"({"token": "", "anchors": [], "x": )" + std::string(16, '[') +
                                              std::string(16, ']') + "}"}) {
        try {
            CloudAnchorScenario::fromJSON(text);
            ADD_FAILURE() << "accepted";
        } catch (const CloudAnchorScenarioError& e) {
            EXPECT_STREQ(e.what(), "cloud-anchor scenario: JSON nested deeper than 16 levels");
        }
    }
    // A missing file is refused with the same error type.
    EXPECT_THROW(CloudAnchorScenario::load("/nonexistent/scenario.json"), CloudAnchorScenarioError);
    // A device without end is not read at all: only regular files are.
    try {
        CloudAnchorScenario::load("/dev/zero", 4096);
        ADD_FAILURE() << "accepted";
    } catch (const CloudAnchorScenarioError& e) {
        EXPECT_STREQ(e.what(),
                     "cloud-anchor scenario: cannot read /dev/zero: not a regular file (a character device)");
    }
}

}  // namespace
}  // namespace wyvo
