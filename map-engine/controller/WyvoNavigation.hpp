#pragma once
// Turns a route into turn-by-turn instructions: per leg its turns in walking order (straight stretches
// add their length to the next turn), then a change of floor, or for the last leg the arrival.
//
// Main thread only. All coordinates are map pixels of the leg's map; angles are degrees.
#include <memory>
#include <optional>
#include <vector>

#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/controller/WyvoInstruction.hpp"
#include "map-engine/controller/WyvoInstructionFactory.hpp"
#include "map-engine/controller/WyvoSurroundingDefinition.hpp"
#include "map-engine/controller/WyvoSurroundingElements.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoNavigation : public std::enable_shared_from_this<WyvoNavigation> {
  public:
    // The generator for the controller's venue. Options are those of the landmark search
    // (WyvoInstructionFactory). Without a controller nothing is built and every route gives no steps.
    static std::shared_ptr<WyvoNavigation> initWithController(WyvoControllerRef controller,
                                                              const ns::Dict& options);

    // The steps of a route (legs in walking order); empty without a controller or legs. Waypoints are
    // looked up in the venue's maps by node id; a triple with a waypoint that is not found gives no
    // step. Floors are those of the controller's current building; a floor that is not found has
    // level 0 and no name. Null legs are skipped; a last leg without points gives no arrival step.
    std::vector<std::shared_ptr<WyvoInstruction>> createInstructionsFromPaths(const WyvoRoute& paths) const;

    // Geometry ------------------------------------------------------------------------------------

    // Straight distance in single precision.
    static float distanceBetweenPoint(cg::Point p, cg::Point q);
    // Screen bearing from start to end: counter-clockwise on screen (y down) from +x, in (0, 360];
    // due +x 360, up 90, due -x 180, down 270.
    static double pointPairToBearingDegrees(cg::Point start, cg::Point end);
    // a - b wrapped into [-180, 180].
    static float getRelativeAngleWithDegrees(float a, float b);

    // Landmarks in view (WyvoNavigationLandmarks.cpp) -------------------------------------------------

    // The landmarks a walker sees inside the definition's view cone: shapes of its layers of interest
    // and icons placed on those layers, each with its distance and its angle from the gaze. Shapes of
    // the layers of interest and of the obstacle layers hide what lies behind them; an icon is hidden
    // only by an outline found visible. Empty (never null) for a null definition or without a
    // controller.
    std::shared_ptr<WyvoSurroundingElements> getSurroundingElements(
        const std::shared_ptr<WyvoSurroundingDefinition>& definition) const;

    // True when p lies in the circle: the distance (squared sum in double precision, square root in
    // single) is at most r.
    static bool circleWithCenter(cg::Point c, float r, cg::Point p);
    // u . v in double precision, returned as a float.
    static float dotProductOfPoint(cg::Point u, cg::Point v);
    // True when the segment AB meets the circle around C (either end inside, or a crossing of the
    // outline between them); single precision. A segment of no length outside the circle does not.
    static bool doesSegmentWithPoint(cg::Point a, cg::Point b, cg::Point c, float r);
    // Where the two closed segments cross (single precision), none for parallel ones or no crossing.
    static std::optional<cg::Point> getIntersectionWithRay(const Segment& ray, const Segment& segment);
    // Distance from p to the segment; the nearest point of the segment goes to intersectPoint (may be
    // null).
    static float distanceToSegment(cg::Point p, const Segment& line, cg::Point* intersectPoint);

    // State ---------------------------------------------------------------------------------------

    const WyvoControllerRef& controller() const { return controller_; }
    const WyvoInstructionFactoryRef& instructionFactory() const { return instructionFactory_; }
    // Turn threshold handed to every direction; unset means the direction's default.
    const std::optional<double>& angleThreshold() const { return angleThreshold_; }
    void setAngleThreshold(std::optional<double> threshold) { angleThreshold_ = threshold; }
    // U-turn threshold handed to every direction; unset means the direction's default.
    const std::optional<double>& uTurnThreshold() const { return uTurnThreshold_; }
    void setUTurnThreshold(std::optional<double> threshold) { uTurnThreshold_ = threshold; }

  private:
    WyvoControllerRef controller_;
    WyvoInstructionFactoryRef instructionFactory_;
    std::optional<double> angleThreshold_;
    std::optional<double> uTurnThreshold_;
};

using WyvoNavigationRef = std::shared_ptr<WyvoNavigation>;

}  // namespace wyvo
