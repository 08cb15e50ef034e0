#pragma once
// Draws layer trees: each layer placed by its position, anchor point, transform and bounds origin,
// skipped when hidden or fully transparent, its opacity applied to it and its sublayers as a group (or
// to each on its own without group opacity); then its shadow (roughly: the background's outline moved
// by the offset, softened over the radius), its background colour over its bounds (corners rounded by
// the corner radius), its contents picture (placed by gravity and scale), a shape layer's path (filled by
// its rule, then stroked with its width, join, miter limit, dash pattern and stroke end), the content a
// view draws (ca::ContentDrawing), and its sublayers back to front (by z position, then order). Only the
// 2-D part of a layer's transform is used. The model values are drawn; animations play no part.
#include <optional>

#include "platform/graphics/Context.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Layer.hpp"

namespace ca {

class Renderer {
  public:
    // Layer trees deeper than this are cut off there (with a log line).
    static constexpr int kMaximumDepth = 1024;

    // Draws the layer and its sublayers into the context, whose current space is the layer's
    // superlayer's space.
    static void drawLayer(const Layer& layer, cg::Context& context);

    // An image of `region` (in the layer's superlayer's space) with every length multiplied by `scale`:
    // ceil(width × scale) by ceil(height × scale) pixels, filled with `background` first when given. A
    // region or scale that gives no pixels, or more than cg::Image allows, gives an empty image.
    static cg::Image renderImage(const Layer& layer, const cg::Rect& region, double scale = 1,
                                 std::optional<Color> background = std::nullopt);
};

}  // namespace ca
