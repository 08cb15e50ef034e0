#pragma once
// A free label that the venue places on its maps, as text or as an SVG picture.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoCollection.hpp"
#include "corekit/WyvoUri.hpp"

namespace wyvo {

// One placement of a map label.
struct WyvoMapLabelInstance {
    std::int64_t id = 0;
    std::int64_t mapId = 0;
    std::vector<double> position;  // [x, y]: the label centre in map pixels
    double rotation = 0;           // degrees
};

struct WyvoMapLabel {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> svg;  // SVG markup of a picture label; absent for text labels
    WyvoUriCollection uris;
    WyvoCollection<WyvoMapLabelInstance> mapLabelInstances;
};

using WyvoMapLabelPtr = std::shared_ptr<WyvoMapLabel>;

}  // namespace wyvo
