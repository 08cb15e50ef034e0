/*
 * Lists destination names in a table, switching between the full list and a filtered copy. search
 * rebuilds the filtered list by name prefix and sets the search flag, and each table callback
 * reads whichever list displayedDestinations picks. Selecting a row passes that row's id to the
 * stored callback, then dismisses the list.
 */
#include "ar/presentation/DestinationListViewController.hpp"

#include "ar/common/FrameworkBundle.hpp"
#include "platform/foundation/UnicodeText.hpp"

namespace wyvo {

namespace {
const std::string kCellIdentifier = "Cell";
}  // namespace

DestinationListViewController::DestinationListViewController(std::vector<IndoorMapDestination> destinations)
    : ui::TableViewController(Resources::destinationListViewControllerNib, FrameworkBundle::resourceDirectory()),
      destinations_(std::move(destinations)) {}

void DestinationListViewController::search(const std::string& text) {
    // Empty text ends the search, so the full list is shown again.
    isSearchActive_ = !text.empty();
    if (isSearchActive_) {
        // Results are rebuilt from all destinations in their given order; a destination without a
        // name never matches.
        searchResults_.clear();
        for (const auto& destination : destinations_)
            if (destination.name && ns::hasCharacterPrefix(*destination.name, text))
                searchResults_.push_back(destination);
    } else {
        // Clearing the search also unhides the list's view.
        view()->setHidden(false);
    }
    // Reloads in both cases so the row count follows the list just chosen.
    tableView()->reloadData();
}

void DestinationListViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    tableView()->registerClass(kCellIdentifier);
}

int DestinationListViewController::numberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(displayedDestinations().size());
}

ui::TableViewCellRef DestinationListViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier, indexPath);
    const auto& list = displayedDestinations();
    // A row outside the list leaves the cell's text as dequeued.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < list.size())
        cell->textLabel()->setText(list[static_cast<std::size_t>(indexPath.row)].name.value_or(""));
    return cell;
}

void DestinationListViewController::didSelectRowAtIndexPath(ui::TableView& /*tableView*/,
                                                            const ui::IndexPath& indexPath) {
    const auto& list = displayedDestinations();
    // A row outside the shown list is ignored: no callback, no dismissal.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size()) return;
    // The id is copied before the callback runs, since the callback may change the lists.
    const IndoorMapId id = list[static_cast<std::size_t>(indexPath.row)].id;
    if (didSelect_) didSelect_(id);
    dismiss(true);
}

bool destinationNameLess(const IndoorMapDestination& a, const IndoorMapDestination& b) {
    // An unnamed destination sorts as the empty name, so it comes before every named one.
    return ns::lessByCodePoints(a.name.value_or(""), b.name.value_or(""));
}

}  // namespace wyvo
