#pragma once
// The camera of one AR frame: where it is in the session's world and how well it is tracked.
#include "platform/scene/Simd.hpp"

namespace arkit {

// How well the session knows the camera's pose.
enum class ARTrackingState {
    notAvailable,  // no pose yet
    limited,       // a pose of doubtful quality; trackingStateReason says why
    normal,        // a good pose
};

// Why tracking is limited. `none` goes with the other two states only.
enum class ARTrackingStateReason {
    none,
    initializing,          // the session has just started
    excessiveMotion,       // the device moves too fast
    insufficientFeatures,  // the scene shows too little to track
    relocalizing,          // the session is finding its place again after an interruption
};

struct ARCamera {
    // The camera's pose in world space (a rigid transform; the camera looks along its own -z).
    scn::simd_float4x4 transform = scn::matrix_identity_float4x4;
    ARTrackingState trackingState = ARTrackingState::notAvailable;
    ARTrackingStateReason trackingStateReason = ARTrackingStateReason::none;
};

}  // namespace arkit
