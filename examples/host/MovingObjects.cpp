/*
 * Places the user's marker and a red moving object on the ground floor, then sends the object to a
 * destination waypoint on level 1. It watches animation notifications until the object reports in,
 * and writes a PNG of both floors. Next it draws a route on the ground floor, turns on
 * auto-rerouting and moves the user off the route. The main run loop is switched to a ManualClock
 * for the whole walk and restored at the end, and the notification observer is likewise removed
 * before returning.
 */
#include "examples/host/MovingObjects.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo::host {

namespace {

// Searches only the venue's default building. It returns the first floor with the given level that
// has a map, or null.
WyvoFloorPtr floorAtLevel(const WyvoActiveVenue& venue, std::int64_t level) {
    const auto building = venue.buildings.getDefault();
    if (!building) return nullptr;
    for (const auto& floor : building->floors.getAll())
        if (floor && floor->level == level && floor->map) return floor;
    return nullptr;
}

// The first destination with a waypoint on the map.
WyvoWaypointPtr destinationWaypointOn(const WyvoActiveVenue& venue, std::int64_t mapId, std::string* name) {
    // Destinations are scanned in order, and within each one its waypoints in order. The name is
    // written only when a match is found.
    for (const auto& destination : venue.destinations.getAll()) {
        for (const auto& waypoint : destination->waypoints) {
            if (waypoint && waypoint->mapId == mapId) {
                *name = destination->name.value_or("?");
                return waypoint;
            }
        }
    }
    return nullptr;
}

// Legs that are null or have no points are skipped. Each printed line gives the map, the point
// count, and the first and last node ids.
void printLegs(const WyvoRoute& route) {
    for (const auto& leg : route) {
        if (!leg || leg->points.empty()) continue;
        std::printf("    map %lld: %zu points, from waypoint %lld to %lld\n", static_cast<long long>(leg->mapId),
                    leg->points.size(), static_cast<long long>(leg->points.front()->nodeId),
                    static_cast<long long>(leg->points.back()->nodeId));
    }
}

}  // namespace

