#include "examples/host/MainLoop.hpp"
#include "examples/host/MapManager.hpp"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "ar/bridge/WyvoManager.hpp"
#include "ar/common/WyvoConfig.hpp"
#include "examples/host/HostClock.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/GestureDriver.hpp"

namespace wyvo::host {

namespace {

// The entrance of the sample venue's ground floor, where its stored AR map starts.
constexpr cg::Point kStart{220, 220};
// A point inside the unit of the shop the finger taps, in map pixels.
constexpr cg::Point kInsideShop{855, 100};
constexpr std::size_t kListed = 5;

void run(double seconds) {
    auto& loop = ns::RunLoop::main();
    const double end = loop.now() + seconds;
    do {
        loop.advance(0.01);
    } while (loop.now() < end);
    loop.runUntilIdle();
}

// The AR position (metres from the start point) of a map point on a floor of `pxPerMeter`.
scn::SCNVector3 arPosition(cg::Point mapPoint, double pxPerMeter) {
    return {static_cast<float>((kStart.x - mapPoint.x) / pxPerMeter), 0,
            static_cast<float>((kStart.y - mapPoint.y) / pxPerMeter)};
}

}  // namespace

bool runMapManager(const std::string& host, const std::string& outDir) {
    std::printf("Map manager: WyvoManager for venue 1 at %s\n", host.c_str());
    auto config = std::make_shared<WyvoConfig>(host, "example-client", "example-secret", 1, 1);
    const auto manager = WyvoManager::create(config);
    std::shared_ptr<IndoorMappable> map = manager;

    bool done = false;
    std::optional<QXError> failure;
    std::vector<IndoorMapId> tapped;
    map->setOnDestinationSelected([&](IndoorMapId id) { tapped.push_back(id); });
    {
        ns::LogCapture quiet;
        map->initMap([&](const std::optional<QXError>& error) {
            failure = error;
            done = true;
        });
        if (!runMainLoopUntil(done, 30)) {
            std::fprintf(stderr, "map manager: the map did not start in time\n");
            return false;
        }
        run(0.1);
    }
    if (failure || !map->isMapInitialized()) {
        std::printf("  start-up failed: %s\n", failure ? failure->description().c_str() : "no map");
        return false;
    }
    std::printf("  start-up: map initialised\n");
    const HostClock clock;  // once started, the map's animations and waits take no real time

    // The map panel sizes the view it is given.
    const auto view = map->getIndoorMapView();
    view->setFrame(cg::Rect::make(0, 0, 1024, 700));
    run(0.1);

    const auto destinations = map->getDestinations(kStart);
    std::printf("  ground-floor destinations: %zu entries (one per door), relative to (%.0f, %.0f):\n",
                destinations.size(), kStart.x, kStart.y);
    for (std::size_t i = 0; i < destinations.size() && i < kListed; ++i) {
        const auto& d = destinations[i];
        std::printf("    %lld \"%s\" at (%.2f, %.2f, %.2f) m\n", static_cast<long long>(d.id),
                    d.name.value_or("").c_str(), d.x, d.y, d.z);
    }

    // The scale of the floor, as the AR layer knows it from the map's records.
    const auto controller = manager->control();
    const auto floor = controller ? controller->currentFloor() : nullptr;
    if (!floor || !floor->map || !floor->map->mmPerPixel || !(*floor->map->mmPerPixel > 0)) {
        std::fprintf(stderr, "map manager: the floor on show has no scale\n");
        return false;
    }
    const double pxPerMeter = 1000.0 / *floor->map->mmPerPixel;

    // The user stands in the shop; focusing brings it to the middle of the view, where the finger taps.
    map->updateUserPosition(arPosition(kInsideShop, pxPerMeter), kStart, 0);
    run(2);
    map->focusUserPosition();
    run(0.6);
    const auto shown = view->bounds();
    ui::GestureDriver::tap(*view,
                           {shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2});
    run(0.1);
    if (tapped.empty()) {
        std::printf("  the tap found no destination\n");
        return false;
    }
    std::printf("  tapped unit: destination %lld\n", static_cast<long long>(tapped.front()));

    // Back at the entrance, the route to the tapped shop.
    map->updateUserPosition({0, 0, 0}, kStart, 0);
    run(2);
    std::vector<scn::SCNVector3> route;
    {
        ns::LogCapture quiet;  // the route manager's instruction lines
        route = map->getAndDrawNavPath(tapped.front(), kStart);
        run(6);  // the dashed line grows to its full length
    }
    std::printf("  route to %lld: %zu AR points", static_cast<long long>(tapped.front()), route.size());
    if (!route.empty())
        std::printf(", ending at (%.2f, %.2f, %.2f) m", route.back().x, route.back().y, route.back().z);
    std::printf("\n");

    // The whole floor with the highlighted units and the dashed route.
    controller->fitBoundsInView(cg::Rect::make(0, 0, floor->map->width, floor->map->height));
    run(0.1);
    const std::string path = outDir + "/map-manager-route.png";
    const cg::Image image =
        ca::Renderer::renderImage(*view->layer(), view->frame(), 1, ca::Color::make(1, 1, 1));
    std::string error;
    if (image.isEmpty() || !image.writePNG(path, &error)) {
        std::fprintf(stderr, "map manager: %s: %s\n", path.c_str(),
                     error.empty() ? "cannot be drawn" : error.c_str());
        return false;
    }
    std::printf("  floor with the route -> %s (%d x %d)\n", path.c_str(), image.width(), image.height());

    map->stopNavigation();
    ns::LogCapture cleanupLines;
    map->cleanup();
    for (const auto& line : cleanupLines.lines()) std::printf("  %s\n", line.c_str());
    return !route.empty();
}

}  // namespace wyvo::host
