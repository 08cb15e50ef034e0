// The route manager on the sample venue with the real engine: the user's marker walks routes within and
// across floors and every step is reported once, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BridgeTestSupport.hpp"
#include "ar/bridge/WyvoNavigationManager.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {
namespace {

using testing::BridgeEngineTest;

using testing::kSampleVenues;

class SampleVenueWalkTest : public BridgeEngineTest {
  protected:
    WyvoControllerRef startSampleVenue() {
        auto o = options();
        o->venueId = 1;
        o->host = kSampleVenues;
        return start(o);
    }
};

TEST_F(SampleVenueWalkTest, a_marker_walking_a_two_floor_route_hears_every_step_once_in_order) {
    if (!std::filesystem::exists(kSampleVenues + "/1/venue.json")) GTEST_SKIP() << "no sample venue";
    auto controller = startSampleVenue();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->currentMap()->id, 1000);

    auto manager = std::make_shared<WyvoNavigationManager>(controller);
    std::vector<std::string> heard;
    manager->onNavigationInstructionUpdated = [&](const std::optional<NavigationInstruction>& i) {
        heard.push_back(i ? i->title() : "none");
    };

    // The marker stands at the door of a ground-floor shop (Tidal Shoes); the target is on Level 1.
    // (Where the upper floor's first stretch runs back along the corridor that led to the stairs, the
    // step that ends at the stairs is passed over: the step after it, starting at the stairs, is already
    // close. Its text reaches the user joined to the step before.)
    const auto& venue = wyvo->activeVenue();
    const auto start = venue->destinations.getById(100010)->waypoints.front();
    ASSERT_NE(start, nullptr);
    controller->updateUserLocation(start->point(), venue->maps.getById(1000), std::nullopt, std::nullopt);
    pump();
    advance(1);
    manager->selectedDestination = venue->destinations.getById(200003);
    ASSERT_NE(manager->selectedDestination, nullptr);
    const auto points = manager->getAndDrawNavPath(200003, {0, 0});
    pump();
    EXPECT_FALSE(points.empty());
    const std::size_t steps = manager->navInstructions().size();
    ASSERT_GE(steps, 3u);

    // Walk the same route leg by leg, a few pixels per push, each push drained.
    const auto legs = controller->wayfindBetweenWaypoint(
        start, manager->selectedDestination->waypoints.front(), 100, std::nullopt);
    ASSERT_EQ(legs.size(), 2u);
    for (const auto& leg : legs) {
        const auto map = venue->maps.getById(leg->mapId);
        for (std::size_t i = 1; i < leg->mapPoints.size(); ++i) {
            const cg::Point a{leg->mapPoints[i - 1].x, leg->mapPoints[i - 1].y};
            const cg::Point b{leg->mapPoints[i].x, leg->mapPoints[i].y};
            const int pushes = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 4)));
            for (int k = 0; k <= pushes; ++k) {
                const double t = static_cast<double>(k) / pushes;
                controller->updateUserLocation({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, map,
                                               std::nullopt, std::nullopt);
                pump();
                advance(0.5);
                manager->updateNavigationInstructionIfNeeded(controller->userLocation());
                pump();
            }
        }
    }
    EXPECT_EQ(heard, everyStep(steps));
    EXPECT_EQ(controller->currentMap()->id, 1001);
    EXPECT_EQ(manager->lblDestination()->text(), std::to_string(steps));
}

