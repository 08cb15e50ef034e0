#pragma once
// Makes synthetic floor-map SVGs of any size in the engine's map format: a style sheet of class rules
// (indented with tabs), a Background rectangle, and a grid of cells holding units (rectangles and
// polygons with "data-unit" and "waypoint-unit" ids), label boxes ("LBox" rectangles with
// "waypoint-lbox"), walls drawn as paths that use every path command, corridors as polylines, doors as
// lines, columns as circles, furniture as ellipses, and a `use` with a matrix. By default each class
// comes as one run (one map layer); with `alternateClasses` the shapes are written cell by cell (unit,
// label box, wall, corridor, door, column, furniture, …), so the class changes at nearly every shape
// and nearly every shape starts a map layer of its own, as in maps drawn by hand. The columns' rule
// carries `opacity:0.8` unless `translucentColumns` is off. The same settings always give the same text.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace wyvo::tools {

struct FloorMapSettings {
    std::size_t shapes = 20000;  // shape elements wanted (the Background rectangle included)
    std::uint64_t seed = 1;
    double cellSize = 40;            // map pixels per grid cell
    bool alternateClasses = false;   // write cell by cell instead of class by class
    bool translucentColumns = true;  // the Columns rule has opacity:0.8
};

struct GeneratedFloorMap {
    std::string svg;
    std::size_t shapeCount = 0;                        // shape elements written
    std::map<std::string, std::size_t> elementCounts;  // per element name
    std::map<std::string, std::size_t> classCounts;    // per class
    double width = 0, height = 0;                      // the viewBox size
};

GeneratedFloorMap generateFloorMap(const FloorMapSettings& settings);

}  // namespace wyvo::tools
