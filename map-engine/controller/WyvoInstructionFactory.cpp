/*
 * Reads the landmark view-cone options once when the factory is created, then builds steps from
 * directions. For each step it attaches a cone standing at the step's origin, then asks the
 * navigation object for the landmarks inside that cone. The landmark query reads the cone just
 * stored on the step, so the definition setter must run first. The navigation object is held
 * weakly; once it is gone, no landmarks are attached.
 */
#include "map-engine/controller/WyvoInstructionFactory.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "map-engine/controller/WyvoNavigation.hpp"
#include "map-engine/controller/WyvoSurroundingDefinition.hpp"
#include "map-engine/controller/OptionNames.hpp"

namespace wyvo {

namespace {

// A number option as a whole number (read as a float, truncated toward zero, clamped to the int
// range); absent or not a number or text: the fallback.
int wholeNumberOption(const ns::Dict& options, std::string_view key, int fallback) {
    const ns::Value* value = options.find(key);
    // Values that are neither numbers nor strings take the fallback; a string goes through
    // floatValue like a number.
    if (!value || !(value->isNumber() || value->isString())) return fallback;
    const float f = value->floatValue();
    // Not-a-number gives 0, not the fallback.
    if (std::isnan(f)) return 0;
    constexpr float kLow = static_cast<float>(std::numeric_limits<int>::min());
    constexpr float kHigh = 2147483520.0f;  // the largest float below 2^31
    // Clamping first keeps the int cast in range: 3e9 becomes 2147483520, -1e10 becomes INT_MIN,
    // 12.9 becomes 12 and -12.9 becomes -12.
    return static_cast<int>(std::clamp(f, kLow, kHigh));
}

}  // namespace

std::shared_ptr<WyvoInstructionFactory> WyvoInstructionFactory::initWithOptions(
    const ns::Dict& options, WyvoControllerRef controller, std::weak_ptr<WyvoNavigation> navKit) {
    auto factory = std::make_shared<WyvoInstructionFactory>();
    factory->visualLimitRight_ = wholeNumberOption(options, "visualLimitRight", kDefaultVisualLimit);
    factory->visualLimitLeft_ = wholeNumberOption(options, "visualLimitLeft", kDefaultVisualLimit);
    factory->visualRange_ = wholeNumberOption(options, "visualRange", kDefaultVisualRange);
    readNames(options, "layersOfInterest", factory->layersOfInterest_);
    readNames(options, "visualObstacles", factory->visualObstacles_);
    factory->controller_ = std::move(controller);
    // WyvoNavigation::initWithController passes itself here weakly, so the factory does not keep
    // its owner alive.
    factory->navKit_ = std::move(navKit);
    return factory;
}

std::shared_ptr<WyvoInstruction> WyvoInstructionFactory::createFromDirection(
    const WyvoDirectionPtr& direction) const {
    auto step = WyvoInstruction::initWithDirection(direction);
    // The cone is stored on the step before the landmark query reads it.
    setSurroundingDefinitionWithInstruction(step);
    setSurroundingElementsWithInstruction(step);
    return step;
}

std::shared_ptr<WyvoInstruction> WyvoInstructionFactory::createEmpty() const {
    return std::make_shared<WyvoInstruction>();
}

void WyvoInstructionFactory::setSurroundingDefinitionWithInstruction(
    const std::shared_ptr<WyvoInstruction>& instruction) const {
    if (!instruction || !controller_) return;
    const WyvoWaypointPtr& origin = instruction->originPoint;
    const WyvoActiveVenuePtr& venue = controller_->activeVenue();
    // Any early return leaves surroundingDefinition unset, so the landmark query that follows
    // receives null.
    if (!origin || !origin->mapId || !venue) return;
    WyvoMapPtr map = venue->maps.getById(*origin->mapId);
    if (!map) return;
    const WyvoWaypointPtr& target =
        instruction->decisionPoint ? instruction->decisionPoint : instruction->completionPoint;
    // The gaze uses the clockwise (0, 360] heading convention of WyvoDirection, not the
    // counter-clockwise bearings of WyvoNavigation.
    const float gaze = target ? WyvoDirection::getAngleFrom(origin, target) : 0.0f;
    const auto names = [](const std::vector<std::string>& list) {
        return ns::Array(list.begin(), list.end());
    };
    // The origin is passed as a two-element float array, and the limits and range as the factory's
    // whole numbers.
    instruction->surroundingDefinition = WyvoSurroundingDefinition::initWithDictionary(
        ns::Dict{{"point", ns::Array{static_cast<float>(origin->x()), static_cast<float>(origin->y())}},
                 {"gazeDirection", gaze},
                 {"visualLimitRight", visualLimitRight_},
                 {"visualLimitLeft", visualLimitLeft_},
                 {"visualRange", visualRange_},
                 {"layersOfInterest", names(layersOfInterest_)},
                 {"visualObstacles", names(visualObstacles_)}},
        std::move(map));
}

void WyvoInstructionFactory::setSurroundingElementsWithInstruction(
    const std::shared_ptr<WyvoInstruction>& instruction) const {
    if (!instruction) return;
    // If the navigation object has expired, surroundingElements keeps its value, which is null on
    // a fresh step.
    if (const auto navigation = navKit_.lock())
        instruction->surroundingElements =
            navigation->getSurroundingElements(instruction->surroundingDefinition);
}

std::shared_ptr<WyvoSurroundingDefinition> WyvoInstructionFactory::getSurroundingDefinitionForInstruction(
    const std::shared_ptr<WyvoInstruction>& instruction) const {
    // Returns the cone already stored on the step; nothing is computed here.
    return instruction ? instruction->surroundingDefinition : nullptr;
}

}  // namespace wyvo
