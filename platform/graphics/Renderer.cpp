#include "platform/graphics/Renderer.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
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

// The rounded rect of a layer's background: the radius kept to half the shorter side; 0, negative or
// not finite: square corners.
cg::Path backgroundPath(const cg::Rect& rect, cg::Float radius) {
    cg::Path path;
    const cg::Rect r = rect.standardized();
    radius = std::min({radius, r.size.width / 2, r.size.height / 2});
    if (!(radius > 0) || !std::isfinite(radius)) {
        path.addRect(r);
        return path;
    }
    const cg::Float k = radius * (1 - cg::Path::ellipseKappa);
    const cg::Float x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    path.moveTo({x0 + radius, y0});
    path.lineTo({x1 - radius, y0});
    path.curveTo({x1 - k, y0}, {x1, y0 + k}, {x1, y0 + radius});
    path.lineTo({x1, y1 - radius});
    path.curveTo({x1, y1 - k}, {x1 - k, y1}, {x1 - radius, y1});
    path.lineTo({x0 + radius, y1});
    path.curveTo({x0 + k, y1}, {x0, y1 - k}, {x0, y1 - radius});
    path.lineTo({x0, y0 + radius});
    path.curveTo({x0, y0 + k}, {x0 + k, y0}, {x0 + radius, y0});
    path.close();
    return path;
}

bool paintsBackground(const Layer& layer) {
    const auto& background = layer.backgroundColor();
    return background && background->alpha > 0;
}

bool paintsBorder(const Layer& layer) {
    return layer.borderWidth() > 0 && std::isfinite(layer.borderWidth()) && layer.borderColor().alpha > 0 &&
           !layer.bounds().isNull();
}

// The border: the band between the background's outline and that outline moved inwards by the width
// (the corner radius shrinking with it), filled; a width past half the shorter side fills the bounds.
void drawBorder(const Layer& layer, cg::Context& context) {
    const cg::Rect outer = layer.bounds().standardized();
    const cg::Float width = layer.borderWidth();
    cg::Path band = backgroundPath(outer, layer.cornerRadius());
    const cg::Rect inner = outer.insetBy(width, width);
    if (!inner.isEmpty())
        band.append(backgroundPath(inner, std::max<cg::Float>(layer.cornerRadius() - width, 0)));
    context.setFillColor(layer.borderColor());
    context.fillPath(band, cg::FillRule::evenOdd);
}

// A shadow is cast by the background, moved by the offset and softened over the shadow radius.
bool castsShadow(const Layer& layer) {
    return paintsBackground(layer) && layer.shadowOpacity() > 0 && layer.shadowColor().alpha > 0 &&
           std::isfinite(layer.shadowOffset().width) && std::isfinite(layer.shadowOffset().height) &&
           std::isfinite(layer.shadowRadius());
}

// The shadow, roughly: the background's outline grown and shrunk by up to half the radius in a few
// steps, each painted faintly, so that the middle reaches the shadow's opacity and the edge fades.
void drawShadow(const Layer& layer, cg::Context& context) {
    constexpr int kSteps = 5;
    const cg::Size offset = layer.shadowOffset();
    const cg::Float blur = std::max<cg::Float>(layer.shadowRadius(), 0);
    const cg::Rect bounds = layer.bounds().standardized().offsetBy(offset.width, offset.height);
    ca::Color color = layer.shadowColor();
    const double total = std::clamp(color.alpha * layer.shadowOpacity(), 0.0, 1.0);
    const int steps = blur > 0 ? kSteps : 1;
    color.alpha = 1 - std::pow(1 - total, 1.0 / steps);
    context.setFillColor(color);
    for (int i = 0; i < steps; ++i) {
        const cg::Float grow = steps == 1 ? 0 : blur * (static_cast<cg::Float>(i) / (steps - 1) - 0.5);
        const cg::Rect grown = bounds.insetBy(-grow, -grow);
        if (!(grown.size.width > 0) || !(grown.size.height > 0)) continue;
        context.fillPath(backgroundPath(grown, std::max<cg::Float>(layer.cornerRadius() + grow, 0)));
    }
}

