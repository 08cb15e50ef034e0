#pragma once
// A request to move the shown map (WyvoCanvas::setMapTransform): a point to centre on, a zoom scale and
// a rotation, each optional, turned about an optional pivot, over an optional duration.
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoTransform {
  public:
    WyvoTransform() = default;
    WyvoTransform(std::optional<double> x, std::optional<double> y, std::optional<double> scale,
                  std::optional<double> rotation, std::optional<cg::Point> centerPoint, double duration)
        : x(x), y(y), scale(scale), rotation(rotation), centerPoint(centerPoint), duration(duration) {}

    // The map point to centre on; both are needed, otherwise the position is kept.
    std::optional<double> x;
    std::optional<double> y;
    // The zoom scale to set; none, zero or negative keeps the zoom.
    std::optional<double> scale;
    // The map rotation in degrees; none keeps the rotation.
    std::optional<double> rotation;
    // The pivot of the rotation; none: the map point now in the middle of the canvas.
    std::optional<cg::Point> centerPoint;
    // Seconds; 0 applies at once.
    double duration = 0;
};

using WyvoTransformRef = std::shared_ptr<const WyvoTransform>;

}  // namespace wyvo
