/*
 * Builds a step from a classified direction and fills brace-named placeholders in the phrase
 * templates. initWithDirection runs the point, text and distance setters. Each setter reads only
 * the direction, so their results do not depend on one another.
 */
#include "map-engine/controller/WyvoInstruction.hpp"

#include <cmath>

namespace wyvo {

std::shared_ptr<WyvoInstruction> WyvoInstruction::initWithDirection(const WyvoDirectionPtr& direction) {
    auto step = std::make_shared<WyvoInstruction>();
    if (!direction) return step;
    step->setPointsWithDirection(direction);
    step->setTextWithDirection(direction);
    step->setDistanceWithDirection(direction);
    return step;
}

void WyvoInstruction::setPointsWithDirection(const WyvoDirectionPtr& direction) {
    if (!direction) return;
    originPoint = direction->a;
    // A turn point exists only when there is a point after it. On arrival, b is where the step
    // ends.
    decisionPoint = direction->c ? direction->b : nullptr;
    completionPoint = direction->c ? direction->c : direction->b;
}

void WyvoInstruction::setTextWithDirection(const WyvoDirectionPtr& direction) {
    if (!direction) return;
    this->direction = direction->value;
    // Arrival is detected by the missing c rather than by the direction word. Any other word is
    // put into the turn sentence, e.g. "Turn Left".
    if (!direction->c)
        text = phrases::kArrive;
    else if (direction->value == UTURN)
        text = phrases::kUTurn;
    else
        text = phrase(phrases::kTurn, {{"direction", direction->value}});
}

void WyvoInstruction::setDistanceWithDirection(const WyvoDirectionPtr& direction) {
    if (!direction || !direction->a || !direction->b) return;
    if (direction->a->coordinates.empty() || direction->b->coordinates.empty()) return;
    const double dx = direction->b->x() - direction->a->x();
    const double dy = direction->b->y() - direction->a->y();
    // For example, dx 3 and dy 4 give 5, and a length of 2.5 gives 3.
    pixelDistance = static_cast<float>(std::round(std::sqrt(dx * dx + dy * dy)));
}

std::string WyvoInstruction::phrase(
    std::string_view pattern, std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    std::size_t at = 0;
    while (at < pattern.size()) {
        const std::size_t open = pattern.find('{', at);
        // If no '{' follows, or it has no closing '}', the loop stops and the rest of the pattern
        // is copied unchanged.
        const std::size_t close = open == std::string_view::npos ? open : pattern.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(pattern.substr(at, open - at));
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        bool filled = false;
        for (const auto& [key, value] : values) {
            if (key == name) {
                out.append(value);
                filled = true;
                break;
            }
        }
        // An unknown name is kept with its braces: "Turn {side}" with only "direction" given stays
        // "Turn {side}".
        if (!filled) out.append(pattern.substr(open, close - open + 1));
        at = close + 1;
    }
    out.append(pattern.substr(at));
    return out;
}

}  // namespace wyvo
