#pragma once
// The AR camera screen: the one screen the localization flow presents (full screen, inside a navigation
// controller). It shows the AR view, hangs the indoor map's frame into the AR world once an anchor has
// resolved, places the destination pins, carries the navigation bar (close button, destination search,
// route title and "End Route"), the tracking badge and the 2D map panel. Every decision about
// localization and routing belongs to its view model; the screen builds and moves views and nodes,
// forwards camera frames and turns the view model's callbacks into alerts, the loader and route changes.
//
// The map-to-world chain, from the scene's root:
//   anchorNode (the resolved pose A) → mapOrigin (the stored origin transform O turned by the map's
//   rotation angle about its own y axis: O · R(θ)) → mapChildOriginMovable (translated by the position
//   shift s) → the user's nodes; pins (under destinationPinsNode) and route arrows hang under mapOrigin.
//
// Everything runs on the main thread, except the route's node building (see the navigation part). Timers,
// button, recogniser and view-model callbacks hold the screen weakly and do nothing once it is gone.
// Screens are shared objects made with std::make_shared.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ar/common/ARAnchorItem.hpp"
#include "ar/common/IndoorMapDestination.hpp"
#include "ar/common/Matrix4x4.hpp"
#include "ar/common/NavigationInstruction.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/localization/ARNavigationable.hpp"
#include "ar/presentation/ARContentNode.hpp"
#include "ar/presentation/ARErrorView.hpp"
#include "ar/presentation/BaseViewController.hpp"
#include "ar/presentation/DestinationListViewController.hpp"
#include "ar/presentation/IndoorMapView.hpp"
#include "platform/arkit/ARCoachingOverlayView.hpp"
#include "platform/arkit/ARFrame.hpp"
#include "platform/arkit/ARSCNView.hpp"
#include "platform/arkit/ARSession.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNVector3.hpp"
#include "platform/ui/BarButtonItem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/ImpactFeedbackGenerator.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/SearchController.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class ARLocalizationViewController : public BaseViewController,
                                     public arkit::ARSessionDelegate,
                                     public arkit::ARSCNViewDelegate,
                                     public ui::SearchBarDelegate,
                                     public ui::SearchResultsUpdating,
                                     public ARNavigationable {
  public:
    using LocalizationCompletion = ARLocalizationViewModel::LocalizationCompletion;

    // The screen's nib and bundle as the localization flow loads it; they supply the root view only.
    static constexpr const char* kNibName = "ARLocalizationViewController";

    // Every field takes its starting value; the root view is made on first use.
    explicit ARLocalizationViewController(std::optional<std::string> nibName = std::nullopt,
                                          std::optional<std::string> bundle = std::nullopt);
    // Prints "Deinit:  ARLocalizationViewController".
    ~ARLocalizationViewController() override;

    // ---- Fields, in order -------------------------------------------------------------------------

    // Set by the localization flow before the screen is shown; required by every operation.
    std::shared_ptr<ARLocalizationViewModel> viewModel;
    // The AR view, made on the first appearance and kept for later ones.
    std::shared_ptr<arkit::ARSCNView> sceneView;
    std::shared_ptr<scn::SCNNode> mainNode;
    // The node that follows the camera, and its reference beside it at the movable child's origin.
    std::shared_ptr<scn::SCNNode> userPositionNode;
    std::shared_ptr<scn::SCNNode> originChildNode;
    // The movable child of the map origin, shifted by the map's position shift.
    std::shared_ptr<scn::SCNNode> mapChildOriginMovable = scn::SCNNode::node();
    std::shared_ptr<scn::SCNNode> mapOrigin;
    const ui::ImpactFeedbackGenerator& hapticFeedback() const { return hapticFeedback_; }
    const std::shared_ptr<arkit::ARCoachingOverlayView>& coachingOverlay() const { return coachingOverlay_; }
    // The 0.5 s push of the user's position and the 15 s relocalization check.
    std::shared_ptr<ns::Timer> userPositionTimer;
    std::shared_ptr<ns::Timer> relocalizationTimer;
    ui::BarButtonItemRef endNavigationButton;
    ui::ViewRef navigationDetailsView;
    std::shared_ptr<ui::Label> navigatingToLbl;
    std::shared_ptr<ui::Label> navigationDistanceLbl;
    std::shared_ptr<ui::SearchController> searchController;
    std::shared_ptr<DestinationListViewController> searchResultsController;
    ui::ViewRef topView;
    ui::ButtonRef closeButton;
    // The 2D map panel, made once at the first localization.
    std::shared_ptr<IndoorMapView> indoorMapView;
    // The tracking badge.
    const std::shared_ptr<ARErrorView>& arErrorView() const { return arErrorView_; }
    // The pin of the current destination; absent when not navigating.
    std::shared_ptr<ARContentNode> destinationNode;
    // Parent of the route's arrow nodes.
    std::shared_ptr<scn::SCNNode> navPathNode = scn::SCNNode::node();
    // Parent of the destination pins.
    const std::shared_ptr<scn::SCNNode>& destinationPinsNode() const { return destinationPinsNode_; }
    std::shared_ptr<scn::SCNNode> userArrowNode;
    // The node at the resolved anchor's pose.
    std::shared_ptr<scn::SCNNode> anchorNode;
    // The handlers of a relocalization and of the first localization; made on first read, holding the
    // screen weakly.
    virtual LocalizationCompletion onRelocalizationSuccess();
    virtual void setOnRelocalizationSuccess(LocalizationCompletion callback);
    virtual LocalizationCompletion onLocalizationSuccess();
    virtual void setOnLocalizationSuccess(LocalizationCompletion callback);

    // The AR view's point of view (the camera node); the AR view must exist.
    std::shared_ptr<scn::SCNNode> arCameraNode() const;

    // ---- Set-up and lifecycle -----------------------------------------------------------------------

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The view model's map-ready callback: fetches the AR map and resolves its anchors.
    virtual void startLocalizing();
    // Makes the AR view (once) and runs its session on the main queue at 30 frames per second, places
    // the badge and starts the cloud-anchor set-up.
    virtual void setupARSession();

    // ---- Map-to-world chain and pins ----------------------------------------------------------------

    // A new, detached map-origin node: a 0.3 m box, green at alpha 0.5, named "mapOrigin".
    virtual void initializeLocalOrigin();
    // The 15 s timer's check: asks for a relocalization when the view model says one is due.
    virtual void relocalize();

    // ---- Route display, navigation bar and search ---------------------------------------------------

    virtual void spawnNavigationPath();
    virtual void updateUserPosition(const arkit::ARFrame& frame);
    virtual void updateNavigationUI(IndoorMapId destinationId);
    virtual void addEndNavigationButton();
    virtual void addNavigationDetailsView();

    // ---- Session events, user position, coaching, map panel ------------------------------------------

    // Each camera frame: the user node to the camera, the frame to the view model, the route's update.
    void session(const std::shared_ptr<arkit::ARSession>& session, const arkit::ARFrame& didUpdate) override;
    // A limited tracking state (any reason) shows the badge.
    void session(const std::shared_ptr<arkit::ARSession>& session,
                 const arkit::ARCamera& cameraDidChangeTrackingState) override;
    // The user node and its reference under the movable child, and the 0.5 s push.
    void setUserPositionNode();
    // Sends the user's position relative to the movable child to the 2D map.
    void updateUserPositionIn2D();
    void setupCoachingOverlay();
    // Makes the 2D map panel, once.
    void setupIndoorMap();

    // ---- Navigation callbacks -----------------------------------------------------------------------

    void startNavigation(IndoorMapId to, const std::vector<scn::SCNVector3>& with) override;
    void navigationInstructionUpdated(const NavigationInstruction& instruction) override;
    void reachedDestination() override;
    void onNavigationError(const std::string& message) override;
    void stopNavigation() override;

    // ---- Search bar events --------------------------------------------------------------------------

    void updateSearchResults(ui::SearchController& searchController);
    void updateSearchResultsForSearchController(ui::SearchController& searchController) override;
    void searchBarTextDidBeginEditing(ui::SearchBar& searchBar) override;
    void searchBarTextDidEndEditing(ui::SearchBar& searchBar) override;

  protected:
    // Operations private to the screen (protected so that a test may reach them through a subclass).
    virtual void setupUI();
    virtual void setupCallbacks();
    virtual void addARErrorView();
    virtual void closeButtonTapped();
    virtual void ARErrorViewTapped(const std::shared_ptr<ui::TapGestureRecognizer>& recognizer = nullptr);
    virtual void placeDestinations();
    virtual std::shared_ptr<ARContentNode> getContentNode(const IndoorMapDestination& destination);
    virtual void setupSearchController();
    virtual void endNavigationButtonTapped();
    virtual void placeUserArrow();
    virtual void addArrowPathNodes();

    // The screen, held weakly, for callbacks that must not keep it alive.
    std::weak_ptr<ARLocalizationViewController> weakSelf();

  private:
    // Kept for subscriptions; nothing subscribes yet.
    std::vector<std::shared_ptr<void>> cancellables_;
    // Fields that others read only.
    ui::ImpactFeedbackGenerator hapticFeedback_{ui::ImpactFeedbackStyle::light};
    std::shared_ptr<arkit::ARCoachingOverlayView> coachingOverlay_ =
        std::make_shared<arkit::ARCoachingOverlayView>();
    std::shared_ptr<ARErrorView> arErrorView_ = std::make_shared<ARErrorView>();
    std::shared_ptr<scn::SCNNode> destinationPinsNode_ = scn::SCNNode::node();
    std::optional<LocalizationCompletion> onRelocalizationSuccess_;
    std::optional<LocalizationCompletion> onLocalizationSuccess_;

    // Set-up state: the badge's recogniser and constraints, and the coaching overlay's constraints, are
    // made once (the AR view is kept across appearances).
    std::shared_ptr<ui::TapGestureRecognizer> errorViewTapRecognizer_;
    bool coachingOverlayPlaced_ = false;

    // The two localization handlers' work.
    void localizationSucceeded(const Matrix4x4& originTransform, const ARAnchorItem& anchor);
    void relocalizationSucceeded(const Matrix4x4& originTransform, const ARAnchorItem& anchor);
    // Records the time and the camera's position in the view model.
    void recordLocalization();
    // The repeating timers, holding the screen weakly.
    void scheduleUserPositionTimer();
    void scheduleRelocalizationTimer();
    // Schedules again the timers that a disappearance invalidated.
    void rescheduleTimers();

    // Route display and navigation state
  protected:
    // Step 4 of the frame handler, run at the end of updateUserPosition(frame): while a destination pin
    // and the user node exist, the arrival test and the distance line.
    void updateNavigationProgress();

  private:
    // Attaches a route's nodes built off the main thread, in place of any attached before.
    void attachNavigationPath(std::shared_ptr<scn::SCNNode> path, std::shared_ptr<scn::SCNNode> userArrow);
    // Bumped by every navigation start and end (main thread only). A route's nodes built in the
    // background are attached only while it still has the value their start gave it.
    std::uint64_t routeGeneration_ = 0;
};

}  // namespace wyvo
