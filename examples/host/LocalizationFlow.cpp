#include "examples/host/LocalizationFlow.hpp"

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "ar/bridge/WyvoManager.hpp"
#include "ar/common/SceneKitExtensions.hpp"
#include "ar/common/WyvoConfig.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/data/Network.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "examples/host/HostClock.hpp"
#include "platform/arkit/ARWalkFrameSource.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/SimulatedCloudAnchorService.hpp"
#include "services/token-server/TokenServer.hpp"

namespace wyvo::host {

namespace {

constexpr const char* kMapId = "1_10_100";
// The shop the user picks from the destination list: Tidal Shoes, on the ground floor.
constexpr IndoorMapId kShop = 100010;
constexpr double kFrameTime = 1.0 / 30;
// The screen's timers: the user's position to the 2D map, and the relocalization check.
constexpr double kPushInterval = 0.5;
constexpr double kRelocalizationCheck = 15.0;
// Real seconds the background start-ups may take.
constexpr int kStartUpSeconds = 30;
// A walker's pace, metres a second.
constexpr double kPace = 1.2;

std::mutex printing;

void say(const std::string& line) {
    std::lock_guard lock(printing);
    std::printf("  %s\n", line.c_str());
    std::fflush(stdout);
}

const char* stateName(const LocalizationState& state) {
    switch (state.kind()) {
        case LocalizationState::Kind::error: return "error";
        case LocalizationState::Kind::fetchingAnchors: return "fetchingAnchors";
        case LocalizationState::Kind::localizing: return "localizing";
        case LocalizationState::Kind::localized: return "localized";
        case LocalizationState::Kind::finished: return "finished";
    }
    return "?";
}

// The screen as far as the route goes: it prints what it is told.
class PrintingScreen : public ARNavigationable {
  public:
    void startNavigation(IndoorMapId to, const std::vector<scn::SCNVector3>& path) override {
        say("route to " + std::to_string(to) + ": " + std::to_string(path.size()) + " AR points");
        route = path;
    }
    void navigationInstructionUpdated(const NavigationInstruction& instruction) override {
        say("banner: [" + instruction.flag() + "] " + instruction.title() + ": " + instruction.content());
    }
    void reachedDestination() override {
        say("arrived");
        arrived = true;
    }
    void onNavigationError(const std::string& message) override { say("navigation error: " + message); }
    void stopNavigation() override {}

    std::vector<scn::SCNVector3> route;
    bool arrived = false;
};

// The localization flow of one screen, played without the screen.
class Flow {
  public:
    Flow(const std::string& venueFolder, const std::string& arSamples)
        : arSamples_(arSamples),
          map_(WyvoManager::create(std::make_shared<WyvoConfig>(venueFolder, "example-client", "example-secret", 1, 1))),
          cloudAnchors_(std::make_shared<SimulatedCloudAnchorService>(CloudAnchorScenario::load(arSamples + "/anchors.json"))),
          tokenServer_(cloudAnchors_->scenario().token) {
        anchorNode_->addChildNode(mapOrigin_);
        mapOrigin_->addChildNode(movable_);
        mapOrigin_->addChildNode(destinationNode_);
        movable_->addChildNode(userNode_);
    }

    ~Flow() {
        for (auto& timer : timers_) timer->invalidate();
        if (model_) {  // work still queued for the view model must not reach this flow
            model_->setOnLocalizationStateChange(nullptr);
            model_->setShowAlert(nullptr);
            model_->setShowLoader(nullptr);
        }
        model_.reset();
        ns::GlobalQueue::shared().drain();
        tokenServer_.stop();
        TokenService::setShared(TokenService{});
    }

    bool run() {
        TokenService service;
        service.port = tokenServer_.start();
        if (service.port <= 0) {
            say("the token service did not start");
            return false;
        }
        TokenService::setShared(service);
        ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"},
                                      {"gcmSenderID", "42"},
                                      {"databaseURL", "file://" + arSamples_ + "/ar-maps.json"}});
        localizer_ = std::make_shared<CloudAnchorLocalization>(std::make_shared<Network>(), cloudAnchors_);

