/*
 * Turns a route, one leg per floor, into steps in walking order. Within each leg it slides over
 * consecutive waypoint triples and classifies them. Every non-forward triple becomes a step,
 * carrying the straight distance walked since the previous step. Between legs it adds a
 * floor-change step, and the last leg ends with an arrival step. Steps come from the factory
 * created in initWithController, which calls back into this object weakly for landmarks.
 */
#include "map-engine/controller/WyvoNavigation.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace wyvo {

namespace {

WyvoWaypointPtr waypointOf(const WyvoMapPtr& map, const WyvoPathNodePtr& node) {
    if (!map || !node) return nullptr;
    // Null when the map is missing or has no waypoint with the node's id.
    return map->waypoints.getById(node->nodeId);
}

WyvoFloorPtr floorShowing(const WyvoBuildingPtr& building, const WyvoMapPtr& map) {
    if (!building || !map) return nullptr;
    const auto floors = building->floors.getByMap(map);
    // The first floor the building lists for the map stands for that map.
    return floors.empty() ? nullptr : floors.front();
}

// "Take the Elevator up to Level 2"; a mover without a name is "the way", and without a next floor
// the sentence ends after the direction word.
std::string floorChangeText(const WyvoPathTypePtr& mover, std::string_view direction,
                            const WyvoFloorPtr& next) {
    const std::string_view moverName =
        mover && !mover->name.empty() ? std::string_view(mover->name) : phrases::kUnnamedMover;
    if (!next || next->name.empty())
        return WyvoInstruction::phrase(phrases::kFloorChangeToUnknownFloor,
                                       {{"mover", moverName}, {"direction", direction}});
    return WyvoInstruction::phrase(phrases::kFloorChange,
                                   {{"mover", moverName}, {"direction", direction}, {"floor", next->name}});
}

}  // namespace

std::shared_ptr<WyvoNavigation> WyvoNavigation::initWithController(WyvoControllerRef controller,
                                                                   const ns::Dict& options) {
    auto navigation = std::make_shared<WyvoNavigation>();
    // Without a controller no factory is made, so createInstructionsFromPaths then returns no
    // steps.
    if (!controller) return navigation;
    navigation->controller_ = std::move(controller);
    navigation->instructionFactory_ = WyvoInstructionFactory::initWithOptions(
        options, navigation->controller_, navigation->weak_from_this());
    return navigation;
}

