#pragma once
// A destination as the AR layer sees it: a position in AR metres in the map-origin node's space, the
// map service's id and the name. Several entries may share an id (one per waypoint on the floor).
#include <optional>
#include <string>

#include "ar/common/IndoorMapBase.hpp"

namespace wyvo {

struct IndoorMapDestination {
    IndoorMapDestination(float x, float y, float z, IndoorMapId id, std::optional<std::string> name)
        : x(x), y(y), z(z), id(id), name(std::move(name)) {}

    float x;
    float y;
    float z;
    std::optional<IndoorMapExtensors> extensors;
    std::optional<std::string> svg;
    IndoorMapId id;
    std::optional<std::string> name;
};

static_assert(IndoorMapObjectsBase<IndoorMapDestination>);

}  // namespace wyvo
