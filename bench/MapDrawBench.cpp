// Drawing a shown floor map into a 2000-pixel-wide image with the cairo renderer: the generator's
// 50,000-shape map with its translucent columns (a style opacity:0.8 on 6,250 small shapes) and the same
// map with opaque columns.
#include <benchmark/benchmark.h>

#include "bench/GeneratedMaps.hpp"
#include "platform/graphics/Renderer.hpp"

namespace {

using namespace wyvo;

void BM_DrawMap(benchmark::State& state) {
    const bool translucent = state.range(1) != 0;
    const auto& map = bench::generatedMap(static_cast<std::size_t>(state.range(0)), false, translucent);
    auto parser = std::make_shared<WyvoSVGParser>();
    const bench::ReadMap read = bench::readMap(*parser, map.svg);
    auto base = read.ok ? bench::buildLayers(read) : nullptr;
    if (!base) {
        state.SkipWithError("the generated map did not show");
        return;
    }
    const double scale = 2000.0 / read.frame.size.width;
    int width = 0, height = 0;
    for (auto _ : state) {
        const cg::Image image = ca::Renderer::renderImage(*base->layer(), read.frame, scale);
        width = image.width();
        height = image.height();
        benchmark::DoNotOptimize(image.surface());
    }
    state.counters["width"] = width;
    state.counters["height"] = height;
    state.counters["shapes"] = static_cast<double>(map.shapeCount);
}
BENCHMARK(BM_DrawMap)
    ->ArgNames({"shapes", "translucent"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
