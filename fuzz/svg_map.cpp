// Fuzz target: a whole floor map read from SVG (XML, style sheet, custom sheet, every shape kind), its
// shapes measured and restyled, and the result drawn.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;  // unhandled elements and bad input are logged
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parser = std::make_shared<wyvo::WyvoSVGParser>();
    parser->setCustomStyles(ns::Dict{
        {"mapStyle", ns::Array{ns::Dict{{"layerName", "units"}, {"fill", "#FF0000"}, {"strokeWidth", 3}}}}});
    parser->parseMapWithSVG(text, [](cg::Rect frame, std::optional<std::vector<wyvo::ShapeRef>> shapes,
                                     std::optional<ns::Dict>, std::optional<ns::Error>) {
        if (!shapes) return;
        auto root = std::make_shared<ca::Layer>();
        for (const wyvo::ShapeRef& shape : *shapes) {
            (void)shape->isWithinBounds(cg::Rect::make(0, 0, 50, 50));
            shape->resetShapeStyle();
            root->addSublayer(shape);
        }
        ui::GraphicsContextRecorder recorder;
        ca::Renderer::drawLayer(*root, recorder);
        // A small picture of the whole map.
        const double across = std::max(frame.width(), frame.height());
        if (across > 0) (void)ca::Renderer::renderImage(*root, frame, 16 / across);
    });
    return 0;
}
