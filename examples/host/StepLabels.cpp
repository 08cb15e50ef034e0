/*
 * Routes between two destinations and has a WyvoNavigation object draw the route with its step
 * labels. It prints those labels from the controller's moving objects, writes each leg's floor,
 * and probes the navigation's off-route test with the user's marker moved onto the route and then
 * beside it. The marker's map and position are saved and put back around the probe. The route is
 * cleared at the end, so later jobs start on a map without it.
 */
#include "examples/host/StepLabels.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/Label.hpp"

namespace wyvo::host {

bool writeStepLabelPNGs(WyvoController& controller, const WyvoDestinationPtr& from, const WyvoDestinationPtr& to,
                        const std::string& outDir, const WriteFloorPNG& writeFloor) {
    const auto venue = controller.activeVenue();
    if (!venue || !from || !to || from->waypoints.empty() || to->waypoints.empty()) {
        std::fprintf(stderr, "step labels: two destinations with waypoints of a loaded venue are needed\n");
        return false;
    }
    const WyvoRoute route = controller.wayfindBetweenWaypoint(from->waypoints.front(), to->waypoints.front(), 100,
                                                              std::vector<std::string>{"Walls", "Units"});
    if (route.empty()) {
        std::fprintf(stderr, "step labels: no route between the destinations\n");
        return false;
    }
    // shared_from_this needs the controller to be owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    const auto navigation = WyvoNavigation::initWithController(controller.shared_from_this(), ns::Dict{});
    auto routeStyle = std::make_shared<WyvoStyle>();
    routeStyle->setStrokeColor(ui::Color::fromRGBA(0.16, 0.38, 0.85));
    routeStyle->setLineWidth(5);
    auto labelStyle = std::make_shared<WyvoStyle>();
    labelStyle->setFillColor(ui::Color::fromRGBA(0.75, 0.1, 0.1));
    controller.clearWayfindingPath();
    navigation->drawPathWithInstructions(route, routeStyle, labelStyle, std::nullopt);
    ns::RunLoop::main().runUntilIdle();

    std::printf("Route with step labels \"%s\" -> \"%s\":\n", from->name.value_or("?").c_str(),
                to->name.value_or("?").c_str());
    // Step labels are found as moving objects on the navigation's label layer; one whose custom
    // view is not a ui::Label prints as "?".
    for (const auto& object : controller.movingObjectsArray()) {
        if (object->layerName() != WyvoNavigation::kStepLabelLayerName) continue;
        const auto label = std::dynamic_pointer_cast<ui::Label>(object->customView());
        std::printf("  map %lld (%.0f, %.0f): \"%s\"\n", static_cast<long long>(object->mapId()),
                    object->position().x, object->position().y, label ? label->text().c_str() : "?");
    }

    bool ok = true;
    for (const auto& leg : route) {
        const auto map = venue->maps.getById(leg->mapId);
        // The && chain stops writing once a floor fails or a map is missing, yet the probe below
        // still runs.
        ok = ok && map && writeFloor(map, outDir + "/route-labels-" + std::to_string(leg->mapId) + ".png");
    }

    // The user at the route's start, then 5 m to the side of its first stretch.
    const float metre = navigation->getPixelsFromMillimeters(1000);
    const auto& points = route.front()->mapPoints;
    const auto& start = points.front();
    // A unit vector at right angles to the first stretch: (0, 0) to (30, 40) has length 50 and
    // gives side (-0.8, 0.6); with one point or a zero-length stretch it stays (0, 1).
    cg::Point side{0, 1};
    if (points.size() > 1) {
        const double dx = points[1].x - start.x, dy = points[1].y - start.y, length = std::hypot(dx, dy);
        if (length > 0) side = {-dy / length, dx / length};
    }
    const auto& user = controller.userLocation();
    // The real marker is saved so that the probe leaves the user where it was.
    const std::int64_t keptMap = user->mapId();
    const cg::Point keptPosition = user->position();
    user->setMapId(route.front()->mapId);
    user->setPosition({start.x, start.y});
    // 2000 is the threshold printed below as 2 m.
    const bool onStart = navigation->hasUserVeeredOffRoute(route, 2000);
    // Five metres along side: with metre = 10 px, the marker sits 50 px from the start.
    user->setPosition({start.x + 5 * metre * side.x, start.y + 5 * metre * side.y});
    const bool beside = navigation->hasUserVeeredOffRoute(route, 2000);
    user->setMapId(keptMap);
    user->setPosition(keptPosition);
    std::printf("  1 m = %.1f px (1 inch = %.2f px); off the route (2 m) at its start: %s, 5 m beside it: %s\n",
                metre, navigation->getPixelsFromInches(1), onStart ? "yes" : "no", beside ? "yes" : "no");
    controller.clearWayfindingPath();
    ns::RunLoop::main().runUntilIdle();
    return ok;
}

}  // namespace wyvo::host
