/*
 * Drives localization for the AR screen. It runs the localizer's set-ups, reads the AR map,
 * resolves its anchors and relocalizes against the nearest one, and passes map calls through to
 * the indoor map. A shared SetupGate lets only one set-up run at a time. Work given to afterSetup,
 * such as the map read in fetchAndResolveAnchors, waits in the gate until no set-up runs. A
 * resolve success stops every resolve and the relocalization watchdog, then reports localized. The
 * loader, alert and state callbacks are copied out under mutex_ and called without holding it.
 */
#include "ar/localization/ARLocalizationViewModel.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "ar/common/Alert.hpp"
#include "ar/common/Helpers.hpp"
#include "ar/common/SceneKitExtensions.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/CloudAnchorError.hpp"

namespace wyvo {

// Which set-up runs and what waits for it. Touched from the main thread and from the threads the
// set-ups complete on.
struct ARLocalizationViewModel::SetupGate {
    std::mutex mutex;
    // Set when a set-up is claimed. Its completion clears it, unless that completion starts the
    // wanted re-run.
    bool running = false;
    // Stays true once a set-up has ended without error, and from then on setupLocalization does
    // nothing.
    bool succeeded = false;
    // The screen asked for a set-up while one was running.
    bool setupWanted = false;
    // Work to start on the global queue once no set-up runs.
    std::vector<std::function<void()>> waiting;
};

namespace {

// The user-facing text of whatever a localizer call threw.
std::string localizedDescription(const std::exception_ptr& error) {
    // Rethrows the exception to dispatch on its type. The pointer must not be null; every caller
    // here passes a caught or already checked one.
    try {
        std::rethrow_exception(error);
    } catch (const CloudAnchorError& e) {
        return e.error().localizedDescription();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// A number as the console shows coordinates: shortest form, with ".0" for whole numbers.
std::string number(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back to the same value. So 2.0
    // prints "2", which becomes "2.0", while 0.5 and 1e+20 are kept as they are.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

constexpr const char* kNoMapAlert = "Cannot find map data";
constexpr const char* kNoMapState = "Cannot find map data against";
constexpr const char* kUnknownAnchor = "Cannot find localized anchor data";

}  // namespace

// Creation and the guarded fields.

ARLocalizationViewModel::ARLocalizationViewModel(std::shared_ptr<ARLocalizable> localizationManager,
                                                 std::shared_ptr<IndoorMappable> indoorMapManager)
    : indoorMapManager(std::move(indoorMapManager)),
      localizationManager(std::move(localizationManager)),
      setupGate_(std::make_shared<SetupGate>()) {}

ARLocalizationViewModel::~ARLocalizationViewModel() {
    // Stops both watchdog timers. Their blocks hold only weak pointers, so after destruction they
    // would find no view model anyway.
    if (relocalizationWatchdog_) relocalizationWatchdog_->invalidate();
    if (mapStartWatchdog_) mapStartWatchdog_->invalidate();
}

std::shared_ptr<ARLocalizationViewModel> ARLocalizationViewModel::create(
    std::shared_ptr<ARLocalizable> localizationManager, std::shared_ptr<IndoorMappable> indoorMapManager) {
    // Both parts are required, because the view model dereferences them later without further
    // checks.
    if (!localizationManager || !indoorMapManager) {
        throw std::invalid_argument("ARLocalizationViewModel needs a localizer and an indoor map");
    }
    std::shared_ptr<ARLocalizationViewModel> model(
        new ARLocalizationViewModel(std::move(localizationManager), std::move(indoorMapManager)));
    // The indoor-map callbacks are set only here, after construction, because they are made by the
    // constructed view model.
    model->indoorMapManager->setOnDestinationSelected(model->onDestinationSelected());
    model->indoorMapManager->setOnNavigationInstructionUpdated(model->onNavigationInstructionUpdated());

    // The start-up set-up counts as running from now on, so an AR-map read asked for before its block
    // runs waits for it too. The block holds the view model until the set-up has ended.
    model->setupGate_->running = true;
    // The block holds a strong pointer. startSetup(startup) then captures another one in its
    // callbacks, so the view model stays alive through the start-up set-up.
    ns::GlobalQueue::shared().async([model] {
        model->loader(true, "Fetching Token!");
        model->startSetup(SetupKind::startup);
    });
    return model;
}

std::string ARLocalizationViewModel::id() const {
    // Each accessor copies under mutex_. A caller can then invoke the copied callback without the
    // lock, and the callback may itself call the setters.
    std::lock_guard lock(mutex_);
    return id_;
}
void ARLocalizationViewModel::setId(std::string id) {
    std::lock_guard lock(mutex_);
    id_ = std::move(id);
}
ARLocalizationViewModel::ShowLoader ARLocalizationViewModel::showLoader() const {
    std::lock_guard lock(mutex_);
    return showLoader_;
}
void ARLocalizationViewModel::setShowLoader(ShowLoader showLoader) {
    std::lock_guard lock(mutex_);
    showLoader_ = std::move(showLoader);
}
ARLocalizationViewModel::ShowAlert ARLocalizationViewModel::showAlert() const {
    std::lock_guard lock(mutex_);
    return showAlert_;
}
void ARLocalizationViewModel::setShowAlert(ShowAlert showAlert) {
    std::lock_guard lock(mutex_);
    showAlert_ = std::move(showAlert);
}
ARLocalizationViewModel::StateChange ARLocalizationViewModel::onLocalizationStateChange() const {
    std::lock_guard lock(mutex_);
    return onLocalizationStateChange_;
}
void ARLocalizationViewModel::setOnLocalizationStateChange(StateChange onLocalizationStateChange) {
    std::lock_guard lock(mutex_);
    onLocalizationStateChange_ = std::move(onLocalizationStateChange);
}

void ARLocalizationViewModel::report(const LocalizationState& state) const {
    // Does nothing while no callback is set; loader and alert behave the same way.
    if (auto callback = onLocalizationStateChange()) callback(state);
}
void ARLocalizationViewModel::loader(bool show, const std::optional<std::string>& text) const {
    if (auto callback = showLoader()) callback(show, text);
}
void ARLocalizationViewModel::alert(const std::string& title,
                                    const std::optional<std::string>& message) const {
    if (auto callback = showAlert()) callback(title, message);
}

// Set-ups.

void ARLocalizationViewModel::startSetup(SetupKind kind) {
    // Whether the localizer reported a failure; its onError and completion may run on different threads.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    // Screen set-ups hold only a weak pointer. If the view model is released in the meantime, it
    // gets no alert and no re-run is started for it.
    std::weak_ptr<ARLocalizationViewModel> weak = weak_from_this();
    std::shared_ptr<ARLocalizationViewModel> held;  // the start-up set-up keeps the view model alive
    if (kind == SetupKind::startup) held = shared_from_this();

    ARLocalizable::OnError onError;
    if (kind == SetupKind::startup) {
        // Hides whatever loader shows; the error itself is not shown.
        onError = [held, failed](const QXError&) {
            *failed = true;
            held->loader(false);
        };
    } else {
        // A screen set-up's failure is logged and shown as an error alert.
        onError = [weak, failed](const QXError& error) {
            *failed = true;
            ns::log("***There is an error " + error.localizedDescription());
            if (auto self = weak.lock()) self->alert(Alert::error, error.localizedDescription());
        };
    }

    auto gate = setupGate_;
    // Ends the set-up under the gate. The set-up counts as succeeded only when neither the
    // completion nor onError reported a failure. Example: a start-up fails while the screen has
    // asked for a set-up. setupWanted is set and succeeded is false, so a screen set-up starts at
    // once and the waiting work stays queued for it.
    auto completion = [weak, held, gate, failed, kind](std::exception_ptr error) {
        if (error) {
            if (auto self = held ? held : weak.lock()) {
                // A start-up failure uses the plain alert title; a screen failure uses the error
                // title.
                self->alert(kind == SetupKind::startup ? Alert::alert : Alert::error,
                            localizedDescription(error));
            }
        }
        std::unique_lock lock(gate->mutex);
        gate->running = false;
        if (!error && !*failed) gate->succeeded = true;
        const bool again = std::exchange(gate->setupWanted, false) && !gate->succeeded;
        auto self = weak.lock();
        if (again && self) {
            gate->running = true;  // the waiting work waits for this one too
            // The gate lock is released before queueing, so the re-run and the waiting blocks can
            // take it again.
            lock.unlock();
            ns::GlobalQueue::shared().async([self] { self->startSetup(SetupKind::screen); });
            return;
        }
        // Waiting work is released after a failed set-up too, and each block goes to the global
        // queue on its own.
        auto waiting = std::exchange(gate->waiting, {});
        lock.unlock();
        for (auto& block : waiting) ns::GlobalQueue::shared().async(std::move(block));
    };
    localizationManager->setupLocalization(std::move(onError), std::move(completion));
}

void ARLocalizationViewModel::afterSetup(std::function<void()> block) {
    // With no set-up running the block is queued at once. Otherwise it runs when the set-up's
    // completion releases the waiting list.
    std::unique_lock lock(setupGate_->mutex);
    if (setupGate_->running) {
        setupGate_->waiting.push_back(std::move(block));
        return;
    }
    lock.unlock();
    ns::GlobalQueue::shared().async(std::move(block));
}

void ARLocalizationViewModel::setupLocalization() {
    {
        std::lock_guard lock(setupGate_->mutex);
        // Only one set-up runs at a time. A request made during a run is remembered once and
        // answered by that run's completion.
        if (setupGate_->succeeded) return;
        if (setupGate_->running) {
            setupGate_->setupWanted = true;
            return;
        }
        setupGate_->running = true;
    }
    std::weak_ptr<ARLocalizationViewModel> weak = weak_from_this();
    // The gate is captured on its own, so if the view model is released before the block runs,
    // running is still cleared.
    ns::GlobalQueue::shared().async([weak, gate = setupGate_] {
        if (auto self = weak.lock()) {
            self->startSetup(SetupKind::screen);
            return;
        }
        std::lock_guard lock(gate->mutex);
        gate->running = false;
    });
}

// The map and the AR map.

void ARLocalizationViewModel::initIndoorMap(std::function<void()> completion) {
    loader(true, "Initializing Map");
    // Main thread only: set when the watchdog has given up on the answer.
    auto timedOut = std::make_shared<bool>(false);
    std::weak_ptr<ARLocalizationViewModel> weak = weak_from_this();
    // Only the latest watchdog is kept, but an earlier initMap answer still invalidates its own
    // timer.
    if (mapStartWatchdog_) mapStartWatchdog_->invalidate();
    // After kMapStartTimeout the loader is hidden and a timeout error is shown. An answer arriving
    // after that is ignored entirely, completion included.
    auto watchdog = ns::RunLoop::main().scheduleTimer(kMapStartTimeout, false, [weak, timedOut](ns::Timer&) {
        *timedOut = true;
        auto self = weak.lock();
        if (!self) return;
        self->loader(false);
        self->alert(Alert::error, QXError::failedToInitialiseIndoorMap("timed out").description());
    });
    mapStartWatchdog_ = watchdog;
    indoorMapManager->initMap([weak, timedOut, watchdog, completion](const std::optional<QXError>& error) {
        if (*timedOut) return;
        // An answer in time stops the watchdog. Completion runs only on success, and it runs even
        // when the view model is gone.
        watchdog->invalidate();
        auto self = weak.lock();
        if (self) self->loader(false);
        if (!error) {
            if (completion) completion();
            return;
        }
        if (self) self->alert(Alert::error, error->description());
    });
}

void ARLocalizationViewModel::fetchAndResolveAnchors(LocalizationCompletion completion) {
    std::weak_ptr<ARLocalizationViewModel> weak = weak_from_this();
    // The map read waits for any running set-up and then runs on the global queue, even when that
    // set-up failed.
    afterSetup([weak, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return;
        self->report(LocalizationState::fetchingAnchors());
        self->arMapData.getMap(
            self->id(), [weak, completion](std::optional<ARMap> map, std::optional<ns::Error>) {
                auto self = weak.lock();
                if (!self) return;
                if (map) {
                    // The anchors are moved into hostedAnchors, which findNearestAnchors later
                    // searches, and all of them are resolved in one batch.
                    self->hostedAnchors = std::move(map->anchors);
                    self->arMapMetaData = map->metaData;
                    self->resolveAnchors(self->hostedAnchors, completion);
                    return;
                }
                self->loader(false);
                self->alert(Alert::error, kNoMapAlert);
                self->report(LocalizationState::error(QXError::failedToLocalize(kNoMapState)));
            });
    });
}

// Resolving.

std::optional<ARLocalizable::ResolveBatch> ARLocalizationViewModel::resolveAnchors(
    const std::vector<ARAnchorItemData>& anchors, LocalizationCompletion completion) {
    report(LocalizationState::localizing());
    std::weak_ptr<ARLocalizationViewModel> weak = weak_from_this();
    // The success block copies the anchor list. The id it receives is looked up in this call's
    // anchors, not in hostedAnchors as they stand at that time.
    auto onSuccess = [weak, list = anchors, completion = std::move(completion)](const std::string& anchorId,
                                                                                const ARAnchorItem& item) {
        auto self = weak.lock();
        if (!self) return;
        self->loader(false);
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const ARAnchorItemData& a) { return a.id == anchorId; });
        if (found == list.end()) {
            self->alert(Alert::error, kUnknownAnchor);
            self->report(LocalizationState::error(QXError::failedToLocalize(kUnknownAnchor)));
            return;
        }
        // startingPoint follows the map's metadata and is empty when no metadata was read.
        self->startingPoint =
            self->arMapMetaData ? std::optional(self->arMapMetaData->starting2DPoint) : std::nullopt;
        // The watchdog is taken out before it is invalidated. A timer already queued then sees a
        // different pointer and does nothing.
        if (auto watchdog = std::exchange(self->relocalizationWatchdog_, nullptr)) watchdog->invalidate();
        // Every pending resolve is cancelled, those of other batches included, so one success ends
        // the whole localization round.
        self->localizationManager->stopResolvingAnchors();
        self->report(LocalizationState::localized());
        // The completion receives the anchor's stored origin transform and the pose the anchor
        // resolved to.
        if (completion) completion(found->originTransform, item);
    };
    try {
        // On a throw the caller gets no batch, the error is logged and shown, and the reported
        // state stays localizing.
        return localizationManager->resolveAnchors(anchors, std::move(onSuccess));
    } catch (...) {
        const auto text = localizedDescription(std::current_exception());
        ns::log("Error when resolving " + text);
        alert(Alert::error, text);
        return std::nullopt;
    }
}

void ARLocalizationViewModel::resolveForNearestAnchor(LocalizationCompletion completion) {
    loader(true, "Relocalizing");
    // With no nearest anchor (no user position, or no hosted anchors) the loader is hidden and
    // nothing starts.
    const auto nearest = findNearestAnchors(1);
    if (nearest.empty()) {
        loader(false);
        return;
    }
    // The previous watchdog is invalidated before the new resolve starts; its batch is not stopped
    // here.
    if (relocalizationWatchdog_) relocalizationWatchdog_->invalidate();
    const auto batch = resolveAnchors(nearest, std::move(completion));
    // Only this relocalization's own resolve is given up: the first localization's resolves, when they
    // still run, go on until one of them succeeds.
    std::weak_ptr<ARLocalizationViewModel> weak = weak_from_this();
    relocalizationWatchdog_ =
        ns::RunLoop::main().scheduleTimer(kRelocalizationTimeout, false, [weak, batch](ns::Timer& timer) {
            auto self = weak.lock();
            // Only the watchdog still in place acts; one that was replaced, or cleared by a
            // success, returns at once. When resolveAnchors threw, batch is empty, so the loader
            // is just hidden.
            if (!self || self->relocalizationWatchdog_.get() != &timer) return;
            self->relocalizationWatchdog_.reset();
            if (batch) self->localizationManager->stopResolvingAnchors(*batch);
            self->loader(false);
            ns::log("Relocalization found no anchor within " + number(kRelocalizationTimeout) +
                    " s; resolving stopped");
        });
}

std::vector<ARAnchorItemData> ARLocalizationViewModel::findNearestAnchors(int count) {
    if (count < 1) return {};
    const auto user = indoorMapManager->getUserPosition();
    if (!user) return {};
    ns::log("currentUserPosition (" + number(user->x) + ", " + number(user->y) + ")");

    // Keeps at most count anchors in ascending distance. A closer anchor replaces the last one and
    // the list is re-sorted, with ties keeping the earlier anchor first. Example: with count 2 and
    // distances 5, 3, 4, the list goes [5], then [3, 5], then [3, 4].
    std::vector<std::pair<const ARAnchorItemData*, double>> kept;
    const auto byDistance = [](const auto& a, const auto& b) { return a.second < b.second; };
    // The stored pointers stay valid because hostedAnchors is not changed during the loop.
    for (const auto& anchor : hostedAnchors) {
        const double d = distance(*user, anchor.currentPosition);
        if (kept.size() < static_cast<std::size_t>(count)) {
            kept.emplace_back(&anchor, d);
        } else if (d < kept.back().second) {
            kept.back() = {&anchor, d};
        } else {
            continue;
        }
        std::stable_sort(kept.begin(), kept.end(), byDistance);
    }
    std::vector<ARAnchorItemData> out;
    out.reserve(kept.size());
    for (const auto& [anchor, d] : kept) out.push_back(*anchor);
    return out;
}

bool ARLocalizationViewModel::shouldRelocalize(const scn::SCNVector3& userPostion) const {
    // Relocalizes when no localization is recorded, when kRelocalizationInterval has passed, or
    // when the user has moved farther than kRelocalizationDistance from the last localized
    // position.
    if (!lastLocalizationTime || !lastLocalizationPosition) return true;
    const double elapsed = ns::RunLoop::main().now() - *lastLocalizationTime;
    if (elapsed >= kRelocalizationInterval) return true;
    return calculateDistance(userPostion, *lastLocalizationPosition) > kRelocalizationDistance;
}

// Frames, positions and pass-throughs.

void ARLocalizationViewModel::updateFrame(const arkit::ARFrame& frame) {
    try {
        // A frame error is logged and shown instead of being thrown, so it does not reach the
        // caller.
        localizationManager->updateFrame(frame);
    } catch (...) {
        const auto text = localizedDescription(std::current_exception());
        ns::log("Error when updating frame " + text);
        alert(Alert::error, text);
    }
}

std::vector<IndoorMapDestination> ARLocalizationViewModel::getDestinations(cg::Point relativeTo) {
    return indoorMapManager->getDestinations(relativeTo);
}

std::shared_ptr<ui::View> ARLocalizationViewModel::getIndoorMapView() {
    return indoorMapManager->getIndoorMapView();
}

void ARLocalizationViewModel::updateUserPosition(const scn::SCNVector3& position) {
    // Without map metadata the position is taken relative to (0, 0).
    const cg::Point start = arMapMetaData ? arMapMetaData->starting2DPoint : cg::Point{0, 0};
    indoorMapManager->updateUserPosition(position, start, 0);
}

void ARLocalizationViewModel::finishLocalization() {
    report(LocalizationState::finished());
}

}  // namespace wyvo
