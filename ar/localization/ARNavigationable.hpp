#pragma once
// The view model's reports to the AR screen about a route. The screen implements it; the view model
// holds it weakly and calls it on the main queue.
#include <string>
#include <vector>

#include "ar/common/IndoorMapBase.hpp"
#include "ar/common/NavigationInstruction.hpp"
#include "platform/scene/SCNVector3.hpp"

namespace wyvo {

class ARNavigationable {
  public:
    virtual ~ARNavigationable() = default;

    // A route was found to a destination of the floor: `path` is the densified route in the AR map's
    // frame, in metres, at the route's height (empty when the route was too short to densify).
    virtual void startNavigation(IndoorMapId to, const std::vector<scn::SCNVector3>& path) = 0;
    // The map reports a new current instruction.
    virtual void navigationInstructionUpdated(const NavigationInstruction& instruction) = 0;
    // The user came within reach of the destination (the route has already ended).
    virtual void reachedDestination() = 0;
    // No route was found.
    virtual void onNavigationError(const std::string& message) = 0;
    // The route ended, for any reason.
    virtual void stopNavigation() = 0;
};

}  // namespace wyvo
