#pragma once
// The real engine started on a small three-floor venue (tests/ar/bridge/fixtures/venues/7), with a
// manual clock, a deterministic global queue and every process-wide singleton reset around each test.
//
// Venue 7, building 1: floors 11 "Ground" (level 0, map 101), 12 "Upper" (1, map 102), 13 "Top" (2,
// map 103) and 14 "Roof" (3, map 104, no waypoints), all 400 x 300 at 10 mm per pixel.
//   map 101: 1001 (50, 250) - 1002 (50, 50) - 1003 (250, 50) - 1004 (250, 250), stairs 1004 <-> 2004
//   map 102: 2004 (250, 250) - 2005 (250, 100) - 2006 (100, 100), stairs 2006 <-> 3006
//   map 103: 3006 (100, 100) - 3007 (300, 100)
// Destinations: 501 "Shop A" at 1003 (two units on map 101), 502 "Shop B" at 2005, 503 "Top shop" at
// 3007, 504 "Kiosk" at 1001 (no unit), 505 "Corner" at 1002.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ar/bridge/WyvoNavigationManager.hpp"
#include "ar/common/ThemeColors.hpp"
#include "map-engine/controller/Wyvo.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo::testing {

inline const std::string kBridgeVenues = std::string(WYVO_SOURCE_DIR) + "/tests/ar/bridge/fixtures/venues";
// The sample venue the example host shows (samples/venue/1).
inline const std::string kSampleVenues = std::string(WYVO_SOURCE_DIR) + "/samples/venue";

struct StartDelegate : WyvoDelegate {
    std::vector<WyvoErrorPtr> initErrors;
    int initCalls = 0;
    void wyvoInitialized(const WyvoErrorPtr& error) override {
        ++initCalls;
        initErrors.push_back(error);
    }
};

class BridgeEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = std::make_shared<ns::ManualClock>();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().resetForTesting();
        ns::GlobalQueue::shared().setDeterministic(true);
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        WyvoUserLocation::resetForTesting();
        ui::ViewAnimation::resetForTesting();
        ThemeColors::resetForTesting();
    }
    void TearDown() override {
        wyvo.reset();
        pump();
        ns::GlobalQueue::shared().resetForTesting();
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        WyvoUserLocation::resetForTesting();
        ui::ViewAnimation::resetForTesting();
        ThemeColors::resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // Runs background and main-queue work until neither has any left.
    static void pump() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    // Moves the clock on, running what falls due.
    void advance(double seconds) {
        ns::RunLoop::main().advance(seconds);
        pump();
    }

    static WyvoOptionsRef options() {
        auto o = std::make_shared<WyvoOptions>();
        o->customerId = 1;
        o->venueId = 7;
        o->host = kBridgeVenues;
        o->clientId = "client";
        o->clientSecret = "secret";
        o->stage = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
        return o;
    }
    // Starts the engine on venue 7 (ground floor shown) and waits for start-up to end.
    WyvoControllerRef start(WyvoOptionsRef o = options()) {
        wyvo = Wyvo::initWithOptions(std::move(o));
        wyvo->setDelegate(startDelegate);
        pump();
        EXPECT_EQ(startDelegate->initCalls, 1);
        EXPECT_TRUE(!startDelegate->initErrors.empty() && startDelegate->initErrors.front() == nullptr);
        return wyvo->controller();
    }
    WyvoWaypointPtr waypoint(std::int64_t mapId, std::int64_t id) const {
        const auto map = wyvo->activeVenue()->maps.getById(mapId);
        return map ? map->waypoints.getById(id) : nullptr;
    }
    WyvoMapPtr map(std::int64_t id) const { return wyvo->activeVenue()->maps.getById(id); }
    // Shows the map and waits until it is on show.
    void show(const WyvoControllerRef& controller, std::int64_t mapId) {
        bool done = false;
        controller->showMap(map(mapId), ns::Dict{}, [&](WyvoErrorPtr) { done = true; });
        pump();
        EXPECT_TRUE(done);
    }

    struct Walk {
        std::vector<std::string> heard;  // the titles reported, in order
        std::size_t steps = 0;           // the route's instructions
    };
    // Routes from `from` to `to` with a new route manager (the marker on the start's map) and pushes the
    // marker along the route's legs a few map pixels at a time, as a user walking it, with the manager
    // following each push.
    Walk walkRoute(const WyvoControllerRef& controller, const WyvoWaypointPtr& from,
                   const WyvoDestinationPtr& to, double pixelsPerPush = 4) {
        Walk walk;
        auto& heard = walk.heard;
        if (!from || !to || !from->mapId || to->waypoints.empty()) return walk;
        auto manager = std::make_shared<WyvoNavigationManager>(controller);
        manager->onNavigationInstructionUpdated = [&heard](const std::optional<NavigationInstruction>& i) {
            heard.push_back(i ? i->title() : "none");
        };
        show(controller, *from->mapId);
        const auto& marker = controller->userLocation();
        marker->setMapId(*from->mapId);
        marker->setPosition(from->point());
        manager->selectedDestination = to;
        manager->getAndDrawNavPath(to->id, {0, 0});
        advance(6);  // the route's dashed lines have grown
        walk.steps = manager->navInstructions().size();
        const auto legs = controller->wayfindBetweenWaypoint(from, to->waypoints.front(), 100, std::nullopt);
        for (const auto& leg : legs) {
            for (std::size_t i = 1; i < leg->mapPoints.size(); ++i) {
                const cg::Point a{leg->mapPoints[i - 1].x, leg->mapPoints[i - 1].y};
                const cg::Point b{leg->mapPoints[i].x, leg->mapPoints[i].y};
                const int pushes = std::max(
                    1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / pixelsPerPush)));
                for (int k = 0; k <= pushes; ++k) {
                    const double t = static_cast<double>(k) / pushes;
                    marker->setMapId(leg->mapId);
                    marker->setPosition({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                    const std::size_t before = heard.size();
                    manager->updateNavigationInstructionIfNeeded(marker);
                    pump();
                    if (heard.size() != before) advance(2);  // the step's turn and the map switch end
                }
            }
        }
        manager->stopNavigation();
        advance(2);
        return walk;
    }
    // "Head toward 1" to "Head toward <n>".
    static std::vector<std::string> everyStep(std::size_t n) {
        std::vector<std::string> titles;
        for (std::size_t i = 1; i <= n; ++i) titles.push_back("Head toward " + std::to_string(i));
        return titles;
    }

    std::shared_ptr<ns::ManualClock> clock;
    std::shared_ptr<StartDelegate> startDelegate = std::make_shared<StartDelegate>();
    WyvoRef wyvo;
};

}  // namespace wyvo::testing
