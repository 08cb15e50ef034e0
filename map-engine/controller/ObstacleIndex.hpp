#pragma once
// The walls of one map's obstacle shapes, copied once and grouped in a grid of square cells, so that a
// route leg looks only at the walls near it. Built per map and obstacle-layer set; the controller keeps
// the indexes it built while the layers stay the same.
#include <cstdint>
#include <memory>
#include <vector>

#include "map-engine/controller/LineOfSight.hpp"
#include "map-engine/rendering/MapLayer.hpp"

namespace wyvo {

class ObstacleIndex {
  public:
    // The shapes with walls among the sublayers of `layers` (all of one map).
    explicit ObstacleIndex(const std::vector<std::shared_ptr<MapLayer>>& layers);

    // True while `layers` are the same layer objects, in order, holding as many sublayers as when built.
    bool isFor(const std::vector<std::shared_ptr<MapLayer>>& layers) const;

    // The obstacles whose walls' box meets `box` (edges included), each once, in the layers' order.
    void query(const cg::Rect& box, std::vector<const LineOfSight::Obstacle*>& out) const;

    std::size_t size() const { return obstacles_.size(); }

  private:
    std::vector<std::weak_ptr<MapLayer>> layers_;
    std::vector<std::size_t> sublayerCounts_;
    std::vector<Segment> walls_;
    std::vector<LineOfSight::Obstacle> obstacles_;
    // The grid: cells_[row * columns_ + column] lists the obstacles whose box reaches the cell.
    double originX_ = 0, originY_ = 0, cell_ = 1;
    std::int64_t columns_ = 0, rows_ = 0;
    std::vector<std::vector<std::uint32_t>> cells_;
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::uint32_t generation_ = 0;
    mutable std::vector<std::uint32_t> found_;
};

}  // namespace wyvo
