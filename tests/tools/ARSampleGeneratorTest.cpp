// The AR sample files: what the generator writes from samples/ar/placement.json is what the repository
// holds, the stored map lands where the floor pose says whichever anchor resolves (worked out here
// independently of the generator, and through the scene graph's node chain as the AR screen builds it),
// the opening walk is the one the placement describes, and a placement that cannot be used is refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "ar/common/SceneKitExtensions.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/File.hpp"
#include "platform/scene/SCNNode.hpp"
#include "tools/ar-sample-gen/ARSampleGenerator.hpp"

namespace wyvo::tools {
namespace {

using Json = nlohmann::json;

const std::string kSamples = std::string(WYVO_SOURCE_DIR) + "/samples/ar/";

std::string read(const std::string& path) {
    const auto text = ns::readFile(path);
    if (!text) ADD_FAILURE() << "cannot read " << path;
    return text.value_or("");
}

Json readJSON(const std::string& path) { return Json::parse(read(path)); }

// --- A small 4x4 algebra of its own, in double precision, column after column: m[c][r]. ---
struct M4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

M4 mul(const M4& a, const M4& b) {
    M4 p;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            p.m[c][r] = 0;
            for (int k = 0; k < 4; ++k) p.m[c][r] += a.m[k][r] * b.m[c][k];
        }
    return p;
}

// Turned `degrees` about y (right-handed, as the scene graph turns), then moved by (x, y, z).
M4 upright(double degrees, double x, double y, double z) {
    const double a = degrees * std::numbers::pi / 180;
    M4 t;
    t.m[0][0] = std::cos(a);
    t.m[0][2] = -std::sin(a);
    t.m[2][0] = std::sin(a);
    t.m[2][2] = std::cos(a);
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

std::array<double, 3> transformPoint(const M4& t, const std::array<double, 3>& p) {
    std::array<double, 3> out{};
    for (int r = 0; r < 3; ++r) out[r] = t.m[0][r] * p[0] + t.m[1][r] * p[1] + t.m[2][r] * p[2] + t.m[3][r];
    return out;
}

TEST(ARSampleGeneratorTest, the_committed_samples_are_what_the_placement_generates) {
    const auto files = generateARSamples(ARSamplePlacement::load(kSamples + "placement.json"));
    EXPECT_EQ(files.arMaps, read(kSamples + "ar-maps.json")) << "run build/tools/ar-sample-gen/wyvo-ar-sample-gen";
    EXPECT_EQ(files.anchors, read(kSamples + "anchors.json"));
    EXPECT_EQ(files.walkOpening, read(kSamples + "walk-opening.json"));

    // The command writes the same three files into a folder of its choosing, and nothing else.
    const auto folder = std::filesystem::temp_directory_path() / ("ar-samples-" + std::to_string(::getpid()));
    std::string error;
    ASSERT_TRUE(writeARSamples(files, folder.string(), &error)) << error;
    EXPECT_EQ(read((folder / "ar-maps.json").string()), files.arMaps);
    EXPECT_EQ(read((folder / "walk-opening.json").string()), files.walkOpening);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
    std::filesystem::remove_all(folder);
}

TEST(ARSampleGeneratorTest, every_anchor_places_a_map_point_where_the_floor_pose_puts_it) {
    const Json placement = readJSON(kSamples + "placement.json");
    const Json record = readJSON(kSamples + "ar-maps.json")["maps"]["1_10_100"];
    const Json scenario = readJSON(kSamples + "anchors.json");
    const double k = placement["pixelsPerMetre"];
    const double sx = record["metaData"]["starting2DPoint"]["x"], sy = record["metaData"]["starting2DPoint"]["y"];
    const double theta = record["metaData"]["originRotationAngle"];
    const Json& pose = placement["floorPose"];
    const M4 floor = upright(pose["yawDegrees"], pose["offset"][0], pose["offset"][1], pose["offset"][2]);
    auto mapFrame = [&](double px, double py) { return std::array<double, 3>{(sx - px) / k, 0, (sy - py) / k}; };

    // Map points over the whole floor: the corners, the start point, the anchors' own points.
    const std::vector<std::array<double, 2>> points = {{0, 0}, {1270, 0}, {0, 800}, {1270, 800}, {220, 220},
                                                       {635, 220}, {1050, 220}, {855, 115}};
    ASSERT_EQ(record["anchors"].size(), 3u);
    ASSERT_EQ(scenario["anchors"].size(), record["anchors"].size());
    EXPECT_EQ(scenario["translationError"], 0.05);
    EXPECT_EQ(scenario["rotationErrorDegrees"], 0.5);
    for (std::size_t i = 0; i < record["anchors"].size(); ++i) {
        const Json& stored = record["anchors"][i];
        const Json& truth = scenario["anchors"][i];
        SCOPED_TRACE(stored["id"].get<std::string>());
        ASSERT_EQ(truth["id"], stored["id"]);
        const M4 a = upright(truth["yawDegrees"], truth["position"][0], truth["position"][1], truth["position"][2]);
        M4 o;
        for (int n = 0; n < 16; ++n) o.m[n / 4][n % 4] = stored["originTransform"][n];
        const M4 chain = mul(mul(a, o), upright(theta, 0, 0, 0));  // A * O * R(theta)

        // The same chain as the screen builds it: anchor node, map-origin node under it turned about its
        // own vertical, a pin under that.
        auto anchorNode = scn::SCNNode::node();
        auto mapOrigin = scn::SCNNode::node();
        auto pin = scn::SCNNode::node();
        anchorNode->addChildNode(mapOrigin);
        mapOrigin->addChildNode(pin);
        scn::simd_float4x4 af, of;
        for (int n = 0; n < 16; ++n) {
            af.columns[n / 4][n % 4] = static_cast<float>(a.m[n / 4][n % 4]);
            of.columns[n / 4][n % 4] = static_cast<float>(o.m[n / 4][n % 4]);
        }
        anchorNode->setSimdTransform(af);
        mapOrigin->setSimdTransform(of);
        rotateNodeHorizantally(*mapOrigin, static_cast<float>(theta));

        for (const auto& [px, py] : points) {
            const auto q = mapFrame(px, py);
            const auto expected = transformPoint(floor, q);
            const auto placed = transformPoint(chain, q);
            pin->setPosition({static_cast<float>(q[0]), 0, static_cast<float>(q[2])});
            const auto w = pin->worldPosition();
            const double world[3] = {w.x, w.y, w.z};
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(placed[c], expected[c], 1e-6) << "map point " << px << ", " << py;
                EXPECT_NEAR(world[c], expected[c], 2e-4) << "map point " << px << ", " << py << " in the scene";
            }
        }
        // The anchor stands at its own map point.
        const auto own = transformPoint(floor, mapFrame(stored["currentPosition"]["x"], stored["currentPosition"]["y"]));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.m[3][c], own[c], 1e-6);
    }
}

