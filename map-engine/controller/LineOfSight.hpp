#pragma once
// Line-of-sight tests between two route nodes across the walls of obstacle shapes.
#include <array>
#include <vector>

#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class LineOfSight {
  public:
    LineOfSight() = default;

    // True when the straight way from line[0] to line[1] is clear: it meets no obstacle of the first
    // node's map at two or more points. Touching or crossing the outline once (ending inside a room,
    // leaving a corner) stays clear. Obstacles of other maps, and shapes without walls, never block.
    bool castForLineOfSightWithLine(const std::array<WyvoPathNodePtr, 2>& line,
                                    const std::vector<ShapeRef>& obstacles) const;

    // True when the closed segments meet (end points included). Parallel and collinear segments never
    // do. Double precision.
    static bool doLinesIntersectWith(const Segment& first, const Segment& second);
};

}  // namespace wyvo
