#pragma once
// How a stored AR map is placed in the AR world.
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct ARMapMetadata {
    cg::Point starting2DPoint;      // map pixels of the point at the map-origin node's origin
    float originRotationAngle = 0;  // degrees about the map-origin node's vertical axis
    float posShiftX = 0;            // metres added to the movable map node's position
    float posShiftY = 0;
    float posShiftZ = 0;
};

}  // namespace wyvo
