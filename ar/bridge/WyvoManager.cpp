/*
 * Implements the indoor map behind the AR layer. initMap starts the engine, which reports back
 * through wyvoInitialized, and only then are the controller (held weakly) and the route manager
 * set up. Until then, most calls find no controller and do nothing. Taps and pans arrive as
 * delegate calls and reach the host's callbacks. Each position push converts the AR point to map
 * pixels, moves the marker, may refocus the map and drives the route manager's step tracking.
 * cleanup destroys the engine's state stage by stage and drops the callbacks, so that initMap can
 * run again.
 */
#include "ar/bridge/WyvoManager.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "ar/bridge/WyvoControllerExtensions.hpp"
#include "ar/common/Helpers.hpp"
#include "ar/common/ThemeColors.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {

namespace {

// Confidence radius given with every marker move.
constexpr double kConfidenceRadius = 40;
// Side of the box the map is fitted to around the marker, in map pixels, and its animation.
constexpr double kFocusBoxSide = 150;
constexpr double kFocusDuration = 0.5;

// Map pixels per metre of a map: 1000 / mmPerPixel; absent without a positive finite scale.
std::optional<double> pxPerMeterOf(const WyvoMap& map) {
    // An absent scale gives absent.
    if (!map.mmPerPixel) return std::nullopt;
    const double mm = *map.mmPerPixel;
    if (!std::isfinite(mm) || !(mm > 0)) return std::nullopt;
    // 25 mm per pixel gives 40 pixels per metre.
    return 1000.0 / mm;
}

std::string describe(const std::optional<NavigationInstruction>& instruction) {
    // Used only for logging: "nil", or the flag, title and content in parentheses.
    if (!instruction) return "nil";
    return "(" + instruction->flag() + ", " + instruction->title() + ", " + instruction->content() + ")";
}

}  // namespace

std::shared_ptr<WyvoManager> WyvoManager::create(std::shared_ptr<WyvoConfig> wyvoConfig) {
    // Key is a private tag, so code outside the class cannot name it to call the public
    // constructor, while create supplies it. Every manager therefore has a shared owner, which
    // weak_from_this and shared_from_this below require.
    return std::make_shared<WyvoManager>(Key{}, std::move(wyvoConfig));
}

WyvoManager::WyvoManager(Key, std::shared_ptr<WyvoConfig> wyvoConfig) : wyvoConfig_(std::move(wyvoConfig)) {}

// Start-up
// ---------------------------------------------------------------------------------------------------

void WyvoManager::initMap(MapInitialised indoorMapInitialised) {
    // Kept until wyvoInitialized reports the outcome.
    indoorMapInitialised_ = std::move(indoorMapInitialised);
    auto options = std::make_shared<WyvoOptions>();
    if (wyvoConfig_) {
        options->customerId = checkedInt32(wyvoConfig_->customerID).value_or(-1);
        options->venueId = checkedInt32(wyvoConfig_->venueID).value_or(-1);
        options->host = wyvoConfig_->host;
        options->clientId = wyvoConfig_->clientID;
        options->clientSecret = wyvoConfig_->clientSecret;
    }
    options->clearCacheData = true;
    options->autoReloadCache = true;
    options->applyDisplayMode = true;
    options->stage = WyvoCanvas::create();
    // The old engine is released before the new one is made, so the two never coexist through this
    // field.
    wyvo_.reset();
    wyvo_ = Wyvo::initWithOptions(std::move(options));
    // A weak delegate does not keep the manager alive through the engine.
    wyvo_->setDelegate(weak_from_this());
}

void WyvoManager::wyvoInitialized(const WyvoErrorPtr& error) {
    // A copy: the callback may start again or clean up, replacing the stored one while it runs.
    if (auto callback = indoorMapInitialised_) {
        // An error without a message is reported with an empty one.
        if (error)
            callback(QXError::failedToInitialiseIndoorMap(error->message().value_or(std::string())));
        else
            callback(std::nullopt);
    }
    const auto controller = wyvo_ ? wyvo_->controller() : nullptr;
    // Without a controller, nothing is stored: isMapInitialized stays false and no route manager
    // exists, so later calls do nothing.
    if (!controller) {
        ns::log("Failed to init wyvo");
        return;
    }
    control_ = controller;
    // Shapes of the "Units" layer become interactive; the route manager names the same layer in
    // its options.
    controller->enableLayerInteractivityForLayerName("Units");
    // A snapshot taken once; getDestinations keeps using it when other floors are shown later.
    selectedFloor_ = controller->currentFloor();
    auto navigation = std::make_shared<WyvoNavigationManager>(controller);
    navigation->onNavigationInstructionUpdated =
        [weak = weak_from_this()](const std::optional<NavigationInstruction>& instruction) {
            ns::log("NavInstruction " + describe(instruction));
            if (!instruction) return;
            const auto self = weak.lock();
            if (!self) return;
            // The callback is copied, so the host may replace it while it runs.
            if (auto callback = self->onNavigationInstructionUpdated_) callback(*instruction);
        };
    wyvoNavigationManager_ = std::move(navigation);
}

