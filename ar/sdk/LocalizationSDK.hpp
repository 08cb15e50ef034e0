#pragma once
// The object that does the work of a localization start: it makes a fresh cloud-anchor localizer,
// builds the AR screen with its view model over the host's indoor map and presents the screen full
// screen, inside a navigation controller, from the host's view controller.
//
// The indoor map is the host's back end, shared by every start. Each start makes a new localizer over
// a new HTTP client and the process-wide cloud-anchor service (setCloudAnchorService), and keeps it as
// `localizationManager` until the next start. Nothing is validated: any id may be started, and an id
// with no stored AR map is reported later by the view model as an `error` state.
//
// The presentation always happens later, on the main queue: the screen's view (and with it the indoor
// map's start and the AR session) loads only then.
//
// Starts and clean-ups are made on the main thread. configure() and setCloudAnchorService() may be
// called from any thread, before the start they are meant for.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ar/common/IndoorMappable.hpp"
#include "ar/common/LocalizationState.hpp"
#include "ar/localization/ARLocalizable.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/ui/ViewController.hpp"
#include "services/cloud-anchors/CloudAnchorService.hpp"

namespace wyvo {

class ARLocalizationViewController;

class LocalizationSDK {
  public:
    using OnStateChange = std::function<void(const LocalizationState& state)>;

    // Throws std::invalid_argument when `indoorMap` is null.
    explicit LocalizationSDK(std::shared_ptr<IndoorMappable> indoorMap);
    virtual ~LocalizationSDK() = default;
    LocalizationSDK(const LocalizationSDK&) = delete;
    LocalizationSDK& operator=(const LocalizationSDK&) = delete;

    // The host's indoor-map back end, handed to every view model and cleaned up by cleanup().
    std::shared_ptr<IndoorMappable> indoorMap;
    // The localizer of the most recent start; replaced at every start, never reset.
    std::shared_ptr<ARLocalizable> localizationManager;

    // Configures the AR-map store's database app from the host's options (see ARMapData). Once per
    // process, before the first start.
    static void configure(const std::optional<ns::Dict>& options);

    // The cloud-anchor service the localizers of later starts open their sessions with; null removes it.
    // Without one, every session creation fails with "No cloud-anchor service configured" (a set-up
    // failure: the localizer then never resolves anything).
    static void setCloudAnchorService(std::shared_ptr<CloudAnchorService> service);
    static std::shared_ptr<CloudAnchorService> cloudAnchorService();

    // Starts localization for the AR-map id: a new localizer in `localizationManager`, a view model (its
    // start-up set-up begins at once, in the background) with this id and state callback, and the screen,
    // presented from `initiatorVC` once the main queue runs. Throws std::invalid_argument when
    // `initiatorVC` is null (nothing is started).
    virtual void startLocalizaition(const std::string& id, const ui::ViewControllerRef& initiatorVC,
                                    OnStateChange onStateChange);

    // Cleans up the newest start's localizer (when a start was made) and the indoor map, then prints
    // "LocalizationSDK cleaup completed". `localizationManager` keeps the cleaned-up localizer.
    virtual void cleanup();
    // The same for a given start's localizer (none: the indoor map only).
    void cleanupStart(const std::shared_ptr<ARLocalizable>& localizer);

  private:
    // Builds the screen and its view model for a start and schedules the presentation.
    virtual std::shared_ptr<ARLocalizationViewController> initializeViewController(
        const std::string& id, const ui::ViewControllerRef& initiatorVC, OnStateChange onStateChange);
};

}  // namespace wyvo
