/*
 * An amenity record: a position in AR metres, optional custom fields and SVG text, a map-service
 * id and an optional name. The constructor moves the optional and string arguments into place.
 */
#pragma once
// An amenity as the AR layer sees it.
#include <optional>
#include <string>

#include "ar/common/IndoorMapBase.hpp"

namespace wyvo {

struct IndoorMapAmenity {
    IndoorMapAmenity(float x, float y, float z, std::optional<IndoorMapExtensors> extensors,
                     std::optional<std::string> svg, IndoorMapId id, std::optional<std::string> name)
        : x(x),
          y(y),
          z(z),
          extensors(std::move(extensors)),
          svg(std::move(svg)),
          id(id),
          name(std::move(name)) {}

    float x;
    float y;
    float z;
    std::optional<IndoorMapExtensors> extensors;
    std::optional<std::string> svg;
    IndoorMapId id;
    std::optional<std::string> name;
};

// The build fails if a field stops matching IndoorMapObjectsBase's exact types, for example if a
// position field changes from float to double.
static_assert(IndoorMapObjectsBase<IndoorMapAmenity>);

}  // namespace wyvo
