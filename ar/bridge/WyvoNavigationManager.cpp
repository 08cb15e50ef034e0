/*
 * Implements route drawing, the numbered instruction list and step tracking over the engine's
 * controller. getAndDrawNavPath routes from the waypoint nearest the marker to the selected
 * destination's first waypoint and draws each leg as a dashed, growing layer. It then calls
 * populateInstructions, which builds three index-aligned lists (engine instructions, display
 * instructions and each step's end waypoint) and shows step 0. Each position push reaches
 * updateNavigationInstructionIfNeeded, which searches the steps from last to first for one the
 * user is on and makes it current. updateRouteStep shows that step's floor if needed, then
 * rotateMap places the numbered marker and turns and fits the map. routeGeneration_ changes on
 * every new route and every stop, so that a late floor-change callback can tell it belongs to an
 * older route.
 */
#include "ar/bridge/WyvoNavigationManager.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "ar/bridge/QXSorrelwindUtils.hpp"
#include "ar/bridge/WyvoControllerExtensions.hpp"
#include "ar/common/Helpers.hpp"
#include "ar/common/ThemeColors.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Animation.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/graphics/Transaction.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {

namespace {

constexpr std::int64_t kRouteAccessibility = 100;
constexpr cg::Float kStepRadius = 12;     // map pixels
constexpr cg::Float kStepBoxMargin = 50;  // map pixels on every side of a shown step
constexpr double kStepTurnDuration = 1.0;
constexpr double kMarkerSize = 30;

std::string lowercased(std::string_view text) {
    std::string out(text);
    // Casting to unsigned char keeps std::tolower defined for bytes above 127, such as those of
    // UTF-8 text.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isNear(cg::Point user, cg::Point point) {
    // Inclusive: a point exactly 12 pixels away counts as near.
    return QXSorrelwindUtils::getDistanceBetween(user, point) <= kStepRadius;
}

// Two map ids by value, two absent ones counting as equal.
bool sameMap(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
    return a == b;
}

}  // namespace

WyvoNavigationManager::WyvoNavigationManager(WyvoControllerRef wController)
    : control_(std::move(wController)),
      stepsCircle_(std::make_shared<ui::View>()),
      lblDestination_(std::make_shared<ui::Label>()) {
    ns::Dict options;
    options.set("layersOfInterest", ns::Array{ns::Value("Units")});
    options.set("visualRange", 50);
    options.set("visualLimitLeft", 30);
    options.set("visualLimitRight", 30);
    // Without a controller, wyvoNav_ stays null and every route then has no steps; the marker
    // views are still set up.
    if (control_) wyvoNav_ = WyvoNavigation::initWithController(control_, options);
    if (wyvoNav_) wyvoNav_->setAngleThreshold(50);
    setupViews();
}

// Route request ------------------------------------------------------------------------------------------

std::vector<scn::SCNVector3> WyvoNavigationManager::getAndDrawNavPath(std::int64_t /*to*/,
                                                                      cg::Point relativeTo) {
    std::vector<scn::SCNVector3> result;
    // Every early return gives an empty list and draws nothing.
    if (!control_) return result;
    const auto venue = control_->activeVenue();
    const auto map = control_->currentMap();
    if (!venue || !map) return result;
    // The start is the waypoint nearest the marker on the map on show.
    const auto start = venue->getClosestWaypointToCoordinateOnMap(map, control_->userLocation()->position());
    if (!start) return result;
    // The target comes from selectedDestination, which the caller sets; the id argument is not
    // read.
    if (!selectedDestination || selectedDestination->waypoints.empty()) return result;
    const auto end = selectedDestination->waypoints.front();
    if (!end) return result;
    const WyvoRoute paths = control_->wayfindBetweenWaypoint(start, end, kRouteAccessibility, std::nullopt);
    if (paths.empty()) return result;

    // The path is drawn before the instructions are built, and both happen before the points are
    // collected.
    drawPath(paths);
    populateInstructions(start, paths);

    const auto& first = paths.front();
    if (!first) return result;
    // Only the first leg's points are returned, and only those on the floor on show, converted
    // with that floor's scale.
    for (const WyvoPoint& point : first->mapPoints) {
        const auto floor = control_->currentFloor();
        if (!floor || !floor->map) continue;
        // Map ids are compared exactly: the point's z holds the map id in double precision.
        if (static_cast<double>(floor->map->id) != point.z) continue;
        result.push_back(
            Helpers::convertAndGetPointIn3D(relativeTo, {point.x, point.y}, getPxPerMeter(*control_)));
    }
    return result;
}

