// The route side's per-frame work: where the guidance arrow goes and whether the user has arrived, on
// a long route. Both run for every camera frame (30 a second), so together they should stay well
// under 1% of a frame's 33 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ar/data/ARMapData.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"

namespace {

class IdleLocalizer : public wyvo::ARLocalizable {
  public:
    using ARLocalizable::setupLocalization;
    void setupLocalization(OnError, SetupCompletion completion) override { completion(nullptr); }
    void updateFrame(const arkit::ARFrame&) override {}
    void resolveAnchors(const std::vector<wyvo::ARAnchorItemData>&, OnLocalizationSuccess) override {}
    void stopResolvingAnchors() override {}
    void cleanup() override {}
};

// A zigzag route of `points` points half a metre apart, as densification leaves it.
std::vector<scn::SCNVector3> route(int points) {
    std::vector<scn::SCNVector3> out;
    for (int i = 0; i < points; ++i) {
        const int leg = i / 40, along = i % 40;
        const float x = (leg % 2 == 0 ? along : 39 - along) * 0.5f;
        out.push_back({x, -1.0f, leg * -3.0f});
    }
    return out;
}

void BM_ArrowAndArrival(benchmark::State& state) {
    ns::GlobalQueue::shared().setDeterministic(true);
    wyvo::ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}});
    auto model = wyvo::ARLocalizationViewModel::create(std::make_shared<IdleLocalizer>(),
                                                       std::make_shared<wyvo::testing::FakeIndoorMappable>());
    ns::GlobalQueue::shared().drain();
    const auto path = route(static_cast<int>(state.range(0)));
    model->navigationPath = path;
    auto destination = scn::SCNNode::node();
    destination->setPosition(path.back());
    auto user = scn::SCNNode::node();

    // The user walks the route, a little off it, a point further each frame.
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& p = path[k];
        const scn::SCNVector3 here{p.x + 0.2f, 0.0f, p.z + 0.1f};
        user->setPosition(here);
        benchmark::DoNotOptimize(model->getUserArrowPosition(here));
        model->endNavigationIfReached(*destination, *user);  // never near enough: the route stays
        k = (k + 7) % (path.size() - 5);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ArrowAndArrival)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
