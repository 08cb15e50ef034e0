// The view model's route side: selections, densification, the guidance arrow and arrival.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ar/localization/ARLocalizationViewModel.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using testing::IdleLocalizer;

// Stands in for the navigation screen. Each callback appends one text event in call order, so
// tests can compare whole sequences such as "start 1 with 2", "stop", "start 2 with 2".
class RecordingScreen : public ARNavigationable {
  public:
    void startNavigation(IndoorMapId to, const std::vector<scn::SCNVector3>& path) override {
        events.push_back("start " + std::to_string(to) + " with " + std::to_string(path.size()));
        // Keeps the last path handed over, so its size can be checked against the view model's own
        // navigationPath.
        started = path;
    }
    void navigationInstructionUpdated(const NavigationInstruction& instruction) override {
        events.push_back("instruction " + instruction.content());
    }
    void reachedDestination() override { events.push_back("reached"); }
    void onNavigationError(const std::string& message) override { events.push_back("error " + message); }
    void stopNavigation() override { events.push_back("stop"); }

    std::vector<std::string> events;
    std::vector<scn::SCNVector3> started;
};

class ARLocalizationViewModelNavigationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fresh main run loop driven by a manual clock, and a deterministic global queue, so
        // queued work runs only when the fixture drains it.
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        DatabaseApp::resetForTesting();
        ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}});
        model = ARLocalizationViewModel::create(std::make_shared<IdleLocalizer>(), map);
        model->navigationDelegate = screen;
        // A starting point must be set before a selection is acted on; the last test clears it and
        // sees the selection ignored.
        model->startingPoint = cg::Point{0, 0};
        // Both destinations sit at the origin; only their ids matter in these tests.
        map->destinations = {{1, "One", {0, 0}}, {2, "Two", {0, 0}}};
        map->initMap([](const std::optional<QXError>&) {});
        map->finishStart();
        // Draining the queue and then idling the run loop delivers the map's start-up before any
        // test body runs.
        ns::GlobalQueue::shared().drain();
        ns::RunLoop::main().runUntilIdle();
    }
    void TearDown() override {
        // The view model is released before the queue, the run loop and the database are reset.
        model.reset();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
    }

    // The route the map gives for every destination, as AR points (metres) relative to (0, 0).
    void routeThrough(std::vector<scn::SCNVector3> points) {
        // Every destination id gets the same route.
        map->route = [points](IndoorMapId) {
            std::vector<cg::Point> pixels;
            // Metres become pixels by negation and a scale of 50 per metre, so an AR point at x =
            // 1 m becomes pixel x = -50.
            for (const auto& p : points) pixels.push_back({-p.x * 50.0, -p.z * 50.0});
            return pixels;
        };
    }

    std::shared_ptr<testing::FakeIndoorMappable> map = std::make_shared<testing::FakeIndoorMappable>();
    std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
    std::shared_ptr<ARLocalizationViewModel> model;
    ns::LogCapture console;
};