void WyvoNavigationManager::drawPath(const WyvoRoute& paths) {
    drawCustomPathLayer(paths);
}

double WyvoNavigationManager::strokeDurationForCost(double cost) {
    // Clamped to 1–5 seconds: a cost of 50 gives 1, 250 gives 2.5 and 900 gives 5.
    return std::min(5.0, std::max(cost / 100, 1.0));
}

void WyvoNavigationManager::drawCustomPathLayer(const WyvoRoute& paths) {
    for (const auto& leg : paths) {
        if (!leg) continue;
        const auto path = control_->getBezierPathFromPathPerFloor(leg);
        if (!path) continue;
        auto layer = std::make_shared<ca::ShapeLayer>();
        layer->setPath(*path);
        layer->setFillColor(ca::Color::clear());
        const auto stroke = ThemeColors::navPathStrokeColor();
        // Without a theme colour, the stroke colour is cleared.
        layer->setStrokeColor(stroke ? std::optional<ca::Color>(ui::layerColor(*stroke)) : std::nullopt);
        // Dashes of 4 pixels on and 1 pixel off.
        layer->setLineDashPattern({4, 1});
        layer->setLineWidth(2);

        const double duration = strokeDurationForCost(static_cast<double>(leg->cost));
        const std::int64_t mapId = leg->mapId;
        const std::weak_ptr<WyvoController> weakControl = control_;
        // Deferred to a later turn of the main queue. The grow animation is attached before the
        // layer is handed over, and a controller released in the meantime gets no layer.
        ns::MainQueue::async([weakControl, layer, duration, mapId] {
            ca::Transaction::begin();
            auto grow = ca::BasicAnimation::animationWithKeyPath("strokeEnd");
            grow->fromValue = 0.0;
            grow->toValue = 1.0;
            grow->duration = duration;
            layer->addAnimation(grow, "strokeEnd");
            ca::Transaction::commit();
            if (auto control = weakControl.lock()) control->addCustomWayfindPathLayer(layer, mapId);
        });
    }
}

// Instruction list ---------------------------------------------------------------------------------------

std::string_view WyvoNavigationManager::flagForDirection(std::string_view direction) {
    // Matching ignores letter case; an unknown direction gives an empty flag.
    const std::string d = lowercased(direction);
    if (d == "left") return "\u2B05\uFE0F";
    if (d == "right") return "\u27A1\uFE0F";
    if (d == "up") return "\U0001F53C";
    if (d == "down") return "\U0001F53D";
    if (d == "arrive") return "\U0001F3C1";
    if (d == "uturn") return "\u21AA\uFE0F";
    return "";
}

std::vector<NavigationInstruction> WyvoNavigationManager::makeNavigationInstructions(
    const std::vector<WyvoInstructionPtr>& instructions) {
    std::vector<NavigationInstruction> list;
    list.reserve(instructions.size());
    for (std::size_t i = 0; i < instructions.size(); ++i) {
        const auto& instruction = instructions[i];
        const std::string direction = instruction ? instruction->direction : std::string();
        std::string content = instruction ? instruction->text : std::string();
        // When the next step goes up or down, its text is joined to this step's text with " and ".
        // The next step still keeps its own entry.
        if (i + 1 < instructions.size() && instructions[i + 1]) {
            const auto& next = instructions[i + 1];
            const std::string nextDirection = lowercased(next->direction);
            if (nextDirection == "up" || nextDirection == "down")
                content = Helpers::mergeTextWith(" and ", content, next->text);
        }
        // Titles count from 1: the first entry is "Head toward 1".
        list.emplace_back(std::string(flagForDirection(direction)), "Head toward " + std::to_string(i + 1),
                          std::move(content));
    }
    return list;
}

void WyvoNavigationManager::populateInstructions(const WyvoWaypointPtr& from, const WyvoRoute& paths) {
    // Changing the generation makes any pending floor-change callback of the previous route stop.
    ++routeGeneration_;
    wyvoInstructions_.clear();
    navInstructions_.clear();
    lstWPS_.clear();

    // Without wyvoNav_, all three lists stay empty.
    if (wyvoNav_) wyvoInstructions_ = wyvoNav_->createInstructionsFromPaths(paths);
    // The engine never hands out null instructions; one would make no step.
    if (!wyvoInstructions_.empty() && wyvoInstructions_.front())
        wyvoInstructions_.front()->originPoint = from;

    navInstructions_ = makeNavigationInstructions(wyvoInstructions_);
    for (const auto& instruction : wyvoInstructions_) {
        // A null instruction keeps a null slot, so indices stay aligned with navInstructions_.
        if (!instruction) {
            lstWPS_.push_back(nullptr);
            continue;
        }
        lstWPS_.push_back(instruction->decisionPoint ? instruction->decisionPoint
                                                     : instruction->completionPoint);
    }

    // Step 0 is current from here on, so that it is not reported a second time; a step found later at
    // any other index is.
    navInstructionStep_ = navInstructions_.empty() ? std::nullopt : std::optional<std::size_t>(0);
    // Does nothing when step 0 has no start or end.
    updateRouteStep(0);

    if (onNavigationInstructionUpdated) {
        // Absent when the route produced no instructions.
        onNavigationInstructionUpdated(navInstructions_.empty() ? std::nullopt
                                                                : std::optional(navInstructions_.front()));
    }
}

