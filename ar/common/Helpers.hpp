#pragma once
// Conversions between map pixels and AR metres, angle conversions and the text joiner of route
// instructions.
//
// A map point is in map pixels (x to the right, y downward). An AR position is in metres in the
// map-origin node's space: the start point s is the origin, AR +x points toward smaller map x and AR
// +z toward smaller map y, y is height (0 for every converted point). The scale k is pixels per
// metre; a scale that is absent, not finite or not positive counts as missing, and a conversion
// without a scale gives the zero point or vector.
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/scene/SCNVector3.hpp"

namespace wyvo {

struct Helpers {
    static double toRadians(double degrees);
    static double toDegrees(double radians);

    // Joins the present, non-empty texts with the separator; the empty string when none is left.
    static std::string mergeTextWith(std::string_view separator,
                                     const std::vector<std::optional<std::string>>& texts);
    template <class... Texts>
    requires(std::convertible_to<const Texts&, std::optional<std::string>>&&...) static std::string
        mergeTextWith(std::string_view separator, const Texts&... texts) {
        return mergeTextWith(separator,
                             std::vector<std::optional<std::string>>{std::optional<std::string>(texts)...});
    }

    // x = (s.x - p.x) / k, y = 0, z = (s.y - p.y) / k.
    static scn::SCNVector3 convertAndGetPointIn3D(cg::Point relativeTo, cg::Point point,
                                                  std::optional<double> pxPerMeter);
    // x = s.x - v.x * k, y = s.y - v.z * k; v.y is ignored.
    static cg::Point convertAndGetPositionIn2D(cg::Point relativeTo, scn::SCNVector3 position,
                                               std::optional<double> pxPerMeter);
};

// Euclidean distance between two map points.
double distance(cg::Point from, cg::Point to);

}  // namespace wyvo
