// wyvo-floormap-gen [--shapes N] [--seed S] [--cell PIXELS] [--alternate] [--opaque-columns] [-o FILE]
// --alternate writes the shapes cell by cell, so that the class changes at nearly every shape;
// --opaque-columns leaves the opacity out of the columns' rule.
// Writes a synthetic floor-map SVG (to standard output without -o) and reports its counts on standard error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/floormap-gen/FloorMapGenerator.hpp"

int main(int argc, char** argv) {
    wyvo::tools::FloorMapSettings settings;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value after %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        auto number = [&](double lo, double hi) {
            const std::string v = next();
            char* end = nullptr;
            const double n = std::strtod(v.c_str(), &end);
            if (v.empty() || *end || !(n >= lo && n <= hi)) {
                std::fprintf(stderr, "bad value for %s: %s\n", a.c_str(), v.c_str());
                std::exit(2);
            }
            return n;
        };
        if (a == "--shapes")
            settings.shapes = static_cast<std::size_t>(number(1, 50000000));
        else if (a == "--seed")
            settings.seed = static_cast<std::uint64_t>(number(0, 1e15));
        else if (a == "--cell")
            settings.cellSize = number(1, 10000);
        else if (a == "--alternate")
            settings.alternateClasses = true;
        else if (a == "--opaque-columns")
            settings.translucentColumns = false;
        else if (a == "-o")
            out = next();
        else {
            std::fprintf(stderr,
                         "usage: %s [--shapes N] [--seed S] [--cell PIXELS] [--alternate] [--opaque-columns] "
                         "[-o FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    const auto map = wyvo::tools::generateFloorMap(settings);
    std::FILE* file = out.empty() ? stdout : std::fopen(out.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    const bool written = std::fwrite(map.svg.data(), 1, map.svg.size(), file) == map.svg.size();
    if (file != stdout && std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", out.empty() ? "to standard output" : out.c_str());
        return 1;
    }
    std::fprintf(stderr, "%zu shapes, %zu bytes, %.0f x %.0f\n", map.shapeCount, map.svg.size(), map.width,
                 map.height);
    return 0;
}
