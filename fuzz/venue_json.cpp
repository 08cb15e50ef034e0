// Fuzz target: a venue bundle's venue.json. Every file it names reads as a tiny SVG map, so the whole
// document (buildings, maps, waypoints, connections, destinations, labels) is exercised; a route between
// the first and last waypoint runs over whatever graph was built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "corekit/WyvoVenueLoader.hpp"
#include "platform/foundation/Log.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ns::LogCapture quiet;  // bad items are logged and left out
    const std::string document(reinterpret_cast<const char*>(data), size);
    auto read = [](const std::string&) -> std::optional<std::string> {
        return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"/>");
    };
    const auto result = wyvo::WyvoVenueLoader::load(document, read, "/bundle");
    if (!result.venue) return 0;
    const auto waypoints = result.venue->getAllWaypoints();
    if (waypoints.size() >= 2) (void)result.venue->wayfind(waypoints.front(), waypoints.back(), 100);
    return 0;
}
