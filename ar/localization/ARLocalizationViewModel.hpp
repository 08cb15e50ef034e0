#pragma once
// The view model behind the AR screen. It owns the localization flow (start the indoor map, set up the
// cloud-anchor session, read the floor's stored AR map, resolve its anchors, take the first resolved
// anchor as the map's place in the AR world, decide when to relocalize) and reports each step to the
// host as a LocalizationState. It also passes camera frames to the localizer and the user's position to
// the 2D map, and follows a route: densified route points, the guidance arrow and arrival.
//
// It never touches nodes or views itself: the screen asks and the view model answers through return
// values, completions and the screen's callbacks (showLoader, showAlert, navigationDelegate).
//
// Threads. Everything runs on the main queue except the start-up set-up, the screen's set-up and the
// first step of fetchAndResolveAnchors, which run on the global queue (so the host hears
// `fetchingAnchors` from a background thread). Those read only `id`, `showLoader`, `showAlert`,
// `onLocalizationStateChange` and the localizer; the first four are kept behind a lock and each is
// copied out before it is called. Every other member is for the main thread only.
//
// One shared set-up. The start-up set-up begins when the view model is made; the AR-map read waits
// until no set-up is running, and the screen's setupLocalization() starts a new set-up only while none
// has succeeded (after the running one, when one runs), so the session that resolves is never replaced
// while resolves are in flight.
//
// Loaders that nothing else would end are guarded by watchdogs on main run-loop timers: the map start
// (kMapStartTimeout) and a relocalization (kRelocalizationTimeout).
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ar/common/ARAnchorItem.hpp"
#include "ar/common/ARAnchorItemData.hpp"
#include "ar/common/ARMapMetadata.hpp"
#include "ar/common/IndoorMappable.hpp"
#include "ar/common/LocalizationState.hpp"
#include "ar/common/Matrix4x4.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/localization/ARLocalizable.hpp"
#include "ar/localization/ARNavigationable.hpp"
#include "platform/arkit/ARFrame.hpp"
#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNVector3.hpp"

namespace ns {
class Timer;
}

namespace wyvo {

class ARLocalizationViewModel : public std::enable_shared_from_this<ARLocalizationViewModel> {
  public:
    using ShowLoader = std::function<void(bool show, const std::optional<std::string>& text)>;
    using ShowAlert =
        std::function<void(const std::string& title, const std::optional<std::string>& message)>;
    using StateChange = std::function<void(const LocalizationState& state)>;
    // The stored origin transform of the anchor that resolved, and the pose it resolved to.
    using LocalizationCompletion =
        std::function<void(const Matrix4x4& originTransform, const ARAnchorItem& anchor)>;

    // Seconds without an answer from the map's start-up after which its loader goes and the start
    // counts as failed ("timed out"); a later answer is ignored.
    static constexpr double kMapStartTimeout = 60.0;
    // Seconds a relocalization may take before its resolves are stopped and its loader goes.
    static constexpr double kRelocalizationTimeout = 30.0;
    // A relocalization is due after this many seconds ...
    static constexpr double kRelocalizationInterval = 240.0;
    // ... or once the user has moved farther than this many metres.
    static constexpr double kRelocalizationDistance = 10.0;
    // The arrival distance, metres on the ground plane.
    static constexpr double kArrivalDistance = 1.0;
    // A route segment that would need more points than this is left out of the densified route.
    static constexpr std::size_t kMaxPointsPerSegment = 100000;

    // Makes the view model: links its destination and instruction callbacks into the map and starts the
    // start-up set-up of the localizer in the background. The database app must be configured
    // (ARMapData). Throws std::invalid_argument when either argument is null.
    static std::shared_ptr<ARLocalizationViewModel> create(std::shared_ptr<ARLocalizable> localizationManager,
                                                           std::shared_ptr<IndoorMappable> indoorMapManager);
    ~ARLocalizationViewModel();
    ARLocalizationViewModel(const ARLocalizationViewModel&) = delete;
    ARLocalizationViewModel& operator=(const ARLocalizationViewModel&) = delete;

    // Fields, in order. Plain fields belong to the main thread.
    std::vector<std::string> anchorIDList;
    std::vector<ARAnchorItemData> hostedAnchors;
    std::optional<ARMapMetadata> arMapMetaData;
    // The AR-map id ("<venue>_<building>_<floor>").
    std::string id() const;
    void setId(std::string id);
    std::shared_ptr<IndoorMappable> indoorMapManager;
    ShowLoader showLoader() const;
    void setShowLoader(ShowLoader showLoader);
    ShowAlert showAlert() const;
    void setShowAlert(ShowAlert showAlert);
    StateChange onLocalizationStateChange() const;
    void setOnLocalizationStateChange(StateChange onLocalizationStateChange);
    // The map point AR positions are measured from; set by each localization.
    std::optional<cg::Point> startingPoint;
    // Seconds of the main run loop's clock at the last (re)localization; written by the screen.
    std::optional<double> lastLocalizationTime;
    // The camera's AR-world position at the last (re)localization; written by the screen.
    std::optional<scn::SCNVector3> lastLocalizationPosition;
    double userDirection = -1.0;
    std::optional<scn::SCNVector3> userArrowShouldLookAt;
    std::weak_ptr<ARNavigationable> navigationDelegate;
    std::vector<scn::SCNVector3> navigationPath;

