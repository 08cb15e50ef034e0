#pragma once
// One step of a route's turn-by-turn instructions: a turn, a change of floor, or the arrival.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "corekit/WyvoFloor.hpp"
#include "corekit/WyvoPathType.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/controller/WyvoDirection.hpp"

namespace wyvo {

class WyvoSurroundingDefinition;
class WyvoSurroundingElements;

// Every sentence a step can carry. Words in braces are filled in (WyvoInstruction::phrase).
namespace phrases {
inline constexpr std::string_view kTurn = "Turn {direction}";
inline constexpr std::string_view kUTurn = "Make a U-Turn";
inline constexpr std::string_view kArrive = "Arrive at your destination";
inline constexpr std::string_view kFloorChange = "Take the {mover} {direction} to {floor}";
inline constexpr std::string_view kFloorChangeToUnknownFloor = "Take the {mover} {direction}";
inline constexpr std::string_view kUnnamedMover = "way";  // {mover} when the mover has no name
inline constexpr std::string_view kUp = "up";             // direction of a floor change to a higher level
inline constexpr std::string_view kDown = "down";         // any other floor change
}  // namespace phrases

class WyvoInstruction {
  public:
    // "Right", "Left", "UTurn", "Arrive" (the words of WyvoDirection.hpp), or "up" / "down" for a floor
    // change.
    std::string direction;
    // Turns: angle of the point after the turn seen from the point before it, positive to the right.
    // Arrival: heading of the last segment. Floor change: 0. Degrees.
    float turnReferenceAngle = 0;
    std::string text;
    // Map pixels walked from the previous turn point (or the start of the leg) to this step's point.
    float pixelDistance = 0;
    WyvoPathTypePtr pathType;  // floor changes: the mover of the leg
    WyvoWaypointPtr originPoint;
    WyvoWaypointPtr decisionPoint;    // the turn point; null for arrival and floor changes
    WyvoWaypointPtr completionPoint;  // where the step ends
    std::shared_ptr<WyvoSurroundingDefinition> surroundingDefinition;  // landmark view cone
    std::shared_ptr<WyvoSurroundingElements> surroundingElements;      // landmarks found
    WyvoFloorPtr nextFloor;                                            // floor changes: the floor reached

    // A step with every field unset.
    WyvoInstruction() = default;
    // The step of a direction: points, text and distance. A null direction gives a step with every
    // field unset.
    static std::shared_ptr<WyvoInstruction> initWithDirection(const WyvoDirectionPtr& direction);

    // Each may be called again with another direction; a null direction changes nothing.
    // originPoint = a; decisionPoint = b when c is set; completionPoint = c, or b on arrival.
    void setPointsWithDirection(const WyvoDirectionPtr& direction);
    // direction = the direction's value, and the matching sentence.
    void setTextWithDirection(const WyvoDirectionPtr& direction);
    // The distance from a to b rounded to a whole pixel (halves away from zero), when both have
    // coordinates.
    void setDistanceWithDirection(const WyvoDirectionPtr& direction);

    // The phrase with each {name} replaced by its value; names not given stay as they are.
    static std::string phrase(std::string_view pattern,
                              std::initializer_list<std::pair<std::string_view, std::string_view>> values);
};

using WyvoInstructionPtr = std::shared_ptr<WyvoInstruction>;

}  // namespace wyvo
