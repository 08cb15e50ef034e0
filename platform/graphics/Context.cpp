/*
 * fillRect fills its rectangle as a path; beginTransparencyLayerWithRect ignores the rect and
 * opens an ordinary layer.
 */
#include "platform/graphics/Context.hpp"

namespace cg {

void Context::fillRect(const Rect& rect) {
    Path path;
    path.addRect(rect);
    fillPath(path);
}

void Context::beginTransparencyLayerWithRect(const Rect& /*rect*/) {
    beginTransparencyLayer();
}

}  // namespace cg
