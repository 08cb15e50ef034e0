#pragma once
// A cloud anchor that the service resolved: its id at the service and its pose in the AR session's world.
#include <string>

#include "platform/scene/Simd.hpp"

namespace wyvo {

class CloudAnchor {
  public:
    CloudAnchor(std::string cloudIdentifier, scn::simd_float4x4 transform)
        : cloudIdentifier_(std::move(cloudIdentifier)), transform_(transform) {}

    const std::string& cloudIdentifier() const { return cloudIdentifier_; }
    // The anchor's pose in world coordinates, as the AR session places its own anchors.
    const scn::simd_float4x4& transform() const { return transform_; }

  private:
    std::string cloudIdentifier_;
    scn::simd_float4x4 transform_;
};

}  // namespace wyvo
