#pragma once
// The unit labels of the shown floor as clustering reads them: the one place where clustering looks at
// label views.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class WyvoCanvas;

struct WyvoClusterLabel {
    ui::ViewRef view;
    // The centre of the label's frame, in map pixels.
    cg::Point centre;
    // The label's text; "" for a label without one (a logo).
    std::string text;
    int labelId = 0;
};

// The unit labels of the shown map (the canvas's getUnitLabelsArrayOnFloor, in layer order) that were
// not emptied (a label made anew for a unit empties the old one, which stays in the layer); none
// without a map or layer. A label's text is that of its text view, "" without one; its id is the
// label's id (the unit's waypoint id).
std::vector<WyvoClusterLabel> getUnitLabelsForClustering(const WyvoCanvas& canvas);

}  // namespace wyvo
