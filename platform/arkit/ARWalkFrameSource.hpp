#pragma once
// Frames of a person walking a polyline at a steady pace: the camera moves through the waypoints in
// order, faces the way it walks (its -z along the current leg, kept level) and is tracked normally.
//
// Frame k is taken at startTime + k / frameRate at the point `speed * k / frameRate` metres along the
// walk; the last frame is taken exactly at the last waypoint. Legs of zero length are passed without
// turning; a walk of one point stands there for a single frame facing -z.
#include <cstddef>
#include <optional>
#include <vector>

#include "platform/arkit/ARFrame.hpp"
#include "platform/arkit/ARFrameSource.hpp"
#include "platform/scene/Simd.hpp"

namespace arkit {

struct ARWalkOptions {
    double speed = 1.0;       // metres per second, > 0
    double frameRate = 30.0;  // frames per second, > 0
    double startTime = 0.0;   // timestamp of the first frame
};

class ARWalkFrameSource : public ARFrameSource {
  public:
    // Throws std::invalid_argument when a waypoint is not finite or speed, frame rate or start time is
    // not a finite number (speed and frame rate must also be positive). No waypoints: no frames.
    explicit ARWalkFrameSource(std::vector<scn::simd_float3> waypoints, ARWalkOptions options = {});

    // The next frame, or nothing once the walk has ended.
    std::optional<ARFrame> nextFrame() override;
    // How many frames the whole walk gives.
    std::size_t frameCount() const { return frameCount_; }
    // Total length of the walk in metres.
    double length() const { return length_; }

  private:
    ARFrame frameAt(double distance, double timestamp) const;

    std::vector<scn::simd_float3> waypoints_;
    std::vector<double> legStart_;  // distance along the walk at which each leg begins
    ARWalkOptions options_;
    double length_ = 0;
    std::size_t frameCount_ = 0;
    std::size_t next_ = 0;
};

}  // namespace arkit
