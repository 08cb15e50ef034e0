// The visible-label pass with fixed-size labels: 10,000 point labels spread over a 4000 x 4000 map that
// is all on screen, no limit, none admitted before each pass. Most texts overlap others, so the pass
// both admits and fades many labels.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewTransition.hpp"

namespace {

using namespace wyvo;

struct Scene {
    WyvoCanvasRef canvas;
    std::vector<WyvoLabelRef> labels;
};

Scene makeScene(int count) {
    Scene scene;
    scene.canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 4000, 4000));
    scene.canvas->setCanvasLabelType(ns::Dict{{"labelType", 1}});
    scene.canvas->setVisibleLimit(-1);
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 4000, 4000), 1);
    map->applyArrayOfShapes(std::vector<ShapeRef>{}, {});
    scene.canvas->showMap(map);
    scene.canvas->setZoomScale(1);
    auto layer = map->getLayerWithName(kUnitLabelsLayerName);
    if (!layer) {
        layer = map->generateNewMapLayerWithName(std::string(kUnitLabelsLayerName));
        map->addNewMapLayer(layer);
    }

    std::mt19937 random(42);
    std::uniform_real_distribution<double> coordinate(0, 4000);
    std::uniform_int_distribution<int> length(4, 16);
    for (int i = 0; i < count; ++i) {
        std::string name(length(random), 'a');
        name[0] = 'U';
        auto label = WyvoLabel::initWithFrame(cg::Rect::zero(), i, {1}, name, nullptr, std::nullopt, std::nullopt,
                                              ui::Font::systemFontOfSize(17), std::nullopt, true);
        label->loadTextLabel();
        label->setCenter({coordinate(random), coordinate(random)});
        layer->addSubview(label);
        scene.labels.push_back(std::move(label));
    }
    ns::RunLoop::main().runUntilIdle();
    for (const auto& label : scene.labels) scene.canvas->handleMapLabelScale(label->textLabel);
    // The end of a zoom clears the time of the last label update, so no pass is held back by it.
    scene.canvas->scrollViewDidEndZooming(*scene.canvas, nullptr, 1);
    return scene;
}

void reset(Scene& scene) {
    std::lock_guard lock(scene.canvas->visibleTextLabelsMutex());
    scene.canvas->visibleTextLabels().clear();
    for (const auto& label : scene.labels) label->textLabel->setHidden(true);
    ui::ViewTransition::resetForTesting();
}

void BM_VisibleLabelPass(benchmark::State& state) {
    Scene scene = makeScene(static_cast<int>(state.range(0)));
    std::size_t admitted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reset(scene);
        state.ResumeTiming();
        scene.canvas->gatherVisibleLabels();
        state.PauseTiming();
        admitted = scene.canvas->visibleTextLabels().size();
        if (admitted == 0) {
            state.SkipWithError("the pass admitted nothing");
            return;
        }
        state.ResumeTiming();
    }
    state.counters["labels"] = static_cast<double>(scene.labels.size());
    state.counters["admitted"] = static_cast<double>(admitted);
}
BENCHMARK(BM_VisibleLabelPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
