#pragma once
// A landmark seen from an instruction step: how far away it is and how far left (negative) or right
// (positive) of the gaze, in degrees. Icons and map shapes are the two kinds.
#include <memory>
#include <string>

#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"

namespace wyvo {

inline constexpr const char kSurroundingIconLayerName[] = "iconsLayer";

class WyvoSurroundingItem {
  public:
    virtual ~WyvoSurroundingItem() = default;

    float distance = 0;     // map pixels from the walker
    std::string layerName;  // "iconsLayer" for icons, the shape's className for shapes
    float angle = 0;        // degrees; negative left of the gaze, positive right of it
};

class WyvoSurroundingIcon : public WyvoSurroundingItem {
  public:
    WyvoIconViewRef icon;
};

class WyvoSurroundingShape : public WyvoSurroundingItem {
  public:
    ShapeRef shape;
};

using WyvoSurroundingIconRef = std::shared_ptr<WyvoSurroundingIcon>;
using WyvoSurroundingShapeRef = std::shared_ptr<WyvoSurroundingShape>;

}  // namespace wyvo
