/*
 * Turns an SVG floor map into a PNG by showing it in an off-screen map canvas. renderCanvasToPNG
 * first checks the size, zoom and rotation, then reads the whole file and hands its text to the
 * render kit as map 1. It drains the main run loop so that the completion has stored any error and
 * the style sheet's class rules. It fits the map, then re-centres it with the asked zoom and
 * rotation, drains the loop again, and renders. A picture with no non-white pixel is refused, and
 * whyNothingIsStyled explains it. Every early return leaves ok false with an error; only the end
 * fills the result and sets ok.
 */
#include "examples/host/CanvasToPng.hpp"

#include <cmath>
#include <fstream>
#include <limits>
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

namespace {

// True when some pixel differs from the white the canvas is cleared to.
bool drawsAnything(const cg::Image& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const ca::Color c = image.pixel(x, y);
            // A channel under 0.99 counts as drawn, so even a pale fill such as red 0.92 passes.
            if (c.red < 0.99 || c.green < 0.99 || c.blue < 0.99) return true;
        }
    }
    return false;
}

// Shapes get their look from the class rules of the map's style sheet (".Units{fill:#EAF0F6;}" in its
// <style> element), by the class the shapes carry.
std::string whyNothingIsStyled(const WyvoBaseLayer& map, const std::optional<ns::Dict>& classStyles) {
    std::string classes;
    // Class names are gathered once each, quoted and comma-separated; a name already present in
    // quotes is skipped.
    for (const auto& layer : map.getAllLayers()) {
        // Only the layers made from the map's classes; the engine's own layers carry no shapes of the map.
        if (layer && layer->parentMap() && !layer->name().empty() && classes.find("\"" + layer->name() + "\"") == std::string::npos)
            classes += (classes.empty() ? "\"" : ", \"") + layer->name() + "\"";
    }
    std::string why = "no shape got a visible style. Map shapes are styled by the class rules of the map's style "
                      "sheet (a <style> element with rules such as .Units{fill:#EAF0F6;stroke:#8FA6BF;}), "
                      "matched by each shape's class";
    if (!classStyles || classStyles->empty()) return why + "; this map's style sheet has no class rules";
    std::string rules;
    // The rules read like ".Units, .Doors"; the message then contrasts them with the classes that
    // the shapes carry.
    for (const auto& key : classStyles->keys()) rules += (rules.empty() ? "." : ", .") + key;
    return why + "; this map has rules for " + rules + " but its shapes carry the classes " +
           (classes.empty() ? std::string("(none)") : classes);
}

}  // namespace

CanvasToPngResult renderCanvasToPNG(const std::string& svgPath, const std::string& pngPath,
                                    const CanvasToPngOptions& options) {
    CanvasToPngResult result;
    // Each side must lie between 1 and the image's maximum dimension.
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
    // The drawn angle is returned as a float, so a finite double beyond float's range is refused.
    if (std::fabs(options.rotation) > std::numeric_limits<float>::max()) {
        result.error = "the rotation is beyond what the canvas angle can hold";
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
    std::optional<ns::Dict> classStyles;
    // The completion runs on the main loop; the runUntilIdle below must come before failure and
    // classStyles are read.
    renderKit.showMapWithId(1, text.str(),
                            [&](bool, std::optional<ns::Dict> styles, std::optional<ns::Error> error) {
                                failure = std::move(error);
                                classStyles = std::move(styles);
                            });
    auto& loop = ns::RunLoop::main();
    loop.runUntilIdle();
    if (failure) {
        result.error = svgPath + ": " + failure->localizedDescription();
        return result;
    }
    const auto map = renderKit.currentMap();
    const cg::Size size = map ? map->frame().size : cg::Size{};
    // Written as negated comparisons, so a NaN size is refused too.
    if (!(size.width > 0) || !(size.height > 0)) {
        result.error = svgPath + ": the map has no size (its viewBox)";
        return result;
    }

    // The whole map first; then the middle of the map into the middle of the canvas, at the zoom and
    // rotation asked for.
    canvas->fitBoundsInView(cg::Rect::make(0, 0, size.width, size.height));
    std::optional<double> zoom;
    // Only a positive zoom and a nonzero rotation are passed on; otherwise the transform gets no
    // value for them.
    if (options.zoom > 0) zoom = options.zoom;
    std::optional<double> rotation;
    if (options.rotation != 0) rotation = options.rotation;
    canvas->setMapTransform(
        std::make_shared<WyvoTransform>(size.width / 2, size.height / 2, zoom, rotation, std::nullopt, 0));
    // The transform must take effect before rendering, or the fitted view would be drawn.
    loop.runUntilIdle();

    const cg::Image image =
        ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
    if (image.isEmpty()) {
        result.error = "the canvas cannot be drawn at this size";
        return result;
    }
    std::string error;
    if (!drawsAnything(image)) {
        // Read without error, yet nothing to see: say why rather than write a blank picture.
        result.error = svgPath + ": the map shows nothing: " + whyNothingIsStyled(*map, classStyles);
        return result;
    }
    if (!image.writePNG(pngPath, &error)) {
        result.error = error;
        return result;
    }
    // This counts every layer of the map, the engine's own included.
    result.layers = map->getAllLayers().size();
    result.zoomScale = canvas->zoomScale();
    result.canvasAngle = canvas->canvasAngle();
    result.width = image.width();
    result.height = image.height();
    result.ok = true;
    return result;
}

}  // namespace wyvo::host
