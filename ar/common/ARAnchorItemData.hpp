#pragma once
// One stored cloud anchor of an AR map.
#include <string>

#include "ar/common/Matrix4x4.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct ARAnchorItemData {
    std::string id;             // the anchor's id at the cloud-anchor service
    cg::Point currentPosition;  // map pixels of the anchor on the floor's map
    Matrix4x4 originTransform;  // pose of the map-origin node in the anchor's space
};

}  // namespace wyvo
