/*
 * Draws a best route with its alternatives, picks a point on the first alternative away from every
 * other route, taps it on the engine's canvas and reports which route the tap selected. spotOn
 * samples the alternative's legs against the Bézier strokes of the other routes. chooseRouteByTap
 * requests the routes, waits on the main loop for their callback, draws them and writes the floor
 * to be tapped. It then swaps in a TapListener as the engine's delegate, and adds notification
 * observers, only for the tap, and writes the floors of the best and first alternative routes
 * last.
 */
#include "examples/host/MainLoop.hpp"
#include "examples/host/RouteChoiceByTap.hpp"

#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/StrokedOutline.hpp"
#include "platform/ui/GestureDriver.hpp"

namespace wyvo::host {

namespace {

// Hears the tap while it borrows the engine's delegate.
struct TapListener : WyvoDelegate {
    // Stays false unless the engine calls the tap callback while this listener is the delegate;
    // element and point then hold that tap.
    bool heard = false;
    WyvoTapElement element;
    cg::Point point;
    void canvasDetectedTapOnElement(WyvoCanvas&, const WyvoTapElement& e, cg::Point p) override {
        heard = true;
        element = e;
        point = p;
    }
};

struct TapSpot {
    WyvoMapPtr map;
    cg::Point point;
};

// A point on the alternative at least `clearance` map pixels from every other drawn route on its map.
std::optional<TapSpot> spotOn(const WyvoRoute& alternative, const std::vector<WyvoRoute>& others,
                              WyvoController& controller, double clearance) {
    const auto venue = controller.activeVenue();
    for (const auto& leg : alternative) {
        if (!leg || leg->points.size() < 2) continue;
        const auto map = venue->maps.getById(leg->mapId);
        if (!map) continue;
        // Only legs of other routes on this leg's map can crowd the tap point; a leg for which the
        // controller gives no Bézier path is left out.
        std::vector<cg::Path> near;
        for (const auto& route : others)
            for (const auto& other : route)
                if (other && other->mapId == leg->mapId)
                    if (auto path = controller.getBezierPathFromPathPerFloor(other)) near.push_back(*path);
        // Walks each segment in steps of a tenth from 0.1: for a = (0, 0) and b = (100, 0) the
        // first candidate is (10, 0), then (20, 0) and so on, and the first clear candidate wins.
        for (std::size_t i = 1; i < leg->points.size(); ++i) {
            const auto& a = *leg->points[i - 1];
            const auto& b = *leg->points[i];
            for (double t = 0.1; t < 1; t += 0.1) {
                const cg::Point p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                bool clear = true;
                // A candidate is clear only if every nearby stroke is more than `clearance` away;
                // with no other route on this map, near is empty and the first candidate is
                // returned.
                for (const auto& path : near) clear = clear && cg::distanceToStroke(path, p) > clearance;
                if (clear) return TapSpot{map, p};
            }
        }
    }
    // Reached when every candidate on every leg lies within `clearance` of some other route.
    return std::nullopt;
}

}  // namespace

bool chooseRouteByTap(Wyvo& engine, const WyvoDestinationPtr& from, const WyvoDestinationPtr& to,
                      const std::string& outDir, const FloorWriter& writeFloor) {
    const auto controller = engine.controller();
    // Only the first waypoint of each destination is routed between, so each destination needs at
    // least one.
    if (!controller || !from || !to || from->waypoints.empty() || to->waypoints.empty()) {
        std::fprintf(stderr, "route choice: two destinations with waypoints of a loaded venue are needed\n");
        return false;
    }
    bool found = false;
    WyvoRoute best;
    std::vector<WyvoRoute> alternatives;
    controller->wayfindWithAlternativePathsBetweenWaypoint(
        from->waypoints.front(), to->waypoints.front(), ns::Dict{{"maxAlternatives", 2}}, 100,
        std::vector<std::string>{"Walls", "Units"},
        [&](std::optional<WyvoRoute> route, std::optional<std::vector<WyvoRoute>> others) {
            if (route) best = std::move(*route);
            if (others) alternatives = std::move(*others);
            found = true;
        });
    // A false from the wait or an empty best route both end the job as failed.
    if (!runMainLoopUntil(found, 30) || best.empty()) {
        std::fprintf(stderr, "route choice: no route found\n");
        return false;
    }
    std::printf("Route choice \"%s\" -> \"%s\": the best route and %zu alternatives\n",
                from->name.value_or("?").c_str(), to->name.value_or("?").c_str(), alternatives.size());
    // A route without alternatives is not a failure: there is simply no choice to make.
    if (alternatives.empty()) {
        std::printf("  no alternative to choose\n");
        return true;
    }

    auto optimalStyle = std::make_shared<WyvoStyle>();
    optimalStyle->setStrokeColor(ui::Color::fromRGBA(0.85, 0.1, 0.1));
    optimalStyle->setFillColor(ui::Color::clear());
    optimalStyle->setLineWidth(6);
    auto alternativeStyle = std::make_shared<WyvoStyle>();
    alternativeStyle->setStrokeColor(ui::Color::fromRGBA(0.55, 0.55, 0.6));
    alternativeStyle->setFillColor(ui::Color::clear());
    alternativeStyle->setLineWidth(6);
    controller->drawWayfindingPaths(best, optimalStyle, alternatives, alternativeStyle);
    // Lets the main loop carry out the drawing, so the strokes are on the canvas before the PNGs
    // and the tap.
    ns::RunLoop::main().runUntilIdle();

    // Where the finger goes: on the first alternative, clear of the others and of the best route.
    std::vector<WyvoRoute> others{best};
    // The first alternative is the tap target, so it is left out; with two alternatives, others =
    // {best, alternatives[1]}.
    others.insert(others.end(), alternatives.begin() + 1, alternatives.end());
    const auto spot = spotOn(alternatives.front(), others, *controller, 12);
    if (!spot) {
        std::printf("  the alternative never leaves the other routes: nothing to tap\n");
        return true;
    }
    // Writing the floor shows spot's map, which makes it the canvas's current map for the point
    // conversion to view coordinates below.
    if (!writeFloor(spot->map, outDir + "/route-choice-before-" + std::to_string(spot->map->id) + ".png"))
        return false;

    std::vector<std::string> names;
    std::vector<ns::ObserverToken> tokens;
    auto& centre = ns::NotificationCenter::defaultCenter();
    // One observer per tap notification name, each recording the names posted during the tap in
    // order; names is captured by reference, so the tokens are removed before it goes out of
    // scope.
    for (const char* suffix : {"", "_SHAPE", "_ICON", "_MOVINGOBJECT", "_COMPONENT"})
        tokens.push_back(centre.addObserver(std::string("WYVO_VIEW_TAP") + suffix,
                                            [&](const ns::Notification& n) { names.push_back(n.name); }));
    const auto listener = std::make_shared<TapListener>();
    // The host's delegate is kept as a weak pointer and set back right after the tap, so the
    // listener only hears callbacks fired during GestureDriver::tap.
    const std::weak_ptr<WyvoDelegate> hostDelegate = engine.delegate();
    engine.setDelegate(listener);
    const auto& canvas = controller->stage();
    ui::GestureDriver::tap(*canvas, canvas->currentMap()->convertPointToView(spot->point, canvas.get()));
    engine.setDelegate(hostDelegate);
    for (const auto& token : tokens) centre.removeObserver(token);

    std::printf("  tap on map %lld at (%.1f, %.1f):", static_cast<long long>(spot->map->id), spot->point.x,
                spot->point.y);
    for (const auto& name : names) std::printf(" %s", name.c_str());
    std::printf("\n");
    // A tap that reached no delegate callback, or whose element gives no route, counts as a
    // failure.
    const WyvoRoute* chosen = listener->heard ? tappedRoute(listener->element) : nullptr;
    if (!chosen) {
        std::fprintf(stderr, "route choice: the tap chose no route\n");
        return false;
    }
    std::printf("  chosen route, %zu legs:", chosen->size());
    for (const auto& leg : *chosen)
        std::printf(" map %lld (%zu points)", static_cast<long long>(leg->mapId), leg->points.size());
    std::printf("\n");

    // The set removes duplicate map ids and orders them: best and alternative both on maps 3 and 5
    // give just route-choice-3.png and route-choice-5.png.
    std::set<std::int64_t> floors;
    for (const auto& route : {best, alternatives.front()})
        for (const auto& leg : route)
            if (leg) floors.insert(leg->mapId);
    for (const std::int64_t mapId : floors) {
        const auto map = controller->activeVenue()->maps.getById(mapId);
        if (map && !writeFloor(map, outDir + "/route-choice-" + std::to_string(mapId) + ".png")) return false;
    }
    return true;
}

}  // namespace wyvo::host
