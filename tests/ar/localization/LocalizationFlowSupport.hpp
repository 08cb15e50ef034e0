#pragma once
// What the localization flow tests share: the screen that walks the routes it is given, and a fixture
// that runs the flow on the sample files on real worker threads (a loopback token service, the stored AR
// map of the sample venue's ground floor, anchors resolved by the simulated service as a generated walk
// passes them) and plays the screen's frames, pushes and checks.
//
// The sample floor lies turned and moved in the session's world (its floor pose M, samples/ar/placement.json).
// Walks are given in the map frame (metres from the start point, Helpers' conversion) and walked in the
// world through M; the screen's side places its node chain from the resolved anchor as the AR screen does
// (anchor node at A, map origin at O turned by the map's angle, the user's node under it), so the map
// positions it pushes and compares are read off that chain.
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

#include "ar/data/ARMapData.hpp"
#include "ar/data/Network.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/common/SceneKitExtensions.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/token-server/TokenServer.hpp"
#include "tools/ar-sample-gen/ARSampleGenerator.hpp"

namespace wyvo::testing {

inline const std::string kSamples = std::string(WYVO_SOURCE_DIR) + "/samples/ar/";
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

class LocalizationFlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        anchorNode->addChildNode(mapOrigin);
        mapOrigin->addChildNode(movable);
        mapOrigin->addChildNode(destinationNode);
        movable->addChildNode(userNode);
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

    // Makes the view model over `indoorMap` and plays the screen's part in the localization: every state
    // recorded (marked when it came off the main thread), time and place kept at each success, and after
    // the first the user's position pushed every 0.5 s and a relocalization check every 15 s. Starts the
    // map and the AR session as the screen does.
    void startLocalizing(const std::shared_ptr<IndoorMappable>& indoorMap) {
        model = ARLocalizationViewModel::create(
            std::make_shared<CloudAnchorLocalization>(std::make_shared<Network>(), cloudAnchors), indoorMap);
        model->setId("1_10_100");
        model->navigationDelegate = screen;
        model->setOnLocalizationStateChange([this](const LocalizationState& state) {
            static const char* names[] = {"error", "fetchingAnchors", "localizing", "localized", "finished"};
            std::lock_guard lock(mutex);
            heard.push_back(std::string(names[static_cast<int>(state.kind())]) +
                            (ns::isMainThread() ? "" : " (off main)"));
        });
        ARLocalizationViewModel::LocalizationCompletion relocalized = [this](const Matrix4x4& o,
                                                                             const ARAnchorItem& a) {
            place(o, a);
            model->lastLocalizationTime = ns::RunLoop::main().now();
            model->lastLocalizationPosition = camera;
        };
        ARLocalizationViewModel::LocalizationCompletion localized = [this, relocalized](const Matrix4x4& o,
                                                                                        const ARAnchorItem& a) {
            relocalized(o, a);
            timers.push_back(ns::RunLoop::main().scheduleTimer(
                0.5, true, [this](ns::Timer&) { model->updateUserPosition(userNode->position()); }));
            timers.push_back(ns::RunLoop::main().scheduleTimer(15, true, [this, relocalized](ns::Timer&) {
                if (model->shouldRelocalize(camera)) model->resolveForNearestAnchor(relocalized);
            }));
        };
        model->initIndoorMap([this, localized] { model->fetchAndResolveAnchors(localized); });
        model->setupLocalization();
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

    // The screen's chain for a (re)localization: the anchor node at the resolved pose A, the map origin
    // under it at the stored origin transform O turned by the map's rotation angle.
    void place(const Matrix4x4& o, const ARAnchorItem& a) {
        anchorNode->setSimdTransform(a.transform);
        mapOrigin->setSimdTransform(o.toSimd());
        rotateNodeHorizantally(*mapOrigin, model->arMapMetaData ? model->arMapMetaData->originRotationAngle : 0);
    }

    // One camera frame: time moves a frame on (the screen's timers fire), the user's node goes to the
    // camera, the frame goes to the view model, and the route side runs as the screen runs it every frame.
    void frame(const arkit::ARFrame& f) {
        ns::RunLoop::main().advance(kFrameTime);
        camera = {f.camera.transform.columns[3].x, f.camera.transform.columns[3].y,
                  f.camera.transform.columns[3].z};
        userNode->setWorldPosition(camera);
        model->updateFrame(f);
        ns::RunLoop::main().runUntilIdle();
        if (model->isNavigating()) {
            userNode->setWorldPosition(camera);
            model->getUserArrowPosition(userNode->position());
            model->endNavigationIfReached(*destinationNode, *userNode);
        }
    }

    // A point of the map frame in the session's world, where the floor truly lies.
    scn::simd_float3 inWorld(const scn::simd_float3& p) const {
        const auto w = scn::simd_mul(floorPose, scn::simd_float4{p.x, p.y, p.z, 1});
        return {w.x, w.y, w.z};
    }

    // Walks through points of the map frame.
    void walk(std::vector<scn::simd_float3> points) {
        for (auto& p : points) p = inWorld(p);
        arkit::ARWalkFrameSource source(std::move(points), {1.2, 30.0, clock->now()});
        while (auto f = source.nextFrame()) frame(*f);
    }

    // The recorded opening: a second of initializing, then standing by the entrance anchor and turning,
    // its frames taken at the clock's pace.
    void playOpening() {
        auto opening = arkit::ARWalkRecording::load(kSamples + "walk-opening.json");
        while (auto f = opening.nextFrame()) {
            f->timestamp = clock->now() + kFrameTime;
            frame(*f);
        }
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
    std::shared_ptr<WalkingScreen> screen = std::make_shared<WalkingScreen>();
    std::shared_ptr<ARLocalizationViewModel> model;
    std::vector<std::shared_ptr<ns::Timer>> timers;
    const tools::ARSamplePlacement placement = tools::ARSamplePlacement::load(kSamples + "placement.json");
    const scn::simd_float4x4 floorPose = placement.floorPose();
    // The screen's chain: anchor node, map origin, the movable child (no shift) holding the user's node;
    // destination pins hang under the map origin.
    std::shared_ptr<scn::SCNNode> anchorNode = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> mapOrigin = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> movable = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> userNode = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> destinationNode = scn::SCNNode::node();
    scn::SCNVector3 camera{0, 0, 0};  // in the session's world

    mutable std::mutex mutex;
    std::vector<std::string> heard;  // states, marked where they came from
    ns::LogCapture console;
};

}  // namespace wyvo::testing
