#pragma once
// What the entry objects' tests share: a host application on screen (a window and the view controller
// that starts localization), a loopback token service, an in-memory AR-map store, a scriptable
// cloud-anchor service and a scriptable indoor map; the states the host hears, and the screens the
// starts present.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ar/data/TokenService.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "ar/sdk/LocalizationSDK.hpp"
#include "ar/sdk/UserSDK.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"
#include "services/cloud-anchors/FakeCloudAnchorService.hpp"
#include "services/progress/ProgressOverlay.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "services/realtime-db/MemoryDatabase.hpp"
#include "services/token-server/TokenServer.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo::testing {

class EntryObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().setDeterministic(true);
        TokenService service;
        service.port = tokenServer.start();
        TokenService::setShared(service);
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
        memory = MemoryDatabase::named("entry");
        UserSDK::configure(ns::Dict{
            {"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}, {"databaseURL", "memory://entry"}});
        LocalizationSDK::setCloudAnchorService(cloudAnchors);
        window->setRootViewController(host);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        settle();
        ProgressOverlay::resetForTesting();
        ui::Window::resetKeyWindowForTesting();
        LocalizationSDK::setCloudAnchorService(nullptr);
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        tokenServer.stop();
        TokenService::setShared(TokenService{});
        DatabaseApp::resetForTesting();
        MemoryDatabase::resetForTesting();
    }

    // Runs background and main-queue work until neither has any left (no time passes).
    static void settle() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }

    // Turns the main queue (no time passes) until `done` holds; false after 30 s of real time. For
    // tests on real worker threads.
    static bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            ns::RunLoop::main().runUntilIdle();
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The host's state callback: each state heard, as text.
    UserSDK::OnStateChange hostCallback() {
        return [this](const LocalizationState& state) {
            std::lock_guard lock(mutex);
            heard.push_back(stateText(state));
            if (onHeard) onHeard(state);
        };
    }
    std::vector<std::string> states() const {
        std::lock_guard lock(mutex);
        return heard;
    }

    // The screen that `presenter` shows (as the root of a navigation controller), or null.
    static std::shared_ptr<ARLocalizationViewController> presentedScreen(
        const ui::ViewController& presenter) {
        const auto navigation =
            std::dynamic_pointer_cast<ui::NavigationController>(presenter.presentedViewController());
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<ARLocalizationViewController>(navigation->viewControllers().front());
    }

    // Taps the screen's close button, as the user does.
    static bool tapClose(ARLocalizationViewController& screen) {
        const auto item = screen.navigationItem().leftBarButtonItem();
        return item && ui::ControlDriver::tapBarButtonItem(*item);
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    TokenServer tokenServer{"entry-token"};
    std::shared_ptr<MemoryDatabase> memory;
    std::shared_ptr<FakeCloudAnchorService> cloudAnchors = std::make_shared<FakeCloudAnchorService>();
    std::shared_ptr<FakeIndoorMappable> map = std::make_shared<FakeIndoorMappable>();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<ui::ViewController> host = std::make_shared<ui::ViewController>();

    mutable std::mutex mutex;
    std::vector<std::string> heard;
    // Called with each state after it is recorded.
    std::function<void(const LocalizationState&)> onHeard;
    ns::LogCapture console;
};

}  // namespace wyvo::testing