TEST_F(ARLocalizationViewModelNavigationTest, routes_are_densified_to_two_points_a_metre_below_the_floor) {
    // Used to build a leg that has no finite length.
    const float inf = std::numeric_limits<float>::infinity();
    // Each leg gets floor(ground length / 0.5) points, spaced evenly up to the leg's end and
    // leaving out its start. In the second case the 1.6 m leg from 0.4 gives 3 points: 0.4 + 1.6/3
    // ≈ 0.9333, then 1.4667, then 2.0.
    const struct {
        std::vector<scn::SCNVector3> route;
        std::vector<float> xs;  // every output point has y -1 and z 0
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, {0.5f, 1.0f}},
        {{{0, 0, 0}, {0.4f, 0, 0}, {2, 0, 0}}, {0.9333f, 1.4667f, 2.0f}},  // the short first leg adds nothing
        {{{0, 0, 0}, {0, 3, 0}, {1, 3, 0}}, {0.5f, 1.0f}},                 // height counts in lengths only
        {{{0, 0, 0}, {inf, 0, 0}, {1, 0, 0}}, {}},                         // no finite length
        {{{0, 0, 0}, {60000, 0, 0}, {60001, 0, 0}}, {60000.5f, 60001}},    // 120,000 points are too many
        {{{0, 0, 0}}, {}},
    };
    // Each pass selects destination 1 again, over the route left running by the previous pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.xs));
        routeThrough(c.route);
        map->tapDestination(1);
        ASSERT_EQ(model->navigationPath.size(), c.xs.size());
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            EXPECT_NEAR(model->navigationPath[i].x, c.xs[i], 1e-3);
            EXPECT_EQ(model->navigationPath[i].y, -1.0f);
            EXPECT_EQ(model->navigationPath[i].z, 0.0f);
        }
        // The screen gets the same path that the model keeps.
        EXPECT_EQ(screen->started.size(), c.xs.size());
        // An empty result still reaches the screen as a start with no points, but the model does
        // not count as navigating.
        EXPECT_EQ(model->isNavigating(), !c.xs.empty());
    }
    // The one-point route still starts, with nothing, and says why.
    EXPECT_EQ(screen->events.back(), "start 1 with 0");
    // The single-point route of the last case is the one that logs this reason.
    EXPECT_TRUE(console.contains("Navigation path too short"));
}

TEST_F(ARLocalizationViewModelNavigationTest, the_arrow_sits_five_points_ahead_and_looks_six_ahead) {
    // Without a route there is no arrow and no look-at target.
    EXPECT_FALSE(model->getUserArrowPosition({0, 0, 0}));  // no route
    EXPECT_FALSE(model->userArrowShouldLookAt);

    routeThrough({{0, 0, 0}, {10, 0, 0}});  // 20 points at x = 0.5, 1.0, ... 10.0
    map->tapDestination(1);
    ASSERT_EQ(model->navigationPath.size(), 20u);
    // Path index i has x = 0.5 × (i + 1). The arrow takes the point five after the nearest and the
    // look-at the point six after, held to the last two points. From nearest 14 the arrow is index
    // 18 (x 9.5) and the look-at index 19 (x 10.0).
    const struct {
        float userX;
        float arrowX, lookAtX;
    } cases[] = {
        {2.0f, 4.5f, 5.0f},    // nearest 3: arrow 8, look-at 9
        {7.0f, 9.5f, 10.0f},   // nearest 13: arrow 18, look-at 19
        {7.5f, 9.5f, 10.0f},   // nearest 14: second-to-last and last
        {2.25f, 4.5f, 5.0f},   // halfway between 3 and 4: the lower index
        {-40.0f, 3.0f, 3.5f},  // behind the start: nearest 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userX);
        const auto arrow = model->getUserArrowPosition({c.userX, 7.0f, 0.1f});  // height ignored
        ASSERT_TRUE(arrow);
        EXPECT_FLOAT_EQ(arrow->x, c.arrowX);
        // The arrow rides 0.1 above the path's y of -1.
        EXPECT_FLOAT_EQ(arrow->y, -0.9f);
        ASSERT_TRUE(model->userArrowShouldLookAt);
        EXPECT_FLOAT_EQ(model->userArrowShouldLookAt->x, c.lookAtX);
        EXPECT_FLOAT_EQ(model->userArrowShouldLookAt->y, -1.0f);
    }

    // Ended: no arrow, and the look-at stays where it was.
    model->endNavigation();
    EXPECT_FALSE(model->getUserArrowPosition({0, 0, 0}));
    ASSERT_TRUE(model->userArrowShouldLookAt);
    // 3.5 is left over from the last case, the user standing behind the start.
    EXPECT_FLOAT_EQ(model->userArrowShouldLookAt->x, 3.5f);
}

