#pragma once
// The host's entry object to the AR layer. The host builds its indoor-map back end (a WyvoManager),
// hands it to UserSDK, configures the AR-map store once per process and then starts localization for a
// venue, building and floor from one of its view controllers. From then on it hears only
// LocalizationState values through the callback it passed.
//
// A start joins the three ids in plain decimal with "_" ((12, 3, 45) gives "12_3_45") and hands the
// rest to LocalizationSDK. The host's callback is wrapped: when the state is `finished` and this
// UserSDK still exists, the localizer of that start and the indoor map are cleaned up first; every
// state then reaches the host unchanged, on the thread the view model reported it from (`fetchingAnchors`
// from a background thread, the others from the main queue). Closing one screen cleans up that screen's
// localizer, never the one of a later start.
//
// Always held by a shared pointer (create()): the wrapped callbacks refer to it weakly, so a host that
// lets its UserSDK go still hears `finished`, and nothing is cleaned up then.
//
// Starts are made on the main thread; configure() before the first.
#include <cstdint>
#include <memory>
#include <optional>

#include "ar/common/IndoorMappable.hpp"
#include "ar/common/LocalizationState.hpp"
#include "ar/sdk/LocalizationSDK.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/ui/ViewController.hpp"

namespace wyvo {

class UserSDK : public std::enable_shared_from_this<UserSDK> {
  public:
    using OnStateChange = LocalizationSDK::OnStateChange;

    // Makes the entry object and its LocalizationSDK over the host's back end. Throws
    // std::invalid_argument when `indoorMapKit` is null.
    static std::shared_ptr<UserSDK> create(std::shared_ptr<IndoorMappable> indoorMapKit);
    virtual ~UserSDK() = default;
    UserSDK(const UserSDK&) = delete;
    UserSDK& operator=(const UserSDK&) = delete;

    // The AR-map store's database options (see ARMapData), passed on unchanged.
    static void configure(const std::optional<ns::Dict>& options);

    // Prints "Starting localization", then starts localization for the AR-map id of these ids (see
    // LocalizationSDK::startLocalizaition, which also says what it throws).
    virtual void startLocalization(std::int64_t venueId, std::int64_t buildingId, std::int64_t floorId,
                                   const ui::ViewControllerRef& initiatorVC, OnStateChange onStateChange);

  protected:
    explicit UserSDK(std::shared_ptr<IndoorMappable> indoorMapKit);

    const std::shared_ptr<LocalizationSDK>& localization() const { return localization_; }
    void setLocalization(std::shared_ptr<LocalizationSDK> localization) {
        localization_ = std::move(localization);
    }

  private:
    std::shared_ptr<LocalizationSDK> localization_;
};

}  // namespace wyvo
