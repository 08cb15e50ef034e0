// Fuzz target: an icon SVG read into an icon template with a custom sheet, then restyled, pulsed and drawn.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parser = std::make_shared<wyvo::WyvoSVGParser>();
    const ns::Dict entry{{"layerName", "foreground"}, {"fill", "#00FF00"}, {"stroke-width", "2"}};
    // Both sheets restyle the "foreground" layer; each also adds one extra entry (a numeric width,
    // or a negative height given as text).
    parser->setCustomStyles(ns::Dict{{"amenityStyle", ns::Array{entry, ns::Dict{{"width", 48}}}},
                                     {"pathTypeStyle", ns::Array{entry, ns::Dict{{"height", "-1"}}}}});
    // The input size's parity picks the icon kind, so inputs reach both custom sheets.
    const auto icon = parser->parseIconWithSVG(text, size % 2 ? "amenity" : "pathType");
    if (!icon) return 0;

    ui::GraphicsContextRecorder recorder;
    // The icon is drawn as parsed, then restyled with a copy of the parser's defaults, animated
    // and reset. It is then drawn again, restyled with no style, stopped and cleaned up.
    icon->displayInContext(recorder);
    icon->drawIconWithStyle(parser->defaultStyles()->copy());
    icon->setIsAnimated(true, 1.5f);
    icon->resetIconStyle();
    icon->displayInContext(recorder);
    icon->drawIconWithStyle(nullptr);
    icon->setIsAnimated(false, 1.0f);
    icon->cleanUp();
    ns::RunLoop::main().runUntilIdle();  // the redraw requests
    return 0;
}
