// Fuzz target: SVG path data ("d" attributes) read into an outline and its segments.
#include <cstddef>
#include <cstdint>
#include <string>

#include "map-engine/rendering/Path.hpp"
#include "platform/foundation/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;  // bad input is logged; keep the run's output readable
    std::string text(reinterpret_cast<const char*>(data), size);

    wyvo::Path shape({}, "path", "SVGIcon", {}, nullptr, text, false);
    shape.setTransformationMatrix(cg::AffineTransform::makeRotation(0.5).scale(2, 3));
    shape.createShape();
    const cg::Rect frame = shape.pathFrame;
    (void)frame.isNull();
    for (const wyvo::Segment& s : shape.getSegments()) (void)(s.start == s.end);
    (void)shape.isWithinBounds(cg::Rect::make(0, 0, 100, 100));
    if (shape.bezierPath) (void)shape.bezierPath->contains({1, 1}, cg::FillRule::evenOdd);
    return 0;
}
