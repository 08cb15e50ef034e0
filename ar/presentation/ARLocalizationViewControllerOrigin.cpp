// The AR screen's map-to-world chain, pins and relocalization; the session's frame and tracking events;
// the user's position node and its push to the 2D map; the coaching overlay; the map panel.
#include <vector>

#include "ar/common/SceneKitExtensions.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "platform/scene/SCNGeometry.hpp"
#include "platform/scene/SCNMatrix4.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/LayoutConstraint.hpp"

namespace wyvo {

namespace {

constexpr double kMapOriginBoxSize = 0.3;         // metres
constexpr double kAnchorSphereRadius = 0.1;       // metres
constexpr double kUserPositionInterval = 0.5;     // seconds between two pushes to the 2D map
constexpr double kRelocalizationInterval = 15.0;  // seconds between two relocalization checks

// Without map metadata the angle is 0, so the origin is not turned.
float rotationAngle(const ARLocalizationViewModel& model) {
    return model.arMapMetaData ? model.arMapMetaData->originRotationAngle : 0.0f;
}

}  // namespace

// ---- Map-to-world chain and pins --------------------------------------------------------------------

ARLocalizationViewController::LocalizationCompletion ARLocalizationViewController::onRelocalizationSuccess() {
    // Built on first request and kept, so later requests return the same callback; one given to
    // the setter is returned instead.
    if (!onRelocalizationSuccess_) {
        onRelocalizationSuccess_ = [weak = weakSelf()](const Matrix4x4& originTransform,
                                                       const ARAnchorItem& anchor) {
            // The screen is held weakly: a result arriving after the screen is gone does nothing.
            if (auto self = weak.lock()) self->relocalizationSucceeded(originTransform, anchor);
        };
    }
    return *onRelocalizationSuccess_;
}

void ARLocalizationViewController::setOnRelocalizationSuccess(LocalizationCompletion callback) {
    onRelocalizationSuccess_ = std::move(callback);
}

ARLocalizationViewController::LocalizationCompletion ARLocalizationViewController::onLocalizationSuccess() {
    if (!onLocalizationSuccess_) {
        onLocalizationSuccess_ = [weak = weakSelf()](const Matrix4x4& originTransform,
                                                     const ARAnchorItem& anchor) {
            auto self = weak.lock();
            if (!self) return;
            // A chain already placed (by a relocalization asked for from the badge) is only re-posed:
            // placing it again would duplicate the pins and leave a second timer firing.
            if (self->anchorNode) {
                self->relocalizationSucceeded(originTransform, anchor);
            } else {
                self->localizationSucceeded(originTransform, anchor);
            }
        };
    }
    return *onLocalizationSuccess_;
}

void ARLocalizationViewController::setOnLocalizationSuccess(LocalizationCompletion callback) {
    onLocalizationSuccess_ = std::move(callback);
}

// Replaces mapOrigin with a fresh node carrying a half-transparent green cube. The node is not put
// in the scene here; the caller attaches it.
void ARLocalizationViewController::initializeLocalOrigin() {
    mapOrigin = scn::SCNNode::node();
    auto box = scn::SCNBox::box(kMapOriginBoxSize, kMapOriginBoxSize, kMapOriginBoxSize, 0);
    box->firstMaterial()->diffuse.contents = ui::Color::greenColor().withAlpha(0.5);
    mapOrigin->setGeometry(box);
    mapOrigin->setName("mapOrigin");
}

void ARLocalizationViewController::localizationSucceeded(const Matrix4x4& originTransform,
                                                         const ARAnchorItem& anchor) {
    hapticFeedback_.impactOccurred();
    coachingOverlay_->setActive(false, false);
    const auto root = sceneView->scene()->rootNode();
    // The children are copied first so the loop does not walk a list it is changing.
    const std::vector<std::shared_ptr<scn::SCNNode>> earlier = root->childNodes();
    // Every earlier node under the root goes, so a full placement starts from an empty scene.
    for (const auto& node : earlier) node->removeFromParentNode();
    arErrorView_->setHidden(true);

    auto sphere = scn::SCNSphere::sphere(kAnchorSphereRadius);
    sphere->firstMaterial()->diffuse.contents = ui::Color::fromRGBA(0, 0, 1);
    // The blue sphere marks the anchor and heads the chain: root, anchor, map origin, movable
    // child.
    anchorNode = scn::SCNNode::nodeWithGeometry(sphere);
    anchorNode->setSimdTransform(anchor.transform);
    root->addChildNode(anchorNode);

    if (mapOrigin) mapOrigin->removeFromParentNode();
    // mapChildOriginMovable must be non-null here; it is replaced by a fresh node, so an earlier
    // shift is not added twice.
    mapChildOriginMovable->removeFromParentNode();
    mapChildOriginMovable = scn::SCNNode::node();
    // Cleared before initializeLocalOrigin, which sets the new node.
    mapOrigin = nullptr;
    initializeLocalOrigin();
    anchorNode->addChildNode(mapOrigin);
    // As a child of the anchor, this transform is relative to the anchor; it is set before the
    // turn below, which builds on it.
    mapOrigin->setSimdTransform(originTransform.toSimd());
    // Creates the map panel only on the first placement; it returns early once a panel exists.
    setupIndoorMap();
    // The turn composes on the right of the stored transform: about the map origin's own vertical axis.
    rotateNodeHorizantally(*mapOrigin, rotationAngle(*viewModel));
    mapOrigin->addChildNode(mapChildOriginMovable);
    if (const auto& metadata = viewModel->arMapMetaData) {
        // The shift is applied in the turned origin's frame and added to the fresh node's zero
        // position: a shift of (1, 0, 2) places the child at (1, 0, 2).
        mapChildOriginMovable->setPosition(
            mapChildOriginMovable->position() +
            scn::SCNVector3{metadata->posShiftX, metadata->posShiftY, metadata->posShiftZ});
    }
    // Needs mapOrigin in place; the pins hang from the origin, not from the shifted child.
    placeDestinations();
    // Runs after the movable child is attached, so the user's world position converts through the
    // full chain.
    setUserPositionNode();
    // An existing timer is kept, so relocalization never runs on two timers at once.
    if (!relocalizationTimer) scheduleRelocalizationTimer();
    recordLocalization();
    setupSearchController();
}

// Re-poses the chain without rebuilding it: the origin, the movable child, the pins and the user
// nodes follow as children.
void ARLocalizationViewController::relocalizationSucceeded(const Matrix4x4& originTransform,
                                                           const ARAnchorItem& anchor) {
    hapticFeedback_.impactOccurred();
    coachingOverlay_->setActive(false, false);
    arErrorView_->setHidden(true);
    if (anchorNode) anchorNode->setSimdTransform(anchor.transform);
    if (mapOrigin) {
        // The stored transform is reset before the turn, so each relocalization starts from the
        // plain transform and the turn is not applied twice.
        mapOrigin->setSimdTransform(originTransform.toSimd());
        rotateNodeHorizantally(*mapOrigin, rotationAngle(*viewModel));
    }
    recordLocalization();
}

void ARLocalizationViewController::recordLocalization() {
    // The clock the view model's relocalization test measures its interval with.
    viewModel->lastLocalizationTime = ns::RunLoop::main().now();
    // The camera's world position, stored with the time.
    viewModel->lastLocalizationPosition = arCameraNode()->worldPosition();
}

void ARLocalizationViewController::placeDestinations() {
    // startingPoint must hold a value; value() throws std::bad_optional_access otherwise.
    const auto destinations = viewModel->getDestinations(viewModel->startingPoint.value());
    for (const auto& destination : destinations) {
        // Destinations for which getContentNode returns null are skipped.
        if (auto node = getContentNode(destination)) destinationPinsNode_->addChildNode(node);
    }
    // With no map origin, the pins stay attached to nothing and are not shown.
    if (mapOrigin) mapOrigin->addChildNode(destinationPinsNode_);
}

std::shared_ptr<ARContentNode> ARLocalizationViewController::getContentNode(
    const IndoorMapDestination& destination) {
    // A destination without a name gets an empty label; x, y, z are used as given, in the parent's
    // frame.
    auto node = ARContentNode::make(destination.id, destination.name.value_or(""));
    node->setPosition({destination.x, destination.y, destination.z});
    return node;
}

void ARLocalizationViewController::relocalize() {
    // No user node exists before the first placement, so the timer does nothing until then.
    if (!userPositionNode) return;
    if (!viewModel->shouldRelocalize(userPositionNode->worldPosition())) return;
    // Success is routed to the re-pose path, so the chain is never rebuilt from here.
    viewModel->resolveForNearestAnchor(onRelocalizationSuccess());
}

void ARLocalizationViewController::scheduleRelocalizationTimer() {
    // Repeats on the main run loop. The weak capture means the timer does not keep the screen
    // alive.
    relocalizationTimer =
        ns::RunLoop::main().scheduleTimer(kRelocalizationInterval, true, [weak = weakSelf()](ns::Timer&) {
            if (auto self = weak.lock()) self->relocalize();
        });
}

void ARLocalizationViewController::scheduleUserPositionTimer() {
    userPositionTimer =
        ns::RunLoop::main().scheduleTimer(kUserPositionInterval, true, [weak = weakSelf()](ns::Timer&) {
            if (auto self = weak.lock()) self->updateUserPositionIn2D();
        });
}

void ARLocalizationViewController::rescheduleTimers() {
    // Only a timer that once existed and has stopped is started again; a timer never scheduled
    // stays unscheduled.
    if (userPositionTimer && !userPositionTimer->isValid()) scheduleUserPositionTimer();
    if (relocalizationTimer && !relocalizationTimer->isValid()) scheduleRelocalizationTimer();
}

// ---- Session events ---------------------------------------------------------------------------------

void ARLocalizationViewController::session(const std::shared_ptr<arkit::ARSession>&,
                                           const arkit::ARFrame& frame) {
    if (userPositionNode) {
        // Under a map origin that cannot be inverted the node stays where it is (placing it reported
        // that once).
        const auto parent = userPositionNode->parentNode();
        if (!parent || scn::SCNMatrix4Invert(parent->worldTransform())) {
            // Follows the camera every frame; the 2D map is updated only on the slower timer.
            userPositionNode->setWorldPosition(arCameraNode()->worldPosition());
        }
    }
    // The node is moved before the view model sees the frame.
    viewModel->updateFrame(frame);
    updateUserPosition(frame);
}

void ARLocalizationViewController::session(const std::shared_ptr<arkit::ARSession>&,
                                           const arkit::ARCamera& camera) {
    // Only the localization handlers and the badge itself hide the badge again.
    if (camera.trackingState == arkit::ARTrackingState::limited) arErrorView_->setHidden(false);
}

// ---- User position ----------------------------------------------------------------------------------

void ARLocalizationViewController::setUserPositionNode() {
    // Both nodes are new under the movable child; originChildNode gives the reference point that
    // updateUserPositionIn2D subtracts.
    userPositionNode = scn::SCNNode::node();
    originChildNode = scn::SCNNode::node();
    mapChildOriginMovable->addChildNode(userPositionNode);
    mapChildOriginMovable->addChildNode(originChildNode);
    userPositionNode->setWorldPosition(arCameraNode()->worldPosition());
    // Stopping the old timer first keeps a single position timer.
    if (userPositionTimer) userPositionTimer->invalidate();
    scheduleUserPositionTimer();
    viewModel->indoorMapManager->setShouldFollowUser(true);
}

void ARLocalizationViewController::updateUserPositionIn2D() {
    if (!originChildNode || !userPositionNode) return;
    // Both are relative to the movable child: the user's place in the map's frame, shifted.
    viewModel->updateUserPosition(userPositionNode->position() - originChildNode->position());
}

// ---- Coaching overlay -------------------------------------------------------------------------------

void ARLocalizationViewController::setupCoachingOverlay() {
    coachingOverlay_->setSession(sceneView->session());
    coachingOverlay_->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Added on every call, but the constraints are activated only once, guarded by
    // coachingOverlayPlaced_.
    sceneView->addSubview(coachingOverlay_);
    if (!coachingOverlayPlaced_) {
        const auto& root = view();
        ui::LayoutConstraint::activateConstraints({
            coachingOverlay_->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
            coachingOverlay_->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
            coachingOverlay_->widthAnchor().constraintEqualToAnchor(root->widthAnchor()),
            coachingOverlay_->heightAnchor().constraintEqualToAnchor(root->heightAnchor()),
        });
        coachingOverlayPlaced_ = true;
    }
    // With automatic activation off, only explicit setActive calls show or hide the overlay; the
    // localization handlers hide it.
    coachingOverlay_->setActivatesAutomatically(false);
    coachingOverlay_->setActive(true, true);
}

// ---- Map panel --------------------------------------------------------------------------------------

void ARLocalizationViewController::setupIndoorMap() {
    if (indoorMapView) return;
    // Created with a zero frame; the panel's own constraints against view() give it its size.
    indoorMapView = IndoorMapView::make(viewModel->getIndoorMapView(), view(), cg::Rect::zero());
    // The bridge keeps onMapPanned after its clean-up: both callbacks hold the panel and the screen
    // weakly, so they keep nothing of a closed screen alive.
    std::weak_ptr<IndoorMapView> panel = indoorMapView;
    viewModel->indoorMapManager->setOnMapPanned([panel] {
        auto shown = panel.lock();
        // Forwards map pans to the panel's handler, if one is set.
        if (shown && shown->onMapPanned()) shown->onMapPanned()();
    });
    indoorMapView->setShouldAutoFocus([weak = weakSelf()](bool focus) {
        auto self = weak.lock();
        if (!self) return;
        self->viewModel->indoorMapManager->setShouldFollowUser(focus);
        // Turning following on also centres the map on the user once.
        if (focus) self->viewModel->indoorMapManager->focusUserPosition();
    });
}

}  // namespace wyvo
