// The AR screen's route work. Every camera frame (30 a second) the screen moves the user node to the
// camera, hands the frame to the view model and its localizer, finds the user arrow's place on the route,
// tests arrival and writes the distance line: together they should take at most 0.33 ms, 1 % of a
// frame. A new route's arrow nodes are built off the main queue; building a long route's is measured too.
// Drawing a frame of the AR view during the walk, with pins and their name plates beside the route, is
// measured on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ZigzagRoute.hpp"
#include "ar/common/FrameworkBundle.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "ar/presentation/NavigationPathNodes.hpp"
#include "platform/arkit/ARSCNView.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ImageNamed.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace {

using wyvo::bench::zigzagRoute;
using wyvo::testing::IdleLocalizer;

// A screen placed at the world's origin with the pins `addPins` adds under its pins node, navigating
// `path` to the destination `destination`.
struct NavigatingScreen {
    std::shared_ptr<wyvo::ARLocalizationViewModel> model;
    std::shared_ptr<wyvo::ARLocalizationViewController> screen;
};
NavigatingScreen navigatingScreen(const std::vector<scn::SCNVector3>& path, int destination,
                                  const std::function<void(scn::SCNNode&)>& addPins) {
    ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    ns::GlobalQueue::shared().setDeterministic(true);
    wyvo::ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}});
    auto map = std::make_shared<wyvo::testing::FakeIndoorMappable>();
    auto model = wyvo::ARLocalizationViewModel::create(std::make_shared<IdleLocalizer>(), map);
    ns::GlobalQueue::shared().drain();

    auto screen = std::make_shared<wyvo::ARLocalizationViewController>();
    screen->viewModel = model;
    model->navigationDelegate = screen;
    screen->sceneView = std::make_shared<arkit::ARSCNView>(cg::Rect{0, 0, 390, 844});
    screen->mapOrigin = scn::SCNNode::node();
    screen->sceneView->scene()->rootNode()->addChildNode(screen->mapOrigin);
    screen->mapOrigin->addChildNode(screen->mapChildOriginMovable);
    screen->mapOrigin->addChildNode(screen->destinationPinsNode());
    addPins(*screen->destinationPinsNode());
    screen->userPositionNode = scn::SCNNode::node();
    screen->mapChildOriginMovable->addChildNode(screen->userPositionNode);
    screen->addNavigationDetailsView();

    model->navigationPath = path;
    screen->startNavigation(destination, path);
    ns::GlobalQueue::shared().drain();
    ns::RunLoop::main().runUntilIdle();
    return {model, screen};
}

// Navigating a route of state.range(0) points whose destination pin stands well away from it, while the
// camera walks along the route a point further each frame.
void BM_ScreenFrameWhileNavigating(benchmark::State& state) {
    const auto path = zigzagRoute(static_cast<int>(state.range(0)));
    const auto [model, screen] = navigatingScreen(path, 7, [](scn::SCNNode& pins) {
        auto pin = wyvo::ARContentNode::make(7, "Far away");
        pin->setPosition({-100, 0, -100});
        pins.addChildNode(pin);
    });

    const auto camera = screen->arCameraNode();
    arkit::ARFrame frame;
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& p = path[k];
        camera->setPosition({p.x + 0.2f, 0.4f, p.z + 0.1f});
        frame.timestamp += 1.0 / 30;
        screen->session(screen->sceneView->session(), frame);
        k = (k + 7) % path.size();
    }
    state.SetItemsProcessed(state.iterations());
    // The transactions' completions and anything else the frames queued.
    ns::RunLoop::main().resetForTesting();
}
BENCHMARK(BM_ScreenFrameWhileNavigating)->Arg(400)->Unit(benchmark::kMicrosecond);

// One frame of the AR view (390 x 844) drawn during a walk along a route of state.range(0) points: the
// camera 1.4 m above the arrows, tilted 30 degrees down and looking along the route, pins with their name
// plates standing a metre beside it every 20 points (all of one destination, so none is hidden). Each
// iteration moves the camera, hands the frame to the screen and draws the view.
void BM_ScreenDrawnWhileNavigating(benchmark::State& state) {
    const auto path = zigzagRoute(static_cast<int>(state.range(0)));
    const auto [model, screen] = navigatingScreen(path, 10, [&path](scn::SCNNode& pins) {
        for (std::size_t i = 10; i < path.size(); i += 20) {
            auto pin = wyvo::ARContentNode::make(10, "Shop number " + std::to_string(i));
            pin->setPosition({path[i].x, 0, path[i].z - 1});
            pins.addChildNode(pin);
        }
    });

    const auto camera = screen->arCameraNode();
    arkit::ARFrame frame;
    std::size_t k = 0;
    for (auto _ : state) {
        const auto& p = path[k];
        const auto& next = path[(k + 1) % path.size()];
        const double yaw = std::atan2(-(next.x - p.x), -(next.z - p.z));
        camera->setPosition({p.x, 0.4f, p.z});
        camera->setEulerAngles({static_cast<float>(-std::numbers::pi / 6), static_cast<float>(yaw), 0});
        frame.timestamp += 1.0 / 30;
        screen->session(screen->sceneView->session(), frame);
        auto image = screen->sceneView->snapshot();
        benchmark::DoNotOptimize(image.surface());
        k = (k + 7) % (path.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
    ns::RunLoop::main().resetForTesting();
}
BENCHMARK(BM_ScreenDrawnWhileNavigating)->Arg(400)->Unit(benchmark::kMicrosecond);

// Building a route's nodes as the navigation start does off the main queue: one arrow per point but the
// last, each turned towards the next, and the user arrow.
void BM_BuildRouteArrows(benchmark::State& state) {
    const auto path = zigzagRoute(static_cast<int>(state.range(0)));
    const auto directory = wyvo::FrameworkBundle::resourceDirectory();
    const auto userMarker = ui::imageNamed(wyvo::Resources::iconUserMarker, directory);
    const auto navPath = ui::imageNamed(wyvo::Resources::iconNavPath, directory);
    for (auto _ : state) {
        auto nodes = wyvo::NavigationPathNodes::make(path, userMarker, navPath);
        benchmark::DoNotOptimize(nodes.path.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildRouteArrows)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
