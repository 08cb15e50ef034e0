// The AR screen's route display, navigation bar, destination search and navigation callbacks.
//
// Starting a route. On the main queue the screen takes a copy of the view model's route, bumps its route
// generation, hides the pins but the destination's, records the destination pin and shows the
// navigation bar. The arrow nodes and the user arrow are then built, detached, on the global queue from
// that copy and handed back to the main queue, where they are attached under the map origin only while
// the screen is alive and its generation unchanged: a route ended (or replaced) before the hand-over
// leaves nothing behind. No node reachable from the screen is touched off the main queue.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "ar/common/Alert.hpp"
#include "ar/common/FrameworkBundle.hpp"
#include "ar/common/SceneKitExtensions.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "ar/presentation/NavigationPathNodes.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/ImageNamed.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/StackView.hpp"

namespace wyvo {

namespace {

// Seconds over which the user arrow glides to its newest place.
constexpr double kUserArrowAnimationDuration = 0.4;

// "%.1f" in the C locale.
std::string oneDecimal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];  // the largest double has 309 integer digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

ui::ImageRef picture(const std::string& name) {
    return ui::imageNamed(name, FrameworkBundle::resourceDirectory());
}

}  // namespace

// ---- Route display (main thread) ------------------------------------------------------------------------

void ARLocalizationViewController::spawnNavigationPath() {
    // Built and attached at once: whatever a navigation start still has on its way is stale now.
    ++routeGeneration_;
    if (mapOrigin) mapOrigin->addChildNode(navPathNode);
    placeUserArrow();
    addArrowPathNodes();
}

void ARLocalizationViewController::placeUserArrow() {
    if (userArrowNode) userArrowNode->removeFromParentNode();
    userArrowNode = NavigationPathNodes::makeUserArrow(picture(Resources::iconUserMarker));
    if (mapOrigin) mapOrigin->addChildNode(userArrowNode);
}

void ARLocalizationViewController::addArrowPathNodes() {
    if (!viewModel) return;
    NavigationPathNodes::addArrows(*navPathNode, viewModel->navigationPath, picture(Resources::iconNavPath));
}

void ARLocalizationViewController::attachNavigationPath(std::shared_ptr<scn::SCNNode> path,
                                                        std::shared_ptr<scn::SCNNode> userArrow) {
    // A route attached before (a start without a stop in between) gives way to this one.
    navPathNode->removeFromParentNode();
    if (userArrowNode) userArrowNode->removeFromParentNode();
    navPathNode = std::move(path);
    userArrowNode = std::move(userArrow);
    if (mapOrigin) {
        mapOrigin->addChildNode(navPathNode);
        mapOrigin->addChildNode(userArrowNode);
    }
}

void ARLocalizationViewController::updateUserPosition(const arkit::ARFrame&) {
    if (!userPositionNode || !viewModel) return;
    if (const auto arrow = viewModel->getUserArrowPosition(userPositionNode->position())) {
        animate(kUserArrowAnimationDuration, [&] {
            if (!userArrowNode) return;
            userArrowNode->setPosition(*arrow);
            if (viewModel->userArrowShouldLookAt) lookAt(*userArrowNode, *viewModel->userArrowShouldLookAt);
        });
    }
    // The frame handler's last step.
    updateNavigationProgress();
}

void ARLocalizationViewController::updateNavigationProgress() {
    // Both nodes are held for the whole step: the arrival ends the route (and clears destinationNode),
    // and the distance is still written in that frame.
    const std::shared_ptr<ARContentNode> destination = destinationNode;
    const std::shared_ptr<scn::SCNNode> user = userPositionNode;
    if (!destination || !user || !viewModel) return;
    viewModel->endNavigationIfReached(*destination, *user);
    const double distance = ARLocalizationViewModel::distanceBetweenNodes(*user, *destination);
    if (navigationDistanceLbl) navigationDistanceLbl->setText("Distance: " + oneDecimal(distance) + "m");
}

// ---- Navigation bar -------------------------------------------------------------------------------------

void ARLocalizationViewController::updateNavigationUI(IndoorMapId) {
    if (indoorMapView && indoorMapView->navigationInstructionView())
        indoorMapView->navigationInstructionView()->setHidden(false);
    if (!endNavigationButton) {
        addEndNavigationButton();
    } else if (const auto& right = navigationItem().rightBarButtonItem()) {
        right->setHidden(false);
    }
    if (!navigationDetailsView) {
        addNavigationDetailsView();
    } else {
        navigationDetailsView->setHidden(false);
    }
    if (navigatingToLbl)
        navigatingToLbl->setText("Destination: " + (destinationNode ? destinationNode->name() : ""));
    navigationItem().setSearchController(nullptr);
}

void ARLocalizationViewController::addEndNavigationButton() {
    auto button =
        ui::BarButtonItem::withTitle("End Route", ui::BarButtonItemStyle::done, [weak = weakSelf()] {
            if (auto self = weak.lock()) self->endNavigationButtonTapped();
        });
    button->setTintColor(ui::Color::redColor());
    endNavigationButton = button;
    navigationItem().setRightBarButtonItem(button);
}

