// Fuzz target: style-sheet text read into class styles, merged with a custom sheet and turned into the
// styles of map and icon shapes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "map-engine/rendering/Polygon.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<ns::Dict> styles = wyvo::WyvoSVGParser::stringToDictionary(text);
    if (!styles) return 0;

    // The first class name also serves as a custom sheet's layer name.
    const std::string first = styles->empty() ? std::string("units") : styles->begin()->first;
    const ns::Dict entry{{"layerName", first}, {"fill", "#FF0000"}, {"strokeWidth", 4}};
    const ns::Dict custom{{"mapStyle", ns::Array{entry}},
                          {"amenityStyle", ns::Array{entry, ns::Dict{{"width", text}}}}};

    ns::Dict map = *styles;
    wyvo::WyvoSVGParser::mergeCustomMapStyles(map, custom);
    for (const auto& [className, rule] : map) {
        wyvo::Polygon shape({}, "polygon", className, {}, nullptr, {{"0", "0"}, {"10", "0"}, {"10", "10"}},
                            true);
        shape.createShape();
        shape.createSVGStyleFrom(map);
        shape.resetShapeStyle();
        if (const ns::Dict* properties = rule.asDict())
            (void)wyvo::Shape::makeStyleFrom(*properties, true, "", nullptr);
    }

    ns::Dict icon = *styles;
    wyvo::WyvoIconStyle defaults;
    wyvo::WyvoSVGParser::mergeCustomIconStyles(icon, defaults, custom, "amenity");
    ns::Dict allStyles;
    for (const std::string& cls : {first, std::string("foreground"), std::string()})
        (void)wyvo::WyvoSVGParser::deriveIconElementStyle(cls, icon, defaults, allStyles);
    return 0;
}
