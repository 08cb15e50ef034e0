#include "ar/sdk/LocalizationSDK.hpp"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "ar/common/FrameworkBundle.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/data/Network.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/localization/CloudAnchorLocalization.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/NavigationController.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"

namespace wyvo {

namespace {

// Stands in while the host has configured no service: every session creation fails.
class UnconfiguredCloudAnchorService final : public CloudAnchorService {
  public:
    std::shared_ptr<CloudAnchorSession> createSession() override {
        // Thrown at session creation, so the failure surfaces only once the localizer tries to
        // open a session.
        throw CloudAnchorError(makeCloudAnchorError(CloudAnchorErrorCode::sessionUnavailable,
                                                    "No cloud-anchor service configured"));
    }
};

struct CloudAnchorSetting {
    std::mutex mutex;
    std::shared_ptr<CloudAnchorService> service;
};

CloudAnchorSetting& cloudAnchorSetting() {
    // A function-local static made on first use; the language makes that first construction
    // thread-safe.
    static CloudAnchorSetting setting;
    return setting;
}

}  // namespace

LocalizationSDK::LocalizationSDK(std::shared_ptr<IndoorMappable> indoorMap)
    : indoorMap(std::move(indoorMap)) {
    // Checks the member, since the parameter of the same name has been moved from.
    if (!this->indoorMap) throw std::invalid_argument("LocalizationSDK needs an indoor map");
}

void LocalizationSDK::configure(const std::optional<ns::Dict>& options) {
    ARMapData::configure(options);
}

void LocalizationSDK::setCloudAnchorService(std::shared_ptr<CloudAnchorService> service) {
    auto& setting = cloudAnchorSetting();
    std::lock_guard lock(setting.mutex);
    setting.service = std::move(service);
}

std::shared_ptr<CloudAnchorService> LocalizationSDK::cloudAnchorService() {
    auto& setting = cloudAnchorSetting();
    std::lock_guard lock(setting.mutex);
    return setting.service;
}

void LocalizationSDK::startLocalizaition(const std::string& id, const ui::ViewControllerRef& initiatorVC,
                                         OnStateChange onStateChange) {
    // Thrown before anything changes: localizationManager keeps the previous start's localizer.
    if (!initiatorVC)
        throw std::invalid_argument("A localization start needs a view controller to present from");
    auto service = cloudAnchorService();
    if (!service) service = std::make_shared<UnconfiguredCloudAnchorService>();
    // The previous localizer is replaced without being cleaned up here.
    localizationManager =
        std::make_shared<CloudAnchorLocalization>(std::make_shared<Network>(), std::move(service));
    // Must follow the assignment above, because the view model is built over localizationManager.
    initializeViewController(id, initiatorVC, std::move(onStateChange));
}

void LocalizationSDK::cleanup() {
    cleanupStart(localizationManager);
}

void LocalizationSDK::cleanupStart(const std::shared_ptr<ARLocalizable>& localizer) {
    if (localizer) localizer->cleanup();
    if (const auto map = indoorMap) map->cleanup();
    ns::log("LocalizationSDK cleaup completed");
}

std::shared_ptr<ARLocalizationViewController> LocalizationSDK::initializeViewController(
    const std::string& id, const ui::ViewControllerRef& initiatorVC, OnStateChange onStateChange) {
    // The screen loads from its nib in the framework's resource directory.
    auto viewController = std::make_shared<ARLocalizationViewController>(
        Resources::arLocalizationViewControllerNib, FrameworkBundle::resourceDirectory());
    auto viewModel = ARLocalizationViewModel::create(localizationManager, indoorMap);
    viewModel->setId(id);
    viewModel->setOnLocalizationStateChange(std::move(onStateChange));
    viewController->viewModel = std::move(viewModel);

    // Until it is presented, this block is all that holds the screen.
    ns::MainQueue::async([viewController, weakInitiator = std::weak_ptr<ui::ViewController>(initiatorVC)] {
        const auto initiator = weakInitiator.lock();
        // When the host's controller is gone before the queue runs, the screen is never presented
        // and is released with this block.
        if (!initiator) return;
        auto navigationController = ui::NavigationController::make(viewController);
        navigationController->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
        initiator->present(navigationController, true);
    });
    return viewController;
}

}  // namespace wyvo
