#pragma once
// A closed figure through its point list. Segments: every corner to the next and the last back to the
// first. `coordinates` belongs to the creator and plays no part in drawing.
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class Polygon : public Shape {
  public:
    Polygon() = default;
    Polygon(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
            PointList points, bool isInteractive);

    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }
    std::vector<Segment> getSegmentsFromShape() const override;
    // The corners in map coordinates.
    std::vector<cg::Point> getAbsolutePoints() const { return absolutePointsOf(points); }

    ns::Array coordinates;
    PointList points;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Polygon>(); }
};

}  // namespace wyvo
