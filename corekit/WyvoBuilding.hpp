/*
 * A building record: its id, its name and its floors, where the floors' default is the start
 * floor.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "corekit/WyvoCollection.hpp"
#include "corekit/WyvoFloor.hpp"

namespace wyvo {

struct WyvoBuilding {
    std::int64_t id = 0;
    std::string name;
    WyvoCollection<WyvoFloor> floors;  // getDefault: the start floor
};

using WyvoBuildingPtr = std::shared_ptr<WyvoBuilding>;

}  // namespace wyvo
