#pragma once
// The view cone of one instruction step: where the walker stands, where they look, how far and how
// wide they see, and which map layers hold landmarks or only block the view.
#include <memory>
#include <string>
#include <vector>

#include "corekit/WyvoMap.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

// View cone used when a value is not given.
inline constexpr int kDefaultSurroundingVisualLimit = 60;   // degrees to each side of the gaze
inline constexpr int kDefaultSurroundingVisualRange = 250;  // map pixels

class WyvoSurroundingDefinition {
  public:
    WyvoMapPtr map = std::make_shared<WyvoMap>();  // the map the walker is on; an empty map by default
    cg::Point point;                               // the walker's position, map pixels
    // Heading of the gaze, degrees clockwise on screen from +x (WyvoDirection::getAngleFrom); whole.
    float gazeDirection = 0;
    int visualLimitRight = kDefaultSurroundingVisualLimit;  // degrees the cone opens right of the gaze
    int visualLimitLeft = kDefaultSurroundingVisualLimit;   // degrees the cone opens left of the gaze
    int visualRange = kDefaultSurroundingVisualRange;       // length of the cone, map pixels
    std::vector<std::string> layersOfInterest;              // layers whose shapes and icons are landmarks
    std::vector<std::string> visualObstacles;               // layers whose shapes only block the view

    // Keys: "point" ([x, y]), "gazeDirection", "visualLimitRight", "visualLimitLeft", "visualRange"
    // (numbers or number texts, each read as a whole number truncated toward zero: a gaze of 47.9 is
    // 47), "layersOfInterest", "visualObstacles" (arrays of layer names; entries that are not text are
    // left out). The map is passed beside them (null keeps the empty map). A key that is absent, or of
    // another kind, keeps the default above.
    static std::shared_ptr<WyvoSurroundingDefinition> initWithDictionary(const ns::Dict& dictionary,
                                                                         WyvoMapPtr map = nullptr);
};

using WyvoSurroundingDefinitionRef = std::shared_ptr<WyvoSurroundingDefinition>;

}  // namespace wyvo
