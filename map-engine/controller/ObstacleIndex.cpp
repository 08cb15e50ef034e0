/*
 * Copies the walls of every shape sublayer that has walls into one array, describes each such
 * shape as a LineOfSight::Obstacle viewing its own slice of that array, and spreads the obstacles'
 * boxes over a uniform grid. A query walks only the cells its box covers and uses a per-obstacle
 * generation stamp to report each obstacle once. It then sorts the hits by index, so they come out
 * in layer order. When the grid's cell size is not finite or the grid would be too large, the grid
 * stays empty and queries test every obstacle's box instead.
 */
#include "map-engine/controller/ObstacleIndex.hpp"

#include <algorithm>
#include <cmath>

#include "map-engine/rendering/Shape.hpp"

namespace wyvo {

namespace {
// A grid with more cells than this is dropped, and queries scan every obstacle.
constexpr std::int64_t kMaxCells = 1 << 18;
}

ObstacleIndex::ObstacleIndex(const std::vector<std::shared_ptr<MapLayer>>& layers) {
    // Offsets are kept instead of spans because walls_ keeps growing and may reallocate; the spans
    // are made only once all walls are in place.
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // into walls_
    for (const auto& layer : layers) {
        layers_.push_back(layer);
        // Null layers are counted too, as zero, so isFor can compare entry by entry.
        sublayerCounts_.push_back(layer ? layer->layer()->sublayers().size() : 0);
        if (!layer) continue;
        for (const auto& sublayer : layer->layer()->sublayers()) {
            auto shape = std::dynamic_pointer_cast<Shape>(sublayer);
            if (!shape) continue;
            const auto& walls = shape->getSegments();
            if (walls.empty()) continue;
            spans.emplace_back(walls_.size(), walls.size());
            walls_.insert(walls_.end(), walls.begin(), walls.end());
        }
    }
    obstacles_.reserve(spans.size());
    for (const auto& [start, count] : spans)
        obstacles_.push_back(LineOfSight::obstacleOf(std::span<const Segment>(walls_.data() + start, count)));
    stamp_.assign(obstacles_.size(), 0);
    if (obstacles_.empty()) return;

    double minX = obstacles_[0].minX, minY = obstacles_[0].minY, maxX = obstacles_[0].maxX, maxY = obstacles_[0].maxY;
    for (const auto& o : obstacles_) {
        minX = std::min(minX, o.minX);
        minY = std::min(minY, o.minY);
        maxX = std::max(maxX, o.maxX);
        maxY = std::max(maxY, o.maxY);
    }
    const double width = maxX - minX, height = maxY - minY;
    // About one cell per obstacle.
    cell_ = std::sqrt(std::max(width * height, 1.0) / static_cast<double>(obstacles_.size()));
    // Worked example: a box 100 wide and 50 high holding 20 obstacles gives sqrt(5000 / 20) ≈
    // 15.8; the floors of one unit and of a 4096th of either side stay below that, so the grid is
    // 7 columns by 4 rows.
    cell_ = std::max({cell_, width / 4096, height / 4096, 1.0});
    if (!std::isfinite(cell_)) return;  // walls at unusable coordinates: queries scan them all
    originX_ = minX;
    originY_ = minY;
    // The extra column and row hold walls lying exactly on the far edge, where width / cell_ is a
    // whole number.
    columns_ = static_cast<std::int64_t>(width / cell_) + 1;
    rows_ = static_cast<std::int64_t>(height / cell_) + 1;
    if (columns_ * rows_ > kMaxCells) {
        columns_ = rows_ = 0;
        return;
    }
    cells_.assign(static_cast<std::size_t>(columns_ * rows_), {});
    for (std::uint32_t i = 0; i < obstacles_.size(); ++i) {
        const auto& o = obstacles_[i];
        // The low cells need no clamp because no obstacle's minimum lies below the origin; the
        // high cells are clamped against rounding past the last column or row.
        const auto c0 = static_cast<std::int64_t>((o.minX - originX_) / cell_);
        const auto c1 = std::min(columns_ - 1, static_cast<std::int64_t>((o.maxX - originX_) / cell_));
        const auto r0 = static_cast<std::int64_t>((o.minY - originY_) / cell_);
        const auto r1 = std::min(rows_ - 1, static_cast<std::int64_t>((o.maxY - originY_) / cell_));
        for (auto r = r0; r <= r1; ++r)
            for (auto c = c0; c <= c1; ++c) cells_[static_cast<std::size_t>(r * columns_ + c)].push_back(i);
    }
}

bool ObstacleIndex::isFor(const std::vector<std::shared_ptr<MapLayer>>& layers) const {
    if (layers.size() != layers_.size()) return false;
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // A layer destroyed since building locks to null and so no longer matches a live layer.
        if (layers_[i].lock() != layers[i]) return false;
        if ((layers[i] ? layers[i]->layer()->sublayers().size() : 0) != sublayerCounts_[i]) return false;
    }
    return true;
}

void ObstacleIndex::query(const cg::Rect& box, std::vector<const LineOfSight::Obstacle*>& out) const {
    out.clear();
    if (obstacles_.empty() || box.isNull()) return;
    const double minX = box.minX(), minY = box.minY(), maxX = box.maxX(), maxY = box.maxY();
    // NaN coordinates fail both comparisons and give an empty result.
    if (!(minX <= maxX) || !(minY <= maxY)) return;  // not a number
    auto meets = [&](const LineOfSight::Obstacle& o) {
        return o.minX <= maxX && minX <= o.maxX && o.minY <= maxY && minY <= o.maxY;
    };
    if (cells_.empty()) {
        for (const auto& o : obstacles_)
            if (meets(o)) out.push_back(&o);
        return;
    }
    // The generation stamps spare clearing stamp_ on every query; only when the counter wraps to
    // zero are all stamps reset.
    if (++generation_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        generation_ = 1;
    }
    auto cellOf = [&](double v, double origin, std::int64_t count) {
        // Coordinates outside the grid are clamped to its border cells, so a box larger than the
        // grid still visits each cell once.
        const double at = std::clamp(std::floor((v - origin) / cell_), 0.0, static_cast<double>(count - 1));
        return static_cast<std::int64_t>(at);
    };
    auto column = [&](double x) { return cellOf(x, originX_, columns_); };
    auto row = [&](double y) { return cellOf(y, originY_, rows_); };
    auto& found = found_;
    found.clear();
    const auto c0 = column(minX), c1 = column(maxX), r0 = row(minY), r1 = row(maxY);
    for (auto r = r0; r <= r1; ++r)
        for (auto c = c0; c <= c1; ++c)
            for (const auto i : cells_[static_cast<std::size_t>(r * columns_ + c)]) {
                if (stamp_[i] == generation_) continue;
                stamp_[i] = generation_;
                if (meets(obstacles_[i])) found.push_back(i);
            }
    // Sorting the indexes restores the build order, which follows the layers and then their
    // sublayers.
    std::sort(found.begin(), found.end());
    for (const auto i : found) out.push_back(&obstacles_[i]);
}

}  // namespace wyvo
