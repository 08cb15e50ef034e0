#pragma once
// A shape drawn from SVG path data (a "d" attribute). drawPath() reads the data command by command,
// appends each command to the outline and records one segment per piece drawn (each repeated parameter
// set, each piece of an arc), from the point before it to its end (moves record none).
#include <memory>
#include <string>

#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoKPointsAndPathsParser.hpp"

namespace wyvo {

class Path : public Shape {
  public:
    Path() = default;
    // `elementClass` is also kept as elementClassName.
    Path(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
         std::string points, bool isInteractive);

    // drawPath(), then createShapeWithPath() with the outline.
    Shape& createShape() override;
    bool buildsOwnOutline() const override { return true; }
    // Builds the outline and the segment list from `points`; returns pathFrame (the null rectangle for an
    // empty outline). An icon path ("SVGIcon" in its class) that already has a transformation matrix is
    // drawn under it.
    cg::Rect drawPath();
    void storeSegmentsWithLastCoordinate(cg::Point last, cg::Point current);
    std::vector<Segment> getSegmentsFromShape() const override { return segments_.toVector(); }

    // The path-data reader, made on first use. It keeps no state, so every path shares one.
    const WyvoKPointsAndPathsParser& pathParser();

    std::string points;
    std::string elementClassName;

  protected:
    std::shared_ptr<Shape> makePlain() const override { return std::make_shared<Path>(); }
};

}  // namespace wyvo
