// The view model's route side: destination selection, densification, the guidance arrow and arrival.
#include <algorithm>
#include <cmath>
#include <string>

#include "ar/common/Helpers.hpp"
#include "ar/common/SceneKitExtensions.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

// Message handed to the screen's onNavigationError when the map returns no route for the chosen
// destination.
constexpr const char* kNoRoute =
    "Navigation path not found to the selected destination. Please try some other destination!";

}  // namespace

// Made on the first read only; the closure holds the view model weakly, so calls arriving after it
// is gone do nothing. A callback set through the setter is returned as it is, and setting an empty
// one makes the next read build the default again.
IndoorMappable::DestinationSelected ARLocalizationViewModel::onDestinationSelected() {
    if (!onDestinationSelected_) {
        onDestinationSelected_ = [weak = weak_from_this()](IndoorMapId destinationId) {
            if (auto self = weak.lock()) self->selectDestination(destinationId);
        };
    }
    return onDestinationSelected_;
}

void ARLocalizationViewModel::setOnDestinationSelected(IndoorMappable::DestinationSelected callback) {
    onDestinationSelected_ = std::move(callback);
}

// Built lazily like onDestinationSelected; an instruction is forwarded only while both the view
// model and the navigation delegate are still alive, and is dropped otherwise.
IndoorMappable::InstructionUpdated ARLocalizationViewModel::onNavigationInstructionUpdated() {
    if (!onNavigationInstructionUpdated_) {
        onNavigationInstructionUpdated_ = [weak =
                                               weak_from_this()](const NavigationInstruction& instruction) {
            auto self = weak.lock();
            if (!self) return;
            if (auto delegate = self->navigationDelegate.lock())
                delegate->navigationInstructionUpdated(instruction);
        };
    }
    return onNavigationInstructionUpdated_;
}

void ARLocalizationViewModel::setOnNavigationInstructionUpdated(IndoorMappable::InstructionUpdated callback) {
    onNavigationInstructionUpdated_ = std::move(callback);
}

void ARLocalizationViewModel::selectDestination(IndoorMapId destinationId) {
    if (!startingPoint) {
        // Routes are measured from the map's place in the AR world, which only a localization gives.
        ns::log("Destination " + std::to_string(destinationId) + " ignored: the map is not localized yet");
        return;
    }
    // The running route ends first, so the map and the screen stop it before the new route is
    // drawn.
    if (isNavigating()) endNavigation();

    const auto route = indoorMapManager->getAndDrawNavPath(destinationId, *startingPoint);
    // An empty route still goes through endNavigation, so the map and the screen both get a stop
    // before the error message, even when no route was held.
    if (route.empty()) {
        endNavigation();
        if (auto delegate = navigationDelegate.lock()) delegate->onNavigationError(kNoRoute);
        return;
    }
    // The densified path can be empty while the map shows a route: every segment shorter than half
    // a metre adds nothing, so isNavigating() stays false.
    navigationPath = addPointsBetweenPathPoints(route);
    if (navigationPath.empty()) ns::log("Navigation path too short");

    const auto destinations = indoorMapManager->getDestinations(cg::Point{0, 0});
    // Only destinations the map lists for the current floor start navigation on the screen;
    // otherwise the route stays held and drawn, but startNavigation is never called.
    const bool onFloor = std::any_of(destinations.begin(), destinations.end(),
                                     [&](const IndoorMapDestination& d) { return d.id == destinationId; });
    if (!onFloor) return;
    if (auto delegate = navigationDelegate.lock()) delegate->startNavigation(destinationId, navigationPath);
}

void ARLocalizationViewModel::endNavigation() {
    // Swapping with an empty vector also frees the capacity, which clear() would keep.
    std::vector<scn::SCNVector3>().swap(navigationPath);
    indoorMapManager->stopNavigation();
    if (auto delegate = navigationDelegate.lock()) delegate->stopNavigation();
}

