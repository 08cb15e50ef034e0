/*
 * Builds curves from six coordinates, in control1, control2, end point order, and compares two
 * curves by all three points exactly.
 */
#include "map-engine/rendering/WyvoSVGCurve.hpp"

namespace wyvo {

WyvoSVGCurve SVGCurveMake(double x1, double y1, double x2, double y2, double x3, double y3) {
    return {{x1, y1}, {x2, y2}, {x3, y3}};
}

bool SVGCurveEqualToCurve(const WyvoSVGCurve& a, const WyvoSVGCurve& b) {
    return a.control1 == b.control1 && a.control2 == b.control2 && a.endPoint == b.endPoint;
}

}  // namespace wyvo