TEST_F(ARLocalizationViewModelNavigationTest,
       arrival_is_within_a_metre_on_the_ground_of_the_nodes_own_positions) {
    // Arrival compares only the x and z of the two nodes' own positions against 1 m, inclusive. So
    // 1.0 arrives, 1.01 does not, and a 5 m height difference is ignored.
    const struct {
        scn::SCNVector3 destination;
        bool arrived;
    } cases[] = {
        {{1.0f, 0, 0}, true},
        {{1.01f, 0, 0}, false},
        {{0, 5, 0}, true},
        {{0, 0, -1.0f}, true},
    };
    auto parent = scn::SCNNode::node();
    parent->setPosition({100, 0, 100});  // only the nodes' own positions count
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination.x);
        routeThrough({{0, 0, 0}, {1, 0, 0}});
        map->tapDestination(1);
        // Clearing here leaves only what endNavigationIfReached does.
        map->calls.clear();
        screen->events.clear();
        auto destination = scn::SCNNode::node();
        destination->setPosition(c.destination);
        parent->addChildNode(destination);
        auto user = scn::SCNNode::node();
        // reachedDestination only answers; endNavigationIfReached acts on the same check.
        EXPECT_EQ(model->reachedDestination(*destination, *user), c.arrived);
        model->endNavigationIfReached(*destination, *user);
        if (c.arrived) {
            EXPECT_THAT(map->calls, ElementsAre("stopNavigation"));
            // On arrival the map is told to stop, then the screen hears "stop" before "reached".
            EXPECT_THAT(screen->events, ElementsAre("stop", "reached"));
            EXPECT_FALSE(model->isNavigating());
        } else {
            EXPECT_THAT(screen->events, IsEmpty());
            EXPECT_TRUE(model->isNavigating());
        }
    }
}

TEST_F(ARLocalizationViewModelNavigationTest,
       selections_end_the_running_route_first_and_report_what_they_found) {
    routeThrough({{0, 0, 0}, {1, 0, 0}});
    map->tapDestination(1);
    // The screen's list and the map share one callback, so selecting 2 ends route 1 before
    // starting route 2.
    model->onDestinationSelected()(2);  // the screen's list: the same callback
    EXPECT_THAT(screen->events, ElementsAre("start 1 with 2", "stop", "start 2 with 2"));

    // An empty route while navigating: stopped twice, then the error.
    screen->events.clear();
    map->calls.clear();
    map->route = [](IndoorMapId) { return std::vector<cg::Point>{}; };
    map->tapDestination(1);
    EXPECT_THAT(
        screen->events,
        ElementsAre("stop", "stop",
                    "error Navigation path not found to the selected destination. Please try some other "
                    "destination!"));
    // The model stops the map first, asks it to draw the route, and stops it again once the route
    // comes back empty.
    EXPECT_THAT(map->calls, ElementsAre("stopNavigation", "getAndDrawNavPath 1", "stopNavigation"));

    // An id not on the floor: drawn and held, but the screen is not told.
    screen->events.clear();
    routeThrough({{0, 0, 0}, {1, 0, 0}});
    // 77 is not among the map's destinations.
    map->tapDestination(77);
    EXPECT_THAT(screen->events, IsEmpty());
    EXPECT_TRUE(model->isNavigating());

    // Instructions pass through unchanged.
    map->announce(NavigationInstruction("", "Head toward 1", "Turn Left"));
    EXPECT_THAT(screen->events, ElementsAre("instruction Turn Left"));

    // Before the map is placed a selection is ignored with one line.
    screen->events.clear();
    map->calls.clear();
    model->startingPoint.reset();
    map->tapDestination(1);
    EXPECT_THAT(screen->events, IsEmpty());
    EXPECT_THAT(map->calls, IsEmpty());
    EXPECT_TRUE(console.contains("Destination 1 ignored"));

    // Without a screen the work is done and the reports dropped.
    model->startingPoint = cg::Point{0, 0};
    // With the fixture's screen released, a selection still draws the route and starts navigation.
    screen.reset();
    map->tapDestination(2);
    EXPECT_TRUE(model->isNavigating());
}

}  // namespace
}  // namespace wyvo
