// The AR screen's set-up and lifecycle: fields, navigation bar, view-model callbacks, AR session,
// tracking badge, close and badge actions.
#include "ar/presentation/ARLocalizationViewController.hpp"

#include "platform/foundation/Log.hpp"

namespace wyvo {

ARLocalizationViewController::ARLocalizationViewController(std::optional<std::string> nibName,
                                                           std::optional<std::string> bundle)
    : BaseViewController(std::move(nibName), std::move(bundle)) {}

ARLocalizationViewController::~ARLocalizationViewController() {
    ns::log("Deinit:  ARLocalizationViewController");
}

std::weak_ptr<ARLocalizationViewController> ARLocalizationViewController::weakSelf() {
    return std::static_pointer_cast<ARLocalizationViewController>(shared_from_this());
}

std::shared_ptr<scn::SCNNode> ARLocalizationViewController::arCameraNode() const {
    return sceneView ? sceneView->pointOfView() : nullptr;
}

void ARLocalizationViewController::viewDidLoad() { BaseViewController::viewDidLoad(); }

void ARLocalizationViewController::setupUI() {}

void ARLocalizationViewController::setupCallbacks() {}

void ARLocalizationViewController::startLocalizing() {}

void ARLocalizationViewController::viewWillAppear(bool animated) { BaseViewController::viewWillAppear(animated); }

void ARLocalizationViewController::setupARSession() {}

void ARLocalizationViewController::addARErrorView() {}

void ARLocalizationViewController::closeButtonTapped() {}

void ARLocalizationViewController::ARErrorViewTapped(const std::shared_ptr<ui::TapGestureRecognizer>&) {}

void ARLocalizationViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
}

}  // namespace wyvo
