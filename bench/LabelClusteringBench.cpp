// Label clustering on a large floor: the label tree built from 100,000 unit-label centres (their texts
// copied into the tree, as a rebuild does) and the clusters of the whole 20,000 × 20,000 map at zoom 1
// (cells of 88 map pixels: about 52,000 cells). Goal on a machine of this kind: both together within
// 63 ms; each is reported on its own, and the two in one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "map-engine/rendering/WyvoQuadTreeInterface.hpp"

namespace {

using namespace wyvo;

constexpr double kMapSide = 20000;
constexpr std::size_t kLabelCount = 100000;

// Unit labels spread over the map, with names of the usual lengths (some too long to be kept inline in
// a string, so that copying them costs what it costs in a venue).
const std::vector<WyvoClusterLabel>& labels() {
    static const std::vector<WyvoClusterLabel> made = [] {
        std::mt19937 random(2026);
        std::uniform_real_distribution<double> coordinate(0, kMapSide);
        const char* const names[] = {"Café",      "Shoes & Bags",
                                     "Pharmacy",  "Electronics and Home Appliances",
                                     "Restrooms", "Information Desk, Level 2"};
        std::vector<WyvoClusterLabel> list;
        list.reserve(kLabelCount);
        for (std::size_t i = 0; i < kLabelCount; ++i)
            list.push_back({nullptr,
                            {coordinate(random), coordinate(random)},
                            std::string(names[i % 6]) + " " + std::to_string(i),
                            static_cast<int>(i)});
        return list;
    }();
    return made;
}

std::unique_ptr<quadTreeNode> buildTree() {
    std::vector<WyvoQuadTreeNodeData> data;
    data.reserve(labels().size());
    for (const WyvoClusterLabel& label : labels()) data.push_back(WyvoDataFromLabelObject(label));
    return WyvoQuadTreeBuildWithData(std::move(data), WyvoBoundingBoxMake(0, 0, kMapSide, kMapSide),
                                     kWyvoQuadTreeLabelCapacity);
}

void BM_LabelTreeBuild(benchmark::State& state) {
    labels();
    for (auto _ : state) {
        auto root = buildTree();
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();  // freeing the tree is not part of building it
        root.reset();
        state.ResumeTiming();
    }
    state.counters["labels"] = static_cast<double>(kLabelCount);
}
BENCHMARK(BM_LabelTreeBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClustersOfWholeMap(benchmark::State& state) {
    auto tree = std::make_shared<WyvoQuadTreeInterface>();
    tree->setRootNode(buildTree());
    std::size_t clusters = 0;
    for (auto _ : state) {
        const auto found =
            tree->clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, kMapSide, kMapSide), 1, kMapSide);
        clusters = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    const double cell = WyvoCellSizeForZoomScale(1, kMapSide);
    state.counters["cells"] = (std::floor(kMapSide / cell) + 1) * (std::floor(kMapSide / cell) + 1);
    state.counters["clusters"] = static_cast<double>(clusters);
}
BENCHMARK(BM_ClustersOfWholeMap)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both, as a floor with clustering switched on goes through them.
void BM_LabelTreeAndClusters(benchmark::State& state) {
    labels();
    for (auto _ : state) {
        auto tree = std::make_shared<WyvoQuadTreeInterface>();
        tree->setRootNode(buildTree());
        const auto found =
            tree->clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, kMapSide, kMapSide), 1, kMapSide);
        benchmark::DoNotOptimize(found.data());
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LabelTreeAndClusters)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
