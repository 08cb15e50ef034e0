/*
 * Builds the two-floor venue drawn above from an inline JSON document and an in-memory file
 * reader, so route tests can load it with one call. kRouteVenue is the document, tinyFiles answers
 * the loader's file requests, and loadRouteVenue passes both to WyvoVenueLoader::load with
 * "/bundle" as the base.
 */
#pragma once
// A tiny two-floor venue drawn for route tests (1 px = 1 cm, so 100 px = 1 m).
//
//   map 1 (level 0)                         map 2 (level 1)
//
//   1 ----- 2 ----- 3 ----- 4 [elevator]    11 ------ 12 ------ 13 [elevator]
//   |[stairs]       |                       [stairs]
//   5 ------------- 6                                   9 (alone)
//
//   1 (0,0)  2 (100,0)  3 (200,0)  4 (300,0)  5 (0,100)  6 (200,100)  9 (500,500)
//   11 (0,0) 12 (150,0) 13 (300,0)
//   stairs 1 <-> 11 cost 2 m (needs accessibility 100), elevator 4 <-> 13 cost 5 m (anyone)
#include <string>

#include "corekit/WyvoVenueLoader.hpp"

namespace wyvo::test {

// Waypoints are [id, x, y] and paths are pairs of waypoint ids; mmPerPixel 10 gives the drawing's
// 1 px = 1 cm. Waypoint 9 is on no path, so nothing can reach it. A connection joins its listed
// waypoints by the given path type.
inline const char* kRouteVenue = R"({
  "id": 7, "name": "Route fixture",
  "pathTypes": [
    {"id": 1, "name": "Walkway"},
    {"id": 2, "name": "Stairs", "accessibility": 100, "cost": 2},
    {"id": 3, "name": "Elevator", "accessibility": 0, "cost": 5}
  ],
  "maps": [
    {"id": 1, "svg": "m.svg", "width": 600, "height": 600, "mmPerPixel": 10,
     "waypoints": [[1,0,0],[2,100,0],[3,200,0],[4,300,0],[5,0,100],[6,200,100],[9,500,500]],
     "paths": [[1,2],[2,3],[3,4],[1,5],[5,6],[6,3]]},
    {"id": 2, "svg": "m.svg", "width": 600, "height": 600, "mmPerPixel": 10,
     "waypoints": [[11,0,0],[12,150,0],[13,300,0]],
     "paths": [[11,12],[12,13]]}
  ],
  "buildings": [{"id": 10, "floors": [{"id": 100, "level": 0, "mapId": 1}, {"id": 101, "level": 1, "mapId": 2}]}],
  "connections": [{"pathTypeId": 2, "waypointIds": [1, 11]}, {"pathTypeId": 3, "waypointIds": [4, 13]}]
})";

// Only "m.svg" resolves, to an empty SVG whose 600 by 600 viewBox matches both maps' width and
// height; any other name comes back as nullopt.
inline WyvoVenueLoader::FileReader tinyFiles() {
    return [](const std::string& rel) -> std::optional<std::string> {
        if (rel == "m.svg") return std::string("<svg viewBox=\"0 0 600 600\"></svg>");
        return std::nullopt;
    };
}

// Keeps only the venue from the loader's result and drops the rest.
inline WyvoActiveVenuePtr loadRouteVenue() { return WyvoVenueLoader::load(kRouteVenue, tinyFiles(), "/bundle").venue; }

}  // namespace wyvo::test
