#include "examples/host/CanvasToPng.hpp"

#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "map-engine/rendering/WyvoTransform.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo::host {

CanvasToPngResult renderCanvasToPNG(const std::string& svgPath, const std::string& pngPath,
                                    const CanvasToPngOptions& options) {
    CanvasToPngResult result;
    if (options.width <= 0 || options.height <= 0 || options.width > cg::Image::kMaximumDimension ||
        options.height > cg::Image::kMaximumDimension) {
        result.error = "the canvas size must be between 1 and " +
                       std::to_string(cg::Image::kMaximumDimension) + " pixels each way";
        return result;
    }
    if (!std::isfinite(options.zoom) || !std::isfinite(options.rotation)) {
        result.error = "the zoom and the rotation must be finite numbers";
        return result;
    }
    std::ifstream in(svgPath, std::ios::binary);
    if (!in) {
        result.error = "cannot read " + svgPath;
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();

    auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, options.width, options.height));
    canvas->setBackgroundColor(ui::Color::white());
    WyvoRendering renderKit(canvas);
    std::optional<ns::Error> failure;
    renderKit.showMapWithId(
        1, text.str(),
        [&](bool, std::optional<ns::Dict>, std::optional<ns::Error> error) { failure = std::move(error); });
    auto& loop = ns::RunLoop::main();
    loop.runUntilIdle();
    if (failure) {
        result.error = svgPath + ": " + failure->localizedDescription();
        return result;
    }
    const auto map = renderKit.currentMap();
    const cg::Size size = map ? map->frame().size : cg::Size{};
    if (!(size.width > 0) || !(size.height > 0)) {
        result.error = svgPath + ": the map has no size (its viewBox)";
        return result;
    }

    // The whole map first; then the middle of the map into the middle of the canvas, at the zoom and
    // rotation asked for.
    canvas->fitBoundsInView(cg::Rect::make(0, 0, size.width, size.height));
    std::optional<double> zoom;
    if (options.zoom > 0) zoom = options.zoom;
    std::optional<double> rotation;
    if (options.rotation != 0) rotation = options.rotation;
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(size.width / 2, size.height / 2, zoom, rotation, std::nullopt, 0));
    loop.runUntilIdle();

    const cg::Image image =
        ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
    if (image.isEmpty()) {
        result.error = "the canvas cannot be drawn at this size";
        return result;
    }
    std::string error;
    if (!image.writePNG(pngPath, &error)) {
        result.error = error;
        return result;
    }
    result.layers = map->getAllLayers().size();
    result.zoomScale = canvas->zoomScale();
    result.canvasAngle = canvas->canvasAngle();
    result.width = image.width();
    result.height = image.height();
    result.ok = true;
    return result;
}

}  // namespace wyvo::host
