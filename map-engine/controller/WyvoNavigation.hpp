#pragma once
// Turns a route into turn-by-turn instructions: per leg its turns in walking order (straight stretches
// add their length to the next turn), then a change of floor, or for the last leg the arrival.
//
// Main thread only. All coordinates are map pixels of the leg's map; angles are degrees.
#include <cstdint>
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
#include "platform/location/LocationManager.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"

namespace wyvo {

class WyvoNavigation : public cl::LocationManagerDelegate, public std::enable_shared_from_this<WyvoNavigation> {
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

    // Navigation aids (WyvoNavigationAids.cpp) ----------------------------------------------------
    // Lengths are turned into map pixels with the current map's millimetres per pixel. A map without
    // a usable scale (none, not above 0, not finite) turns every length into 0, with one log line per
    // conversion.
  public:
    // The layer of the map that holds the step labels.
    static constexpr const char* kStepLabelLayerName = "drawPathWithInstrLayer";
    // The text of the step labels: the font and, when set, its colour (white otherwise).
    struct LabelFont {
        ui::Font font;
        std::optional<ui::Color> textColor;
    };

    // Whether the user's marker is farther than `threshold` millimetres from the route: measured from
    // its position to the first leg on its map (the leg's segments between consecutive map points;
    // exactly the threshold is on the route). An empty route, or no controller, is on the route; a route
    // with no leg on the user's map, or whose leg there has fewer than two points, is off it. Without a
    // usable scale nothing is measured: a leg with segments on the user's map counts as on the route.
    bool hasUserVeeredOffRoute(const WyvoRoute& paths, std::int64_t threshold) const;
    // Heading mode: on, a new location manager (replacing any earlier one) feeds the compass's headings
    // to locationManager(manager, heading); off, the manager stops and is dropped. Going away stops it
    // too.
    void activeNavigationMode(bool on);
    // Turns the map to minus the magnetic heading at once, through the controller.
    void locationManager(const cl::LocationManagerRef& manager, const cl::Heading& heading) override;
    // The manager of heading mode; null while it is off.
    const cl::LocationManagerRef& locationManager() const { return locationManager_; }
    // Draws each leg once (with pathStyle when given, else as drawWayfindingPath does) and puts a label
    // (100 x 20, centred text) on the map at every step's turn point, else its end point: "Arrive" for
    // the arrival, a floor change's text without "Take the". The label's background is the label
    // style's fill (red without one), its border the style's stroke (white) and line width (1 when 0);
    // its text is white, or the font's colour, in the font given, else in the 12-point system font
    // shrinking to fit. The labels are moving objects on the layer kStepLabelLayerName, added on the
    // main queue; a step whose map the venue does not have gets none.
    void drawPathWithInstructions(const WyvoRoute& paths, const WyvoStyleRef& pathStyle,
                                  const WyvoStyleRef& labelStyle, const std::optional<LabelFont>& font);
    // Millimetres, inches (25.4 mm) to map pixels of the current map.
    float getPixelsFromMillimeters(float millimeters) const;
    float getPixelsFromInches(float inches) const;

  private:
    cl::LocationManagerRef locationManager_;
};

using WyvoNavigationRef = std::shared_ptr<WyvoNavigation>;

}  // namespace wyvo
