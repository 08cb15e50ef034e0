#pragma once
// The AR sample generator: from a placement file it writes the stored AR map of a floor, the cloud-anchor
// scenario that goes with it, and a recorded opening walk, all consistent with one placement of the floor
// in the AR session's world.
//
// Frames and conventions:
// - The map frame is the frame of the map-origin node: metres, measured from the start point, with
//   x = (start.x - p.x) / pixelsPerMetre, y = 0, z = (start.y - p.y) / pixelsPerMetre for a map point p.
// - The floor pose M places the map frame in the session's world: a turn of `yawDegrees` about the
//   vertical, then the move by `offset` (M = T(offset) * Ry(yaw)). A positive yaw turns -z towards -x.
// - Each anchor stands at its map point, turned `yawDegrees` in the map frame; its true world pose is
//   A = M * T(q) * Ry(yaw), and its stored origin transform O = A^-1 * M * R(theta)^-1, so that
//   A * O * R(theta) = M for every anchor: whichever anchor resolves, the map lands in the same place.
// - The opening walk's camera poses are C = M * T(q) * Ry(yaw) at its keyframes, interpolated between them.
//
// Placement file (JSON object; every key below is required unless marked, no other key is allowed):
//   "mapId"                 key of the stored record (text)
//   "fullName", "displayName", "timestamp"   carried into the record
//   "pixelsPerMetre"        the floor map's scale, > 0
//   "floorPose"             {"yawDegrees": number, "offset": [x, y, z]}
//   "starting2DPoint"       {"x": number, "y": number}, map pixels
//   "originRotationAngle"   theta, degrees
//   "anchors"               [{"id": text, "at": {"x", "y"}, "yawDegrees": number}, ...], at least one
//   "cloudAnchors"          {"token": text, and optional "resolveRange", "dwellTime",
//                            "translationError", "rotationErrorDegrees", "seed"} (the scenario's settings)
//   "opening"               {"frameRate": > 0, "initializing": seconds >= 0,
//                            "keyframes": [{"time": seconds, "at": {"x", "y"}, "yawDegrees": number}, ...]}
//                           keyframe times start at 0 and increase.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Simd.hpp"

namespace wyvo::tools {

// A placement file that cannot be used; what() names the value.
class ARSamplePlacementError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct MapPoint {
    double x = 0, y = 0;
};

struct ARSamplePlacement {
    struct Anchor {
        std::string id;
        MapPoint at;
        double yawDegrees = 0;
    };
    struct Keyframe {
        double time = 0;
        MapPoint at;
        double yawDegrees = 0;
    };

    std::string mapId;
    std::string fullName;
    std::string displayName;
    double timestamp = 0;
    double pixelsPerMetre = 0;
    double floorYawDegrees = 0;
    double floorOffset[3] = {0, 0, 0};
    MapPoint starting2DPoint;
    double originRotationAngle = 0;
    std::vector<Anchor> anchors;

    std::string token;
    std::optional<double> resolveRange, dwellTime, translationError, rotationErrorDegrees;
    std::optional<std::uint32_t> seed;

    double frameRate = 30;
    double initializing = 0;
    std::vector<Keyframe> keyframes;

    // Both throw ARSamplePlacementError for text that is not a usable placement.
    static ARSamplePlacement fromJSON(std::string_view text);
    static ARSamplePlacement load(const std::string& path);

    // M, the map frame's pose in the session's world.
    scn::simd_float4x4 floorPose() const;
    // The map frame's position of a map point (height 0).
    scn::simd_float3 mapPosition(const MapPoint& p) const;
};

// The three sample files as text.
struct ARSampleFiles {
    std::string arMaps;       // ar-maps.json: the database document with the record under "maps/<mapId>"
    std::string anchors;      // anchors.json: the simulated cloud-anchor service's scenario
    std::string walkOpening;  // walk-opening.json: the recorded opening walk
};

ARSampleFiles generateARSamples(const ARSamplePlacement& placement);

// Writes the three files into `folder`, each replaced whole or not at all. False (with `error`) on failure.
bool writeARSamples(const ARSampleFiles& files, const std::string& folder, std::string* error);

}  // namespace wyvo::tools
