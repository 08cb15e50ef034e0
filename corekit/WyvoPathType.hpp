#pragma once
// A kind of way: the plain walkway (id 1) and the movers between floors (stairs, elevator, escalator).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corekit/WyvoSearchable.hpp"
#include "corekit/WyvoWaypoint.hpp"

namespace wyvo {

class WyvoPathType : public WyvoSearchable {
public:
    std::int64_t id = 0;
    std::string name;
    std::string svg;                      // the icon's SVG text (empty for the walkway)
    std::vector<WyvoLocation> locations;  // where its icons stand
    // The least accessibility level a route request must give to use this kind of way: a request
    // with a lower level leaves it out (0 = anyone, 100 = only requests of full mobility).
    std::int64_t accessibility = 0;
    // Cost of one floor change with this mover, in metres of walking.
    double cost = 0;

    WyvoProperties searchableProperties() const override {
        return {{"id", WyvoPropertyValue::other()}, {"name", WyvoPropertyValue::ofText(name)}};
    }
};

using WyvoPathTypePtr = std::shared_ptr<WyvoPathType>;

}  // namespace wyvo
