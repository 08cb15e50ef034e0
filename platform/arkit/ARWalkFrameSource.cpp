/*
 * Turns a checked polyline into a fixed number of timed, level camera poses. The constructor
 * refuses bad options and points, stores the distance at which each leg starts and the total
 * length, and derives the frame count. nextFrame steps a counter through that count, turning each
 * index into a time and a distance. frameAt maps that distance to a leg, a point interpolated on
 * it and a heading. legStart_ has one entry per leg and is filled only when there are at least two
 * waypoints.
 */
#include "platform/arkit/ARWalkFrameSource.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace arkit {

namespace {

bool finite(const scn::simd_float3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double distance(const scn::simd_float3& a, const scn::simd_float3& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A level pose at `position` whose -z points along the horizontal direction (dx, dz).
scn::simd_float4x4 pose(const scn::simd_float3& position, double dx, double dz) {
    // yaw makes the pose's -z column equal (-sin yaw, 0, -cos yaw), which points along (dx, dz):
    // for dx = 1, dz = 0, yaw = -pi/2 and -z = (1, 0, 0). A zero direction keeps yaw 0, facing -z.
    const double yaw = (dx == 0 && dz == 0) ? 0.0 : std::atan2(-dx, -dz);
    const float c = static_cast<float>(std::cos(yaw)), s = static_cast<float>(std::sin(yaw));
    scn::simd_float4x4 m = scn::matrix_identity_float4x4;
    // Columns 0 and 2 rotate about y only, and column 1 keeps the identity's up axis, so the pose
    // stays level.
    m.columns[0] = {c, 0, -s, 0};
    m.columns[2] = {s, 0, c, 0};
    m.columns[3] = {position.x, position.y, position.z, 1};
    return m;
}

}  // namespace

ARWalkFrameSource::ARWalkFrameSource(std::vector<scn::simd_float3> waypoints, ARWalkOptions options)
    : waypoints_(std::move(waypoints)), options_(options) {
    if (!std::isfinite(options_.speed) || options_.speed <= 0) {
        throw std::invalid_argument("walk speed must be a positive number of metres per second");
    }
    if (!std::isfinite(options_.frameRate) || options_.frameRate <= 0) {
        throw std::invalid_argument("walk frame rate must be a positive number of frames per second");
    }
    if (!std::isfinite(options_.startTime)) throw std::invalid_argument("walk start time must be finite");
    for (const auto& p : waypoints_) {
        if (!finite(p)) throw std::invalid_argument("walk waypoints must be finite points");
    }
    // No waypoints leaves frameCount_ at 0. One waypoint has no legs, so length_ and steps are 0
    // and it gives one frame.
    if (waypoints_.empty()) return;
    for (std::size_t i = 0; i + 1 < waypoints_.size(); ++i) {
        legStart_.push_back(length_);
        length_ += distance(waypoints_[i], waypoints_[i + 1]);
    }
    // Example: 1.05 m at 1 m/s and 10 frames/s gives steps 10.5, so 11 full steps (t = 0 to 1.0 s)
    // plus one last frame at 1.05 s, 12 in all. For 10 m at 1 m/s and 30 frames/s, steps is
    // exactly 300 and there are 301 frames.
    const double steps = length_ / options_.speed * options_.frameRate;
    // The cap bounds frameCount_ and the count of frames, and it also catches a quotient that
    // overflowed to infinity.
    if (!std::isfinite(steps) || steps > 1e8) throw std::invalid_argument("walk is too long for its pace");
    // Every full step, plus one last frame at the end when the walk does not end on a step.
    frameCount_ = static_cast<std::size_t>(std::floor(steps)) + 1;
    if (std::floor(steps) < steps) ++frameCount_;
}

std::optional<ARFrame> ARWalkFrameSource::nextFrame() {
    if (next_ >= frameCount_) return std::nullopt;
    const std::size_t k = next_++;
    const bool last = next_ == frameCount_;
    // The last frame takes the exact end time and length, not k / frameRate, so rounding cannot
    // leave it short of the last waypoint.
    const double t = last ? length_ / options_.speed : double(k) / options_.frameRate;
    const double along = last ? length_ : std::min(length_, options_.speed * t);
    return frameAt(along, options_.startTime + t);
}

ARFrame ARWalkFrameSource::frameAt(double along, double timestamp) const {
    ARFrame frame;
    frame.timestamp = timestamp;
    frame.camera.trackingState = ARTrackingState::normal;
    // One waypoint has no legs and an empty legStart_, so the leg search below must not run.
    if (waypoints_.size() == 1) {
        frame.camera.transform = pose(waypoints_.front(), 0, 0);
        return frame;
    }
    // The leg holding `along` (the last leg for the end point).
    std::size_t leg = 0;
    while (leg + 1 < legStart_.size() && legStart_[leg + 1] <= along) ++leg;
    // Face the way of the nearest leg at or before this one that has a horizontal direction, else the
    // first such leg after it.
    auto direction = [&](std::size_t i, double& dx, double& dz) {
        dx = double(waypoints_[i + 1].x) - waypoints_[i].x;
        dz = double(waypoints_[i + 1].z) - waypoints_[i].z;
        return dx != 0 || dz != 0;
    };
    double dx = 0, dz = 0;
    bool found = false;
    // Walks back from the current leg to leg 0; the i-- > 0 form reaches 0 without wrapping the
    // unsigned index.
    for (std::size_t i = leg + 1; i-- > 0 && !found;) found = direction(i, dx, dz);
    // This runs only when no earlier leg has a horizontal direction. If none has one at all, dx
    // and dz are left at 0 and the pose faces -z.
    for (std::size_t i = leg + 1; i < legStart_.size() && !found; ++i) found = direction(i, dx, dz);

    const auto& a = waypoints_[leg];
    const auto& b = waypoints_[leg + 1];
    const double legLength = distance(a, b);
    // The clamp keeps a point past the leg's end on the leg, as with the end point on the last
    // leg. A leg of zero length puts the point at its end.
    const double f = legLength > 0 ? std::clamp((along - legStart_[leg]) / legLength, 0.0, 1.0) : 1.0;
    const scn::simd_float3 p{static_cast<float>(a.x + (double(b.x) - a.x) * f),
                             static_cast<float>(a.y + (double(b.y) - a.y) * f),
                             static_cast<float>(a.z + (double(b.z) - a.z) * f)};
    frame.camera.transform = pose(p, dx, dz);
    return frame;
}

}  // namespace arkit
