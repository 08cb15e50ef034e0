#pragma once

#include <vector>

#include "platform/scene/SCNVector3.hpp"

namespace wyvo::bench {

// A zigzag route of `points` points half a metre apart, as densification leaves it: legs of 40 points
// (19.5 m) going back and forth, 3 m apart.
inline std::vector<scn::SCNVector3> zigzagRoute(int points) {
    std::vector<scn::SCNVector3> out;
    for (int i = 0; i < points; ++i) {
        const int leg = i / 40, along = i % 40;
        const float x = static_cast<float>(leg % 2 == 0 ? along : 39 - along) * 0.5f;
        out.push_back({x, -1.0f, static_cast<float>(leg) * -3.0f});
    }
    return out;
}

}  // namespace wyvo::bench
