#pragma once
// A floor as the AR layer sees it.
#include <optional>
#include <string>

#include "ar/common/IndoorMapBase.hpp"

namespace wyvo {

struct IndoorMapFloor {
    IndoorMapFloor(IndoorMapId id, std::optional<std::string> name, std::optional<IndoorMapId> buildingId)
        : id(id), name(std::move(name)), buildingId(buildingId) {}

    IndoorMapId id;
    std::optional<std::string> name;
    std::optional<IndoorMapId> buildingId;
};

static_assert(IndoorMapBase<IndoorMapFloor>);

}  // namespace wyvo
