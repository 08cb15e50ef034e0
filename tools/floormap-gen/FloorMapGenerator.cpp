/*
 * Builds a synthetic SVG floor map with a requested number of shapes as one string, laid out on a
 * near-square grid of cells of side cellSize. Writer appends each self-closing element and keeps
 * the shape, element-name and class tallies in GeneratedFloorMap. Seven per-cell lambdas each draw
 * one class, and they run either in one pass per class or cell by cell. Small Furniture rectangles
 * then top up the count. Jitter comes from the seeded Random, so equal settings give equal text,
 * but the output also depends on the order in which cells and classes draw.
 */
#include "tools/floormap-gen/FloorMapGenerator.hpp"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string_view>

namespace wyvo::tools {

namespace {

// A small generator of our own so that the output is the same with every standard library.
class Random {
  public:
    // The seed is mixed by a multiply, and the + 1 keeps a seed of 0 from giving a zero state,
    // which the shift-and-xor step would never leave.
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    double uniform(double lo, double hi) {
        // The top 53 bits scaled by 2^-53 give a fraction in [0, 1), so the result lies in [lo,
        // hi).
        return lo + (hi - lo) * static_cast<double>(next() >> 11) * 0x1.0p-53;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  private:
    std::uint64_t state_;
};

std::string num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    return buffer;
}

struct Writer {
    GeneratedFloorMap& map;
    // `attributes` must begin with a space, since it is appended straight after the name or class.
    // Every call counts as one shape, including the background.
    void element(std::string_view name, std::string_view cls, const std::string& attributes) {
        map.svg += "\t<";
        map.svg += name;
        if (!cls.empty()) {
            map.svg += " class=\"";
            map.svg += cls;
            map.svg += "\"";
        }
        map.svg += attributes;
        map.svg += "/>\n";
        ++map.shapeCount;
        ++map.elementCounts[std::string(name)];
        if (!cls.empty()) ++map.classCounts[std::string(cls)];
    }
};

// Every path command, absolute and relative, inside the cell at (x, y) of size s.
std::string wallPath(double x, double y, double s, Random& r) {
    // Only the start point is jittered, so each call uses exactly one draw from `r`.
    const double j = r.uniform(0, s * 0.05);
    std::string d = "M" + num(x + j) + "," + num(y + j);
    d += " L" + num(x + s * 0.3) + "," + num(y + j);
    d += " H" + num(x + s * 0.5) + " V" + num(y + s * 0.2);
    d += " C" + num(x + s * 0.55) + "," + num(y + s * 0.25) + " " + num(x + s * 0.6) + "," +
         num(y + s * 0.25) + " " + num(x + s * 0.65) + "," + num(y + s * 0.2);
    d += " S" + num(x + s * 0.75) + "," + num(y + s * 0.15) + " " + num(x + s * 0.8) + "," + num(y + s * 0.2);
    d += " Q" + num(x + s * 0.85) + "," + num(y + s * 0.3) + " " + num(x + s * 0.9) + "," + num(y + s * 0.35);
    d += " T" + num(x + s * 0.9) + "," + num(y + s * 0.5);
    d += " A" + num(s * 0.1) + "," + num(s * 0.1) + " 0 0,1 " + num(x + s * 0.8) + "," + num(y + s * 0.6);
    d += " l" + num(-s * 0.1) + "," + num(s * 0.05) + " h" + num(-s * 0.1) + " v" + num(s * 0.1);
    d += " c" + num(-s * 0.05) + "," + num(s * 0.05) + " " + num(-s * 0.1) + "," + num(s * 0.05) + " " +
         num(-s * 0.15) + ",0";
    d += " s" + num(-s * 0.1) + "," + num(-s * 0.05) + " " + num(-s * 0.15) + ",0";
    d += " q" + num(-s * 0.05) + "," + num(s * 0.05) + " " + num(-s * 0.1) + ",0";
    d += " t" + num(-s * 0.05) + ",0";
    d += " a" + num(s * 0.05) + " " + num(s * 0.04) + " 30 1 0 " + num(-s * 0.05) + "," + num(-s * 0.1);
    // After z the current point returns to (x + j, y + j), so the relative m starts a second
    // closed subpath from there.
    d += " z m" + num(s * 0.05) + "," + num(s * 0.7) + " l" + num(s * 0.1) + ",0 0," + num(s * 0.1) + " Z";
    return d;
}

}  // namespace

GeneratedFloorMap generateFloorMap(const FloorMapSettings& settings) {
    GeneratedFloorMap map;
    Random random(settings.seed);
    // cellSize is clamped to at least 1, and shapes to at least 1.
    const double s = settings.cellSize > 1 ? settings.cellSize : 1;
    // Cells: each of the seven kinds gives one shape per cell; class by class, an eighth of the map is
    // left for the small furniture rectangles that fill it up.
    const std::size_t wanted = settings.shapes > 0 ? settings.shapes : 1;
    // When classes alternate, all seven kinds fill each cell. Otherwise one cell in eight is left
    // for the Furniture filler. For 100 shapes without alternation: 13 cells on a 4 by 4 grid, the
    // background plus 7 × 13 shapes gives 92, and 8 filler rectangles bring it to 100.
    const std::size_t perCell = settings.alternateClasses ? 7 : 8;
    const std::size_t cells = (wanted + perCell - 1) / perCell;
    const auto columns = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
    const std::size_t rows = (cells + columns - 1) / columns;
    map.width = static_cast<double>(columns) * s;
    map.height = static_cast<double>(rows) * s;

    // The reservation is a rough size per shape and only saves reallocations.
    map.svg.reserve(wanted * 160);
    map.svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    map.svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(map.width) + " " +
               num(map.height) + "\">\n";
    map.svg +=
        "<style type=\"text/css\">\n"
        "\t.Background{fill:#F2F2F2;}\n"
        "\t.Units{fill:#DDE8F5;stroke:#5A7CA8;stroke-width:1;stroke-linejoin:round;}\n"
        "\t.LBox{fill:none;stroke:none;}\n"
        "\t.Walls{fill:#C8C8C8;stroke:#404040;stroke-width:0.5;stroke-miterlimit:4;}\n"
        "\t.Corridors{fill:none;stroke:#A0A0A0;stroke-width:2;stroke-dasharray:4,2;}\n"
        "\t.Doors{stroke:#8B5A2B;stroke-width:1.5;}\n" +
        std::string(settings.translucentColumns ? "\t.Columns{fill:#707070;opacity:0.8;}\n"
                                                : "\t.Columns{fill:#707070;}\n") +
        "\t.Furniture{fill:#E8D9B5;stroke:#9C8350;stroke-width:0.5;}\n"
        "</style>\n";
    Writer w{map};
    w.element("rect", "Background",
              " x=\"0\" y=\"0\" width=\"" + num(map.width) + "\" height=\"" + num(map.height) + "\"");
    // Appended directly, bypassing Writer, so it is not counted in shapeCount or the tallies.
    map.svg += "\t<use transform=\"matrix(1 0 0 1 0 0)\" href=\"#none\"/>\n";

    const auto cellOrigin = [&](std::size_t i) {
        return std::pair<double, double>{static_cast<double>(i % columns) * s,
                                         static_cast<double>(i / columns) * s};
    };
    // The shapes of one cell, one writer per class, in the order they are written within a cell.
    std::size_t id = 1;
    // `id` rises once per unit and units are drawn in cell order, so unit i gets id i + 1 and
    // waypoints i + 100001 and i + 200001.
    const auto unit = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        const std::string ids = " data-unit=\"" + std::to_string(id) + "\" waypoint-unit=\"" +
                                std::to_string(id + 100000) + "," + std::to_string(id + 200000) + "\"";
        ++id;
        // Even cells get a rectangle. Odd cells get a polygon whose first and last vertex share
        // one jitter draw, so random draws depend on which cells are odd.
        if (i % 2 == 0) {
            w.element("rect", "Units",
                      " x=\"" + num(x + s * 0.1) + "\" y=\"" + num(y + s * 0.1) + "\" width=\"" +
                          num(s * 0.4) + "\" height=\"" + num(s * 0.35) + "\"" + ids);
        } else {
            const double j = random.uniform(0, s * 0.05);
            w.element("polygon", "Units",
                      " points=\"" + num(x + s * 0.1) + "," + num(y + s * 0.1 + j) + " " + num(x + s * 0.5) +
                          "," + num(y + s * 0.1) + " " + num(x + s * 0.5) + "," + num(y + s * 0.45) + " " +
                          num(x + s * 0.3) + "," + num(y + s * 0.5) + " " + num(x + s * 0.1) + "," +
                          num(y + s * 0.45) + " " + num(x + s * 0.1) + "," + num(y + s * 0.1 + j) + "\"" +
                          ids);
        }
    };
    // The waypoint i + 100001 equals the first waypoint of the same cell's unit. Every seventh
    // cell adds a translating transform.
    const auto labelBox = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        w.element("rect", "LBox",
                  " x=\"" + num(x + s * 0.15) + "\" y=\"" + num(y + s * 0.2) + "\" width=\"" + num(s * 0.3) +
                      "\" height=\"" + num(s * 0.1) + "\" waypoint-lbox=\"" + std::to_string(i + 100001) +
                      "\"" + (i % 7 == 0 ? " transform=\"matrix(1 0 0 1 0.5 0.5)\"" : ""));
    };
    const auto wall = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        w.element("path", "Walls", " d=\"" + wallPath(x, y, s, random) + "\"");
    };
    const auto corridor = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        w.element("polyline", "Corridors",
                  " points=\"" + num(x) + "," + num(y + s * 0.55) + " " + num(x + s * 0.5) + "," +
                      num(y + s * 0.55) + " " + num(x + s * 0.5) + "," + num(y + s * 0.95) + " " +
                      num(x + s) + "," + num(y + s * 0.95) + "\"");
    };
    const auto door = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        w.element("line", "Doors",
                  " x1=\"" + num(x + s * 0.2) + "\" y1=\"" + num(y + s * 0.45) + "\" x2=\"" +
                      num(x + s * 0.3) + "\" y2=\"" + num(y + s * 0.45) + "\"");
    };
    const auto column = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        w.element("circle", "Columns",
                  " cx=\"" + num(x + s * 0.75) + "\" cy=\"" + num(y + s * 0.75) + "\" r=\"" +
                      num(s * random.uniform(0.03, 0.06)) + "\"");
    };
    const auto furniture = [&](std::size_t i) {
        const auto [x, y] = cellOrigin(i);
        w.element("ellipse", "Furniture",
                  " cx=\"" + num(x + s * 0.75) + "\" cy=\"" + num(y + s * 0.3) + "\" rx=\"" + num(s * 0.1) +
                      "\" ry=\"" + num(s * 0.06) + "\"");
    };
    // The array order sets the order of classes within a cell, and with it the order of the random
    // draws.
    const std::function<void(std::size_t)> kinds[] = {unit, labelBox, wall,     corridor,
                                                      door, column,   furniture};
    // The background already counts toward the total. With wanted = 1, no cell shapes and no
    // filler are written at all.
    if (settings.alternateClasses) {
        // Cell by cell: the class changes at every shape.
        for (std::size_t i = 0; i < cells && map.shapeCount < wanted; ++i)
            for (const auto& kind : kinds)
                if (map.shapeCount < wanted) kind(i);
    } else {
        // One pass per kind, so that each class comes as one run (one map layer).
        for (const auto& kind : kinds)
            for (std::size_t i = 0; i < cells && map.shapeCount < wanted; ++i) kind(i);
    }
    // Fill up to the wanted count with more units.
    for (std::size_t i = 0; map.shapeCount < wanted; ++i) {
        // Filler rectangles cycle over the cells with the modulo until the count is reached.
        const auto [x, y] = cellOrigin(i % cells);
        w.element("rect", "Furniture",
                  " x=\"" + num(x + s * 0.6) + "\" y=\"" + num(y + s * 0.6) + "\" width=\"" + num(s * 0.05) +
                      "\" height=\"" + num(s * 0.05) + "\"");
    }
    map.svg += "</svg>\n";
    return map;
}

}  // namespace wyvo::tools
