// The AR screen's route display, navigation bar, destination search and navigation callbacks.
#include "ar/presentation/ARLocalizationViewController.hpp"

namespace wyvo {

void ARLocalizationViewController::spawnNavigationPath() {}

void ARLocalizationViewController::placeUserArrow() {}

void ARLocalizationViewController::addArrowPathNodes() {}

void ARLocalizationViewController::updateUserPosition(const arkit::ARFrame&) {}

void ARLocalizationViewController::updateNavigationUI(IndoorMapId) {}

void ARLocalizationViewController::addEndNavigationButton() {}

void ARLocalizationViewController::addNavigationDetailsView() {}

void ARLocalizationViewController::endNavigationButtonTapped() {}

void ARLocalizationViewController::setupSearchController() {}

void ARLocalizationViewController::startNavigation(IndoorMapId, const std::vector<scn::SCNVector3>&) {}

void ARLocalizationViewController::navigationInstructionUpdated(const NavigationInstruction&) {}

void ARLocalizationViewController::reachedDestination() {}

void ARLocalizationViewController::onNavigationError(const std::string&) {}

void ARLocalizationViewController::stopNavigation() {}

void ARLocalizationViewController::updateSearchResults(ui::SearchController&) {}

void ARLocalizationViewController::updateSearchResultsForSearchController(ui::SearchController& searchController) {
    updateSearchResults(searchController);
}

void ARLocalizationViewController::searchBarTextDidBeginEditing(ui::SearchBar&) {}

void ARLocalizationViewController::searchBarTextDidEndEditing(ui::SearchBar&) {}

}  // namespace wyvo
