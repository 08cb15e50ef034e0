#pragma once
// An ellipse around (x, y) with its full horizontal and vertical extents (twice the SVG radii): the oval
// inscribed in (x − width/2, y − height/2, width, height). No segments.
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class Ellipse : public Shape {
  public:
    Ellipse() = default;
    Ellipse(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
            double x, double y, double width, double height, bool isInteractive);

    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }

    double x = 0, y = 0, width = 0, height = 0;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Ellipse>(); }
};

}  // namespace wyvo
