#pragma once
// Plane geometry of route following and the ids of map items. Points are map pixels (y grows downward),
// angles degrees. Static operations only; they hold no state.
#include <any>
#include <optional>

#include "corekit/WyvoActiveVenue.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct QXSorrelwindUtils {
    // Straight distance from S to E.
    static cg::Float getDistanceBetween(cg::Point S, cg::Point E);
    // True when the foot of P on the line SE falls on the segment SE and lies within `radius` of P. A
    // point beyond either end is never close, however near that end.
    static bool isPointCloseToLine(cg::Point P, cg::Point S, cg::Point E, cg::Float radius);
    // The foot of the perpendicular from P onto the infinite line through S and E.
    static cg::Point getReflectPointOn(cg::Point P, cg::Point S, cg::Point E);
    // True when P lies on the line SE within a cross product below 1 square pixel and inside the
    // segment's box, bounds included.
    static bool isPointOnLine(cg::Point P, cg::Point S, cg::Point E);
    // Heading of S→E on screen: 90 straight up, 0 right, 180 left, −90 down.
    static double angle(cg::Point S, cg::Point E);
    // The id of a map item: a waypoint, destination, amenity, path type or shape (its id); an icon (its
    // path-type id, else its amenity id, when the text is a whole decimal number); a moving object (its
    // id). The item may be held as its own pointer, as a view pointer or as a tapped canvas element.
    // Anything else, or nothing: absent.
    static std::optional<std::int64_t> getIdBy(const std::any& item);
    // Looks nothing up: absent for every input.
    static std::any getItemBy(std::int64_t id, const WyvoActiveVenuePtr& activeVenue);
};

}  // namespace wyvo
