#pragma once
// A drawing context in the platform's manner: a current transform (user space to device space), a
// graphics state that save/restore keep on a stack, and operations that paint paths and text with it.
// The cairo renderer draws into one; tests use a recording one (platform/ui).
#include <string_view>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Layer.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/ShapeLayer.hpp"

namespace cg {

class Context {
  public:
    virtual ~Context() = default;

    // The graphics state: transform, colours, line settings and alpha.
    virtual void saveGState() = 0;
    virtual void restoreGState() = 0;  // without a matching save: nothing

    // Puts `transform` before the current one: user-space points go through it first.
    virtual void concatCTM(const AffineTransform& transform) = 0;
    virtual AffineTransform getCTM() const = 0;

    // Multiplies everything painted afterwards (0 transparent … 1 opaque).
    virtual void setAlpha(Float alpha) = 0;
    virtual void setFillColor(const ca::Color& color) = 0;
    virtual void setStrokeColor(const ca::Color& color) = 0;
    virtual void setLineWidth(Float width) = 0;
    virtual void setLineJoin(ca::LineJoin join) = 0;
    virtual void setMiterLimit(Float limit) = 0;
    // Dash and gap lengths in turn, starting `phase` into the pattern; empty: solid.
    virtual void setLineDash(Float phase, const std::vector<Float>& lengths) = 0;

    // Paints what follows, up to the matching end, into a layer of its own that is then composited with
    // the alpha in effect at the begin (group opacity). Inside, alpha starts at 1. Each begin saves the
    // graphics state and its end restores it.
    virtual void beginTransparencyLayer() = 0;
    // The same for a layer known to paint only inside `rect` (user space; a null rect: nothing at all):
    // a context may then keep the layer to that area. What is painted is the same either way.
    virtual void beginTransparencyLayerWithRect(const Rect& rect);
    virtual void endTransparencyLayer() = 0;  // without a matching begin: nothing

    virtual void fillPath(const Path& path, FillRule rule = FillRule::nonZero) = 0;
    virtual void strokePath(const Path& path) = 0;
    void fillRect(const Rect& rect);
    // Narrows the clip (part of the graphics state) to the inside of `path` (non-zero rule): nothing is
    // painted outside it until the state is restored. A context that does not paint may ignore it.
    virtual void clipToPath(const Path& /*path*/) {}

    // The whole image stretched over `rect` (user space), at the alpha in effect. An empty image or a
    // rect without area draws nothing.
    virtual void drawImage(const Image& image, const Rect& rect) = 0;
    // Paints `rect` in the fill colour where the image is opaque: the image's alpha, stretched over the
    // rect, is the mask (a picture recoloured, its shape kept).
    virtual void fillImageMask(const Image& image, const Rect& rect) = 0;

    // One line of UTF-8 text in the fill colour, its line box's top left corner at `origin`.
    virtual void showText(std::string_view text, Point origin, std::string_view fontName,
                          Float pointSize) = 0;
};

}  // namespace cg

namespace ca {

// A layer whose content is drawn by code (a view's drawRect) implements this; a renderer calls it after
// painting the layer's background and before its sublayers, with the context in the layer's own
// coordinates (its bounds).
class ContentDrawing {
  public:
    virtual ~ContentDrawing() = default;
    virtual void drawContent(cg::Context& context) const = 0;
};

}  // namespace ca
