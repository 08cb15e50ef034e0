#include "ar/sdk/UserSDK.hpp"

#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

// The key of a floor's stored AR map: the three ids in plain decimal joined by "_".
std::string arMapId(std::int64_t venueId, std::int64_t buildingId, std::int64_t floorId) {
    return std::to_string(venueId) + "_" + std::to_string(buildingId) + "_" + std::to_string(floorId);
}

// The localizer a start made, filled in once the start has returned; read when that start's screen
// reports `finished`.
class StartedLocalizer {
  public:
    void set(std::weak_ptr<ARLocalizable> localizer) {
        std::lock_guard lock(mutex_);
        localizer_ = std::move(localizer);
    }
    std::shared_ptr<ARLocalizable> get() const {
        std::lock_guard lock(mutex_);
        return localizer_.lock();
    }

  private:
    mutable std::mutex mutex_;
    std::weak_ptr<ARLocalizable> localizer_;
};

}  // namespace

std::shared_ptr<UserSDK> UserSDK::create(std::shared_ptr<IndoorMappable> indoorMapKit) {
    return std::shared_ptr<UserSDK>(new UserSDK(std::move(indoorMapKit)));
}

UserSDK::UserSDK(std::shared_ptr<IndoorMappable> indoorMapKit)
    : localization_(std::make_shared<LocalizationSDK>(std::move(indoorMapKit))) {}

void UserSDK::configure(const std::optional<ns::Dict>& options) {
    LocalizationSDK::configure(options);
}

void UserSDK::startLocalization(std::int64_t venueId, std::int64_t buildingId, std::int64_t floorId,
                                const ui::ViewControllerRef& initiatorVC, OnStateChange onStateChange) {
    ns::log("Starting localization");

    // The localizer is held weakly: the view model that reports through this callback keeps it alive.
    // This object is locked only for `finished`, which comes on the main queue, so a state reported from
    // a background thread never holds the last reference to it.
    auto started = std::make_shared<StartedLocalizer>();
    OnStateChange wrapper = [weakSelf = weak_from_this(), started,
                             onStateChange = std::move(onStateChange)](const LocalizationState& state) {
        if (state.kind() == LocalizationState::Kind::finished) {
            if (const auto self = weakSelf.lock()) {
                if (const auto localization = self->localization())
                    localization->cleanupStart(started->get());
            }
        }
        if (onStateChange) onStateChange(state);
    };

    const auto localization = localization_;
    if (!localization) return;
    const auto before = localization->localizationManager;
    localization->startLocalizaition(arMapId(venueId, buildingId, floorId), initiatorVC, std::move(wrapper));
    // A start that made no new localizer leaves nothing of its own to clean up.
    if (localization->localizationManager != before) started->set(localization->localizationManager);
}

}  // namespace wyvo