        // The SDK's and the engine's own console lines (requests, positions) stay out of the host's output.
        const ns::LogCapture quiet;
        say("Starting localization of \"" + std::string(kMapId) + "\"");
        startLocalizing();
        if (!pumpUntil([this] { return heard(LocalizationState::Kind::localizing) || heard(LocalizationState::Kind::error); })) {
            say("the map and the stored AR map did not arrive in time");
            return false;
        }
        if (heard(LocalizationState::Kind::error)) return false;

        // The recorded opening: the session initializes, then the user stands by the entrance's anchor.
        auto opening = arkit::ARWalkRecording::load(arSamples_ + "/walk-opening.json");
        while (auto f = opening.nextFrame()) {
            f->timestamp = clock().now() + kFrameTime;
            frame(*f);
        }
        stand(5, [this] { return heard(LocalizationState::Kind::localized); });
        if (!heard(LocalizationState::Kind::localized)) {
            say("no anchor resolved");
            return false;
        }

        // A shop from the destination list; the route's arrows are walked to it.
        std::optional<std::string> name;
        for (const auto& destination : model_->getDestinations(*model_->startingPoint)) {
            if (destination.id == kShop) name = destination.name;
        }
        if (!name) {
            say("the shop is not among the floor's destinations");
            return false;
        }
        say("destination chosen: \"" + *name + "\" (" + std::to_string(kShop) + ")");
        model_->onDestinationSelected()(kShop);
        if (screen_->route.empty()) return false;
        destinationNode_->setPosition(screen_->route.back());
        std::vector<scn::simd_float3> arrows{{camera_.x, camera_.y, camera_.z}};
        const auto placed = mapOrigin_->simdWorldTransform();
        for (const auto& p : screen_->route) {
            const auto w = scn::simd_mul(placed, scn::simd_float4{p.x, 0, p.z, 1});
            arrows.push_back({w.x, w.y, w.z});
        }
        arkit::ARWalkFrameSource walk(std::move(arrows), {kPace, 30.0, clock().now()});
        while (auto f = walk.nextFrame()) frame(*f);
        stand(2, [this] { return screen_->arrived; });
        if (!screen_->arrived) say("the walk ended short of the destination");

        // The close button.
        model_->finishLocalization();
        return screen_->arrived && heard(LocalizationState::Kind::finished);
    }

  private:
    ns::Clock& clock() { return *ns::RunLoop::main().clock(); }

    bool heard(LocalizationState::Kind kind) {
        std::lock_guard lock(mutex_);
        for (auto k : heard_) {
            if (k == kind) return true;
        }
        return false;
    }

    // As the screen does: the view model over the localizer and the map, its states to the host, on each
    // (re)localization the node chain placed and time and place recorded, after the first the user's
    // position pushed every 0.5 s and a relocalization check every 15 s; then the map's start and the
    // AR session's set-up.
    void startLocalizing() {
        model_ = ARLocalizationViewModel::create(localizer_, map_);
        model_->setId(kMapId);
        model_->navigationDelegate = screen_;
        std::weak_ptr<CloudAnchorLocalization> localizer = localizer_;
        std::weak_ptr<WyvoManager> map = map_;
        model_->setOnLocalizationStateChange([this, localizer, map](const LocalizationState& state) {
            {
                std::lock_guard lock(mutex_);
                heard_.push_back(state.kind());
            }
            // The SDK's wrapper cleans up before the host hears `finished`; its console lines are shown.
            if (state.kind() == LocalizationState::Kind::finished) {
                ns::LogCapture cleanup;
                if (auto l = localizer.lock()) l->cleanup();
                if (auto m = map.lock()) m->cleanup();
                for (const auto& line : cleanup.lines()) say(line);
            }
            std::string line = std::string("state: ") + stateName(state);
            if (state.error()) line += " (" + state.error()->description() + ")";
            if (!ns::isMainThread()) line += " (heard off the main thread)";
            say(line);
        });
        model_->setShowAlert([](const std::string& title, const std::optional<std::string>& message) {
            say("alert: " + title + (message ? ": " + *message : ""));
        });
        // The loaders the screen would show. The start-up's "Fetching Token!" (from the background) shows
        // only when the start-up happens to read the callback after it is set here, so it is left out and
        // the run reads the same every time.
        model_->setShowLoader([](bool show, const std::optional<std::string>& text) {
            if (show && text && ns::isMainThread()) say("loader: " + *text);
        });
        ARLocalizationViewModel::LocalizationCompletion relocalized = [this](const Matrix4x4& o, const ARAnchorItem& a) {
            anchorNode_->setSimdTransform(a.transform);
            mapOrigin_->setSimdTransform(o.toSimd());
            rotateNodeHorizantally(*mapOrigin_, model_->arMapMetaData ? model_->arMapMetaData->originRotationAngle : 0);
            model_->lastLocalizationTime = ns::RunLoop::main().now();
            model_->lastLocalizationPosition = camera_;
        };
        ARLocalizationViewModel::LocalizationCompletion localized = [this, relocalized](const Matrix4x4& o,
                                                                                        const ARAnchorItem& a) {
            relocalized(o, a);
            timers_.push_back(ns::RunLoop::main().scheduleTimer(
                kPushInterval, true, [this](ns::Timer&) { model_->updateUserPosition(userNode_->position()); }));
            timers_.push_back(ns::RunLoop::main().scheduleTimer(kRelocalizationCheck, true, [this, relocalized](ns::Timer&) {
                if (model_->shouldRelocalize(camera_)) model_->resolveForNearestAnchor(relocalized);
            }));
        };
        model_->initIndoorMap([this, localized] { model_->fetchAndResolveAnchors(localized); });
        model_->setupLocalization();
    }