bool showMovingObjects(WyvoController& controller, const std::string& outDir, const WriteFloorPNG& writeFloor) {
    const auto venue = controller.activeVenue();
    const auto ground = venue ? floorAtLevel(*venue, 0) : nullptr;
    const auto upper = venue ? floorAtLevel(*venue, 1) : nullptr;
    // Missing floors or waypoints are reported and then count as success.
    if (!ground || !upper || ground->map->waypoints.getAll().empty()) {
        std::printf("Moving objects: the venue has no ground floor and Level 1 with waypoints\n");
        return true;
    }
    std::string targetName;
    const auto target = destinationWaypointOn(*venue, upper->map->id, &targetName);
    if (!target) return true;

    // The walk runs on a clock of the host's own, so that it takes no real time.
    auto& loop = ns::RunLoop::main();
    // The real clock is kept so it can be put back at the end. The ManualClock starts from the
    // current time and moves only when advance() is called.
    const auto realClock = loop.clock();
    auto clock = std::make_shared<ns::ManualClock>(realClock->now());
    loop.setClock(clock);

    const auto object = std::make_shared<WyvoMovingObject>();
    object->setId(7);
    bool arrived = false;
    auto& centre = ns::NotificationCenter::defaultCenter();
    // The handler captures locals by reference, so the observer has to be removed before this
    // function returns. It prints every moving-object animation, and only this function's object
    // sets arrived.
    const auto token = centre.addObserver(kAnimationMovingObjectNotification, [&](const ns::Notification& n) {
        const auto found = n.userObjects.find("MovingObject");
        if (found == n.userObjects.end()) return;
        const auto moved = std::static_pointer_cast<WyvoMovingObject>(found->second);
        const bool user = moved == controller.userLocation();
        std::printf("  WYVO_ANIMATION_MOVINGOBJECT: %s %lld on map %lld at (%.0f, %.0f)\n",
                    user ? "user" : "object", static_cast<long long>(moved->id()),
                    static_cast<long long>(moved->mapId()), moved->position().x, moved->position().y);
        if (moved == object) arrived = true;
    });

    std::printf("Moving objects: the user on %s, a red object walking to \"%s\" on %s\n", ground->name.c_str(),
                targetName.c_str(), upper->name.c_str());
    const auto start = ground->map->waypoints.getAll().front()->point();
    controller.updateUserLocation(start, ground->map, std::nullopt, 40.0);
    object->setColor(ui::Color::fromRGBA(1, 0, 0));
    object->setSnapToWaypoint(true);
    controller.addMovingObject(object, ground->map, start, "movingObjects");
    // Lets the marker and the object settle on the ground floor before the object is sent on.
    loop.runUntilIdle();
    controller.updateMovingObject(object, upper->map, target->point(), std::nullopt);
    // Advances manual time in 0.5 s steps, for at most 1200 steps (600 s), and stops as soon as
    // the notification reports the object.
    for (double waited = 0; !arrived && waited < 600; waited += 0.5) loop.advance(0.5);
    loop.advance(1);  // the last redraw and pop-in animations
    const bool walked = arrived;
    if (!walked) std::printf("  the object did not arrive within 600 s\n");

    // Both floors are written only if the object arrived, and the second only if the first
    // succeeded.
    bool ok = walked && writeFloor(ground->map, outDir + "/moving-" + std::to_string(ground->map->id) + ".png") &&
              writeFloor(upper->map, outDir + "/moving-" + std::to_string(upper->map->id) + ".png");

    // Rerouting: a route on the ground floor, and the user 150 px off its first leg.
    const auto& waypoints = ground->map->waypoints.getAll();
    if (ok && waypoints.size() > 1) {
        const WyvoRoute route = controller.wayfindBetweenWaypoint(waypoints.front(), target, 100, std::nullopt);
        if (!route.empty() && route.front()->mapPoints.size() > 1) {
            controller.drawWayfindingPaths(route, nullptr);
            std::printf("Drawn route to \"%s\": %zu legs\n", targetName.c_str(), route.size());
            printLegs(route);
            const auto& leg = route.front()->mapPoints;
            // The offset is the first segment's unit direction turned a quarter turn, times 150.
            // Example: for a leg from (100, 100) to (200, 100), dx = 100 and dy = 0, giving (100,
            // 250). A zero-length first segment falls back to 150 straight down.
            const double dx = leg[1].x - leg[0].x, dy = leg[1].y - leg[0].y;
            const double length = std::hypot(dx, dy);
            cg::Point off{leg[0].x, leg[0].y + 150};
            if (length > 0) off = {leg[0].x - dy / length * 150, leg[0].y + dx / length * 150};
            // If the offset point leaves the map, it is mirrored through the leg's first point:
            // (100, 250) becomes (100, −50).
            if (off.x < 0 || off.y < 0 || off.x > ground->map->width || off.y > ground->map->height)
                off = {2 * leg[0].x - off.x, 2 * leg[0].y - off.y};
            // The 150 offset is larger than the threshold of 100 set here, so the move below
            // counts as leaving the route.
            controller.userLocation()->autoRerouteWayfindingPathWithThreshold(100);
            controller.updateUserLocation(off, ground->map, std::nullopt, 40.0);
            // Ten seconds of manual time give the controller room to reroute before the new legs
            // are read.
            loop.advance(10);
            std::printf("The user 150 px off the route at (%.0f, %.0f): rerouted, new legs\n", off.x, off.y);
            printLegs(controller.currentPathsPerFloor()["wayfindPaths"]);
            // Rerouting and the route are switched off while the manual clock is still installed,
            // so their follow-up work runs on it.
            controller.userLocation()->setShouldAutoRerouteWayfindingPath(false);
            controller.clearWayfindingPath();
            loop.runUntilIdle();
        }
    }
    centre.removeObserver(token);
    loop.setClock(realClock);
    return ok;
}

}  // namespace wyvo::host
