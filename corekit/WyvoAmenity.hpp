#pragma once
// A kind of facility shown by an icon at its waypoints (toilets, information, first aid).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corekit/WyvoSearchable.hpp"
#include "corekit/WyvoWaypoint.hpp"

namespace wyvo {

class WyvoAmenity : public WyvoSearchable {
public:
    std::int64_t id = 0;
    std::string name;
    std::string svg;  // the icon's SVG text
    std::vector<WyvoLocation> locations;

    WyvoProperties searchableProperties() const override {
        return {{"id", WyvoPropertyValue::other()}, {"name", WyvoPropertyValue::ofText(name)}};
    }
};

using WyvoAmenityPtr = std::shared_ptr<WyvoAmenity>;

}  // namespace wyvo
