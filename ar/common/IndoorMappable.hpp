#pragma once
// The AR layer's interface to the 2D indoor map: start it, list the floor's destinations in AR
// coordinates, show the user's position, route to a destination and report map events through
// callbacks. Every member is used on the main thread, and the callbacks are called there.
//
// Positions in AR metres are in the map-origin node's space relative to the given map point
// (`relativeTo`, in map pixels). Before the map has started (and after cleanup()) an implementation
// answers without a map: not initialized, empty lists, a fresh empty view, no user position, and the
// position, route and focus calls do nothing.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ar/common/IndoorMapAmenity.hpp"
#include "ar/common/IndoorMapBase.hpp"
#include "ar/common/IndoorMapDestination.hpp"
#include "ar/common/IndoorMapFloor.hpp"
#include "ar/common/NavigationInstruction.hpp"
#include "ar/common/QXError.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/scene/SCNVector3.hpp"

namespace ui {
class View;
}

namespace wyvo {

class IndoorMappable {
  public:
    using DestinationSelected = std::function<void(IndoorMapId destinationId)>;
    using InstructionUpdated = std::function<void(const NavigationInstruction&)>;
    using MapPanned = std::function<void()>;
    // Called once the map has started: no error on success.
    using MapInitialised = std::function<void(const std::optional<QXError>&)>;

    virtual ~IndoorMappable() = default;

    // True from the successful end of start-up until cleanup().
    virtual bool isMapInitialized() const = 0;
    // While true, the map refocuses on the user when the user's position moves far enough. False at start.
    virtual bool shouldFollowUser() const = 0;
    virtual void setShouldFollowUser(bool follow) = 0;

    // Stored callbacks, replaced by each assignment; empty when unset.
    virtual DestinationSelected onDestinationSelected() const = 0;
    virtual void setOnDestinationSelected(DestinationSelected callback) = 0;
    virtual InstructionUpdated onNavigationInstructionUpdated() const = 0;
    virtual void setOnNavigationInstructionUpdated(InstructionUpdated callback) = 0;
    virtual MapPanned onMapPanned() const = 0;
    virtual void setOnMapPanned(MapPanned callback) = 0;

    // Starts the map for the configured venue; the callback is kept and later told the outcome
    // (failures as QXError::failedToInitialiseIndoorMap). A second call replaces the first map.
    virtual void initMap(MapInitialised indoorMapInitialised) = 0;
    virtual std::vector<IndoorMapFloor> getFloors() = 0;
    // The destinations of the floor on show, one entry per destination waypoint on that floor.
    virtual std::vector<IndoorMapDestination> getDestinations(cg::Point relativeTo) = 0;
    virtual std::vector<IndoorMapAmenity> getAmenities(cg::Point relativeTo) = 0;
    // The map view once the map has started; otherwise a new empty view.
    virtual std::shared_ptr<ui::View> getIndoorMapView() = 0;
    virtual std::optional<IndoorMapFloor> getCurrentFloor() = 0;
    // Moves the user's marker to the map point of this AR position, with this heading.
    virtual void updateUserPosition(scn::SCNVector3 position, cg::Point relativeTo, double userHeading) = 0;
    // The user's marker on the map, in map pixels; nothing while the map has not started.
    virtual std::optional<cg::Point> getUserPosition() = 0;
    // Routes from the user to the destination and draws the route; returns the route's points on its
    // first floor in AR metres, or nothing when there is no route.
    virtual std::vector<scn::SCNVector3> getAndDrawNavPath(IndoorMapId to, cg::Point relativeTo) = 0;
    virtual void stopNavigation() = 0;
    // Animates the map to the user's marker, unless the marker has no position yet.
    virtual void focusUserPosition() = 0;
    // Releases the map and the destination and instruction callbacks; initMap() may start it again.
    virtual void cleanup() = 0;
};

}  // namespace wyvo
