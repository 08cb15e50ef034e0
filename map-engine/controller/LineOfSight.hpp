#pragma once
// Line-of-sight tests between two route nodes across the walls of obstacle shapes.
#include <array>
#include <span>
#include <vector>

#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class LineOfSight {
  public:
    LineOfSight() = default;

    // True when the straight way from line[0] to line[1] is clear of the obstacles of the first node's
    // map. It may leave the room holding its start and enter the room holding its end, once each, and
    // touch outlines without passing through; it never passes through a room, crosses a bare wall, or
    // steps from one room straight into another through the wall they share. Obstacles of other maps,
    // and shapes without walls, never block.
    bool castForLineOfSightWithLine(const std::array<WyvoPathNodePtr, 2>& line,
                                    const std::vector<ShapeRef>& obstacles) const;

    // An obstacle's walls with what the test needs of them, worked out once.
    struct Obstacle {
        std::span<const Segment> walls;
        double minX, minY, maxX, maxY;  // the walls' box
        bool enclosesArea;              // closed rings with an area (a room), else bare walls
    };
    static Obstacle obstacleOf(std::span<const Segment> walls);

    // The same test for a way against obstacles of its map.
    bool isClear(const Segment& way, const std::vector<const Obstacle*>& obstacles) const;

    // True when the closed segments meet (end points included). Parallel and collinear segments never
    // do. Double precision.
    static bool doLinesIntersectWith(const Segment& first, const Segment& second);

  private:
    struct Passage {
        double at;    // position along the way
        bool enters;  // into an obstacle's area (else out of one)
    };
    // Scratch space, kept between tests so a leg's many tests allocate once.
    mutable std::vector<double> hits_;
    mutable std::vector<Passage> passages_;
    mutable std::vector<char> inside_;
};

}  // namespace wyvo
