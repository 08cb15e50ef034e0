/*
 * Reads the whole SVG file into a string and passes it to WyvoSVGParser. Every shape the parser
 * returns becomes a sublayer of one root layer, and that layer is rendered over white into a PNG.
 * Each stage that fails sets result.error and returns early, leaving ok false.
 */
#include "examples/host/MapToPng.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo::host {

MapToPngResult renderMapToPNG(const std::string& svgPath, const std::string& pngPath, int longerSide) {
    MapToPngResult result;
    std::ifstream in(svgPath, std::ios::binary);
    if (!in) {
        result.error = "cannot read " + svgPath;
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();

    auto parser = std::make_shared<WyvoSVGParser>();
    auto root = std::make_shared<ca::Layer>();
    cg::Rect frame;
    std::set<std::string> classes;
    // Frame, classes and result are read straight after this call, so the code relies on the
    // callback having run before parseMapWithSVG returns.
    parser->parseMapWithSVG(text.str(), [&](cg::Rect f, std::optional<std::vector<ShapeRef>> shapes,
                                            std::optional<ns::Dict>, std::optional<ns::Error> error) {
        if (error) {
            result.error = svgPath + ": " + error->description;
            return;
        }
        frame = f;
        for (const ShapeRef& shape : *shapes) {
            root->addSublayer(shape);
            if (!shape->className.empty()) classes.insert(shape->className);
        }
        result.shapes = shapes->size();
    });
    result.classes = classes.size();
    if (!result.error.empty()) return result;

    // The scale is longerSide divided by the longer side of the viewBox. Example: a 2048 × 1024
    // frame at 1024 gives a scale of 0.5 and a 1024 × 512 image. Writing the test as !(across > 0)
    // also rejects NaN.
    const double across = std::max(frame.width(), frame.height());
    if (!(across > 0) || longerSide <= 0) {
        result.error = svgPath + ": the map has no size (its viewBox)";
        return result;
    }
    const cg::Image image =
        ca::Renderer::renderImage(*root, frame, longerSide / across, ca::Color::make(1, 1, 1));
    if (image.isEmpty()) {
        result.error = svgPath + ": the map cannot be drawn at this size";
        return result;
    }
    std::string error;
    // On a write failure the writer's message alone becomes the error, without the SVG path.
    if (!image.writePNG(pngPath, &error)) {
        result.error = error;
        return result;
    }
    result.width = image.width();
    result.height = image.height();
    result.ok = true;
    return result;
}

}  // namespace wyvo::host
