#include "examples/host/PrintInstructions.hpp"

#include "map-engine/controller/WyvoNavigation.hpp"

namespace wyvo::host {

namespace {

constexpr double kTurnThreshold = 50;  // what the AR layer sets

// Metres per map pixel of the map the step's point lies on; 0 when unknown.
double metresPerPixel(const WyvoInstruction& step, const WyvoActiveVenuePtr& venue) {
    const WyvoWaypointPtr& point = step.decisionPoint     ? step.decisionPoint
                                   : step.completionPoint ? step.completionPoint
                                                          : step.originPoint;
    if (!venue || !point || !point->mapId) return 0;
    const auto map = venue->maps.getById(*point->mapId);
    return map && map->mmPerPixel ? *map->mmPerPixel / 1000.0 : 0;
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
    }
}

}  // namespace wyvo::host
