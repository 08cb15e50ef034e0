#pragma once
// A small venue whose units name destinations and waypoints, for the layer and styling tests.
#include "ControllerTestSupport.hpp"

namespace wyvo::testing {

// Map 201: units A (data-unit 3, 99; waypoint 7), B (data-unit 999; waypoint 7), C (no lists).
// Map 202: units D (data-unit 999, the first), E (data-unit 3). Map 203 cannot be read.
// The venue knows destination 3 and waypoint 7 of map 201.
inline std::string styleMapSVG(const std::string& units) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\">\n<style type=\"text/css\">\n"
           ".Background{fill:#E9E6DF;}\n.Units{fill:#EAF0F6;stroke:#333333;stroke-width:2;}\n</style>\n"
           "<rect class=\"Background\" x=\"0\" y=\"0\" width=\"200\" height=\"100\"/>\n" +
           units + "</svg>\n";
}

inline WyvoActiveVenuePtr makeStyleVenue() {
    auto venue = std::make_shared<WyvoActiveVenue>();
    venue->id = 9;
    auto building = std::make_shared<WyvoBuilding>();
    building->id = 1;
    const std::string units201 =
        "<rect class=\"Units\" x=\"10\" y=\"10\" width=\"40\" height=\"30\" data-unit=\"3,99\" waypoint-unit=\"7\"/>\n"
        "<rect class=\"Units\" x=\"60\" y=\"10\" width=\"40\" height=\"30\" data-unit=\"999\" waypoint-unit=\"7\"/>\n"
        "<rect class=\"Units\" x=\"110\" y=\"10\" width=\"40\" height=\"30\"/>\n";
    const std::string units202 =
        "<rect class=\"Units\" x=\"10\" y=\"10\" width=\"40\" height=\"30\" data-unit=\"999\"/>\n"
        "<rect class=\"Units\" x=\"60\" y=\"10\" width=\"40\" height=\"30\" data-unit=\"3\"/>\n";
    addFloors(*venue, *building, 21,
              {makeMap(201, 200, 100, styleMapSVG(units201)), makeMap(202, 200, 100, styleMapSVG(units202)),
               makeMap(203, 100, 100, kBrokenSVG)});
    venue->maps.getById(201)->waypoints.add(std::make_shared<WyvoWaypoint>(7, 201, 30, 25));
    auto destination = std::make_shared<WyvoDestination>();
    destination->id = 3;
    destination->name = "Shop";
    venue->destinations.add(destination);
    venue->buildings.add(building);
    return venue;
}

}  // namespace wyvo::testing
