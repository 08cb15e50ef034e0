/*
 * Builds a WyvoNavigation for the controller, limited to landmarks in the "Units" layer, and turns
 * the route into numbered steps. For each step it prints the direction, text and pixel distance,
 * and the distance in metres when the step's map has a scale. It then lists the shapes and icons
 * seen from that step, named after destinations, amenities or path types where the venue has them.
 */
#include "examples/host/PrintInstructions.hpp"

#include <cmath>
#include <string>

#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/Number.hpp"

namespace wyvo::host {

namespace {

// Passed to setAngleThreshold before the instructions are created.
constexpr double kTurnThreshold = 50;  // what the AR layer sets

// Metres per map pixel of the map the step's point lies on; 0 when unknown.
double metresPerPixel(const WyvoInstruction& step, const WyvoActiveVenuePtr& venue) {
    // Uses the decision point, else the completion point, else the origin. Millimetres per pixel
    // divided by 1000 gives metres per pixel: at 25 mm/px, 0.025, so a 400 px step prints 10.0 m.
    // The caller omits the metres column when this returns 0.
    const WyvoWaypointPtr& point = step.decisionPoint     ? step.decisionPoint
                                   : step.completionPoint ? step.completionPoint
                                                          : step.originPoint;
    if (!venue || !point || !point->mapId) return 0;
    const auto map = venue->maps.getById(*point->mapId);
    return map && map->mmPerPixel ? *map->mmPerPixel / 1000.0 : 0;
}

// What a visitor would call the landmark: the destination the shape stands for, else the shape's
// name, else its layer.
std::string shapeName(const WyvoSurroundingShape& item, WyvoController& controller) {
    // Returns the first destination with a non-empty name. Only then does it fall back to the
    // shape's own name, and finally to the layer name.
    for (const auto& destination : controller.getDestinationsFromShape(item.shape))
        if (destination && destination->name && !destination->name->empty()) return *destination->name;
    if (item.shape && !item.shape->name().empty()) return item.shape->name();
    return item.layerName;
}

// The amenity or path type the icon shows.
std::string iconName(const WyvoSurroundingIcon& item, const WyvoActiveVenuePtr& venue) {
    // The icon's type ids are strings converted to integers. Amenity types are tried before path
    // types, and "icon" is the fallback.
    if (venue && item.icon) {
        if (!item.icon->amenityTypeId.empty())
            if (auto amenity = venue->amenities.getById(ns::longLongValue(item.icon->amenityTypeId)))
                return amenity->name;
        if (!item.icon->pathTypeId.empty())
            if (auto type = venue->pathTypes.getById(ns::longLongValue(item.icon->pathTypeId)))
                return type->name;
    }
    return "icon";
}

// The magnitude is printed with its side: −35 prints "35 deg left", 35 prints "right", and exactly
// 0 prints "ahead".
void printLandmark(std::FILE* out, const std::string& name, const WyvoSurroundingItem& item) {
    const double angle = item.angle;
    std::fprintf(out, "          sees %-28s %4.0f px, %3.0f deg %s\n", ("\"" + name + "\"").c_str(),
                 static_cast<double>(item.distance), std::fabs(angle),
                 angle < 0   ? "left"
                 : angle > 0 ? "right"
                             : "ahead");
}

}  // namespace

void printInstructions(const WyvoRoute& route, const WyvoControllerRef& controller, std::FILE* out) {
    auto navigation =
        WyvoNavigation::initWithController(controller, ns::Dict{{"layersOfInterest", ns::Array{"Units"}},
                                                                {"visualRange", 50},
                                                                {"visualLimitLeft", 30},
                                                                {"visualLimitRight", 30}});
    navigation->setAngleThreshold(kTurnThreshold);
    const auto steps = navigation->createInstructionsFromPaths(route);
    if (steps.empty()) {
        std::fprintf(out, "    (no instructions)\n");
        return;
    }
    const WyvoActiveVenuePtr venue = controller ? controller->activeVenue() : nullptr;
    int number = 1;
    for (const auto& step : steps) {
        const double scale = metresPerPixel(*step, venue);
        std::fprintf(out, "    %2d. %-7s %-40s %6.0f px", number++, step->direction.c_str(),
                     step->text.c_str(), static_cast<double>(step->pixelDistance));
        if (scale > 0) std::fprintf(out, "  %6.1f m", step->pixelDistance * scale);
        std::fprintf(out, "\n");
        // Landmark names come from the controller's destinations, so landmarks are skipped when
        // there is no controller.
        if (!step->surroundingElements || !controller) continue;
        for (const auto& shape : step->surroundingElements->shapes)
            if (shape) printLandmark(out, shapeName(*shape, *controller), *shape);
        for (const auto& icon : step->surroundingElements->icons)
            if (icon) printLandmark(out, iconName(*icon, venue), *icon);
    }
}

}  // namespace wyvo::host