TEST(ARSampleGeneratorTest, the_opening_initializes_for_a_second_then_stands_by_the_first_anchor_and_turns) {
    const auto placement = ARSamplePlacement::load(kSamples + "placement.json");
    const auto walk = arkit::ARWalkRecording::load(kSamples + "walk-opening.json");
    const auto& frames = walk.frames();
    ASSERT_EQ(frames.size(), 121u);  // 4 s at 30 frames a second, both ends
    const auto floor = placement.floorPose();
    const auto anchor = placement.mapPosition(placement.anchors.front().at);
    const auto anchorWorld = scn::simd_mul(floor, scn::simd_float4{anchor.x, anchor.y, anchor.z, 1});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& camera = frames[i].camera;
        EXPECT_NEAR(frames[i].timestamp, i / 30.0, 1e-9);
        if (i < 30) {
            EXPECT_EQ(camera.trackingState, arkit::ARTrackingState::limited);
            EXPECT_EQ(camera.trackingStateReason, arkit::ARTrackingStateReason::initializing);
        } else {
            EXPECT_EQ(camera.trackingState, arkit::ARTrackingState::normal);
        }
        const auto& p = camera.transform.columns[3];
        EXPECT_LT(std::hypot(p.x - anchorWorld.x, p.y - anchorWorld.y, p.z - anchorWorld.z), 1.0);
    }
    // In the map frame the camera first looks down the map (-z is +y on the map), at the end along the
    // corridor (-z is +x on the map, the map frame's -x). The floor's turn is taken out.
    auto forwardOnMap = [&](const arkit::ARFrame& f) {
        const double yaw = -30 * std::numbers::pi / 180;
        const auto& z = f.camera.transform.columns[2];
        return std::array<double, 2>{std::cos(yaw) * -z.x + std::sin(yaw) * -z.z,
                                     -std::sin(yaw) * -z.x + std::cos(yaw) * -z.z};
    };
    EXPECT_NEAR(forwardOnMap(frames.front())[0], 0, 1e-5);
    EXPECT_NEAR(forwardOnMap(frames.front())[1], -1, 1e-5);
    EXPECT_NEAR(forwardOnMap(frames.back())[0], -1, 1e-5);
    EXPECT_NEAR(forwardOnMap(frames.back())[1], 0, 1e-5);
}