std::optional<WyvoNavigationManager::RouteStep> WyvoNavigationManager::getWaypointsOn(
    std::size_t index) const {
    // Taking the shortest of the three lists keeps every index below valid.
    const std::size_t n = std::min({wyvoInstructions_.size(), lstWPS_.size(), navInstructions_.size()});
    if (index >= n) return std::nullopt;
    const auto& instruction = wyvoInstructions_[index];
    // Each step runs from the previous step's end to its own. With origin O and ends A, B and C,
    // the steps are O→A, A→B and B→C.
    const WyvoWaypointPtr start =
        index == 0 ? (instruction ? instruction->originPoint : nullptr) : lstWPS_[index - 1];
    const WyvoWaypointPtr& end = lstWPS_[index];
    if (!start || !end) return std::nullopt;
    return RouteStep{start, end, instruction};
}

// Following ----------------------------------------------------------------------------------------------

void WyvoNavigationManager::updateNavigationInstructionIfNeeded(const WyvoMovingObjectRef& userLocation) {
    if (!isNavigating() || !userLocation || !control_) return;
    // The marker's map is read from the controller and the user's map from the argument;
    // WyvoManager passes the same marker.
    const std::int64_t markerMap = control_->userLocation()->mapId();
    const std::int64_t userMap = userLocation->mapId();
    // The search runs from last to first, so the later step wins where two steps meet. A user at B
    // fits both A→B and B→C, and B→C is chosen.
    for (std::size_t i = navInstructions_.size(); i-- > 0;) {
        const auto step = getWaypointsOn(i);
        if (!step) continue;
        const auto& [start, end, instruction] = *step;
        const bool twoMaps = !sameMap(start->mapId, end->mapId);
        const bool startsHere = twoMaps && start->mapId && *start->mapId == markerMap;
        const bool endsHere = end->mapId && *end->mapId == userMap;
        // A step is examined only if it starts on the marker's map (for steps spanning two maps)
        // or ends on the user's map.
        if (!startsHere && !endsHere) continue;
        const cg::Point user = userLocation->position();
        // A step between two maps joins pixels of two floors, so its segment means nothing on either:
        // it is found near its own point on the user's map (its start there, or its end).
        const bool found =
            twoMaps
                ? (startsHere && isNear(user, getPoint(*start))) || (endsHere && isNear(user, getPoint(*end)))
                : QXSorrelwindUtils::isPointCloseToLine(user, getPoint(*start), getPoint(*end), kStepRadius);
        if (!found) continue;
        updateNavigationInstructionIfNeeded(i);
        return;
    }
}

void WyvoNavigationManager::updateNavigationInstructionIfNeeded(std::size_t at) {
    // An index beyond the list is ignored.
    if (at >= navInstructions_.size()) return;
    const NavigationInstruction instruction = navInstructions_[at];
    // The step already current is not reported again.
    if (navInstructionStep_ == at) return;
    navInstructionStep_ = at;
    updateRouteStep(at);
    if (onNavigationInstructionUpdated) onNavigationInstructionUpdated(instruction);
}

// Step display -------------------------------------------------------------------------------------------

void WyvoNavigationManager::updateRouteStep(std::size_t index) {
    // A step without a start or an end is not shown.
    if (const auto step = getWaypointsOn(index)) {
        const auto& [start, end, instruction] = *step;
        updateRouteStep(start, end, instruction, index);
    }
}

