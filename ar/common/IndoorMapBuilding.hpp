/*
 * A building record: its map-service id, optional name and floors, which the constructor moves
 * into place.
 */
#pragma once
// A building as the AR layer sees it.
#include <optional>
#include <string>
#include <vector>

#include "ar/common/IndoorMapBase.hpp"
#include "ar/common/IndoorMapFloor.hpp"

namespace wyvo {

struct IndoorMapBuilding {
    IndoorMapBuilding(IndoorMapId id, std::optional<std::string> name, std::vector<IndoorMapFloor> floors)
        : id(id), name(std::move(name)), floors(std::move(floors)) {}

    IndoorMapId id;
    std::optional<std::string> name;
    std::vector<IndoorMapFloor> floors;
};

// Checks at compile time that id and name keep the exact types IndoorMapBase requires; the floors
// field is not checked.
static_assert(IndoorMapBase<IndoorMapBuilding>);

}  // namespace wyvo
