/*
 * Checks that the walk source turns a list of waypoints into camera frames. Positions advance
 * along each leg at a fixed step and the camera faces the way the leg goes. Timestamps count up
 * from a given start, and the end of the walk gets a frame even when it falls between steps.
 * Empty, standing and vertical walks are handled, and invalid input is refused with
 * invalid_argument. The helper all() drains nextFrame() until it returns nothing, so each test
 * sees the whole sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/arkit/ARWalkFrameSource.hpp"

namespace arkit {
namespace {

// The camera's translation sits in the fourth column of its column-major transform.
scn::simd_float3 position(const ARFrame& f) {
    const auto& c = f.camera.transform.columns[3];
    return {c.x, c.y, c.z};
}

// Where the camera looks: its -z axis in world space.
scn::simd_float3 forward(const ARFrame& f) {
    const auto& c = f.camera.transform.columns[2];
    return {-c.x, -c.y, -c.z};
}

// This consumes the source, so a later nextFrame() call on the same source returns nothing.
std::vector<ARFrame> all(ARWalkFrameSource& source) {
    std::vector<ARFrame> frames;
    while (auto f = source.nextFrame()) frames.push_back(*f);
    return frames;
}

TEST(ARWalkFrameSourceTest, walks_each_leg_at_pace_facing_the_way_it_goes) {
    // 1 m east, then 0.5 m north (-z), at 1 m/s and 4 frames per second: frames every 0.25 m.
    ARWalkFrameSource source({{0, 1.5f, 0}, {1, 1.5f, 0}, {1, 1.5f, -0.5f}}, {1.0, 4.0, 10.0});
    const auto frames = all(source);
    // 1.5 m at 0.25 m per frame makes 6 steps, plus the frame at the start, giving 7 frames; frame
    // 4 sits on the corner and already faces the second leg (-z).
    ASSERT_EQ(frames.size(), 7u);
    EXPECT_EQ(source.frameCount(), 7u);
    EXPECT_DOUBLE_EQ(source.length(), 1.5);

    const struct {
        float x, z, fx, fz;
    } expected[] = {{0, 0, 1, 0},  {0.25f, 0, 1, 0},   {0.5f, 0, 1, 0},  {0.75f, 0, 1, 0},
                    {1, 0, 0, -1}, {1, -0.25f, 0, -1}, {1, -0.5f, 0, -1}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        // At 4 frames per second frames are 0.25 s apart, counted from the start time of 10.0
        // given as the third option.
        EXPECT_DOUBLE_EQ(frames[i].timestamp, 10.0 + 0.25 * double(i));
        EXPECT_EQ(frames[i].camera.trackingState, ARTrackingState::normal);
        EXPECT_NEAR(position(frames[i]).x, expected[i].x, 1e-6);
        EXPECT_NEAR(position(frames[i]).y, 1.5, 1e-6);
        EXPECT_NEAR(position(frames[i]).z, expected[i].z, 1e-6);
        EXPECT_NEAR(forward(frames[i]).x, expected[i].fx, 1e-6);
        EXPECT_NEAR(forward(frames[i]).y, 0, 1e-6);
        EXPECT_NEAR(forward(frames[i]).z, expected[i].fz, 1e-6);
    }
    EXPECT_FALSE(source.nextFrame());
}

TEST(ARWalkFrameSourceTest, ends_exactly_at_the_last_waypoint_between_steps) {
    // 1.1 m at 1 m/s, 2 frames per second: frames at 0, 0.5, 1.0 s and a last one at 1.1 s.
    ARWalkFrameSource source({{0, 0, 0}, {0, 0, 1.1f}}, {1.0, 2.0, 0.0});
    const auto frames = all(source);
    // 1.1 m in 0.5 m steps gives frames at 0, 0.5 and 1.0 m; the end falls between steps and adds
    // a fourth frame at 1.1 s.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_NEAR(frames.back().timestamp, 1.1, 1e-6);
    EXPECT_NEAR(position(frames.back()).z, 1.1, 1e-6);
    EXPECT_NEAR(forward(frames.back()).z, 1, 1e-6);
}

TEST(ARWalkFrameSourceTest, degenerate_walks) {
    // An empty waypoint list yields no frame at all.
    ARWalkFrameSource none({});
    EXPECT_FALSE(none.nextFrame());

    // Two equal waypoints give one frame at that point, and with no direction to face the camera
    // looks down -z.
    ARWalkFrameSource standing({{2, 1, 3}, {2, 1, 3}});
    const auto frames = all(standing);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(position(frames[0]).x, 2, 1e-6);
    EXPECT_NEAR(forward(frames[0]).z, -1, 1e-6);

    // A vertical leg keeps the facing of the leg before it.
    ARWalkFrameSource stairs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1.0, 1.0, 0.0});
    const auto up = all(stairs);
    ASSERT_EQ(up.size(), 3u);
    EXPECT_NEAR(forward(up[2]).x, 1, 1e-6);
    EXPECT_NEAR(position(up[2]).y, 1, 1e-6);
}

TEST(ARWalkFrameSourceTest, refuses_bad_walks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero speed, a negative frame rate, a NaN start time and a NaN coordinate are all refused. So
    // is a 1e30 m leg at 1e-30 m/s: at 30 frames per second it would need about 3e61 frames,
    // beyond any 64-bit count.
    EXPECT_THROW(ARWalkFrameSource({{0, 0, 0}}, {0.0, 30.0, 0.0}), std::invalid_argument);
    EXPECT_THROW(ARWalkFrameSource({{0, 0, 0}}, {1.0, -1.0, 0.0}), std::invalid_argument);
    EXPECT_THROW(ARWalkFrameSource({{0, 0, 0}}, {1.0, 30.0, std::nan("")}), std::invalid_argument);
    EXPECT_THROW(ARWalkFrameSource({{0, nan, 0}}), std::invalid_argument);
    EXPECT_THROW(ARWalkFrameSource({{0, 0, 0}, {1e30f, 0, 0}}, {1e-30, 30.0, 0.0}), std::invalid_argument);
}

}  // namespace
}  // namespace arkit
