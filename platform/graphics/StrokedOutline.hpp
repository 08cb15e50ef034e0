#pragma once
// Hit tests against the outline a stroke would give: the area a pen of a given width covers when it
// traces a path with round caps and round joins, filled by the non-zero rule. Every piece of such an
// outline winds the same way, so the filled area is exactly the set of points whose distance to the
// traced lines and curves is at most half the width (the edge counts as inside). Closed subpaths include
// their closing line; a subpath that is a lone move traces nothing.
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Path.hpp"

namespace cg {

// Whether the point lies in the round-capped, round-joined outline of the path stroked `lineWidth`
// wide. A width that is not positive or not finite, or a point that is not finite, hits nothing.
bool strokedOutlineContains(const Path& path, Float lineWidth, Point point);

// The distance from the point to the path's traced lines and curves (curves flattened to within a
// hundredth of a pixel); +infinity when the path traces nothing.
Float distanceToStroke(const Path& path, Point point);

}  // namespace cg
