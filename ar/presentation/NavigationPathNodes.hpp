#pragma once
// The nodes that show a route in the AR view: one flat arrow per route point but the last, each turned
// towards the next point, and the user arrow that walks ahead of the user. They are built detached, so
// that a long route can be built off the main thread; the screen attaches them under its map origin.
//
// Building touches only the new nodes: it may run on any thread. The pictures are loaded by the caller
// (loading pictures is for the main thread); a missing picture leaves the material without contents.
#include <memory>
#include <vector>

#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNVector3.hpp"
#include "platform/ui/ImageNamed.hpp"

namespace wyvo {

struct NavigationPathNodes {
    // Side and thickness of the square boxes that show the arrows, metres.
    static constexpr double kArrowSide = 0.4;
    static constexpr double kArrowThickness = 0.00001;

    // The arrows' parent (unnamed, at the origin) and the user arrow.
    std::shared_ptr<scn::SCNNode> path;
    std::shared_ptr<scn::SCNNode> userArrow;

    // The user arrow: a double-sided box showing `userMarker`, named "userArrowNode", at the origin.
    static std::shared_ptr<scn::SCNNode> makeUserArrow(const ui::ImageRef& userMarker);
    // Adds to `parent` one node per point but the last, at the point and turned about the vertical axis
    // towards the next one. They all show one shared one-sided box with one material showing `navPath`.
    static void addArrows(scn::SCNNode& parent, const std::vector<scn::SCNVector3>& points,
                          const ui::ImageRef& navPath);
    // Both, for the route through `points`.
    static NavigationPathNodes make(const std::vector<scn::SCNVector3>& points,
                                    const ui::ImageRef& userMarker, const ui::ImageRef& navPath);
};

}  // namespace wyvo