// Where the contents picture goes in the bounds: its size is its pixels over the contents scale (a scale
// that is not positive and finite counts as 1); the gravity stretches it ("resize" and unknown names),
// fits or fills it keeping its shape, or places it unscaled at the centre, an edge or a corner.
std::optional<cg::Rect> contentsRect(const Layer& layer) {
    const auto& contents = layer.contents();
    if (!contents || contents->isEmpty()) return std::nullopt;
    const cg::Rect b = layer.bounds().standardized();
    const cg::Float scale =
        std::isfinite(layer.contentsScale()) && layer.contentsScale() > 0 ? layer.contentsScale() : 1;
    cg::Float w = contents->width() / scale, h = contents->height() / scale;
    const std::string& gravity = layer.contentsGravity();
    if (gravity == "resizeAspect" || gravity == "resizeAspectFill") {
        const cg::Float sx = b.size.width / w, sy = b.size.height / h;
        const cg::Float s = gravity == "resizeAspect" ? std::min(sx, sy) : std::max(sx, sy);
        w *= s;
        h *= s;
    } else if (gravity != "center" && gravity != "top" && gravity != "bottom" && gravity != "left" &&
               gravity != "right" && gravity != "topLeft" && gravity != "topRight" &&
               gravity != "bottomLeft" && gravity != "bottomRight") {
        return b;
    }
    const bool left = gravity == "left" || gravity == "topLeft" || gravity == "bottomLeft";
    const bool right = gravity == "right" || gravity == "topRight" || gravity == "bottomRight";
    const bool top = gravity == "top" || gravity == "topLeft" || gravity == "topRight";
    const bool bottom = gravity == "bottom" || gravity == "bottomLeft" || gravity == "bottomRight";
    const cg::Float x = left ? b.origin.x : right ? b.origin.x + b.size.width - w : b.midX() - w / 2;
    const cg::Float y = top ? b.origin.y : bottom ? b.origin.y + b.size.height - h : b.midY() - h / 2;
    return cg::Rect::make(x, y, w, h);
}