TEST_F(SampleVenueWalkTest,
       a_marker_walking_from_any_floor_to_every_destination_hears_every_step_once_in_order) {
    if (!std::filesystem::exists(kSampleVenues + "/1/venue.json")) GTEST_SKIP() << "no sample venue";
    auto controller = startSampleVenue();
    ASSERT_NE(controller, nullptr);
    // A start on each of the three floors (every 26th destination) to every other destination: routes on
    // one floor, up and down one floor and across two.
    const auto all = wyvo->activeVenue()->destinations.getAll();
    ASSERT_EQ(all.size(), 78u);
    std::size_t walked = 0, acrossFloors = 0;
    for (std::size_t a = 0; a < all.size(); a += 26) {
        const auto& from = all[a];
        for (const auto& to : all) {
            if (from == to) continue;
            SCOPED_TRACE(std::to_string(from->id) + " -> " + std::to_string(to->id));
            ASSERT_FALSE(from->waypoints.empty());
            const auto walk = walkRoute(controller, from->waypoints.front(), to, 8);
            EXPECT_EQ(walk.heard, everyStep(walk.steps));
            walked += walk.steps > 0;
            acrossFloors += from->waypoints.front()->mapId != to->waypoints.front()->mapId;
        }
    }
    EXPECT_EQ(walked, 3u * 77);
    EXPECT_EQ(acrossFloors, 3u * 52);
}

// At each step the route manager turns the map so that the step points up and fits the step's stretch
// into the view: on a 1024 x 700 view the numbered step marker is in view after every step of the routes
// from a ground-floor shop to each destination.
TEST_F(SampleVenueWalkTest, the_step_marker_is_in_view_after_every_turn_of_the_map) {
    if (!std::filesystem::exists(kSampleVenues + "/1/venue.json")) GTEST_SKIP() << "no sample venue";
    constexpr double kWidth = 1024, kHeight = 700;
    auto o = options();
    o->venueId = 1;
    o->host = kSampleVenues;
    const auto screen = std::make_shared<ui::View>(cg::Rect::make(0, 0, kWidth, kHeight));
    const auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, kWidth, kHeight));
    screen->addSubview(canvas);
    o->stage = canvas;
    auto controller = start(o);
    ASSERT_NE(controller, nullptr);
    const auto& venue = wyvo->activeVenue();
    const auto from = venue->destinations.getById(100010)->waypoints.front();  // Tidal Shoes
    ASSERT_NE(from, nullptr);
    const auto shown = [&](const ui::ViewRef& view) {
        for (auto v = view; v; v = v->superview())
            if (v == canvas) return true;
        return false;
    };

    std::size_t checked = 0;
    for (const auto& to : venue->destinations.getAll()) {
        if (to->waypoints.empty() || to->waypoints.front() == from) continue;
        SCOPED_TRACE(std::to_string(to->id));
        auto manager = std::make_shared<WyvoNavigationManager>(controller);
        show(controller, 1000);
        const auto& marker = controller->userLocation();
        marker->setMapId(1000);
        marker->setPosition(from->point());
        manager->selectedDestination = to;
        manager->getAndDrawNavPath(to->id, {0, 0});
        advance(6);
        const auto legs = controller->wayfindBetweenWaypoint(from, to->waypoints.front(), 100, std::nullopt);
        for (const auto& leg : legs) {
            for (std::size_t i = 1; i < leg->mapPoints.size(); ++i) {
                const cg::Point a{leg->mapPoints[i - 1].x, leg->mapPoints[i - 1].y};
                const cg::Point b{leg->mapPoints[i].x, leg->mapPoints[i].y};
                const int pushes =
                    std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / 8)));
                for (int k = 0; k <= pushes; ++k) {
                    const double t = static_cast<double>(k) / pushes;
                    marker->setMapId(leg->mapId);
                    marker->setPosition({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                    const auto step = manager->navInstructionStep();
                    manager->updateNavigationInstructionIfNeeded(marker);
                    pump();
                    if (manager->navInstructionStep() == step) continue;
                    advance(2);  // the step's turn and the map switch end
                    const auto& circle = manager->stepsCircle();
                    if (!shown(circle)) continue;
                    const cg::Rect own = circle->bounds();
                    const cg::Point p = circle->convertPointToView({own.midX(), own.midY()}, screen.get());
                    EXPECT_TRUE(p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight)
                        << "step " << *manager->navInstructionStep() + 1 << " marker at (" << p.x << ", "
                        << p.y << ")";
                    ++checked;
                }
            }
        }
        manager->stopNavigation();
        advance(2);
    }
    EXPECT_GT(checked, 100u);
}

}  // namespace
}  // namespace wyvo
