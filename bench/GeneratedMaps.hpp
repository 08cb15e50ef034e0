#pragma once
// Generated floor maps shared by the map benchmarks: made once per settings and kept for the run.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "tools/floormap-gen/FloorMapGenerator.hpp"

namespace wyvo::bench {

inline const tools::GeneratedFloorMap& generatedMap(std::size_t shapes, bool alternate,
                                                    bool translucent = true) {
    static std::map<std::tuple<std::size_t, bool, bool>, tools::GeneratedFloorMap> maps;
    const auto key = std::make_tuple(shapes, alternate, translucent);
    auto it = maps.find(key);
    if (it == maps.end()) {
        tools::FloorMapSettings settings;
        settings.shapes = shapes;
        settings.alternateClasses = alternate;
        settings.translucentColumns = translucent;
        it = maps.emplace(key, tools::generateFloorMap(settings)).first;
    }
    return it->second;
}

// The shape count that gives an alternating-class map of about `megabytes` MB.
inline std::size_t shapesForMegabytes(double megabytes) {
    const auto& sample = generatedMap(20000, true);
    const double bytesPerShape =
        static_cast<double>(sample.svg.size()) / static_cast<double>(sample.shapeCount);
    return static_cast<std::size_t>(megabytes * 1e6 / bytesPerShape);
}

struct ReadMap {
    cg::Rect frame;
    std::vector<ShapeRef> shapes;
    bool ok = false;
};

inline ReadMap readMap(WyvoSVGParser& parser, const std::string& svg) {
    ReadMap out;
    parser.parseMapWithSVG(svg, [&](cg::Rect frame, std::optional<std::vector<ShapeRef>> shapes,
                                    std::optional<ns::Dict>, std::optional<ns::Error> error) {
        if (error || !shapes) return;
        out.frame = frame;
        out.shapes = std::move(*shapes);
        out.ok = true;
    });
    return out;
}

// The base layer a map is shown with: its shapes filed into layers.
inline std::shared_ptr<WyvoBaseLayer> buildLayers(const ReadMap& map) {
    auto base = std::make_shared<WyvoBaseLayer>(map.frame, 1);
    bool ok = false;
    base->applyArrayOfShapes(map.shapes, [&](std::optional<ns::Error> error) { ok = !error; });
    return ok ? base : nullptr;
}

}  // namespace wyvo::bench
