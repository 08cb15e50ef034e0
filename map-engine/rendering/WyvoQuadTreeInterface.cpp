#include "map-engine/rendering/WyvoQuadTreeInterface.hpp"

#include <algorithm>
#include <cmath>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

namespace {

std::shared_ptr<WyvoQuadTreeInterface>& sharedSlot() {
    static std::shared_ptr<WyvoQuadTreeInterface> instance = std::make_shared<WyvoQuadTreeInterface>();
    return instance;
}

// The cells [first, last] along one axis that a range [low, high] covers, kept to the cells that can
// touch the tree's [boxLow, boxHigh]: cells beyond the tree hold nothing, so a huge rectangle costs no
// more than the map.
bool cellRange(double low, double high, double boxLow, double boxHigh, double f, double& first, double& last) {
    first = std::floor(low * f);
    last = std::floor(high * f);
    first = std::max(first, std::floor(boxLow * f) - 1);
    last = std::min(last, std::floor(boxHigh * f) + 1);
    // Beyond 2^52 whole numbers of cells are no longer all representable: no cells there.
    constexpr double kLargestCell = 4503599627370496.0;
    return std::abs(first) < kLargestCell && std::abs(last) < kLargestCell && first <= last;
}

}  // namespace

WyvoQuadTreeNodeData WyvoDataFromLabelObject(const WyvoClusterLabel& label) {
    return WyvoQuadTreeNodeDataMake(label.centre.x, label.centre.y, LabelInfo{label.text, label.labelId});
}

const std::shared_ptr<WyvoQuadTreeInterface>& WyvoQuadTreeInterface::sharedInstance() {
    return sharedSlot();
}

void WyvoQuadTreeInterface::resetForTesting() {
    sharedSlot() = std::make_shared<WyvoQuadTreeInterface>();
}

void WyvoQuadTreeInterface::buildLabelTreeInCanvas(const std::shared_ptr<WyvoCanvas>& canvas) {
    ns::log("Building New Node Tree");
    rootNode_.reset();
    const std::weak_ptr<WyvoQuadTreeInterface> weakSelf = weak_from_this();
    const std::weak_ptr<WyvoCanvas> weakCanvas = canvas;
    ns::MainQueue::async([weakSelf, weakCanvas] {
        const auto self = weakSelf.lock();
        const auto canvas = weakCanvas.lock();
        if (!self || !canvas) return;
        const auto map = canvas->getBaseLayer();
        if (!map) return;
        const std::vector<WyvoClusterLabel> labels = getUnitLabelsForClustering(*canvas);
        std::vector<WyvoQuadTreeNodeData> data;
        data.reserve(labels.size());
        for (const WyvoClusterLabel& label : labels) data.push_back(WyvoDataFromLabelObject(label));
        const cg::Size size = map->bounds().size;
        self->rootNode_ = WyvoQuadTreeBuildWithData(std::move(data), WyvoBoundingBoxMake(0, 0, size.width, size.height),
                                                    kWyvoQuadTreeLabelCapacity);
    });
}

std::vector<WyvoQuadTreeAnnotationRef> WyvoQuadTreeInterface::clusteredAnnotationWithinMapRect(
    const cg::Rect& rect, double zoomScale, const WyvoCanvas& canvas) const {
    const auto map = canvas.getBaseLayer();
    if (!map) return {};
    return clusteredAnnotationWithinMapRect(rect, zoomScale, map->bounds().size.width);
}

std::vector<WyvoQuadTreeAnnotationRef> WyvoQuadTreeInterface::clusteredAnnotationWithinMapRect(
    const cg::Rect& rect, double zoomScale, double mapWidth) const {
    std::vector<WyvoQuadTreeAnnotationRef> clusters;
    if (!rootNode_ || !std::isfinite(zoomScale) || !(zoomScale > 0)) return clusters;
    const double cell = WyvoCellSizeForZoomScale(zoomScale, mapWidth);
    const double f = zoomScale / cell;
    const WyvoBoundingBox& box = rootNode_->boundingBox;
    double firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    if (!cellRange(rect.minX(), rect.maxX(), box.minX, box.maxX, f, firstColumn, lastColumn) ||
        !cellRange(rect.minY(), rect.maxY(), box.minY, box.maxY, f, firstRow, lastRow))
        return clusters;

    for (double column = firstColumn; column <= lastColumn; ++column) {
        for (double row = firstRow; row <= lastRow; ++row) {
            const double x = column / f, y = row / f;
            double sumX = 0, sumY = 0;
            int count = 0;
            WyvoQuadTreeGatherDataInRange(rootNode_.get(), WyvoBoundingBoxMake(x, y, x + 1 / f, y + 1 / f),
                                          [&](const WyvoQuadTreeNodeData& point) {
                                              sumX += point.x;
                                              sumY += point.y;
                                              ++count;
                                          });
            if (count > 0)
                clusters.push_back(std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{sumX / count, sumY / count}, count));
        }
    }
    return clusters;
}

}  // namespace wyvo