void ARLocalizationViewController::addNavigationDetailsView() {
    navigatingToLbl = std::make_shared<ui::Label>();
    navigationDistanceLbl = std::make_shared<ui::Label>();

    auto stack = std::make_shared<ui::StackView>();
    stack->addArrangedSubview(navigatingToLbl);
    stack->addArrangedSubview(navigationDistanceLbl);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    stack->setAxis(ui::StackAxis::vertical);

    for (const auto& label : {navigatingToLbl, navigationDistanceLbl}) {
        label->setTextAlignment(ui::TextAlignment::center);
        label->setTextColor(ui::Color::white());
        label->setFont(ui::Font::systemFontOfSize(13));
    }

    auto view = std::make_shared<ui::View>();
    view->addSubview(stack);
    view->setBackgroundColor(ui::Color::black().withAlpha(0.3));
    view->layer()->setCornerRadius(8);

    ui::LayoutConstraint::activateConstraints({
        stack->leadingAnchor().constraintEqualToAnchor(view->leadingAnchor(), 5),
        stack->trailingAnchor().constraintEqualToAnchor(view->trailingAnchor(), -5),
        stack->topAnchor().constraintEqualToAnchor(view->topAnchor(), 2),
        stack->bottomAnchor().constraintEqualToAnchor(view->bottomAnchor(), -2),
    });

    navigationDetailsView = view;
    navigationItem().setTitleView(view);
}

void ARLocalizationViewController::endNavigationButtonTapped() {
    if (viewModel) viewModel->endNavigation();
}

// ---- Destination search ---------------------------------------------------------------------------------

void ARLocalizationViewController::setupSearchController() {
    if (!viewModel || !viewModel->startingPoint) {
        ns::log("Destination search not set up: the map is not localized yet");
        return;
    }
    auto destinations = viewModel->getDestinations(*viewModel->startingPoint);
    std::stable_sort(destinations.begin(), destinations.end(), destinationNameLess);

    searchResultsController = std::make_shared<DestinationListViewController>(std::move(destinations));
    searchController = ui::SearchController::make(searchResultsController);
    const auto self = weakSelf().lock();
    searchController->setSearchResultsUpdater(self);
    searchController->setObscuresBackgroundDuringPresentation(false);
    const auto& bar = searchController->searchBar();
    bar->setPlaceholder("Search");
    bar->setShowsCancelButton(false);
    bar->setDelegate(self);
    navigationItem().setSearchController(searchController);
    setDefinesPresentationContext(true);
    searchResultsController->setDidSelect([weak = weakSelf()](IndoorMapId id) {
        auto screen = weak.lock();
        if (!screen || !screen->viewModel) return;
        if (auto select = screen->viewModel->onDestinationSelected()) select(id);
    });
}

void ARLocalizationViewController::updateSearchResults(ui::SearchController& controller) {
    if (!searchResultsController) return;
    const auto& text = controller.searchBar()->text();
    searchResultsController->search(text.value_or(""));
}

void ARLocalizationViewController::updateSearchResultsForSearchController(
    ui::SearchController& searchController) {
    updateSearchResults(searchController);
}

void ARLocalizationViewController::searchBarTextDidBeginEditing(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(true);
}

void ARLocalizationViewController::searchBarTextDidEndEditing(ui::SearchBar& searchBar) {
    searchBar.setShowsCancelButton(false);
}

// ---- Navigation callbacks -------------------------------------------------------------------------------

void ARLocalizationViewController::startNavigation(IndoorMapId to, const std::vector<scn::SCNVector3>& with) {
    if (with.empty()) return;
    const std::uint64_t generation = ++routeGeneration_;
    std::vector<scn::SCNVector3> route = viewModel ? viewModel->navigationPath : with;

    // Every pin with the id is shown; the one nearest where the route ends is the destination (the first
    // in child order among equals).
    const scn::SCNVector3 end = with.back();
    std::shared_ptr<ARContentNode> chosen;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& child : destinationPinsNode()->childNodes()) {
        auto pin = std::dynamic_pointer_cast<ARContentNode>(child);
        if (!pin) continue;
        pin->setHidden(pin->id != to);
        if (pin->id != to) continue;
        const double d = std::hypot(double(pin->position().x) - end.x, double(pin->position().z) - end.z);
        if (!chosen || d < best) {
            chosen = pin;
            best = d;
        }
    }
    destinationNode = chosen;
    updateNavigationUI(to);

    // Pictures are read here: reading them is for the main thread.
    auto work = [weak = weakSelf(), generation, route = std::move(route),
                 userMarker = picture(Resources::iconUserMarker), navPath = picture(Resources::iconNavPath)] {
        if (weak.expired()) return;  // never take the screen here: its last owner may be the main thread
        auto nodes = NavigationPathNodes::make(route, userMarker, navPath);
        ns::MainQueue::async([weak, generation, path = std::move(nodes.path),
                              userArrow = std::move(nodes.userArrow)]() mutable {
            auto self = weak.lock();
            if (!self || self->routeGeneration_ != generation) return;
            self->attachNavigationPath(std::move(path), std::move(userArrow));
        });
    };
    ns::GlobalQueue::shared().async(std::move(work));
}

void ARLocalizationViewController::navigationInstructionUpdated(const NavigationInstruction& instruction) {
    if (indoorMapView) indoorMapView->updateNavigationInstruction(instruction);
}

void ARLocalizationViewController::reachedDestination() {
    showAlert(Alert::alert, "Reached Destination");
}

void ARLocalizationViewController::onNavigationError(const std::string& message) {
    showAlert(Alert::error, message);
}

void ARLocalizationViewController::stopNavigation() {
    ++routeGeneration_;  // a route still being built is dropped at its hand-over
    navPathNode->removeFromParentNode();
    if (userArrowNode) userArrowNode->removeFromParentNode();
    navPathNode = scn::SCNNode::node();
    userArrowNode.reset();
    destinationNode.reset();
    for (const auto& child : destinationPinsNode()->childNodes()) child->setHidden(false);
    if (endNavigationButton) endNavigationButton->setHidden(true);
    if (navigationDetailsView) navigationDetailsView->setHidden(true);
    navigationItem().setSearchController(searchController);
    if (indoorMapView) indoorMapView->endNavigation();
}

}  // namespace wyvo
