// Showing a floor map: reading the SVG into shapes and filing them into map layers, on maps whose classes
// alternate at nearly every shape (a map layer per shape, as hand-drawn maps have). The work should grow
// linearly: the "ms/MB" counter stays about the same from 1 to 25 MB.
#include <benchmark/benchmark.h>

#include "bench/GeneratedMaps.hpp"

namespace {

using namespace wyvo;

// Read and layers together, at 1, 5 and 25 MB.
void BM_ShowAlternatingMap(benchmark::State& state) {
    const double megabytes = static_cast<double>(state.range(0));
    const auto& map = bench::generatedMap(bench::shapesForMegabytes(megabytes), true);
    auto parser = std::make_shared<WyvoSVGParser>();
    std::size_t layers = 0;
    for (auto _ : state) {
        const bench::ReadMap read = bench::readMap(*parser, map.svg);
        auto base = read.ok ? bench::buildLayers(read) : nullptr;
        if (!base) {
            state.SkipWithError("the generated map did not show");
            return;
        }
        layers = base->subviews().size();
        state.PauseTiming();  // releasing the map is not part of showing it
        base.reset();
        state.ResumeTiming();
    }
    const double mb = static_cast<double>(map.svg.size()) / 1e6;
    state.counters["MB"] = mb;
    state.counters["shapes"] = static_cast<double>(map.shapeCount);
    state.counters["layers"] = static_cast<double>(layers);
    state.counters["ms/MB"] = benchmark::Counter(static_cast<double>(state.iterations()) * mb * 1e-3,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShowAlternatingMap)->Arg(1)->Arg(5)->Arg(25)->Unit(benchmark::kMillisecond)->UseRealTime();

// Showing the 55,001-shape alternating map, to set beside reading it alone (below).
void BM_ShowAlternatingMapOfShapes(benchmark::State& state) {
    const auto& map = bench::generatedMap(static_cast<std::size_t>(state.range(0)), true);
    auto parser = std::make_shared<WyvoSVGParser>();
    for (auto _ : state) {
        const bench::ReadMap read = bench::readMap(*parser, map.svg);
        auto base = read.ok ? bench::buildLayers(read) : nullptr;
        if (!base) {
            state.SkipWithError("the generated map did not show");
            return;
        }
        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
    state.counters["shapes"] = static_cast<double>(map.shapeCount);
}
BENCHMARK(BM_ShowAlternatingMapOfShapes)->Arg(55001)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read alone and layers alone on the 55,001-shape alternating map.
void BM_ReadAlternatingMap(benchmark::State& state) {
    const auto& map = bench::generatedMap(static_cast<std::size_t>(state.range(0)), true);
    auto parser = std::make_shared<WyvoSVGParser>();
    for (auto _ : state) {
        bench::ReadMap read = bench::readMap(*parser, map.svg);
        if (!read.ok) {
            state.SkipWithError("the generated map did not read");
            return;
        }
        state.PauseTiming();
        read.shapes.clear();
        state.ResumeTiming();
    }
    state.counters["shapes"] = static_cast<double>(map.shapeCount);
    state.counters["MB"] = static_cast<double>(map.svg.size()) / 1e6;
}
BENCHMARK(BM_ReadAlternatingMap)->Arg(55001)->Unit(benchmark::kMillisecond)->UseRealTime();

// Filing shapes into layers alone; one layer per shape, so 3,482, 23,338 and 87,038 layers with the fixed
// four.
void BM_LayersOfAlternatingMap(benchmark::State& state) {
    const auto& map = bench::generatedMap(static_cast<std::size_t>(state.range(0)), true);
    auto parser = std::make_shared<WyvoSVGParser>();
    std::size_t layers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bench::ReadMap read = bench::readMap(*parser, map.svg);
        state.ResumeTiming();
        auto base = read.ok ? bench::buildLayers(read) : nullptr;
        if (!base) {
            state.SkipWithError("the generated map did not show");
            return;
        }
        layers = base->subviews().size();
        state.PauseTiming();
        base.reset();
        state.ResumeTiming();
    }
    state.counters["layers"] = static_cast<double>(layers);
}
BENCHMARK(BM_LayersOfAlternatingMap)
    ->Arg(3478)
    ->Arg(23334)
    ->Arg(55001)
    ->Arg(87034)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
