#pragma once
// One stored AR map of a floor.
#include <string>
#include <vector>

#include "ar/common/ARAnchorItemData.hpp"
#include "ar/common/ARMapMetadata.hpp"

namespace wyvo {

struct ARMap {
    std::string fullName;
    double timestamp = 0;
    std::string displayName;
    std::vector<ARAnchorItemData> anchors;  // in stored order
    ARMapMetadata metaData;
};

}  // namespace wyvo
