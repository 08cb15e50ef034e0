/*
 * Shows the ground floor in the controller's canvas and puts that canvas into an IndoorMapView
 * panel on a 390 × 844 root view. A WyvoNavigationManager draws a route between the floor's first
 * and last destinations, and its first instruction goes on the panel's banner. The simulated phone
 * pitch is then set twice, to 70° and then 25°; each time the map is refitted to the panel's new
 * shape and the whole root view is rendered to a PNG. The HostClock lives for the whole call, and
 * at the end navigation is stopped and the phone set back upright.
 */
#include "examples/host/MainLoop.hpp"
#include "examples/host/MapPanel.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "ar/bridge/WyvoNavigationManager.hpp"
#include "ar/common/Helpers.hpp"
#include "ar/presentation/IndoorMapView.hpp"
#include "examples/host/HostClock.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/motion/MotionDevice.hpp"

namespace wyvo::host {

namespace {

// The phone held at `degrees` of pitch until the panel has had a posture sample and its animation ended.
void holdPhoneAt(double degrees) {
    // The pitch is given in radians. The drain covers one motion update, the full height animation
    // and a 0.05 s margin, so the panel has read the posture and finished resizing before anything
    // is drawn.
    cm::MotionDevice::shared().setAttitude({Helpers::toRadians(degrees), 0, 0});
    drain(IndoorMapView::kMotionUpdateInterval + IndoorMapView::kHeightAnimationDuration + 0.05);
}

// Renders the whole root view at scale 1 over white. It prints the writer's error text, or "cannot
// be drawn" when the image came out empty, and on success reports the panel's current height.
bool writeScreen(const ui::View& root, const IndoorMapView& panel, const std::string& path) {
    const cg::Image image = ca::Renderer::renderImage(*root.layer(), root.bounds(), 1, ca::Color::make(1, 1, 1));
    std::string error;
    if (image.isEmpty() || !image.writePNG(path, &error)) {
        std::fprintf(stderr, "map panel: %s: %s\n", path.c_str(), error.empty() ? "cannot be drawn" : error.c_str());
        return false;
    }
    std::printf("  %s (%d x %d): panel %.1f points high\n", path.c_str(), image.width(), image.height(),
                panel.frame().height());
    return true;
}

}  // namespace

bool showMapPanel(const WyvoControllerRef& controller, const std::string& outDir) {
    const HostClock clock;  // the panel's timers and animations take no real time
    // A null controller, a venue without a default building, or a ground floor without a map
    // returns true: having nothing to show is not treated as a failure.
    const auto venue = controller ? controller->activeVenue() : nullptr;
    const auto building = venue ? venue->buildings.getDefault() : nullptr;
    if (!building) return true;
    // The loop keeps the last floor in getAll() whose level is 0, so the default floor is used
    // only when no floor has level 0.
    WyvoFloorPtr ground = building->floors.getDefault();
    for (const auto& floor : building->floors.getAll())
        if (floor->level == 0) ground = floor;
    if (!ground || !ground->map) return true;
    const WyvoMapPtr map = ground->map;

    // The floor's first and last destination.
    WyvoDestinationPtr from, to;
    // Only destinations whose first waypoint lies on this map count. With a single match, from and
    // to are the same, and no route is drawn (see the check below).
    for (const auto& d : venue->destinations.getAll()) {
        if (d->waypoints.empty() || !d->waypoints.front() || d->waypoints.front()->mapId != map->id) continue;
        if (!from) from = d;
        to = d;
    }

    // Clears any route left by earlier jobs before this floor is shown.
    controller->clearWayfindingPath();
    bool shown = false;
    // The callback ignores its error and only records that it ran. The loop polls for it in 0.1 s
    // drains, at most 100 times.
    controller->showMap(map, ns::Dict{}, [&](WyvoErrorPtr) { shown = true; });
    for (int i = 0; i < 100 && !shown; ++i) drain(0.1);
    if (!shown) {
        std::fprintf(stderr, "map panel: the ground floor was not shown\n");
        return false;
    }

    // The phone's screen, with the camera picture's grey behind the panel.
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 390, 844));
    root->setBackgroundColor(ui::Color::fromRGBA(0.30, 0.33, 0.36));
    const auto& canvas = controller->stage();
    cm::MotionDevice::shared().setAttitude({Helpers::toRadians(70), 0, 0});
    const auto panel = IndoorMapView::make(canvas, root);
    root->layoutIfNeeded();

    // A route on the floor, its first step on the banner.
    auto manager = std::make_shared<WyvoNavigationManager>(controller);
    // Needs two distinct destinations. The user is placed at the start destination's first
    // waypoint, so the route begins there.
    if (from && to && from != to) {
        controller->updateUserLocation(from->waypoints.front()->point(), map, std::nullopt, std::nullopt);
        drain(0.5);
        manager->selectedDestination = to;
        manager->getAndDrawNavPath(to->id, {0, 0});
        drain(6);  // the dashed lines grow in at most 5 s
    }
    std::optional<NavigationInstruction> first;
    // Without a route the banner is left as it is, and the printout says "(no route)".
    if (!manager->navInstructions().empty()) first = manager->navInstructions().front();
    if (first) panel->updateNavigationInstruction(*first);
    std::printf("Map panel: floor \"%s\", banner \"%s\" \"%s\"\n", ground->name.c_str(),
                first ? first->title().c_str() : "(no route)", first ? first->content().c_str() : "");

    // The map turned north up and zoomed to fill the panel: the largest part of the floor with the canvas's
    // shape, around the route's start.
    const cg::Point focus = from ? from->waypoints.front()->point() : cg::Point{map->width / 2, map->height / 2};
    const auto fillPanel = [&] {
        // Layout runs first so that the canvas bounds reflect the panel's height for the current
        // pitch.
        root->layoutIfNeeded();
        controller->setMapTransform(
            std::make_shared<WyvoTransform>(std::nullopt, std::nullopt, std::nullopt, 0.0, std::nullopt, 0));
        const cg::Size view = canvas->bounds().size;
        // This is the largest rectangle with the canvas's aspect ratio that fits in the map.
        // Example: for a 1000 × 800 map and a 400 × 200 canvas, width = 800·2 = 1600, which
        // exceeds 1000, so width becomes 1000 and height 500. In either branch the rectangle fits
        // inside the map, which keeps the clamp bounds below ordered.
        double width = map->height * view.width / view.height, height = map->height;
        if (width > map->width) {
            width = map->width;
            height = width * view.height / view.width;
        }
        // Centres the rectangle on the focus but keeps it inside the map. With the example above
        // and focus (100, 400): x = clamp(−400, 0, 0) = 0 and y = clamp(150, 0, 300) = 150.
        const double x = std::clamp(focus.x - width / 2, 0.0, map->width - width);
        const double y = std::clamp(focus.y - height / 2, 0.0, map->height - height);
        controller->fitBoundsInView(cg::Rect::make(x, y, width, height));
        drain(0.05);
    };

    // The map is refitted after each pitch change, because tilting changes the panel's height and
    // so the canvas's shape.
    holdPhoneAt(70);
    fillPanel();
    bool written = writeScreen(*root, *panel, outDir + "/panel-upright.png");
    holdPhoneAt(25);
    fillPanel();
    // If the first PNG failed, the short-circuit skips writing the second.
    written = written && writeScreen(*root, *panel, outDir + "/panel-tilted.png");

    manager->stopNavigation();
    drain(0.1);
    // Resets the shared motion device so that later jobs start with the phone upright.
    cm::MotionDevice::shared().setAttitude(cm::MotionDevice::kUpright);
    return written;
}

}  // namespace wyvo::host
