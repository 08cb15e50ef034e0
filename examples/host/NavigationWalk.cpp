/*
 * Chooses a ground-floor shop and a top-floor destination, shows the ground floor and places the
 * user at the shop. It asks a WyvoNavigationManager for the route and its instructions, collecting
 * each reported instruction through a callback. It then computes the map-point legs of a route
 * from the user's nearest waypoint to the target and moves the marker along them in short pushes.
 * After each push it asks the manager to update the instruction, and it writes the canvas at step
 * 0 and again when step 1 is first reached.
 */
#include "examples/host/MainLoop.hpp"
#include "examples/host/NavigationWalk.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "ar/bridge/WyvoNavigationManager.hpp"
#include "examples/host/HostClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo::host {

namespace {

// Compared for exact equality with destination names when choosing the shop.
constexpr const char* kShopName = "Tidal Shoes";

// Renders only the controller's canvas layer at its frame and scale 1 over white, not a
// surrounding screen.
bool writeCanvas(const WyvoController& controller, const std::string& path) {
    const auto& canvas = controller.stage();
    const cg::Image image =
        ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
    std::string error;
    if (image.isEmpty() || !image.writePNG(path, &error)) {
        std::fprintf(stderr, "navigation: %s: %s\n", path.c_str(),
                     error.empty() ? "cannot be drawn" : error.c_str());
        return false;
    }
    std::printf("  %s\n", path.c_str());
    return true;
}

}  // namespace

bool walkRouteWithNavigationManager(const WyvoControllerRef& controller, const std::string& outDir) {
    const auto venue = controller ? controller->activeVenue() : nullptr;
    const auto building = venue ? venue->buildings.getDefault() : nullptr;
    if (!building) return true;
    // Only floors with a map count, and fewer than two count as nothing to do. After sorting, the
    // ground floor is the one with the lowest level and the top floor the one with the highest.
    std::vector<WyvoFloorPtr> floors;
    for (const auto& floor : building->floors.getAll())
        if (floor && floor->map) floors.push_back(floor);
    if (floors.size() < 2) return true;
    std::sort(floors.begin(), floors.end(), [](const auto& a, const auto& b) { return a->level < b->level; });
    const WyvoMapPtr ground = floors.front()->map, top = floors.back()->map;

    const HostClock clock;  // the walk's waits take no real time

    // A ground-floor shop (the sample venue's shoe shop, else the first), and the third destination of
    // the top floor (else the first).
    WyvoDestinationPtr shop, target;
    // Shop: the first ground-floor destination, replaced by any later one named kShopName. Target:
    // the first top-floor destination; ++onTop only runs once a target exists, so onTop reaches 2
    // at the third top-floor destination, which replaces it. Later matches leave it alone.
    int onTop = 0;
    for (const auto& d : venue->destinations.getAll()) {
        if (d->waypoints.empty() || !d->waypoints.front() || !d->waypoints.front()->mapId) continue;
        const std::int64_t mapId = *d->waypoints.front()->mapId;
        if (mapId == ground->id && (!shop || d->name == std::optional<std::string>(kShopName))) shop = d;
        if (mapId == top->id && (!target || ++onTop == 2)) target = d;
    }
    if (!shop || !target) return true;

    controller->clearWayfindingPath();
    bool shown = false;
    controller->showMap(ground, ns::Dict{}, [&](WyvoErrorPtr) { shown = true; });
    // Polls in 0.1 s drains, at most 100 times, for the show callback.
    for (int i = 0; i < 100 && !shown; ++i) drain(0.1);
    if (!shown) {
        std::fprintf(stderr, "navigation: the ground floor was not shown\n");
        return false;
    }
    controller->updateUserLocation(shop->waypoints.front()->point(), ground, std::nullopt, std::nullopt);
    drain(1);

    auto manager = std::make_shared<WyvoNavigationManager>(controller);
    std::vector<std::string> heard;
    // Empty reports are ignored. Each report is stored as "flag title: content" so it can be
    // printed as the walk reaches it.
    manager->onNavigationInstructionUpdated = [&](const std::optional<NavigationInstruction>& i) {
        if (i) heard.push_back(i->flag() + " " + i->title() + ": " + i->content());
    };
    manager->selectedDestination = target;
    const auto points = manager->getAndDrawNavPath(target->id, {0, 0});
    drain(6);  // the dashed lines grow in at most 5 s
    std::printf("Route manager: \"%s\" -> \"%s\": %zu AR points on the first leg, %zu steps\n",
                shop->name.value_or("?").c_str(), target->name.value_or("?").c_str(), points.size(),
                manager->navInstructions().size());
    for (const auto& i : manager->navInstructions())
        std::printf("  [%s] %s: %s\n", i.flag().c_str(), i.title().c_str(), i.content().c_str());
    // Missing floors or destinations returned true above, but a route without instructions counts
    // as a failure.
    if (manager->navInstructions().empty()) {
        std::fprintf(stderr, "navigation: no route\n");
        return false;
    }
    if (!writeCanvas(*controller, outDir + "/navigation-step-1.png")) return false;

    // The walk: the same route, a few pixels per push.
    const auto legs = controller->wayfindBetweenWaypoint(
        venue->getClosestWaypointToCoordinateOnMap(ground, controller->userLocation()->position()),
        target->waypoints.front(), 100, std::nullopt);
    // Index 0 of heard has already been printed on the "Walking the route" line, so the per-push
    // printing starts at 1.
    std::size_t printed = 1;  // the first report came with the list
    bool secondWritten = false;
    std::printf("Walking the route:\n  %s\n", heard.empty() ? "(nothing reported)" : heard.front().c_str());
    for (const auto& leg : legs) {
        // The map is looked up per leg, so the marker moves onto the upper floor's map when the
        // leg changes floor.
        const auto map = venue->maps.getById(leg->mapId);
        for (std::size_t p = 1; p < leg->mapPoints.size(); ++p) {
            const cg::Point a{leg->mapPoints[p - 1].x, leg->mapPoints[p - 1].y};
            const cg::Point b{leg->mapPoints[p].x, leg->mapPoints[p].y};
            // Each segment is split into pushes of at most 4 map pixels. Example: a 10 px segment
            // gives ceil(2.5) = 3 pushes at t = 1/3, 2/3 and 1. A zero-length segment still gets
            // one push. Because k starts at 1, the previous segment's end point is not repeated.
            const int pushes = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 4)));
            for (int k = 1; k <= pushes; ++k) {
                const double t = static_cast<double>(k) / pushes;
                controller->updateUserLocation({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, map,
                                               std::nullopt, std::nullopt);
                drain(0.5);
                // The instruction update runs after the location push has been drained, so the
                // manager sees the new position.
                manager->updateNavigationInstructionIfNeeded(controller->userLocation());
                drain(0.5);
                for (; printed < heard.size(); ++printed) std::printf("  %s\n", heard[printed].c_str());
                // Taken only once, the first time the step index becomes 1. The extra drain lets
                // the map's turn finish before the capture.
                if (!secondWritten && manager->navInstructionStep() == std::optional<std::size_t>(1)) {
                    drain(1.5);  // the map has turned
                    if (!writeCanvas(*controller, outDir + "/navigation-step-2.png")) return false;
                    secondWritten = true;
                }
            }
        }
    }
    // Compares the number of reports heard with the number of instructions listed.
    std::printf("  %zu of %zu steps reported\n", heard.size(), manager->navInstructions().size());
    manager->stopNavigation();
    drain(0.1);
    return true;
}

}  // namespace wyvo::host