    // Called with a destination id by the map (a tap) and the screen's list; made on first read, holding
    // the view model weakly.
    IndoorMappable::DestinationSelected onDestinationSelected();
    void setOnDestinationSelected(IndoorMappable::DestinationSelected callback);
    // Called by the map with each new current instruction; made on first read, holding the view model
    // weakly.
    IndoorMappable::InstructionUpdated onNavigationInstructionUpdated();
    void setOnNavigationInstructionUpdated(IndoorMappable::InstructionUpdated callback);

    // True while a densified route is held.
    bool isNavigating() const { return !navigationPath.empty(); }

    // Localization.

    // Starts the indoor map under the "Initializing Map" loader; `completion` runs once the map has
    // started. A failure, or no answer within kMapStartTimeout, alerts "Error" and never calls it.
    void initIndoorMap(std::function<void()> completion);
    // The screen's session set-up: starts one only while no set-up has succeeded (after the running one,
    // when one runs). Failures alert "Error".
    void setupLocalization();
    // Reports `fetchingAnchors` and reads the stored AR map in the background once no set-up is running,
    // then resolves its anchors; `completion` runs for the first anchor that resolves.
    void fetchAndResolveAnchors(LocalizationCompletion completion);
    // Resolves the stored anchor nearest the user under the "Relocalizing" loader; after
    // kRelocalizationTimeout without success that resolve is stopped (the first localization's resolves,
    // when they still run, are not) and the loader goes. With nothing to resolve the loader goes and
    // nothing is reported.
    void resolveForNearestAnchor(LocalizationCompletion completion);
    // True when nothing has been recorded, kRelocalizationInterval has passed, or the user is farther
    // than kRelocalizationDistance from the recorded position.
    bool shouldRelocalize(const scn::SCNVector3& userPostion) const;
    // Hands a camera frame to the localizer; a refused frame alerts "Error".
    void updateFrame(const arkit::ARFrame& frame);
    std::vector<IndoorMapDestination> getDestinations(cg::Point relativeTo);
    std::shared_ptr<ui::View> getIndoorMapView();
    // Shows the user at this position (metres in the AR map's frame) on the 2D map.
    void updateUserPosition(const scn::SCNVector3& position);
    // Reports `finished`.
    void finishLocalization();
    // The `count` stored anchors nearest the user's map position, nearest first (the one stored first
    // among equals). Empty without a user position or for a count below 1.
    std::vector<ARAnchorItemData> findNearestAnchors(int count);

    // Navigation.

    // Ends the route: forgets the path, stops it on the map and tells the screen.
    void endNavigation();
    // Where the user's guidance arrow goes for the user at this position (metres in the AR map's frame);
    // sets userArrowShouldLookAt. Absent without a route.
    std::optional<scn::SCNVector3> getUserArrowPosition(const scn::SCNVector3& currentPosition);
    // Ends the route and tells the screen when the user has reached the destination.
    void endNavigationIfReached(const scn::SCNNode& destinationNode, const scn::SCNNode& userPositionNode);
    bool reachedDestination(const scn::SCNNode& destinationNode, const scn::SCNNode& userPositionNode) const;
    // Distance of the two nodes' own positions on the ground plane (x, z), in metres.
    static double distanceBetweenNodes(const scn::SCNNode& node1, const scn::SCNNode& node2);

    struct SetupGate;

  private:
    ARLocalizationViewModel(std::shared_ptr<ARLocalizable> localizationManager,
                            std::shared_ptr<IndoorMappable> indoorMapManager);

    static constexpr float navigationArrowsPerMeter = 2.0f;
    static constexpr float navPathYPos = -1.0f;

    // The batch of the resolves started; none when the localizer refused the first one.
    std::optional<ARLocalizable::ResolveBatch> resolveAnchors(const std::vector<ARAnchorItemData>& anchors,
                                                              LocalizationCompletion completion);
    std::vector<scn::SCNVector3> addPointsBetweenPathPoints(
        const std::vector<scn::SCNVector3>& navPath) const;
    std::optional<scn::SCNVector3> findNearestVector(const scn::SCNVector3& to) const;
    std::optional<scn::SCNVector3> determineArrowPosition(const scn::SCNVector3& nearestVector);
    void selectDestination(IndoorMapId destinationId);

    // Set-ups: the start-up one, then any the screen asks for.
    enum class SetupKind { startup, screen };
    void startSetup(SetupKind kind);
    // Runs `block` on the global queue once no set-up is running.
    void afterSetup(std::function<void()> block);
    void report(const LocalizationState& state) const;
    void loader(bool show, const std::optional<std::string>& text = std::nullopt) const;
    void alert(const std::string& title, const std::optional<std::string>& message) const;

    ARMapData arMapData;
    const std::shared_ptr<ARLocalizable> localizationManager;
    IndoorMappable::DestinationSelected onDestinationSelected_;
    IndoorMappable::InstructionUpdated onNavigationInstructionUpdated_;

    mutable std::mutex mutex_;  // guards the four fields below
    std::string id_;
    ShowLoader showLoader_;
    ShowAlert showAlert_;
    StateChange onLocalizationStateChange_;

    std::shared_ptr<SetupGate> setupGate_;
    std::shared_ptr<ns::Timer> relocalizationWatchdog_;
    std::shared_ptr<ns::Timer> mapStartWatchdog_;
};

}  // namespace wyvo
