#pragma once
// A stored anchor with the shape of ARAnchorItemData.
#include <string>

#include "ar/common/Matrix4x4.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct ARAnchor {
    std::string id;
    cg::Point currentPosition;
    Matrix4x4 originTransform;
};

}  // namespace wyvo