void WyvoNavigationManager::updateRouteStep(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                                            const WyvoInstructionPtr& /*instruction*/, std::size_t step) {
    if (!control_ || !from || !to) return;
    const auto& current = control_->currentMap();
    // A step whose end has no map id is treated as lying on the map on show.
    if (to->mapId && (!current || current->id != *to->mapId)) {
        // The step ends on another floor: show it first.
        const auto& venue = control_->activeVenue();
        const auto map = venue ? venue->maps.getById(*to->mapId) : nullptr;
        // An unknown map shows nothing.
        if (!map) return;
        // The map is drawn on a later turn of the main queue; a route stopped or replaced meanwhile, or
        // a step that is no longer current, is not marked or turned to.
        const std::weak_ptr<WyvoNavigationManager> weakSelf = weak_from_this();
        const std::uint64_t route = routeGeneration_;
        control_->showMap(map, ns::Dict{}, [weakSelf, from, to, step, route](WyvoErrorPtr) {
            auto self = weakSelf.lock();
            if (!self || self->routeGeneration_ != route || self->navInstructionStep_ != step) return;
            self->rotateMap(from, to, step);
        });
        return;
    }
    // On the same floor, the marker is placed and the map turned at once.
    rotateMap(from, to, step);
}

void WyvoNavigationManager::rotateMap(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                                      std::size_t step) {
    const auto map = control_->currentMap();
    if (!map) return;
    // The marker shows the step's number counting from 1.
    lblDestination_->setText(std::to_string(step + 1));
    const cg::Point start = getPoint(*from), end = getPoint(*to);
    control_->addComponent(stepsCircle_, map, end, false, false);
    // Remembered so that stopNavigation removes the marker from the map it was put on.
    stepsCircleMap_ = map;

    const cg::Rect corners = WyvoRenderingKitUtils::getBoundingBoxFromPoints({start, end});
    // The box grows by 50 on each side: a box at (100, 100) measuring 100 × 60 becomes one at (50,
    // 50) measuring 200 × 160.
    const cg::Rect box =
        cg::Rect::make(corners.origin.x - kStepBoxMargin, corners.origin.y - kStepBoxMargin,
                       corners.size.width + 2 * kStepBoxMargin, corners.size.height + 2 * kStepBoxMargin);
    // The step's heading turned to point up the screen.
    const double rotation = QXSorrelwindUtils::angle(start, end) - 90;

    ui::ViewAnimationRecord record;
    record.duration = kStepTurnDuration;
    const auto control = control_;
    ui::ViewAnimation::run(
        record,
        [&] {
            // The rotation is given no duration of its own and is set inside this 1-second
            // animation together with the fit.
            setRotation(*control, rotation, 0);
            control->fitBoundsInView(box);
        },
        nullptr);
}

void WyvoNavigationManager::setupViews() {
    lblDestination_->setBackgroundColor(ThemeColors::navInstructionsBackgroundColor());
    lblDestination_->setTextAlignment(ui::TextAlignment::center);
    lblDestination_->setTextColor(ui::Color::white());
    const auto& layer = lblDestination_->layer();
    // A corner radius of half the 30-pixel side, with masking, makes the label a circle.
    layer->setCornerRadius(kMarkerSize / 2);
    layer->setBorderColor(ui::layerColor(ui::Color::lightGray()));
    layer->setBorderWidth(3);
    layer->setMasksToBounds(true);
    lblDestination_->setFrame(cg::Rect::make(0, 0, kMarkerSize, kMarkerSize));
    // The label and its circle share the same 30 × 30 frame, so the number sits centred in the
    // marker.
    stepsCircle_->addSubview(lblDestination_);
    stepsCircle_->setFrame(cg::Rect::make(0, 0, kMarkerSize, kMarkerSize));
}

// Stop and cleanup ---------------------------------------------------------------------------------------

void WyvoNavigationManager::stopNavigation() {
    if (control_) {
        // Resetting the styles also removes the highlight that WyvoManager applied to the
        // destination's units.
        control_->resetMapStyle();
        control_->resetAmenityStyle();
        control_->resetPathTypeStyle();
        control_->clearWayfindingPath();
    }
    // Makes a floor-change callback still pending for the stopped route return without marking.
    ++routeGeneration_;
    selectedDestination = nullptr;
    lstWPS_.clear();
    wyvoInstructions_.clear();
    navInstructions_.clear();
    // A new route starts from step 0, so that its step found at the old index is reported.
    navInstructionStep_.reset();
    // The marker leaves the map it was put on, which is not the one on show when the stop comes while
    // another floor is being shown.
    const WyvoMapPtr marked = std::exchange(stepsCircleMap_, nullptr);
    const WyvoMapPtr map = marked ? marked : (control_ ? control_->currentMap() : nullptr);
    if (control_ && map) control_->removeComponent(stepsCircle_, map);
}

void WyvoNavigationManager::cleanup() {
    // Only the engine's navigation object is released; the controller and the marker views are
    // kept.
    wyvoNav_.reset();
}

}  // namespace wyvo
