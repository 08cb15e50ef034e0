// Fuzz target: style JSON text given to a controller as a custom sheet, as a style configuration and as
// the venue's template merged with the sheet, on a small venue of one map that is then shown.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "corekit/WyvoCoreUtils.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace {

// A 100 by 60 map with a background and two unit rectangles; only the first carries data-unit="3",
// the same number as the destination id set below.
const char* const kMapSVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 60\">\n<style type=\"text/css\">\n"
    ".Background{fill:#E9E6DF;}\n.Units{fill:#EAF0F6;stroke:#333333;}\n</style>\n"
    "<rect class=\"Background\" x=\"0\" y=\"0\" width=\"100\" height=\"60\"/>\n"
    "<rect class=\"Units\" x=\"10\" y=\"10\" width=\"30\" height=\"20\" data-unit=\"3\"/>\n"
    "<rect class=\"Units\" x=\"50\" y=\"10\" width=\"30\" height=\"20\"/>\n</svg>\n";

// Builds one building with one floor whose map is map 1, sized like the SVG's view box, plus
// destination 3. It keeps the parsed template style as the venue's template data, left as a
// default value when the text is no JSON object.
wyvo::WyvoActiveVenuePtr makeVenue(const ns::Value& templateStyle) {
    auto venue = std::make_shared<wyvo::WyvoActiveVenue>();
    auto map = std::make_shared<wyvo::WyvoMap>();
    map->id = 1;
    map->width = 100;
    map->height = 60;
    map->svg = kMapSVG;
    venue->maps.add(map);
    auto floor = std::make_shared<wyvo::WyvoFloor>();
    floor->id = 1;
    floor->buildingId = 1;
    floor->map = map;
    auto building = std::make_shared<wyvo::WyvoBuilding>();
    building->id = 1;
    building->floors.add(floor);
    venue->buildings.add(building);
    auto destination = std::make_shared<wyvo::WyvoDestination>();
    destination->id = 3;
    venue->destinations.add(destination);
    venue->mapTemplateData = templateStyle;
    return venue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ns::Value templateStyle;
    // templateStyle is set only when the reader reports no error, so bad text leaves it empty and
    // skips the template merge below.
    wyvo::WyvoCoreUtils::parseJSONWithData(text, [&](const std::string& error, const ns::Dict& dictionary) {
        if (error.empty()) templateStyle = ns::Value(dictionary);
    });

    auto venue = makeVenue(templateStyle);
    auto canvas = wyvo::WyvoCanvas::create(cg::Rect::make(0, 0, 100, 100));
    auto controller = wyvo::WyvoController::initWithCanvas(canvas, venue);
    // The same text goes in as a custom sheet and as a style configuration.
    controller->useCustomStyleSheet(text);
    controller->loadJsonStyleConfiguration(text);
    if (const ns::Dict* sheet = templateStyle.asDict()) controller->applyTemplateStyleSheet(*sheet);
    // The outcome is ignored, because the callback only receives an error.
    controller->showMap(venue->maps.getById(1), [](wyvo::WyvoErrorPtr) {});
    // Running the main loop until idle lets work queued by showing the map finish before the style
    // is reset; the second run drains what the reset queues.
    ns::RunLoop::main().runUntilIdle();
    controller->resetMapStyle();
    ns::RunLoop::main().runUntilIdle();
    return 0;
}
