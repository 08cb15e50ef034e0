/*
 * Picks two destinations on the first and last maps of a venue and turns a route between them into
 * one PNG per leg. destinationsOnDifferentFloors chooses the pair by the x of each destination's
 * first waypoint, using firstMapOf to place it on a map. writeRoutePNGs routes, styles and draws
 * the route, then for each leg shows that leg's map, waits on the main loop until it is shown,
 * fits the whole map and renders the canvas. The first failing step ends the run with its reason
 * in the result.
 */
#include "examples/host/MainLoop.hpp"
#include "examples/host/RouteToPng.hpp"

#include <filesystem>

#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo::host {

namespace {

// The map of the destination's first waypoint (its route target); -1 when it has none.
std::int64_t firstMapOf(const WyvoDestination& destination) {
    // -1 covers no waypoints, a null first waypoint, and a first waypoint without a map id.
    if (destination.waypoints.empty() || !destination.waypoints.front() ||
        !destination.waypoints.front()->mapId)
        return -1;
    return *destination.waypoints.front()->mapId;
}

}  // namespace

std::pair<WyvoDestinationPtr, WyvoDestinationPtr> destinationsOnDifferentFloors(
    const WyvoActiveVenue& venue) {
    const auto maps = venue.maps.getAll();
    if (maps.empty()) return {};
    const std::int64_t first = maps.front()->id, last = maps.back()->id;
    // An empty venue, or one whose first and last maps share an id, has no two floors to join, so
    // both pointers come back null.
    if (first == last) return {};
    // East on the first map, west on the last: the route then walks the length of the floors.
    WyvoDestinationPtr from, to;
    // Only called for destinations whose first map matched an end map, which implies a non-null
    // first waypoint.
    auto east = [](const WyvoDestinationPtr& d) { return d->waypoints.front()->x(); };
    for (const auto& d : venue.destinations.getAll()) {
        const std::int64_t map = firstMapOf(*d);
        // Strict comparisons keep the first-seen destination on a tie; first-map destinations at x
        // 40 and 90 give from = the one at 90.
        if (map == first && (!from || east(d) > east(from))) from = d;
        if (map == last && (!to || east(d) < east(to))) to = d;
    }
    if (!from || !to) return {};
    return {from, to};
}

RouteToPngResult writeRoutePNGs(WyvoController& controller, const WyvoDestinationPtr& from,
                                const WyvoDestinationPtr& to, const std::string& outDir,
                                std::int64_t accessibility) {
    RouteToPngResult result;
    const auto venue = controller.activeVenue();
    if (!venue || !from || !to || from->waypoints.empty() || to->waypoints.empty()) {
        result.error = "two destinations with waypoints of a loaded venue are needed";
        return result;
    }
    const WyvoRoute route =
        controller.wayfindBetweenWaypoint(from->waypoints.front(), to->waypoints.front(), accessibility,
                                          std::vector<std::string>{"Walls", "Units"});
    if (route.empty()) {
        result.error = "no route between the destinations";
        return result;
    }
    // The template's route stroke and width, with no fill: the sample template's fill "#00000000" reads
    // as opaque black (colours are six hexadecimal digits), which would fill the route's outline.
    auto style = std::make_shared<WyvoStyle>();
    style->setStrokeColor(ui::Color::fromRGBA(0.894, 0.341, 0.180));
    style->setLineWidth(6);
    // The template overrides the default stroke only with a colour the hex parser accepts, and the
    // width only when it is positive; the fill is not set here.
    if (venue->mapTemplateData.isDict()) {
        const ns::Value& pathStyle = venue->mapTemplateData.asDict()->get("pathStyle");
        if (pathStyle.isDict()) {
            if (auto stroke =
                    WyvoRenderingKitUtils::colorWithHexString(pathStyle.asDict()->getString("stroke")))
                style->setStrokeColor(stroke);
            if (pathStyle.asDict()->get("strokeWidth").doubleValue() > 0)
                style->setLineWidth(static_cast<float>(pathStyle.asDict()->get("strokeWidth").doubleValue()));
        }
    }
    // Clearing first keeps an earlier drawn route off these PNGs.
    controller.clearWayfindingPath();
    controller.drawWayfindingPaths(route, style);
    ns::RunLoop::main().runUntilIdle();

    std::error_code ec;
    // The error_code overload keeps a failure to create the folder from throwing; the run goes on
    // to the writes.
    std::filesystem::create_directories(outDir, ec);
    for (const auto& leg : route) {
        const auto map = venue->maps.getById(leg->mapId);
        if (!map) {
            result.error =
                "the route crosses map " + std::to_string(leg->mapId) + ", which the venue does not have";
            return result;
        }
        bool shown = false;
        WyvoErrorPtr failure;
        // The callback records the error and sets shown, which the main-loop wait below watches.
        controller.showMap(map, ns::Dict{}, [&](WyvoErrorPtr error) {
            failure = error;
            shown = true;
        });
        if (!runMainLoopUntil(shown, 30) || failure) {
            result.error =
                "map " + std::to_string(map->id) + ": " + (failure ? failure->text() : "not shown in time");
            return result;
        }
        // The whole map, in map pixels, is fitted into view; the render below is at scale 1 on
        // white.
        controller.fitBoundsInView(cg::Rect::make(0, 0, map->width, map->height));
        ns::RunLoop::main().runUntilIdle();
        const auto& canvas = controller.stage();
        const cg::Image image =
            ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
        const std::string path = outDir + "/route-" + std::to_string(map->id) + ".png";
        std::string error;
        if (image.isEmpty() || !image.writePNG(path, &error)) {
            result.error = path + ": " + (error.empty() ? "the canvas cannot be drawn" : error);
            return result;
        }
        result.files.push_back(path);
    }
    result.legs = route.size();
    // The last leg's mmDistance is taken as the route's total, so it counts along all legs; 84500
    // gives 84.5.
    result.metres = route.back()->mmDistance / 1000.0f;
    result.ok = true;
    return result;
}

}  // namespace wyvo::host
