// The whole AR run as a host application makes it, on the sample files and real worker threads: UserSDK
// over the real map manager, the stored AR map read from a file database, a loopback token service,
// anchors resolved by the simulated service as the camera passes them, the recorded opening, then a
// destination searched on the screen and its arrows walked by a camera generated along them. Checked
// against the sample's placement (where the floor truly lies in the session's world): the states the host
// hears, the user's dot on the 2D map along the whole route, and one arrival by the pin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ar/bridge/WyvoManager.hpp"
#include "ar/common/ThemeColors.hpp"
#include "ar/common/WyvoConfig.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "ar/sdk/LocalizationSDK.hpp"
#include "ar/sdk/UserSDK.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/arkit/ARCameraFeed.hpp"
#include "platform/arkit/ARFrameSequence.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/scene/SCNMatrix4.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ViewAnimation.hpp"
#include "platform/ui/Window.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"
#include "services/progress/ProgressOverlay.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/token-server/TokenServer.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;

const std::string kSamples = std::string(WYVO_SOURCE_DIR) + "/samples/ar/";
const std::string kVenues = std::string(WYVO_SOURCE_DIR) + "/samples/venue";
constexpr double kFrameTime = 1.0 / 30;

// Where the sample floor lies, read straight from its placement file (not from the files generated from
// it): the map frame's pose M in the session's world, and the map frame's scale and start point.
struct Placement {
    scn::SCNMatrix4 worldToMap;
    double pixelsPerMetre = 0;
    cg::Point start;

    static Placement load() {
        std::ifstream in(kSamples + "placement.json");
        const auto json = nlohmann::json::parse(in);
        const double yaw = json["floorPose"]["yawDegrees"].get<double>() * M_PI / 180;
        const auto& offset = json["floorPose"]["offset"];
        auto pose = scn::SCNMatrix4Rotate(scn::SCNMatrix4Identity, float(yaw), 0, 1, 0);
        pose = scn::SCNMatrix4Translate(pose, offset[0].get<float>(), offset[1].get<float>(), offset[2].get<float>());
        Placement placement;
        placement.worldToMap = *scn::SCNMatrix4Invert(pose);
        placement.pixelsPerMetre = json["pixelsPerMetre"].get<double>();
        placement.start = {json["starting2DPoint"]["x"].get<double>(), json["starting2DPoint"]["y"].get<double>()};
        return placement;
    }

    // The 2D map point under a point of the session's world.
    cg::Point mapPoint(const scn::SCNVector3& world) const {
        const auto p = scn::SCNMatrix4TransformPoint(worldToMap, world);
        return {start.x - pixelsPerMetre * p.x, start.y - pixelsPerMetre * p.z};
    }
};

std::string stateName(const LocalizationState& state) {
    static const char* names[] = {"error", "fetchingAnchors", "localizing", "localized", "finished"};
    return names[static_cast<int>(state.kind())];
}

class ARRunIntegrationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetEngineState();
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().resetForTesting();  // real worker threads
        TokenService service;
        service.port = tokenServer.start();
        TokenService::setShared(service);
        DatabaseApp::resetForTesting();
        UserSDK::configure(ns::Dict{{"googleAppID", "1:42:app:ab"},
                                    {"gcmSenderID", "42"},
                                    {"databaseURL", "file://" + kSamples + "ar-maps.json"}});
        LocalizationSDK::setCloudAnchorService(cloudAnchors);
        feed->append(std::make_shared<arkit::ARWalkRecording>(arkit::ARWalkRecording::load(kSamples + "walk-opening.json")));
        arkit::ARCameraFeed::shared()->setSource(feed);
        window->setRootViewController(host);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        settle();
        window.reset();
        host.reset();
        user.reset();
        settle();
        if (map) map->cleanup();
        map.reset();
        settle();
        ProgressOverlay::resetForTesting();
        ui::Window::resetKeyWindowForTesting();
        arkit::ARCameraFeed::resetForTesting();
        LocalizationSDK::setCloudAnchorService(nullptr);
        tokenServer.stop();
        TokenService::setShared(TokenService{});
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
        resetEngineState();
    }
    static void resetEngineState() {
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        WyvoUserLocation::resetForTesting();
        ui::ViewAnimation::resetForTesting();
        ThemeColors::resetForTesting();
    }

    // Background work and the main queue until neither has anything left (no clock time passes).
    static void settle() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    // Turns the main queue until `done` holds; false after 30 s of real time.
    static bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            settle();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One camera frame, the background work let finish before and after, the window laid out; then an alert on the screen is
    // recorded and answered, and the dot, when it moved, compared with where the camera truly is.
    void step() {
        settle();
        ns::RunLoop::main().advance(kFrameTime);
        settle();
        window->layoutIfNeeded();  // the display's pass
        const auto shown = screen.lock();
        const auto alert = shown ? shown->shownAlert() : nullptr;
        if (alert && alert != answered.lock()) {  // an answered alert shows until its dismissal ends
            answered = alert;
            alerts.push_back(alert->title().value_or("") + " / " + alert->message().value_or(""));
            if (alert->message() == std::optional<std::string>("Reached Destination"))
                arrivalGap = flatDistance(camera(), pin);
            ASSERT_TRUE(ui::ControlDriver::tapAlertAction(*alert, "OK"));
            settle();
        }
        const auto dot = map->getUserPosition();
        if (dot && (!lastDot || dot->x != lastDot->x || dot->y != lastDot->y)) {
            const auto truth = placement.mapPoint(camera());
            const double gap = std::hypot(dot->x - truth.x, dot->y - truth.y) / placement.pixelsPerMetre;
            worstDotGap = std::max(worstDotGap, gap);
            ++dotMoves;
        }
        lastDot = dot;
    }
    // Frames until `done` holds, at most `seconds` of camera time; whether it holds.
    bool framesUntil(double seconds, const std::function<bool()>& done) {
        for (double t = 0; t < seconds && !done(); t += kFrameTime) step();
        return done();
    }

    std::shared_ptr<ARLocalizationViewController> presentedScreen() const {
        const auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(host->presentedViewController());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<ARLocalizationViewController>(navigation->viewControllers().front());
    }
    scn::SCNVector3 camera() const {
        const auto shown = screen.lock();
        return shown && shown->arCameraNode() ? shown->arCameraNode()->worldPosition() : scn::SCNVector3{0, 0, 0};
    }
    static double flatDistance(const scn::SCNVector3& a, const scn::SCNVector3& b) {
        return std::hypot(double(a.x) - b.x, double(a.z) - b.z);
    }

    std::vector<std::string> states() const {
        std::lock_guard lock(mutex);
        return heard;
    }
    bool heardState(const std::string& name) const {
        const auto all = states();
        return std::find(all.begin(), all.end(), name) != all.end();
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    TokenServer tokenServer{"sample-token"};
    std::shared_ptr<SimulatedCloudAnchorService> cloudAnchors =
        std::make_shared<SimulatedCloudAnchorService>(CloudAnchorScenario::load(kSamples + "anchors.json"));
    std::shared_ptr<arkit::ARFrameSequence> feed = std::make_shared<arkit::ARFrameSequence>();
    std::shared_ptr<WyvoManager> map =
        WyvoManager::create(std::make_shared<WyvoConfig>(kVenues, "client", "secret", 1, 1));
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
    std::shared_ptr<UserSDK> user;
    std::weak_ptr<ARLocalizationViewController> screen;
    const Placement placement = Placement::load();

    mutable std::mutex mutex;
    std::vector<std::string> heard;
    std::vector<std::string> alerts;
    std::weak_ptr<ui::AlertController> answered;
    scn::SCNVector3 pin{0, 0, 0};
    std::optional<double> arrivalGap;
    std::optional<cg::Point> lastDot;
    double worstDotGap = 0;
    int dotMoves = 0;
    ns::LogCapture console;
};

