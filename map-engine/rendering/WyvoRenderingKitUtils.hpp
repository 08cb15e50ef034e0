#pragma once
// Stateless helpers shared by the renderer and the controller: colours from hexadecimal text, the
// rotation that keeps a view upright, rectangle corners, point-in-polygon and point bounding boxes.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/Color.hpp"

namespace wyvo {

struct WyvoRenderingKitUtils {
    // "#RRGGBB" or "RRGGBB" (every "#" is removed; leading blanks and symbols are skipped; "0x" is
    // accepted). Bits above the low 24 are ignored and there is no short form: "FFF" is 0x000FFF.
    // Nothing when the text holds no hexadecimal number.
    static std::optional<ui::Color> colorWithHexString(std::string_view hex);

    // The pure rotation that undoes the rotation in a view's transform (null: identity). The centre
    // point is accepted for symmetry with the other transforms and not used.
    static cg::AffineTransform applyAngleTransFromUIView(const cg::AffineTransform* viewTransform,
                                                         cg::Point center = {});

    // (x, y), (x + w, y), (x + w, y + h), (x, y + h).
    static std::vector<cg::Point> boundsToPoints(const cg::Rect& rect);

    // Even-odd crossing test; an empty polygon contains nothing.
    static bool pointInPolygon(cg::Point point, const std::vector<cg::Point>& polygon);

    // Single-precision bounding box. Maxima start at 0 (map coordinates are never negative); an empty
    // list gives origin (+inf, +inf) and size (-inf, -inf).
    static cg::Rect getBoundingBoxFromPoints(const std::vector<cg::Point>& points);
};

}  // namespace wyvo
