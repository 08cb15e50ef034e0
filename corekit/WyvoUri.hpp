#pragma once
// A resource of a record (a logo, a label picture), by type.
#include <cstdint>
#include <optional>
#include <string>

#include "corekit/WyvoCollection.hpp"

namespace wyvo {

struct WyvoUri {
    std::optional<std::int64_t> id;  // resources have no ids
    std::string resourceType;        // "svg-logo", "svg-image", ...
    std::string path;                // absolute file path or URL of the resource
};

using WyvoUriCollection = WyvoCollection<WyvoUri>;

}  // namespace wyvo