// For each pair of neighbouring points, adds n evenly spaced points after `from`, the last landing
// on `to`, all at navPathYPos; the route's first point is never included. Example:
// calculateDistance 3 gives steps 6, n 6, step 0.5 along x, points at x 0.5 to 3.0. A route with
// fewer than two points gives an empty result.
std::vector<scn::SCNVector3> ARLocalizationViewModel::addPointsBetweenPathPoints(
    const std::vector<scn::SCNVector3>& navPath) const {
    std::vector<scn::SCNVector3> out;
    for (std::size_t i = 0; i + 1 < navPath.size(); ++i) {
        const auto& from = navPath[i];
        const auto& to = navPath[i + 1];
        const float length = calculateDistance(from, to);
        const float steps = length * navigationArrowsPerMeter;
        // A segment of no finite length, or of more points than any building needs, adds nothing.
        if (!std::isfinite(steps) || steps >= static_cast<float>(kMaxPointsPerSegment + 1)) continue;
        // Truncation widens the spacing: a 1.45 m segment gives steps 2.9, n 2, points 0.725 m
        // apart.
        const int n = static_cast<int>(steps);  // the fraction dropped
        if (n < 1) continue;
        const float sx = (to.x - from.x) / static_cast<float>(n);
        const float sz = (to.z - from.z) / static_cast<float>(n);
        for (int j = 1; j <= n; ++j) {
            out.push_back(
                {from.x + static_cast<float>(j) * sx, navPathYPos, from.z + static_cast<float>(j) * sz});
        }
    }
    return out;
}

// Linear scan in the same 2D projection that distanceBetweenNodes uses. Ties keep the earlier
// point; a NaN first distance gives way to the first real one, while later NaNs never win. With
// every distance NaN, the first point is returned.
std::optional<scn::SCNVector3> ARLocalizationViewModel::findNearestVector(const scn::SCNVector3& to) const {
    if (navigationPath.empty()) return std::nullopt;
    const cg::Point here = toCGPoint(to);
    std::size_t best = 0;
    double bestDistance = distance(toCGPoint(navigationPath[0]), here);
    for (std::size_t i = 1; i < navigationPath.size(); ++i) {
        const double d = distance(toCGPoint(navigationPath[i]), here);
        if (d < bestDistance || (std::isnan(bestDistance) && !std::isnan(d))) {
            best = i;
            bestDistance = d;
        }
    }
    return navigationPath[best];
}

// The arrow goes five points past the nearest one and looks at the sixth. Example: count 20,
// nearest at 3, so the arrow is at 8 and looks at 9. Near the end (i + 6 >= count) it falls back
// to the second-to-last point, looking at the last. With one point it looks at that point and no
// arrow is returned. userArrowShouldLookAt is rewritten on every call.
std::optional<scn::SCNVector3> ARLocalizationViewModel::determineArrowPosition(
    const scn::SCNVector3& nearestVector) {
    const auto count = navigationPath.size();
    const auto found = std::find_if(navigationPath.begin(), navigationPath.end(),
                                    [&](const scn::SCNVector3& p) { return equals(p, nearestVector); });
    if (found != navigationPath.end()) {
        const auto i = static_cast<std::size_t>(found - navigationPath.begin());
        if (i + 6 < count) {
            userArrowShouldLookAt = navigationPath[i + 6];
            return navigationPath[i + 5];
        }
    }
    userArrowShouldLookAt = count > 0 ? std::optional(navigationPath.back()) : std::nullopt;
    return count >= 2 ? std::optional(navigationPath[count - 2]) : std::nullopt;
}

std::optional<scn::SCNVector3> ARLocalizationViewModel::getUserArrowPosition(
    const scn::SCNVector3& currentPosition) {
    const auto nearest = findNearestVector(currentPosition);
    if (!nearest) return std::nullopt;
    auto arrow = determineArrowPosition(*nearest);
    // Only the height is overridden, to -0.9, 0.1 above the path's points.
    if (arrow) arrow->y = navPathYPos + 0.1f;
    return arrow;
}

void ARLocalizationViewModel::endNavigationIfReached(const scn::SCNNode& destinationNode,
                                                     const scn::SCNNode& userPositionNode) {
    if (!reachedDestination(destinationNode, userPositionNode)) return;
    endNavigation();
    if (auto delegate = navigationDelegate.lock()) delegate->reachedDestination();
}

bool ARLocalizationViewModel::reachedDestination(const scn::SCNNode& destinationNode,
                                                 const scn::SCNNode& userPositionNode) const {
    // Inclusive: exactly 1.0 m counts as arrived, and a NaN distance never does.
    return distanceBetweenNodes(userPositionNode, destinationNode) <= kArrivalDistance;
}

double ARLocalizationViewModel::distanceBetweenNodes(const scn::SCNNode& node1, const scn::SCNNode& node2) {
    // Uses each node's own position, so nodes under different parents are compared in their
    // parents' frames.
    return distance(toCGPoint(node1.position()), toCGPoint(node2.position()));
}

}  // namespace wyvo
