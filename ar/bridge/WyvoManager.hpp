#pragma once
// The indoor map of the AR layer over the map engine: starts the engine from the host's WyvoConfig, hears
// its start-up outcome, taps and pans as its delegate, moves the user's marker to the AR position it is
// given, lists the shown floor's destinations in AR metres and hands route work to the route manager.
//
// Made only from a WyvoConfig and always held by a shared pointer (create()): the engine holds the manager
// as a weak delegate and the route manager's instruction callback refers to it weakly. The manager owns
// the engine object and the route manager and holds the engine's controller weakly.
//
// The configuration is read when initMap() runs, so changes made before then count. An id outside the
// 32-bit range is never truncated: it reaches the engine as "no id" (-1), whose start-up then fails with
// its own report ("Invalid Customer ID", "Invalid venue ID"), so the start-up callback always hears the
// outcome.
//
// Main thread only; every callback is called there.
#include <memory>
#include <optional>
#include <vector>

#include "ar/bridge/WyvoNavigationManager.hpp"
#include "ar/common/IndoorMappable.hpp"
#include "ar/common/WyvoConfig.hpp"
#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoFloor.hpp"
#include "map-engine/controller/Wyvo.hpp"
#include "map-engine/controller/WyvoDelegate.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoManager : public IndoorMappable,
                    public WyvoDelegate,
                    public std::enable_shared_from_this<WyvoManager> {
    struct Key {};

  public:
    // Distance in map pixels beyond which a followed user is refocused.
    static constexpr cg::Float focusRadius = 40;

    static std::shared_ptr<WyvoManager> create(std::shared_ptr<WyvoConfig> wyvoConfig);
    WyvoManager(Key, std::shared_ptr<WyvoConfig> wyvoConfig);
    WyvoManager(const WyvoManager&) = delete;
    WyvoManager& operator=(const WyvoManager&) = delete;

    // IndoorMappable -----------------------------------------------------------------------------------
    bool isMapInitialized() const override { return !control_.expired(); }
    bool shouldFollowUser() const override { return shouldFollowUser_; }
    void setShouldFollowUser(bool follow) override { shouldFollowUser_ = follow; }
    DestinationSelected onDestinationSelected() const override { return onDestinationSelected_; }
    void setOnDestinationSelected(DestinationSelected callback) override {
        onDestinationSelected_ = std::move(callback);
    }
    InstructionUpdated onNavigationInstructionUpdated() const override {
        return onNavigationInstructionUpdated_;
    }
    void setOnNavigationInstructionUpdated(InstructionUpdated callback) override {
        onNavigationInstructionUpdated_ = std::move(callback);
    }
    MapPanned onMapPanned() const override { return onMapPanned_; }
    void setOnMapPanned(MapPanned callback) override { onMapPanned_ = std::move(callback); }

    // Starts a new engine object on a new canvas (the previous engine is released). The options: the
    // configured ids, host, client id and secret; the venue cache emptied first; cache reload and the
    // destinations' display mode on; all else the engine's defaults. The callback hears every start-up
    // outcome of the engine before the manager attaches to its controller.
    void initMap(MapInitialised indoorMapInitialised) override;
    std::vector<IndoorMapFloor> getFloors() override { return {}; }
    // The destinations of the floor shown when start-up ended (kept when another floor is shown later).
    std::vector<IndoorMapDestination> getDestinations(cg::Point relativeTo) override;
    std::vector<IndoorMapAmenity> getAmenities(cg::Point) override { return {}; }
    std::shared_ptr<ui::View> getIndoorMapView() override;
    std::optional<IndoorMapFloor> getCurrentFloor() override { return std::nullopt; }
    // Places the marker on the floor on show with this heading and a confidence radius of 40; refocuses
    // when following and the point lies more than focusRadius from the last focus; advances the route
    // step. The engine moves the marker on a later turn of the main queue, so the focus and the step check
    // read where the previous push put it.
    void updateUserPosition(scn::SCNVector3 position, cg::Point relativeTo, double userHeading) override;
    std::optional<cg::Point> getUserPosition() override;
    // Makes the destination (none for an unknown id) the route target, highlights its units and returns
    // the route manager's route.
    std::vector<scn::SCNVector3> getAndDrawNavPath(IndoorMapId to, cg::Point relativeTo) override;
    void stopNavigation() override;
    // A 0.5 s animation of the map to a 150 x 150 box centred on the marker; nothing while the marker has
    // no position yet. The marker's position becomes prevUserPoint.
    void focusUserPosition() override;
    // Destroys the engine's map, floor, building and venue, lets go of the route manager, the engine, the
    // controller, the destination and instruction callbacks, the start-up callback and the floor.
    // shouldFollowUser, onMapPanned, prevUserPoint and the configuration are kept; initMap() may start
    // again.
    void cleanup() override;

    // WyvoDelegate -------------------------------------------------------------------------------------
    void wyvoInitialized(const WyvoErrorPtr& error) override;
    // Every tap resets the map, amenity and path-type styles (removing a highlight); a tap on a unit
    // holding a destination reports the destination's id.
    void canvasDetectedTapOnElement(WyvoCanvas& canvas, const WyvoTapElement& element,
                                    cg::Point point) override;
    void canvasScrollViewDidPan(WyvoCanvas& canvas, cg::Point point) override;

    // Destinations, focus and highlight ---------------------------------------------------------------
    // One entry per waypoint of each destination that lies on the floor's map, in destination then
    // waypoint order, placed relative to `relativeTo` with that map's scale ((0, 0, 0) without one). A
    // waypoint with a single coordinate x stands at (x, x).
    std::vector<IndoorMapDestination> extractCoordiantesAndConvertIn3D(
        cg::Point relativeTo, const std::vector<WyvoDestinationPtr>& destinations,
        const WyvoFloorPtr& selectedFloor) const;
    // Fills the destination's units with the theme's highlight colour (stroke and line width stay).
    void highlightSelectedItem(const WyvoDestinationPtr& destination);

    // Fields -------------------------------------------------------------------------------------------
    WyvoControllerRef control() const { return control_.lock(); }
    void setControl(const WyvoControllerRef& control) { control_ = control; }
    const std::shared_ptr<WyvoConfig>& wyvoConfig() const { return wyvoConfig_; }
    void setWyvoConfig(std::shared_ptr<WyvoConfig> config) { wyvoConfig_ = std::move(config); }
    cg::Point prevUserPoint() const { return prevUserPoint_; }
    void setPrevUserPoint(cg::Point point) { prevUserPoint_ = point; }
    // Read-only views of the private state.
    const WyvoRef& wyvo() const { return wyvo_; }
    const WyvoFloorPtr& selectedFloor() const { return selectedFloor_; }
    const WyvoNavigationManagerRef& wyvoNavigationManager() const { return wyvoNavigationManager_; }

  private:
    void focusUserPosition(cg::Point userPosition);

    bool shouldFollowUser_ = false;
    DestinationSelected onDestinationSelected_;
    InstructionUpdated onNavigationInstructionUpdated_;
    MapPanned onMapPanned_;
    std::weak_ptr<WyvoController> control_;
    std::shared_ptr<WyvoConfig> wyvoConfig_;
    cg::Point prevUserPoint_{0, 0};
    WyvoRef wyvo_;
    WyvoFloorPtr selectedFloor_;
    MapInitialised indoorMapInitialised_;
    WyvoNavigationManagerRef wyvoNavigationManager_;
};

using WyvoManagerRef = std::shared_ptr<WyvoManager>;

}  // namespace wyvo
