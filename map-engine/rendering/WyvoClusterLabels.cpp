#include "map-engine/rendering/WyvoClusterLabels.hpp"

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/ui/Label.hpp"

namespace wyvo {

namespace {

std::string textOf(const ui::View& label) {
    if (const auto* text = dynamic_cast<const ui::Label*>(&label)) return text->text();
    for (const auto& inner : label.subviews())
        if (const auto* text = dynamic_cast<const ui::Label*>(inner.get())) return text->text();
    return "";
}

}  // namespace

std::vector<WyvoClusterLabel> getUnitLabelsForClustering(const WyvoCanvas& canvas) {
    std::vector<WyvoClusterLabel> labels;
    const auto map = canvas.getBaseLayer();
    const auto layer = map ? map->getLayerWithName(kUnitLabelsLayerName) : nullptr;
    if (!layer) return labels;
    labels.reserve(layer->subviews().size());
    for (const auto& view : layer->subviews()) {
        if (!view) continue;
        const cg::Rect frame = view->frame();
        labels.push_back({view,
                          {frame.origin.x + frame.size.width * 0.5, frame.origin.y + frame.size.height * 0.5},
                          textOf(*view),
                          0});
    }
    return labels;
}

}  // namespace wyvo
