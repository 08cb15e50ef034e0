#pragma once
// A circle: the oval inscribed in (x − radius, y − radius, 2·radius, 2·radius). No segments.
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class Circle : public Shape {
  public:
    Circle() = default;
    Circle(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
           double x, double y, double radius, bool isInteractive);

    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }

    double x = 0, y = 0, radius = 0;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Circle>(); }
};

}  // namespace wyvo
