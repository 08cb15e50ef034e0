#pragma once
// The landmarks found for one instruction step, nearest first.
#include <memory>
#include <vector>

#include "map-engine/controller/WyvoSurroundingItem.hpp"

namespace wyvo {

class WyvoSurroundingElements {
  public:
    std::vector<WyvoSurroundingIconRef> icons;
    std::vector<WyvoSurroundingShapeRef> shapes;
};

using WyvoSurroundingElementsRef = std::shared_ptr<WyvoSurroundingElements>;

}  // namespace wyvo
