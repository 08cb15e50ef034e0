#pragma once
// A line through its point list (the reader gives two points), left open. Segments: every point to the
// next and the last back to the first, so a two-point line has both directions.
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class Line : public Shape {
  public:
    Line() = default;
    Line(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
         PointList points, bool isInteractive);

    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }
    std::vector<Segment> getSegmentsFromShape() const override;
    PointList points;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Line>(); }
};

}  // namespace wyvo
