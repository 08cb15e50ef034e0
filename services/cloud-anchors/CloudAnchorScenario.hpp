#pragma once
// What a simulated cloud-anchor service knows: the token it accepts, the anchors it can resolve with
// their true poses in the AR session's world, and how it resolves them.
//
// Scenario file (JSON; every key but "token" and "anchors" may be left out, no other key is allowed):
//   {
//     "token": "demo-token",          accepted session token (text)
//     "resolveRange": 3.0,            metres: how near the camera must be to an anchor (default 3)
//     "dwellTime": 1.0,               seconds the camera must stay that near (default 1)
//     "translationError": 0.05,       metres: the largest offset of a resolved position (default 0)
//     "rotationErrorDegrees": 1.0,    degrees: the largest turn about the vertical (default 0)
//     "seed": 7,                      picks the errors, 0 to 4294967295 (default 1)
//     "anchors": [
//       {"id": "anchor-a", "position": [5.0, 1.0, 0.0], "yawDegrees": 90.0}
//     ]
//   }
// An anchor stands upright at `position` (metres, world space), turned `yawDegrees` about the
// vertical (a positive angle turns -z towards -x, as the scene graph turns about y; default 0).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Simd.hpp"

namespace wyvo {

// A scenario that cannot be read; what() says which value is wrong.
class CloudAnchorScenarioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CloudAnchorScenario {
    struct Anchor {
        std::string id;
        scn::simd_float3 position;
        double yawDegrees = 0;

        // The anchor's true pose: the turn about y, then the move to `position`.
        scn::simd_float4x4 pose() const;
    };

    std::string token;
    double resolveRange = 3.0;
    double dwellTime = 1.0;
    double translationError = 0.0;
    double rotationErrorDegrees = 0.0;
    std::uint32_t seed = 1;
    std::vector<Anchor> anchors;

    // The anchor with that id, or null.
    const Anchor* anchor(std::string_view id) const;

    // A scenario file may hold this much.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

    // Both throw CloudAnchorScenarioError for text that is not a valid scenario (or a file that cannot
    // be read, or that holds more than `maxBytes`, whatever kind of file it is).
    static CloudAnchorScenario fromJSON(std::string_view text);
    static CloudAnchorScenario load(const std::string& path, std::size_t maxBytes = kMaxFileBytes);
};

// A pose turned `yawDegrees` about the vertical and moved to `position`.
scn::simd_float4x4 uprightPose(const scn::simd_float3& position, double yawDegrees);

}  // namespace wyvo
