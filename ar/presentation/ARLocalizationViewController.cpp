// The AR screen's set-up and lifecycle: fields, navigation bar, view-model callbacks, AR session,
// tracking badge, close and badge actions.
#include "ar/presentation/ARLocalizationViewController.hpp"

#include "ar/common/Alert.hpp"
#include "platform/arkit/ARConfiguration.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/AlertController.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/NavigationController.hpp"

namespace wyvo {

namespace {

// The badge's place on the AR view: its centre this far below the view's top, and its size.
constexpr double kErrorViewTopOffset = 150;
constexpr double kErrorViewWidth = 300;
constexpr double kErrorViewHeight = 36;
constexpr int kPreferredFramesPerSecond = 30;

}  // namespace

ARLocalizationViewController::ARLocalizationViewController(std::optional<std::string> nibName,
                                                           std::optional<std::string> bundle)
    : BaseViewController(std::move(nibName), std::move(bundle)) {}

ARLocalizationViewController::~ARLocalizationViewController() {
    // Timers hold the screen weakly; they must not outlive it on the run loop either.
    if (userPositionTimer) userPositionTimer->invalidate();
    if (relocalizationTimer) relocalizationTimer->invalidate();
    ns::log("Deinit:  ARLocalizationViewController");
}

std::weak_ptr<ARLocalizationViewController> ARLocalizationViewController::weakSelf() {
    return std::static_pointer_cast<ARLocalizationViewController>(shared_from_this());
}

std::shared_ptr<scn::SCNNode> ARLocalizationViewController::arCameraNode() const {
    return sceneView ? sceneView->pointOfView() : nullptr;
}

void ARLocalizationViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupUI();
    setupCallbacks();
    viewModel->initIndoorMap([weak = weakSelf()] {
        if (auto self = weak.lock()) self->startLocalizing();
    });
}

void ARLocalizationViewController::setupUI() {
    auto appearance = std::make_shared<ui::NavigationBarAppearance>();
    appearance->backgroundColor = ui::Color::black().withAlpha(0.3);
    if (auto navigation = navigationController()) {
        navigation->navigationBar()->setStandardAppearance(appearance);
        navigation->navigationBar()->setScrollEdgeAppearance(appearance);
    }
    navigationItem().setLeftBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::close, [weak = weakSelf()] {
            if (auto self = weak.lock()) self->closeButtonTapped();
        }));
}

void ARLocalizationViewController::setupCallbacks() {
    // The view model may call these from a background thread: they come to the main queue first, so
    // that the screen is only ever held (and let go of) there, and do nothing once it is gone.
    viewModel->setShowAlert(
        [weak = weakSelf()](const std::string& title, const std::optional<std::string>& message) {
            ns::MainQueue::async([weak, title, message] {
                if (auto self = weak.lock()) self->showAlert(title, message);
            });
        });
    viewModel->setShowLoader([weak = weakSelf()](bool show, const std::optional<std::string>& text) {
        ns::MainQueue::async([weak, show, text] {
            auto self = weak.lock();
            if (!self) return;
            if (show) {
                self->showProgressHud(text);
            } else {
                self->dismissProgressHud();
            }
        });
    });
    viewModel->navigationDelegate =
        std::static_pointer_cast<ARLocalizationViewController>(shared_from_this());
}

void ARLocalizationViewController::startLocalizing() {
    ns::MainQueue::async([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self) return;
        auto model = self->viewModel;
        auto completion = self->onLocalizationSuccess();
        model->fetchAndResolveAnchors(std::move(completion));
    });
}

void ARLocalizationViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    setupARSession();
    // A placed map-origin chain stays as it is on a later appearance.
    if (!anchorNode) initializeLocalOrigin();
    setupCoachingOverlay();
    rescheduleTimers();
}

void ARLocalizationViewController::setupARSession() {
    auto configuration = arkit::ARWorldTrackingConfiguration::make();
    const auto self = std::static_pointer_cast<ARLocalizationViewController>(shared_from_this());
    // One AR view for the screen's life: a later appearance runs its session again.
    if (!sceneView) sceneView = std::make_shared<arkit::ARSCNView>(view()->frame());
    sceneView->session()->setDelegateQueue(arkit::ARDelegateQueue::main);
    sceneView->session()->setDelegate(self);
    sceneView->setDelegate(self);
    view()->insertSubview(sceneView, 0);
    sceneView->session()->run(configuration);
    sceneView->setPreferredFramesPerSecond(kPreferredFramesPerSecond);
    if (auto pointOfView = sceneView->pointOfView()) pointOfView->setName("arCamera");
    addARErrorView();
    ns::MainQueue::async([weak = weakSelf()] {
        if (auto screen = weak.lock()) screen->viewModel->setupLocalization();
    });
}

void ARLocalizationViewController::addARErrorView() {
    const bool firstTime = errorViewTapRecognizer_ == nullptr;
    if (firstTime) {
        errorViewTapRecognizer_ = std::make_shared<ui::TapGestureRecognizer>(
            [weak = weakSelf()](ui::GestureRecognizer& recognizer) {
                auto self = weak.lock();
                if (!self) return;
                self->ARErrorViewTapped(
                    std::dynamic_pointer_cast<ui::TapGestureRecognizer>(recognizer.shared_from_this()));
            });
        arErrorView_->addGestureRecognizer(errorViewTapRecognizer_);
    }
    sceneView->addSubview(arErrorView_);
    sceneView->bringSubviewToFront(arErrorView_);
    if (!firstTime) return;  // the constraints of the first appearance still hold on the same AR view
    arErrorView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activateConstraints({
        arErrorView_->centerYAnchor().constraintEqualToAnchor(sceneView->topAnchor(), kErrorViewTopOffset),
        arErrorView_->centerXAnchor().constraintEqualToAnchor(sceneView->centerXAnchor(), 0),
        arErrorView_->widthAnchor().constraintEqualToConstant(kErrorViewWidth),
        arErrorView_->heightAnchor().constraintEqualToConstant(kErrorViewHeight),
    });
}

void ARLocalizationViewController::closeButtonTapped() {
    viewModel->finishLocalization();
    if (auto navigation = navigationController()) navigation->dismiss(true);
}

void ARLocalizationViewController::ARErrorViewTapped(const std::shared_ptr<ui::TapGestureRecognizer>&) {
    auto ok = ui::AlertAction::make(
        Alert::okButton, ui::AlertActionStyle::defaultStyle, [weak = weakSelf()](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            self->coachingOverlay_->setActive(true, true);
            // Before the chain is placed, a success must place it: the
            // first localization's handler does, a relocalization's
            // only re-poses.
            auto completion =
                self->anchorNode ? self->onRelocalizationSuccess() : self->onLocalizationSuccess();
            self->viewModel->resolveForNearestAnchor(std::move(completion));
        });
    showAlert(Alert::alert, "You need to re-localize for a better experience.", {ok});
}

void ARLocalizationViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    if (sceneView) sceneView->session()->pause();
    if (userPositionTimer) userPositionTimer->invalidate();
    if (relocalizationTimer) relocalizationTimer->invalidate();
}

}  // namespace wyvo
