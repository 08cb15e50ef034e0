/*
 * A floor record: its level, owning building id and the map it shows, which may be absent.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "corekit/WyvoMap.hpp"

namespace wyvo {

struct WyvoFloor {
    std::int64_t id = 0;
    std::string name;
    std::int64_t level = 0;
    std::int64_t buildingId = 0;
    std::shared_ptr<WyvoMap> map;  // may be absent
};

using WyvoFloorPtr = std::shared_ptr<WyvoFloor>;

}  // namespace wyvo
