/*
 * Implements the controller and waypoint helpers declared with it. Each helper reads the
 * controller's state at the moment of the call, whether the destinations of a shape, the floor's
 * scale or the stage's view tree. getDistanceTo builds on getPoint and QXSorrelwindUtils' plane
 * distance.
 */
#include "ar/bridge/WyvoControllerExtensions.hpp"

#include <cmath>
#include <numbers>
#include <variant>

#include "ar/bridge/QXSorrelwindUtils.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {

WyvoDestinationPtr getDestination(const WyvoController& controller, const WyvoCanvasElement& element) {
    const auto* shape = std::get_if<ShapeRef>(&element);
    // A non-shape element or a null shape returns before the controller is asked.
    if (!shape || !*shape) return nullptr;
    const auto destinations = controller.getDestinationsFromShape(*shape);
    return destinations.empty() ? nullptr : destinations.front();
}

std::optional<double> getPxPerMeter(const WyvoController& controller) {
    const auto& floor = controller.currentFloor();
    // Each link may be missing before a floor is shown, and mmPerPixel is itself optional.
    if (!floor || !floor->map || !floor->map->mmPerPixel) return std::nullopt;
    const double mm = *floor->map->mmPerPixel;
    // A scale of 0, below 0 or not finite would give an infinite or negative conversion.
    if (!std::isfinite(mm) || !(mm > 0)) return std::nullopt;
    // A scale of 50 mm per pixel gives 1000 × (1 / 50) = 20 pixels per metre.
    return 1000.0 * (1.0 / mm);
}

void setRotation(const WyvoController& controller, double angle, double duration) {
    const auto& stage = controller.stage();
    // Each level of the stage's view tree is checked, since any may have no subviews.
    if (!stage || stage->subviews().empty()) return;
    const auto& root = stage->subviews().front();
    if (!root || root->subviews().empty()) return;
    const auto base = root->subviews().front();
    if (!base) return;
    // Degrees to radians: 90 gives π / 2.
    const double radians = angle / 360.0 * 2 * std::numbers::pi;
    ui::ViewAnimationRecord record;
    record.duration = duration;
    // The completion handler does nothing with the finished flag.
    ui::ViewAnimation::run(
        record, [&] { base->setTransform(cg::AffineTransform::makeRotation(radians)); }, [](bool) {});
}

cg::Point getPoint(const WyvoWaypoint& waypoint) {
    const auto& c = waypoint.coordinates;
    // Coordinates {10, 20} give (10, 20), {7} gives (7, 7), and an empty list gives (0, 0).
    return {c.empty() ? 0.0 : c.front(), c.empty() ? 0.0 : c.back()};
}

cg::Float getDistanceTo(const WyvoWaypoint& waypoint, const WyvoWaypoint& other) {
    return QXSorrelwindUtils::getDistanceBetween(getPoint(waypoint), getPoint(other));
}

}  // namespace wyvo
