#include "platform/graphics/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/graphics/CairoContext.hpp"
#include "platform/graphics/ShapeLayer.hpp"

namespace ca {

namespace {

// The first `fraction` of the path's length, as straight pieces.
cg::Path leadingPart(const cg::Path& path, cg::Float fraction) {
    const auto pieces = path.flattened(0.05);
    cg::Float total = 0;
    for (const auto& piece : pieces) {
        const std::size_t n = piece.points.size();
        for (std::size_t i = 1; i < n + (piece.closed ? 1 : 0); ++i) {
            const cg::Point a = piece.points[i - 1], b = piece.points[i % n];
            total += std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    cg::Float left = total * fraction;
    cg::Path out;
    for (const auto& piece : pieces) {
        if (left <= 0) break;
        const std::size_t n = piece.points.size();
        out.moveTo(piece.points[0]);
        for (std::size_t i = 1; i < n + (piece.closed ? 1 : 0) && left > 0; ++i) {
            const cg::Point a = piece.points[i - 1], b = piece.points[i % n];
            const cg::Float length = std::hypot(b.x - a.x, b.y - a.y);
            if (length <= left) {
                if (piece.closed && i == n)
                    out.close();
                else
                    out.lineTo(b);
                left -= length;
            } else {
                const cg::Float t = left / length;
                out.lineTo({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                left = 0;
            }
        }
    }
    return out;
}

void drawShape(const ShapeLayer& shape, cg::Context& context) {
    const auto& path = shape.path();
    if (!path || path->isEmpty()) return;
    if (const auto& fill = shape.fillColor(); fill && fill->alpha > 0) {
        context.setFillColor(*fill);
        context.fillPath(*path, shape.fillRule());
    }
    const auto& stroke = shape.strokeColor();
    if (!stroke || !(stroke->alpha > 0) || !(shape.lineWidth() > 0) || !(shape.strokeEnd() > 0)) return;
    context.setStrokeColor(*stroke);
    context.setLineWidth(shape.lineWidth());
    context.setLineJoin(shape.lineJoin());
    context.setMiterLimit(shape.miterLimit());
    context.setLineDash(0, shape.lineDashPattern());
    context.strokePath(shape.strokeEnd() >= 1 ? *path : leadingPart(*path, shape.strokeEnd()));
}

void draw(const Layer& layer, cg::Context& context, int depth) {
    if (layer.isHidden() || !(layer.opacity() > 0)) return;
    if (depth > Renderer::kMaximumDepth) {
        ns::log("Renderer: layer tree too deep, the rest is not drawn");
        return;
    }
    context.saveGState();
    const cg::Rect bounds = layer.bounds();
    const cg::Point anchor = layer.anchorPoint(), position = layer.position();
    context.concatCTM(cg::AffineTransform::makeTranslation(position.x, position.y));
    context.concatCTM(layer.affineTransform());
    context.concatCTM(
        cg::AffineTransform::makeTranslation(-(bounds.origin.x + anchor.x * bounds.size.width),
                                             -(bounds.origin.y + anchor.y * bounds.size.height)));
    const bool group = layer.opacity() < 1;
    if (group) {
        context.setAlpha(layer.opacity());
        context.beginTransparencyLayer();
    }
    if (const auto& background = layer.backgroundColor(); background && background->alpha > 0) {
        context.setFillColor(*background);
        context.fillRect(bounds);
    }
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) drawShape(*shape, context);
    if (const auto* content = dynamic_cast<const ContentDrawing*>(&layer)) {
        context.saveGState();
        content->drawContent(context);
        context.restoreGState();
    }
    std::vector<const Layer*> sublayers;
    sublayers.reserve(layer.sublayers().size());
    for (const auto& sub : layer.sublayers()) sublayers.push_back(sub.get());
    std::stable_sort(sublayers.begin(), sublayers.end(),
                     [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
    for (const Layer* sub : sublayers) draw(*sub, context, depth + 1);
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}

}  // namespace

void Renderer::drawLayer(const Layer& layer, cg::Context& context) {
    draw(layer, context, 0);
}

cg::Image Renderer::renderImage(const Layer& layer, const cg::Rect& region, double scale,
                                std::optional<Color> background) {
    if (region.isNull() || !std::isfinite(scale) || !(scale > 0)) return {};
    const cg::Rect r = region.standardized();
    const double w = std::ceil(r.size.width * scale), h = std::ceil(r.size.height * scale);
    if (!(w >= 1 && h >= 1 && w <= cg::Image::kMaximumDimension && h <= cg::Image::kMaximumDimension))
        return {};
    cg::Image image(static_cast<int>(w), static_cast<int>(h));
    if (image.isEmpty()) return image;
    cg::CairoContext context(
        image, cg::AffineTransform::makeScale(scale, scale).translate(-r.origin.x, -r.origin.y));
    if (background) {
        context.setFillColor(*background);
        context.fillRect(r);
    }
    drawLayer(layer, context);
    return image;
}

}  // namespace ca