std::vector<std::shared_ptr<WyvoInstruction>> WyvoNavigation::createInstructionsFromPaths(
    const WyvoRoute& paths) const {
    std::vector<std::shared_ptr<WyvoInstruction>> steps;
    if (!controller_ || !instructionFactory_) return steps;

    WyvoRoute legs;
    // Null legs are dropped first, so lastLeg and legs[i + 1] refer only to real legs.
    for (const auto& leg : paths)
        if (leg) legs.push_back(leg);
    if (legs.empty()) return steps;

    const WyvoActiveVenuePtr venue = controller_->activeVenue();
    const auto mapOf = [&venue](const WyvoPathPerFloor& leg) -> WyvoMapPtr {
        return venue ? venue->maps.getById(leg.mapId) : nullptr;
    };
    const WyvoInstructionFactory& factory = *instructionFactory_;

    for (std::size_t i = 0; i < legs.size(); ++i) {
        const WyvoPathPerFloor& leg = *legs[i];
        const bool lastLeg = i + 1 == legs.size();
        const WyvoMapPtr map = mapOf(leg);
        const auto& points = leg.points;
        const WyvoWaypointPtr last = points.empty() ? nullptr : waypointOf(map, points.back());

        // Straight stretches add up until the next turn of the same leg.
        float straight = 0;
        // Legs with fewer than three points give no turn steps. A triple with a missing waypoint
        // is skipped, and its segment is not added to the straight distance.
        for (std::size_t j = 2; j < points.size(); ++j) {
            const WyvoWaypointPtr a = waypointOf(map, points[j - 2]);
            const WyvoWaypointPtr b = waypointOf(map, points[j - 1]);
            const WyvoWaypointPtr c = waypointOf(map, points[j]);
            if (!a || !b || !c) continue;
            const auto direction = WyvoDirection::initWithA(a, b, c, angleThreshold_, uTurnThreshold_);
            if (direction->value == FORWARD) {
                // Only a→b is added; b→c is counted by the next triple as its own a→b. With points
                // P0..P3, where P0P1P2 is forward and P1P2P3 turns, the turn step gets |P0P1| +
                // round(|P1P2|).
                straight += distanceBetweenPoint(a->point(), b->point());
                continue;
            }
            auto step = factory.createFromDirection(direction);
            step->pixelDistance = straight + step->pixelDistance;
            // Both bearings are taken from a, and the earlier one minus the later one is positive
            // for a right turn. For example, a→b at 90 and a→c at 60 give 30.
            step->turnReferenceAngle = getRelativeAngleWithDegrees(
                static_cast<float>(pointPairToBearingDegrees(a->point(), b->point())),
                static_cast<float>(pointPairToBearingDegrees(a->point(), c->point())));
            steps.push_back(std::move(step));
            straight = 0;
        }

        if (!lastLeg) {
            // What is left of the straight walk on this floor is not carried over.
            const WyvoBuildingPtr building = controller_->currentBuilding();
            const WyvoFloorPtr current = floorShowing(building, map);
            const WyvoFloorPtr next = floorShowing(building, mapOf(*legs[i + 1]));
            // A missing floor counts as level 0, so equal levels or unknown floors give "down".
            const auto levelOf = [](const WyvoFloorPtr& floor) { return floor ? floor->level : 0; };
            const std::string_view word = levelOf(next) > levelOf(current) ? phrases::kUp : phrases::kDown;
            auto step = factory.createEmpty();
            step->direction = word;
            step->text = floorChangeText(leg.mover, word, next);
            step->completionPoint = last;
            step->pathType = leg.mover;
            step->nextFloor = next;
            steps.push_back(std::move(step));
            continue;
        }

        // The arrival step uses the clockwise heading of the last segment. Its distance adds the
        // rounded before→last length to the straight walk still pending. If before is null, the
        // heading is 0 and only the pending walk counts.
        if (points.size() > 1) {
            const WyvoWaypointPtr before = waypointOf(map, points[points.size() - 2]);
            auto step = factory.createFromDirection(
                WyvoDirection::initWithA(before, last, nullptr, angleThreshold_, uTurnThreshold_));
            step->turnReferenceAngle = WyvoDirection::getAngleFrom(before, last);
            step->pixelDistance = straight + step->pixelDistance;
            steps.push_back(std::move(step));
        } else if (points.size() == 1) {
            // A one-point leg gets an arrival whose origin is that point. Its completion point
            // stays null, because b is null. A last leg with no points gets no arrival step.
            auto step = factory.createFromDirection(WyvoDirection::initWithA(
                waypointOf(map, points.front()), nullptr, nullptr, angleThreshold_, uTurnThreshold_));
            step->turnReferenceAngle = 0;
            step->pixelDistance = 0;
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

float WyvoNavigation::distanceBetweenPoint(cg::Point p, cg::Point q) {
    const float dx = static_cast<float>(q.x - p.x);
    const float dy = static_cast<float>(q.y - p.y);
    // The float length is not rounded, unlike setDistanceWithDirection.
    return std::sqrt(dx * dx + dy * dy);
}

double WyvoNavigation::pointPairToBearingDegrees(cg::Point start, cg::Point end) {
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    // Counter-clockwise bearing in (0, 360]: +x gives 360, -y gives 90, -x gives 180 and +y gives
    // 270.
    const double radians = dy < 0 ? std::atan2(-dy, dx) : std::atan2(dy, -dx) + std::numbers::pi;
    return radians * 180.0 / std::numbers::pi;
}

float WyvoNavigation::getRelativeAngleWithDegrees(float a, float b) {
    // Within 180 degrees the result is a - b. Otherwise it wraps: a = 10 and b = 350 give 20, and
    // a = 350 and b = 10 give -20.
    if (std::fabs(b - a) <= kHalfTurn) return a - b;
    if (b > a) return std::fabs(kFullTurn - b + a);
    if (b < a) return -std::fabs(kFullTurn - a + b);
    return 0;
}

}  // namespace wyvo
