#pragma once
// The curve a path-data command drew: two control points and the end point. Cubic curves use all three;
// quadratic curves keep their one control point in control1 and (0, 0) in control2; arcs give (0, 0),
// (0, 0) and their end point. The zero curve (all six coordinates 0) stands for "no previous curve".
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

struct WyvoSVGCurve {
    cg::Point control1;
    cg::Point control2;
    cg::Point endPoint;
};

WyvoSVGCurve SVGCurveMake(double x1, double y1, double x2, double y2, double x3, double y3);
bool SVGCurveEqualToCurve(const WyvoSVGCurve& a, const WyvoSVGCurve& b);

inline constexpr WyvoSVGCurve SVGCurveZero{};

}  // namespace wyvo
