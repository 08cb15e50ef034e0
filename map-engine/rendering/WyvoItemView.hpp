#pragma once
// The common base of the views placed on top of the floor map (labels, icons, moving objects): the flags
// that tell the canvas how the view behaves when the map turns and zooms, and the transform the view had
// when it last entered or left a superview.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

struct WyvoMap;

class WyvoItemView : public ui::View {
  public:
    using ui::View::View;

    // Records the current transform in originalTransform; nothing else.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;

    std::string name;              // item name, reported with taps (empty: none)
    std::shared_ptr<WyvoMap> map;  // the map the item belongs to (kept for the host)
    cg::Point point;               // the item's position in map pixels (kept for the host)
    bool rotateWithMap = false;    // false: kept upright on screen
    bool scaleWithMap = false;     // false: keeps its screen size
    bool headsUp = false;          // turned a further half turn whenever it would read upside down
    std::optional<float> scale;    // extra scale on top of the computed size
    // All six numbers start at zero (not the identity) until the view first moves.
    cg::AffineTransform originalTransform = cg::AffineTransform::make(0, 0, 0, 0, 0, 0);
};

using WyvoItemViewRef = std::shared_ptr<WyvoItemView>;

}  // namespace wyvo
