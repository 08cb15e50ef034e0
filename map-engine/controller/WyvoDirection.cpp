#include "map-engine/controller/WyvoDirection.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace wyvo {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// A threshold as a whole number of degrees: truncated toward zero, kept well inside the int range so
// that the bounds below cannot overflow; not-a-number counts as 0.
std::int64_t wholeDegrees(const std::optional<double>& value, int fallback) {
    const double v = value.value_or(fallback);
    if (std::isnan(v)) return 0;
    constexpr double kLimit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(std::clamp(v, -kLimit, kLimit));
}

// Strictly between two bounds computed in whole degrees.
bool between(float t, std::int64_t low, std::int64_t high) {
    return static_cast<float>(low) < t && t < static_cast<float>(high);
}

}  // namespace

std::shared_ptr<WyvoDirection> WyvoDirection::initWithA(WyvoWaypointPtr a, WyvoWaypointPtr b,
                                                        WyvoWaypointPtr c, std::optional<double> threshold,
                                                        std::optional<double> uTurnThreshold) {
    auto direction = std::make_shared<WyvoDirection>();
    direction->a = std::move(a);
    direction->b = std::move(b);
    direction->c = std::move(c);
    direction->threshold = threshold.value_or(kDefaultTurnThreshold);
    direction->uTurnThreshold = uTurnThreshold.value_or(kDefaultUTurnThreshold);
    if (!direction->c) {
        direction->value = ARRIVE;
        return direction;
    }
    direction->angle = getAngleFrom(direction->b, direction->c) - getAngleFrom(direction->a, direction->b);
    direction->value = direction->getValue();
    return direction;
}

std::string WyvoDirection::getValue() const {
    const float t = angle;
    const std::int64_t a = wholeDegrees(threshold, kDefaultTurnThreshold);
    const std::int64_t u = wholeDegrees(uTurnThreshold, kDefaultUTurnThreshold);
    const std::int64_t uTurnBound = kRightAngle + u;  // a sharper turn is a U-turn

    if (between(t, uTurnBound, kFullTurn - kRightAngle - u) ||
        between(t, u - kFullTurn + kRightAngle, -kRightAngle - u))
        return UTURN;
    if (between(t, a, kHalfTurn - a) || between(t, a - kFullTurn, -kHalfTurn - a)) return RIGHT;
    if (between(t, a - kHalfTurn, -a) || between(t, a + kHalfTurn, kFullTurn - a)) return LEFT;

    // A large turn threshold leaves the ranges above short of the U-turn bound; what lies between the
    // turn threshold and that bound (bound included) is still a turn to that side.
    const auto tf = [](std::int64_t v) { return static_cast<float>(v); };
    const std::int64_t rightEnd = std::min<std::int64_t>(uTurnBound, kHalfTurn);
    const std::int64_t leftStart = std::max<std::int64_t>(-uTurnBound, -kHalfTurn);
    if ((tf(a) < t && t <= tf(rightEnd)) || (tf(a - kFullTurn) < t && t <= tf(rightEnd - kFullTurn)))
        return RIGHT;
    if ((tf(leftStart) <= t && t < tf(-a)) || (tf(leftStart + kFullTurn) <= t && t < tf(kFullTurn - a)))
        return LEFT;
    return FORWARD;
}

float WyvoDirection::getAngleFrom(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to) {
    if (!from || !to) return 0;
    const float dy = static_cast<float>(to->y()) - static_cast<float>(from->y());
    const float dx = static_cast<float>(to->x()) - static_cast<float>(from->x());
    float heading = static_cast<float>(static_cast<double>(std::atan2(dy, dx)) * kDegreesPerRadian);
    if (heading <= 0) heading += kFullTurn;
    return heading;
}

}  // namespace wyvo
