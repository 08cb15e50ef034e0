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
bool cellRange(double low, double high, double boxLow, double boxHigh, double f, double& first,
               double& last) {
    first = std::floor(low * f);
    last = std::floor(high * f);
    first = std::max(first, std::floor(boxLow * f) - 1);
    last = std::min(last, std::floor(boxHigh * f) + 1);
    // Beyond 2^52 whole numbers of cells are no longer all representable: no cells there.
    constexpr double kLargestCell = 4503599627370496.0;
    return std::abs(first) < kLargestCell && std::abs(last) < kLargestCell && first <= last;
}

// A point counted in one cell.
struct Membership {
    std::size_t column, row;  // from the first of each
    double x, y;

    bool sameCell(const Membership& other) const { return column == other.column && row == other.row; }
};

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
        self->rootNode_ = WyvoQuadTreeBuildWithData(
            std::move(data), WyvoBoundingBoxMake(0, 0, size.width, size.height), kWyvoQuadTreeLabelCapacity);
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

    // Every cell is gathered at once: one pass over the points in the cells' area, in the tree's order,
    // each point summed into every cell whose closed range box holds it. A cell thus sums the same
    // points in the same order as a gathering of its own range would.
    const auto columns = static_cast<std::size_t>(lastColumn - firstColumn) + 1;
    const auto rows = static_cast<std::size_t>(lastRow - firstRow) + 1;
    std::vector<Membership> members;
    const WyvoBoundingBox area =
        WyvoBoundingBoxMake(firstColumn / f, firstRow / f, lastColumn / f + 1 / f, lastRow / f + 1 / f);
    WyvoQuadTreeGatherDataInRange(rootNode_.get(), area, [&](const WyvoQuadTreeNodeData& point) {
        const double column = std::floor(point.x * f), row = std::floor(point.y * f);
        for (double c = std::max(column - 2, firstColumn); c <= std::min(column + 2, lastColumn); ++c) {
            const double x = c / f;
            if (!(x <= point.x && point.x <= x + 1 / f)) continue;
            for (double r = std::max(row - 2, firstRow); r <= std::min(row + 2, lastRow); ++r) {
                const double y = r / f;
                if (y <= point.y && point.y <= y + 1 / f)
                    members.push_back({static_cast<std::size_t>(c - firstColumn),
                                       static_cast<std::size_t>(r - firstRow), point.x, point.y});
            }
        }
    });
    if (members.empty()) return clusters;

    auto emit = [&clusters](double sumX, double sumY, int count) {
        clusters.push_back(
            std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{sumX / count, sumY / count}, count));
    };
    if (columns <= (members.size() * 4 + 4096) / rows) {
        // A grid no larger than a few times the points: sums per cell, read in cell order.
        struct Sum {
            double x = 0, y = 0;
            int count = 0;
        };
        std::vector<Sum> sums(columns * rows);
        for (const Membership& m : members) {
            Sum& sum = sums[m.column * rows + m.row];
            sum.x += m.x;
            sum.y += m.y;
            ++sum.count;
        }
        for (const Sum& sum : sums)
            if (sum.count > 0) emit(sum.x, sum.y, sum.count);
    } else {
        // A sparse grid: the memberships in cell order, each cell's kept in the tree's order.
        std::stable_sort(members.begin(), members.end(), [](const Membership& a, const Membership& b) {
            return a.column != b.column ? a.column < b.column : a.row < b.row;
        });
        for (std::size_t i = 0; i < members.size();) {
            double sumX = 0, sumY = 0;
            int count = 0;
            const Membership first = members[i];
            for (; i < members.size() && members[i].sameCell(first); ++i, ++count) {
                sumX += members[i].x;
                sumY += members[i].y;
            }
            emit(sumX, sumY, count);
        }
    }
    return clusters;
}

}  // namespace wyvo