TEST(ARSampleGeneratorTest, a_placement_that_cannot_be_used_is_refused_naming_the_value) {
    const Json good = readJSON(kSamples + "placement.json");
    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"unknown key", [](Json& j) { j["extra"] = 1; }, "placement has an unknown key \"extra\""},
        {"no map id", [](Json& j) { j.erase("mapId"); }, "placement.mapId is missing"},
        {"zero scale", [](Json& j) { j["pixelsPerMetre"] = 0; }, "placement.pixelsPerMetre must lie between"},
        {"short offset", [](Json& j) { j["floorPose"]["offset"] = {1, 2}; },
         "placement.floorPose.offset must be a list of three numbers"},
        {"text for a number", [](Json& j) { j["originRotationAngle"] = "20"; },
         "placement.originRotationAngle must be a number"},
        {"no anchors", [](Json& j) { j["anchors"] = Json::array(); }, "placement.anchors must be a list of at least one"},
        {"twice the same anchor", [](Json& j) { j["anchors"][1]["id"] = j["anchors"][0]["id"]; },
         "placement.anchors[1].id \"gf-entrance\" is listed twice"},
        {"point without y", [](Json& j) { j["anchors"][2]["at"].erase("y"); }, "placement.anchors[2].at.y is missing"},
        {"keyframes out of order", [](Json& j) { j["opening"]["keyframes"][2]["time"] = 2.5; },
         "placement.opening.keyframes[2].time must be later than the keyframe before"},
        {"late first keyframe", [](Json& j) { j["opening"]["keyframes"][0]["time"] = 0.5; },
         "placement.opening.keyframes[0].time must be 0"},
        {"endless opening", [](Json& j) { j["opening"]["keyframes"][2]["time"] = 1e6; }, "is too long"},
        {"fractional seed", [](Json& j) { j["cloudAnchors"]["seed"] = 1.5; }, "seed must be a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json changed = good;
        c.change(changed);
        try {
            ARSamplePlacement::fromJSON(changed.dump());
            ADD_FAILURE() << "accepted";
        } catch (const ARSamplePlacementError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
    }
    for (const char* text : {"", "[1, 2]", "{\"mapId\": ", "{}"}) {
        EXPECT_THROW(ARSamplePlacement::fromJSON(text), ARSamplePlacementError) << text;
    }
}

}  // namespace
}  // namespace wyvo::tools
