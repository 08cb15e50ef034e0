#pragma once
// A point of a route in map pixels; z carries the id of the point's map.
#include <cstdint>

namespace wyvo {

struct WyvoPoint {
    // Double precision so that map ids above 2^24 stay exact in z.
    double x = 0;
    double y = 0;
    double z = 0;

    WyvoPoint() = default;
    WyvoPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    static WyvoPoint initWithXYZ(double x, double y, double z) { return {x, y, z}; }

    std::int64_t mapId() const { return static_cast<std::int64_t>(z); }
    bool operator==(const WyvoPoint&) const = default;
};

}  // namespace wyvo
