#pragma once
// The classification of one waypoint triple (a before the turn, b the turn point, c after it) as a
// right or left turn, a U-turn, going straight on, or arriving (no c).
//
// Two angle conventions meet here. A heading (getAngleFrom) is measured clockwise on screen from +x,
// in (0, 360], due +x being 360; `angle` is heading(b, c) - heading(a, b), in (-360, 360), positive
// for a turn to the right. The screen bearings used for an instruction's reference angle are
// counter-clockwise (see WyvoNavigation::pointPairToBearingDegrees).
#include <memory>
#include <optional>
#include <string>

#include "corekit/WyvoWaypoint.hpp"

namespace wyvo {

// The direction words, as hosts compare them.
inline constexpr const char RIGHT[] = "Right";
inline constexpr const char LEFT[] = "Left";
inline constexpr const char FORWARD[] = "Forward";
inline constexpr const char UTURN[] = "UTurn";
inline constexpr const char ARRIVE[] = "Arrive";

// Thresholds of the turn classes, in degrees.
inline constexpr int kDefaultTurnThreshold = 20;   // least heading change announced as a turn
inline constexpr int kDefaultUTurnThreshold = 45;  // a turn sharper than 90 + this is a U-turn
inline constexpr int kRightAngle = 90;
inline constexpr int kHalfTurn = 180;
inline constexpr int kFullTurn = 360;

class WyvoDirection {
  public:
    std::string value;                     // one of the direction words; empty on a blank direction
    WyvoWaypointPtr a;                     // before the turn
    WyvoWaypointPtr b;                     // the turn point
    WyvoWaypointPtr c;                     // after the turn; null means arrival
    std::optional<double> threshold;       // set by initWithA (default when none was given)
    std::optional<double> uTurnThreshold;  // set by initWithA (default when none was given)
    float angle = 0;                       // heading change at b; 0 for arrival

    // A blank direction: no points, no thresholds, angle 0.
    WyvoDirection() = default;

    // The classified triple. Thresholds left out take the defaults above.
    static std::shared_ptr<WyvoDirection> initWithA(WyvoWaypointPtr a, WyvoWaypointPtr b, WyvoWaypointPtr c,
                                                    std::optional<double> threshold,
                                                    std::optional<double> uTurnThreshold);

    // The direction word for the current angle and thresholds (fractional thresholds are truncated).
    // A heading change of exactly a bound is never a turn of that class. Every change beyond the turn
    // threshold is a right or left turn up to the U-turn bound, a U-turn beyond it.
    std::string getValue() const;

    // Heading from one waypoint to another, clockwise on screen from +x, in (0, 360]; 0 when either
    // is null.
    static float getAngleFrom(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to);
};

using WyvoDirectionPtr = std::shared_ptr<WyvoDirection>;

}  // namespace wyvo
