// The route side's per-frame work: where the guidance arrow goes and whether the user has arrived, on
// a long route. Both run for every camera frame (30 a second), so together they should stay well
// under 1% of a frame's 33 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ar/data/ARMapData.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "ZigzagRoute.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace {

using wyvo::bench::zigzagRoute;
using wyvo::testing::IdleLocalizer;

void BM_ArrowAndArrival(benchmark::State& state) {
    ns::GlobalQueue::shared().setDeterministic(true);
    wyvo::ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}});
    auto model = wyvo::ARLocalizationViewModel::create(std::make_shared<IdleLocalizer>(),
                                                       std::make_shared<wyvo::testing::FakeIndoorMappable>());
    ns::GlobalQueue::shared().drain();
    const auto path = zigzagRoute(static_cast<int>(state.range(0)));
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
