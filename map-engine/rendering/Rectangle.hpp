#pragma once
// A rectangle with its top-left corner (x, y) and size. Its outline is never transformed; its segments
// follow the "matrix(a b c d e f)" of transformShapeStr when that holds six numbers.
#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

class Rectangle : public Shape {
  public:
    Rectangle() = default;
    Rectangle(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
              double x, double y, double width, double height, bool isInteractive);

    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }
    // The four sides, corner to corner, clockwise from the top-left corner.
    std::vector<Segment> getSegmentsFromShape() const override;

    double x = 0, y = 0, width = 0, height = 0;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Rectangle>(); }
};

}  // namespace wyvo
