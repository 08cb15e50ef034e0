#pragma once
// The current drawing context of the UI layer: drawing code (a view's drawRect) paints into the context
// on top of the stack, which whoever asks for the drawing (a renderer, a test) pushes first. Main thread.
#include <optional>

#include "platform/graphics/Context.hpp"
#include "platform/graphics/Layer.hpp"
#include "platform/ui/Color.hpp"

namespace ui {

// The innermost pushed context, or null when none is pushed.
cg::Context* UIGraphicsGetCurrentContext();
void UIGraphicsPushContext(cg::Context& context);
// Removes the innermost context; nothing when none is pushed.
void UIGraphicsPopContext();

// Pushes a context for the lifetime of the scope.
class GraphicsContextScope {
  public:
    explicit GraphicsContextScope(cg::Context& context) { UIGraphicsPushContext(context); }
    ~GraphicsContextScope() { UIGraphicsPopContext(); }
    GraphicsContextScope(const GraphicsContextScope&) = delete;
    GraphicsContextScope& operator=(const GraphicsContextScope&) = delete;
};

// The UI colour as layers and contexts hold it, and back.
ca::Color layerColor(const Color& color);
std::optional<ca::Color> layerColor(const std::optional<Color>& color);  // none stays none
Color colorFromLayer(const ca::Color& color);

}  // namespace ui
