// The whole localization and route flow on the sample files, on real worker threads: the token from a
// loopback token service, the stored AR map of the sample venue's ground floor from its database
// document, anchors resolved by the simulated service from the sample scenario as a generated walk
// passes them. The test plays the screen: it feeds every frame, pushes the user's position every
// 0.5 s, asks whether to relocalize every 15 s, walks the route it is given and checks arrival.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ar/common/Helpers.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/data/Network.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/token-server/TokenServer.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

const std::string kSamples = std::string(WYVO_SOURCE_DIR) + "/samples/ar/";
constexpr IndoorMapId kDestination = 100016;
constexpr double kFrameTime = 1.0 / 30;

class WalkingScreen : public ARNavigationable {
  public:
    void startNavigation(IndoorMapId to, const std::vector<scn::SCNVector3>& path) override {
        events.push_back("start " + std::to_string(to));
        route = path;
    }
    void navigationInstructionUpdated(const NavigationInstruction& instruction) override {
        events.push_back("instruction " + instruction.content());
    }
    void reachedDestination() override { events.push_back("reached"); }
    void onNavigationError(const std::string& message) override { events.push_back("error " + message); }
    void stopNavigation() override { events.push_back("stop"); }

    std::vector<std::string> events;
    std::vector<scn::SCNVector3> route;
};

class ARLocalizationFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().resetForTesting();  // real worker threads
        TokenService service;
        service.port = tokenServer.start();
        TokenService::setShared(service);
        DatabaseApp::resetForTesting();
        ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"},
                                      {"gcmSenderID", "42"},
                                      {"databaseURL", "file://" + kSamples + "ar-maps.json"}});
    }
    void TearDown() override {
        for (auto& timer : timers) timer->invalidate();
        model.reset();
        ns::GlobalQueue::shared().drain();
        tokenServer.stop();
        TokenService::setShared(TokenService{});
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
    }

    std::vector<std::string> states() const {
        std::lock_guard lock(mutex);
        return heard;
    }

    // Turns the main queue (no time passes) until `done` holds; false after 30 s of real time.
    static bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            ns::RunLoop::main().runUntilIdle();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One camera frame: time moves a frame on (the screen's timers fire), the frame goes to the view
    // model, and the route side runs as the screen runs it every frame.
    void frame(const arkit::ARFrame& f) {
        ns::RunLoop::main().advance(kFrameTime);
        camera = {f.camera.transform.columns[3].x, f.camera.transform.columns[3].y,
                  f.camera.transform.columns[3].z};
        model->updateFrame(f);
        ns::RunLoop::main().runUntilIdle();
        if (model->isNavigating()) {
            model->getUserArrowPosition(camera);
            userNode->setPosition(camera);
            model->endNavigationIfReached(*destinationNode, *userNode);
        }
    }

    void walk(std::vector<scn::simd_float3> points) {
        arkit::ARWalkFrameSource source(std::move(points), {1.2, 30.0, clock->now()});
        while (auto f = source.nextFrame()) frame(*f);
    }

    // Stands still at the camera's place until `done` holds or `seconds` have passed.
    void stand(double seconds, const std::function<bool()>& done) {
        arkit::ARFrame f;
        f.camera.transform = scn::matrix_identity_float4x4;
        f.camera.transform.columns[3] = {camera.x, camera.y, camera.z, 1};
        f.camera.trackingState = arkit::ARTrackingState::normal;
        for (double t = 0; t < seconds && !done(); t += kFrameTime) {
            f.timestamp = clock->now() + kFrameTime;
            frame(f);
        }
    }

    std::size_t count(const std::string& state) const {
        const auto all = states();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), state));
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    TokenServer tokenServer{"sample-token"};
    std::shared_ptr<SimulatedCloudAnchorService> cloudAnchors =
        std::make_shared<SimulatedCloudAnchorService>(CloudAnchorScenario::load(kSamples + "anchors.json"));
    std::shared_ptr<testing::FakeIndoorMappable> map = std::make_shared<testing::FakeIndoorMappable>();
    std::shared_ptr<WalkingScreen> screen = std::make_shared<WalkingScreen>();
    std::shared_ptr<ARLocalizationViewModel> model;
    std::vector<std::shared_ptr<ns::Timer>> timers;
    std::shared_ptr<scn::SCNNode> userNode = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> destinationNode = scn::SCNNode::node();
    scn::SCNVector3 camera{0, 0, 0};

    mutable std::mutex mutex;
    std::vector<std::string> heard;  // states, marked where they came from
    ns::LogCapture console;
};

