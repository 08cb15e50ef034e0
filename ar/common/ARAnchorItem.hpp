#pragma once
// The pose of a resolved cloud anchor in the AR session's world space.
#include "platform/scene/Simd.hpp"

namespace wyvo {

struct ARAnchorItem {
    scn::simd_float4x4 transform = scn::matrix_identity_float4x4;
};

}  // namespace wyvo
