// The AR screen's map-to-world chain, pins and relocalization; the session's frame and tracking events;
// the user's position node and its push to the 2D map; the coaching overlay; the map panel.
#include "ar/presentation/ARLocalizationViewController.hpp"

namespace wyvo {

ARLocalizationViewController::LocalizationCompletion ARLocalizationViewController::onRelocalizationSuccess() {
    if (!onRelocalizationSuccess_) onRelocalizationSuccess_ = [](const Matrix4x4&, const ARAnchorItem&) {};
    return *onRelocalizationSuccess_;
}

void ARLocalizationViewController::setOnRelocalizationSuccess(LocalizationCompletion callback) {
    onRelocalizationSuccess_ = std::move(callback);
}

ARLocalizationViewController::LocalizationCompletion ARLocalizationViewController::onLocalizationSuccess() {
    if (!onLocalizationSuccess_) onLocalizationSuccess_ = [](const Matrix4x4&, const ARAnchorItem&) {};
    return *onLocalizationSuccess_;
}

void ARLocalizationViewController::setOnLocalizationSuccess(LocalizationCompletion callback) {
    onLocalizationSuccess_ = std::move(callback);
}

void ARLocalizationViewController::initializeLocalOrigin() {}

void ARLocalizationViewController::placeDestinations() {}

std::shared_ptr<ARContentNode> ARLocalizationViewController::getContentNode(const IndoorMapDestination&) {
    return nullptr;
}

void ARLocalizationViewController::relocalize() {}

void ARLocalizationViewController::session(const std::shared_ptr<arkit::ARSession>&, const arkit::ARFrame& frame) {
    updateUserPosition(frame);
}

void ARLocalizationViewController::session(const std::shared_ptr<arkit::ARSession>&, const arkit::ARCamera&) {}

void ARLocalizationViewController::setUserPositionNode() {}

void ARLocalizationViewController::updateUserPositionIn2D() {}

void ARLocalizationViewController::setupCoachingOverlay() {}

void ARLocalizationViewController::setupIndoorMap() {}

}  // namespace wyvo