TEST_F(ARLocalizationFlowTest, the_sample_floor_localizes_relocalizes_and_guides_to_a_destination) {
    // The sample venue's ground floor at its scale (20 px a metre); one destination down the north
    // corridor and round the east corner, and its route from the north corridor's anchor.
    map->pxPerMeter = 20;
    map->destinations = {{kDestination, "Destination", {1050, 400}}};
    map->route = [](IndoorMapId) { return std::vector<cg::Point>{{635, 220}, {1050, 220}, {1050, 400}}; };

    model = ARLocalizationViewModel::create(
        std::make_shared<CloudAnchorLocalization>(std::make_shared<Network>(), cloudAnchors), map);
    model->setId("1_10_100");
    model->navigationDelegate = screen;
    model->setOnLocalizationStateChange([this](const LocalizationState& state) {
        static const char* names[] = {"error", "fetchingAnchors", "localizing", "localized", "finished"};
        std::lock_guard lock(mutex);
        heard.push_back(std::string(names[static_cast<int>(state.kind())]) +
                        (ns::isMainThread() ? "" : " (off main)"));
    });

    // The screen's handlers: record time and place at each success; after the first, push the user's
    // position every 0.5 s and check every 15 s whether to relocalize.
    ARLocalizationViewModel::LocalizationCompletion relocalized = [this](const Matrix4x4&,
                                                                         const ARAnchorItem&) {
        model->lastLocalizationTime = ns::RunLoop::main().now();
        model->lastLocalizationPosition = camera;
    };
    ARLocalizationViewModel::LocalizationCompletion localized = [this, relocalized](const Matrix4x4& o,
                                                                                    const ARAnchorItem& a) {
        relocalized(o, a);
        // The map frame is the AR world on the sample files (up to the service's few centimetres).
        timers.push_back(ns::RunLoop::main().scheduleTimer(
            0.5, true, [this](ns::Timer&) { model->updateUserPosition(camera); }));
        timers.push_back(ns::RunLoop::main().scheduleTimer(15, true, [this, relocalized](ns::Timer&) {
            if (model->shouldRelocalize(camera)) model->resolveForNearestAnchor(relocalized);
        }));
    };
    model->initIndoorMap([this, localized] { model->fetchAndResolveAnchors(localized); });
    model->setupLocalization();
    map->finishStart();
    ASSERT_TRUE(pumpUntil([this] { return count("localizing") == 1; })) << ::testing::PrintToString(states());

    // Standing at the entrance anchor localizes; walking 20 m up the corridor brings a relocalization
    // against the anchor nearest the user.
    stand(5, [this] { return count("localized") == 1; });
    ASSERT_EQ(count("localized"), 1u) << ::testing::PrintToString(states());
    EXPECT_EQ(model->startingPoint, (cg::Point{220, 220}));
    walk({{0, 0, 0}, {-20.75f, 0, 0}});
    stand(30, [this] { return count("localized") == 2; });
    EXPECT_THAT(states(), ElementsAre("fetchingAnchors (off main)", "localizing", "localized", "localizing",
                                      "localized"));
    std::vector<std::string> resolved;
    for (const auto& outcome : cloudAnchors->outcomes()) resolved.push_back(outcome.cloudIdentifier);
    EXPECT_THAT(resolved, ElementsAre("gf-entrance", "gf-north-corridor"));

    // The route: picked on the map, densified, walked to the end.
    map->tapDestination(kDestination);
    ASSERT_THAT(screen->events, ElementsAre("start " + std::to_string(kDestination)));
    ASSERT_FALSE(screen->route.empty());
    const auto& last = screen->route.back();
    EXPECT_NEAR(last.x, (220 - 1050) / 20.0, 1e-3);
    EXPECT_NEAR(last.z, (220 - 400) / 20.0, 1e-3);
    destinationNode->setPosition(last);
    std::vector<scn::simd_float3> path{{camera.x, 0, camera.z}};
    for (const auto& p : screen->route) path.push_back({p.x, 0, p.z});
    walk(path);
    EXPECT_THAT(screen->events, ElementsAre("start " + std::to_string(kDestination), "stop", "reached"));
    EXPECT_FALSE(model->isNavigating());
    // The map saw the user near the destination.
    ASSERT_TRUE(map->userPosition);
    EXPECT_LT(distance(*map->userPosition, {1050, 400}), 20 * 1.5);

    model->finishLocalization();
    EXPECT_EQ(states().back(), "finished");
}

TEST_F(ARLocalizationFlowTest, the_sample_anchor_poses_invert_their_stored_origin_transforms) {
    ARMapData data;
    std::optional<ARMap> loaded;
    data.getMap("1_10_100",
                [&loaded](std::optional<ARMap> m, std::optional<ns::Error>) { loaded = std::move(m); });
    ASSERT_TRUE(pumpUntil([&loaded] { return loaded.has_value(); }));
    ASSERT_EQ(loaded->anchors.size(), cloudAnchors->scenario().anchors.size());
    for (const auto& stored : loaded->anchors) {
        SCOPED_TRACE(stored.id);
        const auto* truth = cloudAnchors->scenario().anchor(stored.id);
        ASSERT_NE(truth, nullptr);
        // Anchor pose times origin transform is the identity: the map frame is the AR world.
        const auto product = scn::simd_mul(truth->pose(), stored.originTransform.toSimd());
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(product.columns[c][r], c == r ? 1 : 0, 1e-5);
        }
        // And the anchor stands at its stored map position.
        const auto p =
            Helpers::convertAndGetPointIn3D(loaded->metaData.starting2DPoint, stored.currentPosition, 20);
        EXPECT_NEAR(truth->position.x, p.x, 1e-5);
        EXPECT_NEAR(truth->position.z, p.z, 1e-5);
    }
}

}  // namespace
}  // namespace wyvo