// Map events
// -------------------------------------------------------------------------------------------------

void WyvoManager::canvasDetectedTapOnElement(WyvoCanvas&, const WyvoTapElement& element, cg::Point) {
    const auto controller = control_.lock();
    if (!controller) return;
    // Styles are reset on every tap, even one that selects nothing.
    controller->resetMapStyle();
    controller->resetAmenityStyle();
    controller->resetPathTypeStyle();
    // Only a shape can hold a destination; a chosen route or a view holds none.
    WyvoCanvasElement tapped;
    // Only the shape alternative is copied. Any other tap leaves tapped empty, so getDestination
    // gives null and nothing is reported.
    if (const auto* shape = std::get_if<ShapeRef>(&element)) tapped = *shape;
    const auto destination = getDestination(*controller, tapped);
    if (!destination) return;
    if (auto callback = onDestinationSelected_) callback(destination->id);
}

void WyvoManager::canvasScrollViewDidPan(WyvoCanvas&, cg::Point) {
    if (auto callback = onMapPanned_) callback();
}

// The user's position
// ----------------------------------------------------------------------------------------

void WyvoManager::updateUserPosition(scn::SCNVector3 position, cg::Point relativeTo, double userHeading) {
    const auto controller = control_.lock();
    // The floor's map is needed both for placing the marker and for its scale.
    if (!controller || !controller->currentFloor() || !controller->currentFloor()->map) return;
    // An absent scale is passed on as it is.
    const auto point = Helpers::convertAndGetPositionIn2D(relativeTo, position, getPxPerMeter(*controller));
    controller->updateUserLocation(point, controller->currentFloor()->map, userHeading, kConfidenceRadius);
    // prevUserPoint_ changes only when focusUserPosition() succeeds, so its starting value of (0,
    // 0) makes the first far push refocus. From (100, 100) to (130, 130) is about 42.4 pixels,
    // which is beyond 40 and so refocuses.
    if (shouldFollowUser_ && distance(point, prevUserPoint_) > focusRadius) focusUserPosition();
    // The local copy keeps the route manager alive through the call.
    if (const auto navigation = wyvoNavigationManager_)
        navigation->updateNavigationInstructionIfNeeded(controller->userLocation());
}

std::optional<cg::Point> WyvoManager::getUserPosition() {
    const auto controller = control_.lock();
    if (!controller) return std::nullopt;
    return controller->userLocation()->position();
}

std::shared_ptr<ui::View> WyvoManager::getIndoorMapView() {
    if (const auto controller = control_.lock())
        if (controller->stage()) return controller->stage();
    // Before start-up or after cleanup, every call returns a new empty view.
    return std::make_shared<ui::View>();
}

// Routes
// -----------------------------------------------------------------------------------------------------

std::vector<scn::SCNVector3> WyvoManager::getAndDrawNavPath(IndoorMapId to, cg::Point relativeTo) {
    WyvoDestinationPtr destination;
    if (const auto controller = control_.lock())
        if (const auto& venue = controller->activeVenue()) destination = venue->destinations.getById(to);
    // Must come before the call below, which takes its target from selectedDestination and not
    // from the id.
    if (wyvoNavigationManager_) wyvoNavigationManager_->selectedDestination = destination;
    highlightSelectedItem(destination);
    if (const auto navigation = wyvoNavigationManager_) return navigation->getAndDrawNavPath(to, relativeTo);
    return {};
}

void WyvoManager::stopNavigation() {
    if (const auto navigation = wyvoNavigationManager_) navigation->stopNavigation();
}

