/*
 * Builds clustering's view of the unit labels: every label the canvas lists for the floor that is
 * not emptied becomes a record of its view, frame centre, text and id, in the canvas's order.
 */
#include "map-engine/rendering/WyvoClusterLabels.hpp"

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "platform/ui/Label.hpp"

namespace wyvo {

std::vector<WyvoClusterLabel> getUnitLabelsForClustering(const WyvoCanvas& canvas) {
    std::vector<WyvoClusterLabel> labels;
    const std::vector<std::shared_ptr<WyvoLabel>> views = canvas.getUnitLabelsArrayOnFloor();
    labels.reserve(views.size());
    for (const auto& label : views) {
        if (label->isEmptied()) continue;  // the label made anew for its unit stands for it
        const cg::Rect frame = label->frame();
        // Example: frame origin (10, 20), size 40 × 10 gives centre (30, 25).
        labels.push_back({label,
                          {frame.origin.x + frame.size.width * 0.5, frame.origin.y + frame.size.height * 0.5},
                          label->textLabel ? label->textLabel->text() : std::string(),
                          static_cast<int>(label->id)});
    }
    return labels;
}

}  // namespace wyvo
