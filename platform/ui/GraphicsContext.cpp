/*
 * Keeps a per-thread stack of context pointers behind the current-context functions. Also converts
 * UI colours to and from the layer colour type, component by component. Colours coming back from
 * layers are clamped by Color::fromRGBA.
 */
#include "platform/ui/GraphicsContext.hpp"

#include <vector>

namespace ui {

namespace {

std::vector<cg::Context*>& stack() {
    // The stack does not own the contexts. A pushed context must outlive its entry, as it does
    // inside a GraphicsContextScope.
    thread_local std::vector<cg::Context*> contexts;
    return contexts;
}

}  // namespace

cg::Context* UIGraphicsGetCurrentContext() {
    return stack().empty() ? nullptr : stack().back();
}

void UIGraphicsPushContext(cg::Context& context) {
    stack().push_back(&context);
}

void UIGraphicsPopContext() {
    if (!stack().empty()) stack().pop_back();
}

ca::Color layerColor(const Color& color) {
    return ca::Color::make(color.red(), color.green(), color.blue(), color.alpha());
}

std::optional<ca::Color> layerColor(const std::optional<Color>& color) {
    if (!color) return std::nullopt;
    return layerColor(*color);
}

Color colorFromLayer(const ca::Color& color) {
    return Color::fromRGBA(color.red, color.green, color.blue, color.alpha);
}

}  // namespace ui