void WyvoManager::cleanup() {
    // Each destroy step locks the controller anew, so a step is skipped once the controller is
    // gone.
    if (const auto controller = control_.lock()) controller->destroyMap();
    if (const auto controller = control_.lock()) controller->destroyFloor();
    if (const auto controller = control_.lock()) controller->destroyBuilding();
    if (const auto controller = control_.lock()) controller->destroyActiveVenue();
    // The route manager is told to clean up before it is released below.
    if (const auto navigation = wyvoNavigationManager_) navigation->cleanup();
    wyvo_.reset();
    control_.reset();
    onDestinationSelected_ = nullptr;
    onNavigationInstructionUpdated_ = nullptr;
    indoorMapInitialised_ = nullptr;
    wyvoNavigationManager_.reset();
    selectedFloor_.reset();
    ns::log("Wyvo cleanup completed");
}

// Destinations, focus and highlight
// --------------------------------------------------------------------------

std::vector<IndoorMapDestination> WyvoManager::getDestinations(cg::Point relativeTo) {
    // Empty until start-up has recorded a floor, and again after cleanup.
    if (!selectedFloor_) return {};
    const auto controller = control_.lock();
    if (!controller || !controller->activeVenue()) return {};
    return extractCoordiantesAndConvertIn3D(
        relativeTo, controller->activeVenue()->destinations.getByFloor(selectedFloor_), selectedFloor_);
}

std::vector<IndoorMapDestination> WyvoManager::extractCoordiantesAndConvertIn3D(
    cg::Point relativeTo, const std::vector<WyvoDestinationPtr>& destinations,
    const WyvoFloorPtr& selectedFloor) const {
    std::vector<IndoorMapDestination> result;
    // A floor without a map yields an empty list.
    if (!selectedFloor || !selectedFloor->map) return result;
    const auto& map = *selectedFloor->map;
    // The floor's own scale, not the scale of the floor on show: the list stays put while a route
    // shows another floor.
    const auto pxPerMeter = pxPerMeterOf(map);
    for (const auto& destination : destinations) {
        if (!destination) continue;
        for (const auto& waypoint : destination->waypoints) {
            // Waypoints without a map id or on another map are skipped, so a destination spanning
            // floors contributes only its waypoints on this floor.
            if (!waypoint || !waypoint->mapId || *waypoint->mapId != map.id) continue;
            if (waypoint->coordinates.empty()) continue;
            const cg::Point point{waypoint->coordinates.front(), waypoint->coordinates.back()};
            const auto position = Helpers::convertAndGetPointIn3D(relativeTo, point, pxPerMeter);
            // A destination with several waypoints here appears several times with the same id and
            // name.
            result.emplace_back(position.x, position.y, position.z, destination->id, destination->name);
        }
    }
    return result;
}

void WyvoManager::focusUserPosition() {
    const auto controller = control_.lock();
    if (!controller) return;
    const auto& marker = controller->userLocation();
    if (!marker) return;
    const cg::Point position = marker->position();
    // (0, 0) stands for a marker not yet placed. A real position at the origin is skipped too, and
    // prevUserPoint_ is left unchanged.
    if (position.x == 0 && position.y == 0) return;
    focusUserPosition(position);
    // Recorded only after the focus is started; updateUserPosition measures from it.
    prevUserPoint_ = marker->position();
}

void WyvoManager::focusUserPosition(cg::Point userPosition) {
    // A marker at (200, 300) gives a box with its origin at (125, 225) and sides of 150.
    const auto box = cg::Rect::make(userPosition.x - kFocusBoxSide / 2, userPosition.y - kFocusBoxSide / 2,
                                    kFocusBoxSide, kFocusBoxSide);
    ui::ViewAnimationRecord record;
    record.duration = kFocusDuration;
    ui::ViewAnimation::run(
        record,
        [self = shared_from_this(), box] {
            if (const auto controller = self->control_.lock()) controller->fitBoundsInView(box);
        },
        nullptr);
}

void WyvoManager::highlightSelectedItem(const WyvoDestinationPtr& destination) {
    if (!destination) return;
    const auto controller = control_.lock();
    if (!controller) return;
    controller->getUnitsFromDestination(
        destination, [self = shared_from_this()](std::vector<ShapeRef> units, WyvoErrorPtr) {
            if (units.empty()) return;
            auto style = std::make_shared<WyvoStyle>();
            style->setFillColor(ThemeColors::indoorMapHighlightColor());
            if (const auto current = self->control_.lock()) current->styleShapes(units, style);
        });
}

}  // namespace wyvo