TEST_F(ARRunIntegrationTest, a_user_localizes_walks_the_arrows_to_a_searched_shop_and_arrives_once_by_its_pin) {
    if (!std::filesystem::exists(kVenues + "/1/venue.json")) GTEST_SKIP() << "no sample venue";
    user = UserSDK::create(map);
    user->startLocalization(1, 10, 100, host, [this](const LocalizationState& state) {
        std::lock_guard lock(mutex);
        heard.push_back(stateName(state) + (ns::isMainThread() ? "" : " (off main)"));
    });
    ASSERT_TRUE(pumpUntil([this] { return heardState("localizing") || heardState("error"); }))
        << ::testing::PrintToString(states());
    screen = presentedScreen();
    ASSERT_FALSE(screen.expired());

    // The opening: a second of initializing, then standing by the entrance's anchor until it resolves.
    ASSERT_TRUE(framesUntil(20, [this] { return heardState("localized"); })) << ::testing::PrintToString(states());
    step();

    // "Nor" in the search bar; the first row is picked.
    auto shown = screen.lock();
    ASSERT_TRUE(shown->searchController);
    ASSERT_TRUE(ui::ControlDriver::beginSearchEditing(*shown->searchController));
    ASSERT_TRUE(ui::ControlDriver::typeSearchText(*shown->searchController, "Nor"));
    const auto rows = shown->searchResultsController->displayedDestinations();
    ASSERT_FALSE(rows.empty());
    framesUntil(1, [] { return false; });  // the list shows before the finger picks
    ASSERT_TRUE(ui::ControlDriver::selectRow(*shown->searchResultsController->tableView(), {0, 0}));
    settle();
    ASSERT_TRUE(shown->destinationNode);
    pin = shown->destinationNode->worldPosition();
    ASSERT_TRUE(framesUntil(5, [&] { return !shown->navPathNode->childNodes().empty(); }));

    // The camera walks along the arrows, 1.4 m above them, and on to the pin.
    std::vector<scn::simd_float3> walk{{camera().x, camera().y, camera().z}};
    for (const auto& arrow : shown->navPathNode->childNodes()) {
        const auto p = arrow->worldPosition();
        walk.push_back({p.x, p.y + 1.4f, p.z});
    }
    walk.push_back({pin.x, walk.back().y, pin.z});
    shown.reset();
    feed->append(std::make_shared<arkit::ARWalkFrameSource>(walk, arkit::ARWalkOptions{1.2, 30, clock->now()}));
    const int movesBefore = dotMoves;
    worstDotGap = 0;
    framesUntil(600, [this] { return feed->finishedCount() == feed->count(); });
    framesUntil(2, [] { return false; });

    EXPECT_GT(dotMoves - movesBefore, 10);
    EXPECT_LE(worstDotGap, 0.5);
    EXPECT_THAT(alerts, ElementsAre("Alert / Reached Destination"));
    ASSERT_TRUE(arrivalGap);
    EXPECT_LE(*arrivalGap, 1.0);

    // The close button: the clean-ups, `finished`, the screen gone.
    shown = screen.lock();
    ASSERT_TRUE(shown);
    const auto close = shown->navigationItem().leftBarButtonItem();
    shown.reset();
    ASSERT_TRUE(close && ui::ControlDriver::tapBarButtonItem(*close));
    framesUntil(2, [this] { return screen.expired(); });
    EXPECT_TRUE(screen.expired());
    for (const char* line : {"CloudAnchorLocalization cleaup completed", "Wyvo cleanup completed",
                             "LocalizationSDK cleaup completed", "Deinit:  ARLocalizationViewController"})
        EXPECT_TRUE(console.contains(line)) << line;

    // Relocalizations (asked for every 15 s once the user has gone 10 m) each report a pair.
    auto all = states();
    ASSERT_GE(all.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(all.begin(), all.begin() + 3),
                ElementsAre("fetchingAnchors (off main)", "localizing", "localized"));
    EXPECT_EQ(all.back(), "finished");
    for (std::size_t i = 3; i + 1 < all.size(); i += 2) {
        EXPECT_EQ(all[i], "localizing") << ::testing::PrintToString(all);
        EXPECT_EQ(all[i + 1], "localized") << ::testing::PrintToString(all);
    }
    EXPECT_EQ(all.size() % 2, 0u) << ::testing::PrintToString(all);
}

}  // namespace
}  // namespace wyvo
