#pragma once
// A loaded venue: its collections, style template, label settings, waypoint look-ups and route search.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoASGrid.hpp"
#include "corekit/WyvoAmenity.hpp"
#include "corekit/WyvoBuilding.hpp"
#include "corekit/WyvoCollection.hpp"
#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoMap.hpp"
#include "corekit/WyvoMapLabel.hpp"
#include "corekit/WyvoPathPerFloor.hpp"
#include "corekit/WyvoPathType.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoRouteGraph;

class WyvoActiveVenue {
public:
    using AlternativesHandler = std::function<void(WyvoRoute route, std::vector<WyvoRoute> alternatives)>;

    std::int64_t id = 0;
    std::string name;
    WyvoCollection<WyvoBuilding> buildings;  // getDefault: the start building
    WyvoCollection<WyvoMap> maps;
    WyvoCollection<WyvoDestination> destinations;
    WyvoCollection<WyvoAmenity> amenities;
    WyvoCollection<WyvoPathType> pathTypes;
    WyvoCollection<WyvoMapLabel> mapLabels;
    ns::Value mapTemplateData;         // the style template (a dictionary), null when the venue has none
    std::optional<int> labelType;      // 0: unit labels in their label boxes, 1: at their waypoints
    std::optional<bool> clustering;    // unit-label clustering

    // Every waypoint of every map, in map order.
    std::vector<WyvoWaypointPtr> getAllWaypoints() const;
    // The nearest waypoint to the point (straight distance; the first on a tie); nullptr for none.
    static WyvoWaypointPtr getClosestWaypointInArray(const std::vector<WyvoWaypointPtr>& waypoints,
                                                     cg::Point coordinate);
    // The nearest waypoint of the map to the point; nullptr for a null map or a map without waypoints.
    WyvoWaypointPtr getClosestWaypointToCoordinateOnMap(const WyvoMapPtr& map, cg::Point coordinate) const;

    // The wayfinding grid (one per venue): blocks set through it apply to every later search.
    std::shared_ptr<WyvoASGrid> getGrid() const { return grid_; }

    // The cheapest route in walking order, one leg per map crossed; empty when there is none.
    // Path types whose accessibility is above the level are left out.
    WyvoRoute wayfind(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to, std::int64_t accessibility) const;
    // The best route and up to options["maxAlternatives"] (default 2) other routes, each no dearer than
    // options["maxStretch"] (default 1.5) times the best; the handler runs once on the main queue,
    // after this call has returned.
    void wayfind(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to, const ns::Dict& options,
                 std::int64_t accessibility, AlternativesHandler completionHandler) const;

    // Set by the loader.
    void attachRouteGraph(std::shared_ptr<WyvoRouteGraph> graph, std::vector<WyvoPathTypePtr> pathTypeByIndex,
                          std::vector<WyvoMapPtr> mapByIndex);
    const std::shared_ptr<WyvoRouteGraph>& routeGraph() const { return graph_; }

private:
    WyvoRoute makeRoute(const std::vector<std::uint32_t>& nodes, const std::vector<std::uint32_t>& edges) const;

    std::shared_ptr<WyvoRouteGraph> graph_;
    std::shared_ptr<WyvoASGrid> grid_;
    std::vector<WyvoPathTypePtr> pathTypeByIndex_;
    std::vector<WyvoMapPtr> mapByIndex_;
};

using WyvoActiveVenuePtr = std::shared_ptr<WyvoActiveVenue>;

}  // namespace wyvo
