/*
 * Implements the plane helpers used while following a route and the lookup of an item's id.
 * isPointCloseToLine is built from the others: it takes the foot of the perpendicular from
 * getReflectPointOn, checks it with isPointOnLine and measures it with getDistanceBetween. getIdBy
 * tries each known holder type in turn. Shapes go through shapeId, while views go through viewId,
 * which parses an icon's text ids with wholeNumber or takes a moving object's own id. No function
 * keeps state.
 */
#include "ar/bridge/QXSorrelwindUtils.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "corekit/WyvoAmenity.hpp"
#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoPathType.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"

namespace wyvo {

namespace {

// A whole decimal number with an optional sign and nothing else.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a leading minus but not a plus, so one plus is stepped over here.
    // "+5" gives 5, and a lone "+" leaves nothing and is absent.
    if (first != last && *first == '+') ++first;
    if (first == last) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // A value too large for 64 bits fails with an error, and trailing text such as "12a" or " 12"
    // leaves end short of last. Both give absent, never a partial number.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

std::optional<std::int64_t> shapeId(const ShapeRef& shape) {
    // A null shape has no id.
    if (!shape) return std::nullopt;
    // Shapes read from a map carry no id; a host shape's id is a number.
    if (!shape->id.isNumber()) return std::nullopt;
    return shape->id.longLongValue();
}

std::optional<std::int64_t> viewId(const ui::ViewRef& view) {
    // An icon prefers its path-type text. When that is not a whole number (empty, for instance),
    // the amenity text is tried, and absent results when neither parses.
    if (auto icon = std::dynamic_pointer_cast<WyvoIconView>(view)) {
        if (auto id = wholeNumber(icon->pathTypeId)) return id;
        return wholeNumber(icon->amenityTypeId);
    }
    // A moving object gives its own id; any other view gives absent.
    if (auto object = std::dynamic_pointer_cast<WyvoMovingObject>(view)) return object->id();
    return std::nullopt;
}

}  // namespace

cg::Float QXSorrelwindUtils::getDistanceBetween(cg::Point S, cg::Point E) {
    // For S = (0, 0) and E = (3, 4) this gives 5.
    return std::sqrt((E.x - S.x) * (E.x - S.x) + (E.y - S.y) * (E.y - S.y));
}

cg::Point QXSorrelwindUtils::getReflectPointOn(cg::Point P, cg::Point S, cg::Point E) {
    // A vertical or horizontal line would divide by zero below, so the foot keeps P's coordinate
    // along the line. For S = (2, 0), E = (2, 9) and P = (5, 4), the foot is (2, 4).
    if (E.x == S.x) return {S.x, P.y};
    if (E.y == S.y) return {P.x, S.y};
    // m is the line's slope and n its perpendicular's, so x solves b + m·x = P.y + n·(x − P.x).
    // For S = (0, 0), E = (4, 4) and P = (0, 4): m = 1, n = −1, b = 0, x = 4 / 2 = 2, and the foot
    // is (2, 2).
    const cg::Float m = (E.y - S.y) / (E.x - S.x);
    const cg::Float n = -(E.x - S.x) / (E.y - S.y);
    const cg::Float b = S.y - m * S.x;
    const cg::Float x = (P.y - n * P.x - b) / (m - n);
    return {x, b + m * x};
}

bool QXSorrelwindUtils::isPointOnLine(cg::Point P, cg::Point S, cg::Point E) {
    // c is the cross product of SP and SE. Its size is |SE| times P's distance from the line, so
    // for a 100-pixel segment the test below allows a distance under 0.01 pixel.
    const cg::Float c = (P.x - S.x) * (E.y - S.y) - (E.x - S.x) * (P.y - S.y);
    // Written as a negated comparison, so a NaN from a NaN coordinate also returns false.
    if (!(std::abs(c) < 1)) return false;
    // Inclusive bounds let each end point count, while a point on the line beyond E or before S
    // falls outside the box.
    return std::min(S.x, E.x) <= P.x && P.x <= std::max(S.x, E.x) && std::min(S.y, E.y) <= P.y &&
           P.y <= std::max(S.y, E.y);
}

bool QXSorrelwindUtils::isPointCloseToLine(cg::Point P, cg::Point S, cg::Point E, cg::Float radius) {
    const cg::Point foot = getReflectPointOn(P, S, E);
    if (!isPointOnLine(foot, S, E)) return false;
    return getDistanceBetween(P, foot) <= radius;
}

double QXSorrelwindUtils::angle(cg::Point S, cg::Point E) {
    // The y difference is taken as S − E because y grows downward. For S = (0, 0) and E = (0,
    // −10), atan2(10, 0) gives 90; for E = (−5, 0) it gives 180.
    return std::atan2(S.y - E.y, E.x - S.x) * 180.0 / std::numbers::pi;
}

std::optional<std::int64_t> QXSorrelwindUtils::getIdBy(const std::any& item) {
    // An empty any has no id.
    if (!item.has_value()) return std::nullopt;
    // any_cast matches only the exact held type. A waypoint's id is itself optional, so it is
    // returned unchanged and may be absent.
    if (const auto* p = std::any_cast<WyvoWaypointPtr>(&item)) return *p ? (*p)->id : std::nullopt;
    if (const auto* p = std::any_cast<WyvoDestinationPtr>(&item))
        return *p ? std::optional<std::int64_t>((*p)->id) : std::nullopt;
    if (const auto* p = std::any_cast<WyvoAmenityPtr>(&item))
        return *p ? std::optional<std::int64_t>((*p)->id) : std::nullopt;
    if (const auto* p = std::any_cast<WyvoPathTypePtr>(&item))
        return *p ? std::optional<std::int64_t>((*p)->id) : std::nullopt;
    if (const auto* p = std::any_cast<ShapeRef>(&item)) return shapeId(*p);
    if (const auto* p = std::any_cast<std::shared_ptr<WyvoIconView>>(&item)) return viewId(*p);
    if (const auto* p = std::any_cast<WyvoMovingObjectRef>(&item)) return viewId(*p);
    if (const auto* p = std::any_cast<WyvoUserLocationRef>(&item)) return viewId(*p);
    if (const auto* p = std::any_cast<ui::ViewRef>(&item)) return viewId(*p);
    // A canvas element holding anything other than a shape or a view falls through to absent.
    if (const auto* p = std::any_cast<WyvoCanvasElement>(&item)) {
        if (const auto* shape = std::get_if<ShapeRef>(p)) return shapeId(*shape);
        if (const auto* view = std::get_if<ui::ViewRef>(p)) return viewId(*view);
    }
    return std::nullopt;
}

std::any QXSorrelwindUtils::getItemBy(std::int64_t /*id*/, const WyvoActiveVenuePtr& /*activeVenue*/) {
    return {};
}

}  // namespace wyvo