    // Turns the main queue, no clock time passing, until `done` holds; false after kStartUpSeconds of real
    // time.
    static bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kStartUpSeconds);
        while (!done()) {
            ns::RunLoop::main().runUntilIdle();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // One camera frame as the screen takes it: the clock moves a frame on (the timers fire), the user's
    // node goes to the camera, the frame goes to the view model, and while a route runs the arrow and
    // the arrival are looked at.
    void frame(const arkit::ARFrame& f) {
        ns::RunLoop::main().advance(kFrameTime);
        const auto& c = f.camera.transform.columns[3];
        camera_ = {c.x, c.y, c.z};
        userNode_->setWorldPosition(camera_);
        model_->updateFrame(f);
        ns::RunLoop::main().runUntilIdle();
        if (model_->isNavigating()) {
            userNode_->setWorldPosition(camera_);
            model_->getUserArrowPosition(userNode_->position());
            model_->endNavigationIfReached(*destinationNode_, *userNode_);
        }
    }

    // Stands still where the camera is until `done` holds or `seconds` have passed.
    void stand(double seconds, const std::function<bool()>& done) {
        arkit::ARFrame f;
        f.camera.transform = scn::matrix_identity_float4x4;
        f.camera.transform.columns[3] = {camera_.x, camera_.y, camera_.z, 1};
        f.camera.trackingState = arkit::ARTrackingState::normal;
        for (double t = 0; t < seconds && !done(); t += kFrameTime) {
            f.timestamp = clock().now() + kFrameTime;
            frame(f);
        }
    }

    std::string arSamples_;
    std::shared_ptr<WyvoManager> map_;
    std::shared_ptr<SimulatedCloudAnchorService> cloudAnchors_;
    TokenServer tokenServer_;
    std::shared_ptr<CloudAnchorLocalization> localizer_;
    std::shared_ptr<PrintingScreen> screen_ = std::make_shared<PrintingScreen>();
    std::shared_ptr<ARLocalizationViewModel> model_;
    std::vector<std::shared_ptr<ns::Timer>> timers_;
    // The screen's node chain: anchor, map origin, the movable child with the user's node; the pin.
    std::shared_ptr<scn::SCNNode> anchorNode_ = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> mapOrigin_ = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> movable_ = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> userNode_ = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> destinationNode_ = scn::SCNNode::node();
    scn::SCNVector3 camera_{0, 0, 0};  // in the session's world
    std::mutex mutex_;
    std::vector<LocalizationState::Kind> heard_;
};

}  // namespace

bool runLocalizationFlow(const std::string& venueFolder, const std::string& arSamplesFolder) {
    std::printf("Localization flow: venue 1, building 10, floor 100, without screens\n");
    const HostClock clock;  // frames and timers take no real time
    try {
        Flow flow(venueFolder, arSamplesFolder);
        return flow.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "localization flow: %s\n", e.what());
        return false;
    }
}

}  // namespace wyvo::host
