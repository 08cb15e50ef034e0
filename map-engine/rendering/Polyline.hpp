#pragma once
// An open line through its point list. No segments.
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class Polyline : public Shape {
  public:
    Polyline() = default;
    Polyline(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
             PointList points, bool isInteractive);

    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }

    PointList points;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Polyline>(); }
};

}  // namespace wyvo
