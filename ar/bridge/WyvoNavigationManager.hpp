#pragma once
// The bridge's route manager. It routes from the waypoint nearest the user's marker to the chosen
// destination, draws the route on the 2D map as a dashed line that grows along its length, turns the
// engine's instructions into the banner's list, and follows the marker from step to step: each newly
// current step is reported, marked on the map with a numbered disc, shown on its floor and turned to
// point up the screen.
//
// Route steps: step i runs from its start waypoint to its end waypoint (the instruction's turn point, or
// where it ends for a change of floor or the arrival). Step 0 starts at the route's start waypoint; step
// i > 0 starts where step i − 1 ended. An instruction without an end waypoint (the arrival on a last leg
// of one point) keeps its place in the lists but makes no step.
//
// Main thread only. Route layers and the step marker reach the map on later turns of the main queue; a
// map switch completes on the main queue once the map is drawn, and then marks and turns to its step only
// while that step is still the current one of the same route.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ar/common/NavigationInstruction.hpp"
#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoPathPerFloor.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoInstruction.hpp"
#include "map-engine/controller/WyvoNavigation.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/scene/SCNVector3.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class WyvoNavigationManager : public std::enable_shared_from_this<WyvoNavigationManager> {
  public:
    using InstructionUpdated = std::function<void(const std::optional<NavigationInstruction>& instruction)>;

    // A step's start and end waypoints and the engine instruction it belongs to.
    using RouteStep = std::tuple<WyvoWaypointPtr, WyvoWaypointPtr, WyvoInstructionPtr>;

    // Landmark search of the instructions: layer "Units", 50 px ahead, 30° to either side; turns of 50°
    // and more are reported.
    explicit WyvoNavigationManager(WyvoControllerRef wController);
    WyvoNavigationManager(const WyvoNavigationManager&) = delete;
    WyvoNavigationManager& operator=(const WyvoNavigationManager&) = delete;

    // The route target, set by the map manager before each route request.
    WyvoDestinationPtr selectedDestination;
    // Told each newly current instruction: once when a route's list is built (absent for an empty
    // list), then once per change of step.
    InstructionUpdated onNavigationInstructionUpdated;

    // A destination is chosen.
    bool isNavigating() const { return selectedDestination != nullptr; }

    // Routes from the waypoint nearest the user's marker on the map on show to the first waypoint of
    // selectedDestination (the id is not used), draws the route, builds its instructions and shows step
    // 0. Returns the points of the route's first leg that lie on the floor on show, in AR metres relative
    // to `relativeTo` (map pixels), in walking order; empty when any of venue, map, start, destination,
    // its waypoints or a route is missing.
    std::vector<scn::SCNVector3> getAndDrawNavPath(std::int64_t to, cg::Point relativeTo);
    // Ends the route: the map's styles and route layers are reset and cleared, the destination, the
    // lists and the step index are forgotten and the step marker leaves the map it is on. Reports nothing.
    void stopNavigation();
    // Builds the lists of a route from its start waypoint and legs, shows step 0 and reports the first
    // instruction.
    void populateInstructions(const WyvoWaypointPtr& from, const WyvoRoute& paths);
    // Follows the marker: the latest step found near the marker on one of the step's maps becomes
    // current. A step on one map is found within 12 map pixels of its segment (measured square to it); a
    // step between two maps within 12 map pixels of its start (the marker on the start's map) or of its
    // end (on the end's map). Nothing while not navigating.
    void updateNavigationInstructionIfNeeded(const WyvoMovingObjectRef& userLocation);
    // Lets go of the instruction generator: later routes get no instructions.
    void cleanup();

    // The banner's list for engine instructions: flag by direction, "Head toward <n>" counted from 1,
    // and the instruction's text, joined with the next one's by " and " when a change of floor follows.
    static std::vector<NavigationInstruction> makeNavigationInstructions(
        const std::vector<WyvoInstructionPtr>& instructions);
    // The flag of a direction (letter case ignored): an arrow, a finish flag, or "" for anything else.
    static std::string_view flagForDirection(std::string_view direction);
    // Seconds the route's dashed line takes to grow on a leg of that cost: cost / 100, within [1, 5].
    static double strokeDurationForCost(double cost);

    // State, read-only.
    const WyvoNavigationRef& wyvoNav() const { return wyvoNav_; }
    const WyvoControllerRef& control() const { return control_; }
    std::optional<std::size_t> navInstructionStep() const { return navInstructionStep_; }
    const std::vector<NavigationInstruction>& navInstructions() const { return navInstructions_; }
    // End waypoint of each step; null where an instruction has none.
    const std::vector<WyvoWaypointPtr>& lstWPS() const { return lstWPS_; }
    const std::vector<WyvoInstructionPtr>& wyvoInstructions() const { return wyvoInstructions_; }
    const ui::ViewRef& stepsCircle() const { return stepsCircle_; }
    const std::shared_ptr<ui::Label>& lblDestination() const { return lblDestination_; }
    // The step of an index; none past the lists or without both waypoints.
    std::optional<RouteStep> getWaypointsOn(std::size_t index) const;

  private:
    void updateRouteStep(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                         const WyvoInstructionPtr& instruction, std::size_t step);
    void rotateMap(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to, std::size_t step);
    void setupViews();
    void updateNavigationInstructionIfNeeded(std::size_t at);
    void updateRouteStep(std::size_t index);
    void drawPath(const WyvoRoute& paths);
    void drawCustomPathLayer(const WyvoRoute& paths);

    WyvoNavigationRef wyvoNav_;
    WyvoControllerRef control_;
    std::optional<std::size_t> navInstructionStep_;
    // Moves on with each route built and each stop: a floor switch still on its way belongs to an older
    // route when it differs.
    std::uint64_t routeGeneration_ = 0;
    std::vector<NavigationInstruction> navInstructions_;
    std::vector<WyvoWaypointPtr> lstWPS_;
    std::vector<WyvoInstructionPtr> wyvoInstructions_;
    const ui::ViewRef stepsCircle_;
    // The map the step marker was last put on.
    WyvoMapPtr stepsCircleMap_;
    const std::shared_ptr<ui::Label> lblDestination_;
};

using WyvoNavigationManagerRef = std::shared_ptr<WyvoNavigationManager>;

}  // namespace wyvo
