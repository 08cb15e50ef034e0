#pragma once
// What the bridge adds to the map engine's controller and to the venue's waypoints: the destination of a
// tapped shape, the floor's scale, a direct turn of the map and waypoint points. Free functions taking
// the controller or the waypoint, since the engine knows nothing of the AR layer. They hold no state.
// Main thread only.
#include <optional>

#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

// The first destination the tapped element's shape holds; absent for anything but a shape, or a shape
// holding none.
WyvoDestinationPtr getDestination(const WyvoController& controller, const WyvoCanvasElement& element);

// Map pixels per metre of the floor on show: 1000 / mmPerPixel of its map. Absent without a floor, a
// map or a scale, and for a scale that is not a positive finite number.
std::optional<double> getPxPerMeter(const WyvoController& controller);

// Turns the canvas's base view (the first subview of the stage's first subview) to `angle` degrees inside
// a view animation of `duration` seconds. The new transform replaces the old one: turns do not add up.
// Nothing happens when the stage or either view is missing.
void setRotation(const WyvoController& controller, double angle, double duration);

// The waypoint's map point: the first coordinate as x, the last as y; a missing one counts 0.
cg::Point getPoint(const WyvoWaypoint& waypoint);
// Straight distance between the two waypoints' points, in map pixels.
cg::Float getDistanceTo(const WyvoWaypoint& waypoint, const WyvoWaypoint& other);

}  // namespace wyvo
