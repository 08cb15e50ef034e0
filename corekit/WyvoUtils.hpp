#pragma once
// Plane geometry used along routes, in map pixels, answered in single precision.
#include "corekit/WyvoPoint.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoUtils {
public:
    // Distance from the point to the segment lineP1-lineP2; the nearest point of the segment is written
    // to intersectPoint when it is given. A segment of zero length is its end point.
    static float distanceToLine(cg::Point point, cg::Point lineP1, cg::Point lineP2, cg::Point* intersectPoint);
    static float distanceBetweenPoint1(cg::Point point1, cg::Point point2);
    // Length of the step between two points (x and y only; z, the map id, is not a length).
    static float dist2(cg::Point first, cg::Point second);
    static float dist2(const WyvoPoint& first, const WyvoPoint& second);
};

}  // namespace wyvo
