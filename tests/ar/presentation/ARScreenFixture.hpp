#pragma once
// What the AR screen's tests share: the screen presented full screen in a navigation controller from a
// host in a key window, over a scriptable indoor map and a scriptable localizer, with the AR-map record
// "1_10_100" in an in-memory store and the device camera fed by a scripted pose. Time runs on a manual
// clock and background work runs when the fixture settles.
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ar/data/ARMapData.hpp"
#include "ar/data/TokenService.hpp"
#include "ar/localization/ARLocalizable.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "platform/arkit/ARCameraFeed.hpp"
#include "platform/arkit/ARFrameSource.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "services/progress/ProgressOverlay.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/realtime-db/MemoryDatabase.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo::testing {

// A localizer whose set-ups succeed at once and whose resolves succeed when the test says so.
class ScriptedLocalizer : public ARLocalizable {
  public:
    using ARLocalizable::setupLocalization;
    void setupLocalization(OnError, SetupCompletion completion) override {
        ++setups;
        completion(nullptr);
    }
    void updateFrame(const arkit::ARFrame&) override { ++frames; }
    ResolveBatch resolveAnchors(const std::vector<ARAnchorItemData>& anchors,
                                OnLocalizationSuccess success) override {
        for (const auto& anchor : anchors) resolving.push_back(anchor.id);
        onSuccess = std::move(success);
        return ++batches;
    }
    void stopResolvingAnchors() override { ++stops; }
    void stopResolvingAnchors(ResolveBatch) override { ++stops; }
    void cleanup() override { ++cleanups; }

    // Reports the resolve of `anchorId` at pose `pose`, as the session would on the main thread.
    void resolve(const std::string& anchorId, const scn::simd_float4x4& pose) {
        if (onSuccess) onSuccess(anchorId, ARAnchorItem{pose});
    }

    OnLocalizationSuccess onSuccess;
    std::vector<std::string> resolving;
    ResolveBatch batches = 0;
    int setups = 0;
    int frames = 0;
    int stops = 0;
    int cleanups = 0;
};

// A camera that stays at one pose, with one tracking state; the test moves it.
class ScriptedCamera : public arkit::ARFrameSource {
  public:
    std::optional<arkit::ARFrame> nextFrame() override { return frame; }
    void moveTo(float x, float y, float z) { frame.camera.transform = translation(x, y, z); }
    void track(arkit::ARTrackingState state,
               arkit::ARTrackingStateReason reason = arkit::ARTrackingStateReason::none) {
        frame.camera.trackingState = state;
        frame.camera.trackingStateReason = reason;
    }
    arkit::ARFrame frame{
        0,
        {scn::matrix_identity_float4x4, arkit::ARTrackingState::normal, arkit::ARTrackingStateReason::none}};
};

class ARScreenTest : public ::testing::Test {
  protected:
    static constexpr const char* kMapId = "1_10_100";

    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().setDeterministic(true);
        TokenService::setShared(TokenService{});
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
        memory = MemoryDatabase::named("screen");
        ARMapData::configure(ns::Dict{
            {"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}, {"databaseURL", "memory://screen"}});
        storeMap();
        arkit::ARCameraFeed::shared()->setSource(camera);
        map->destinations = {{7, "Cafe", {100, 300}}, {8, std::nullopt, {200, 200}}};
        window->setRootViewController(host);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        nav.reset();
        screen.reset();
        model.reset();
        settle();
        ProgressOverlay::resetForTesting();
        ui::Window::resetKeyWindowForTesting();
        arkit::ARCameraFeed::resetForTesting();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
    }

    // The floor's record: start point (100, 200), the given rotation, one anchor "a1" whose stored
    // origin transform is `origin` (16 numbers, column after column).
    void storeMap(double angle = 0, const std::string& origin = "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1") {
        const std::string json =
            R"({"fullName":"Ground","metaData":{"starting2DPoint":{"x":100,"y":200},"originRotationAngle":)" +
            std::to_string(angle) +
            R"(},"anchors":[{"id":"a1","currentPosition":{"x":100,"y":200},"originTransform":[)" + origin +
            "]}]}";
        ASSERT_TRUE(memory->setJSON(std::string("maps/") + kMapId, json));
    }

    // Runs background work and the main queue until neither has anything left (no time passes).
    static void settle() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    static void advance(double seconds) {
        ns::RunLoop::main().advance(seconds);
        settle();
    }

    // Makes the view model and the screen as the localization flow does and presents the screen; the
    // map has not started yet.
    // `with` takes the scripted localizer's place when given.
    void present(std::shared_ptr<ARLocalizable> with = nullptr) {
        model = ARLocalizationViewModel::create(with ? with : localizer, map);
        model->setId(kMapId);
        model->setOnLocalizationStateChange(
            [this](const LocalizationState& state) { states.push_back(state.kind()); });
        screen = std::make_shared<ARLocalizationViewController>(ARLocalizationViewController::kNibName,
                                                                "WyvoARKit");
        screen->viewModel = model;
        nav = ui::NavigationController::make(screen);
        nav->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
        host->present(nav, false);
        settle();
    }
    // Starts the map, so that the screen reads the AR map and asks for its anchors.
    void startMap() {
        map->finishStart();
        settle();
    }
    // Tracking turns limited for `reason`, so the badge shows; the user taps it and answers its question
    // "OK", which starts a relocalization. Call through ASSERT_NO_FATAL_FAILURE.
    void answerTheBadgeOK(arkit::ARTrackingStateReason reason) {
        camera->track(arkit::ARTrackingState::limited, reason);
        advance(0.1);
        ui::GestureDriver::tap(*screen->arErrorView(), {10, 10});
        advance(ui::ViewController::kTransitionDuration);
        ASSERT_NE(screen->shownAlert(), nullptr);
        ASSERT_TRUE(ui::ControlDriver::tapAlertAction(*screen->shownAlert(), "OK"));
        advance(ui::ViewController::kTransitionDuration);
    }
    // The first localization through the view model: anchor "a1" resolves at `pose`.
    void localize(const scn::simd_float4x4& pose = scn::matrix_identity_float4x4) {
        localizer->resolve("a1", pose);
        settle();
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    std::shared_ptr<MemoryDatabase> memory;
    std::shared_ptr<ScriptedLocalizer> localizer = std::make_shared<ScriptedLocalizer>();
    std::shared_ptr<FakeIndoorMappable> map = std::make_shared<FakeIndoorMappable>();
    std::shared_ptr<ScriptedCamera> camera = std::make_shared<ScriptedCamera>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();
    std::shared_ptr<ARLocalizationViewModel> model;
    std::shared_ptr<ARLocalizationViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
    std::vector<LocalizationState::Kind> states;
    ns::LogCapture console;
};

}  // namespace wyvo::testing