// Where a layer and its sublayers paint, in the layer's own (bounds) space: a null rect when they paint
// nothing, nothing at all when it cannot be told (content drawn by code, values that are not finite).
// Outlines count with their control points; strokes with half their width, times the miter limit for
// mitred joins, and a unit more.
std::optional<cg::Rect> drawnBounds(const Layer& layer, int depth) {
    if (layer.isHidden() || !(layer.opacity() > 0)) return cg::Rect::null();
    if (depth > Renderer::kMaximumDepth || dynamic_cast<const ContentDrawing*>(&layer)) return std::nullopt;
    cg::Rect bounds = cg::Rect::null();
    if (paintsBackground(layer) || paintsBorder(layer)) bounds = layer.bounds();
    if (layer.masksToBounds()) {
        // Contents, outline and sublayers stay inside the bounds: they reach at most that far.
        const bool paintsInside = !(bounds.isNull() && !contentsRect(layer) &&
                                    !dynamic_cast<const ShapeLayer*>(&layer) && layer.sublayers().empty());
        if (paintsInside) bounds = bounds.unionWith(layer.bounds());
        if (castsShadow(layer)) {
            const cg::Float reach = std::max<cg::Float>(layer.shadowRadius(), 0) / 2 + 1;
            bounds = bounds.unionWith(layer.bounds()
                                          .standardized()
                                          .offsetBy(layer.shadowOffset().width, layer.shadowOffset().height)
                                          .insetBy(-reach, -reach));
        }
        return bounds;
    }
    if (const auto where = contentsRect(layer)) bounds = bounds.unionWith(*where);
    if (castsShadow(layer)) {
        const cg::Float reach = std::max<cg::Float>(layer.shadowRadius(), 0) / 2 + 1;
        bounds = bounds.unionWith(layer.bounds()
                                      .standardized()
                                      .offsetBy(layer.shadowOffset().width, layer.shadowOffset().height)
                                      .insetBy(-reach, -reach));
    }
    if (const auto* shape = dynamic_cast<const ShapeLayer*>(&layer)) {
        const auto& path = shape->path();
        if (path && !path->isEmpty()) {
            const cg::Rect outline = path->controlPointBounds();
            if (const auto& fill = shape->fillColor(); fill && fill->alpha > 0)
                bounds = bounds.unionWith(outline);
            const auto& stroke = shape->strokeColor();
            if (stroke && stroke->alpha > 0 && shape->lineWidth() > 0 && shape->strokeEnd() > 0) {
                const cg::Float reach = shape->lineJoin() == LineJoin::miter
                                            ? std::max<cg::Float>(shape->miterLimit(), std::sqrt(2.0))
                                            : std::sqrt(2.0);
                const cg::Float grow = shape->lineWidth() / 2 * reach + 1;
                if (!std::isfinite(grow)) return std::nullopt;
                bounds = bounds.unionWith(outline.insetBy(-grow, -grow));
            }
        }
    }
    for (const auto& sub : layer.sublayers()) {
        const auto inner = drawnBounds(*sub, depth + 1);
        if (!inner) return std::nullopt;
        if (inner->isNull()) continue;
        // The sublayer's space into this one, as draw() places it.
        const cg::Rect subBounds = sub->bounds();
        const cg::Point anchor = sub->anchorPoint(), position = sub->position();
        const cg::AffineTransform toParent = cg::AffineTransform::concat(
            cg::AffineTransform::concat(cg::AffineTransform::makeTranslation(
                                            -(subBounds.origin.x + anchor.x * subBounds.size.width),
                                            -(subBounds.origin.y + anchor.y * subBounds.size.height)),
                                        sub->affineTransform()),
            cg::AffineTransform::makeTranslation(position.x, position.y));
        const cg::Rect r = inner->standardized();
        const cg::Point corners[4] = {{r.origin.x, r.origin.y},
                                      {r.origin.x + r.size.width, r.origin.y},
                                      {r.origin.x, r.origin.y + r.size.height},
                                      {r.origin.x + r.size.width, r.origin.y + r.size.height}};
        cg::Float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (int i = 0; i < 4; ++i) {
            const cg::Point p = toParent.apply(corners[i]);
            x0 = i == 0 ? p.x : std::min(x0, p.x);
            x1 = i == 0 ? p.x : std::max(x1, p.x);
            y0 = i == 0 ? p.y : std::min(y0, p.y);
            y1 = i == 0 ? p.y : std::max(y1, p.y);
        }
        bounds = bounds.unionWith(cg::Rect::make(x0, y0, x1 - x0, y1 - y0));
    }
    if (!bounds.isNull() && !(std::isfinite(bounds.origin.x) && std::isfinite(bounds.origin.y) &&
                              std::isfinite(bounds.size.width) && std::isfinite(bounds.size.height)))
        return std::nullopt;
    return bounds;
}

// `alpha`: the opacity that faded ancestors outside any group pass on (1 inside a group).
void draw(const Layer& layer, cg::Context& context, int depth, cg::Float alpha) {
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
    // A fading layer is drawn as one group, or, without group opacity, passes its opacity on so that
    // it and each sublayer are faded on their own.
    const bool group = layer.opacity() < 1 && layer.allowsGroupOpacity();
    if (layer.opacity() < 1) {
        alpha *= layer.opacity();
        context.setAlpha(alpha);
    }
    if (group) {
        alpha = 1;
        // A group kept to where the layer paints costs that area, not the whole image.
        if (const auto where = drawnBounds(layer, depth))
            context.beginTransparencyLayerWithRect(*where);
        else
            context.beginTransparencyLayer();
    }
    if (castsShadow(layer)) drawShadow(layer, context);
    if (paintsBackground(layer)) {
        context.setFillColor(*layer.backgroundColor());
        if (layer.cornerRadius() > 0)
            context.fillPath(backgroundPath(bounds, layer.cornerRadius()));
        else
            context.fillRect(bounds);
    }
    const bool clips = layer.masksToBounds();
    if (clips) {
        context.saveGState();
        context.clipToPath(backgroundPath(bounds, layer.cornerRadius()));
    }
    if (const auto where = contentsRect(layer)) context.drawImage(*layer.contents(), *where);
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
    for (const Layer* sub : sublayers) draw(*sub, context, depth + 1, alpha);
    if (clips) context.restoreGState();
    if (paintsBorder(layer)) drawBorder(layer, context);
    if (group) context.endTransparencyLayer();
    context.restoreGState();
}

}  // namespace

void Renderer::drawLayer(const Layer& layer, cg::Context& context) {
    draw(layer, context, 0, 1);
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
