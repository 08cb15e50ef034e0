#pragma once
// The destination search's result list: a plain table of destination names. An empty search shows every
// destination in the order given; a search text shows the destinations whose name begins with it
// (case-sensitive, whole characters, canonically equivalent forms equal, nothing trimmed). Picking a row
// hands its destination's id to didSelect and closes the list. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ar/common/IndoorMapDestination.hpp"
#include "platform/ui/TableViewController.hpp"

namespace wyvo {

class DestinationListViewController : public ui::TableViewController {
  public:
    explicit DestinationListViewController(std::vector<IndoorMapDestination> destinations);

    const std::vector<IndoorMapDestination>& destinations() const { return destinations_; }
    const std::vector<IndoorMapDestination>& searchResults() const { return searchResults_; }
    void setSearchResults(std::vector<IndoorMapDestination> results) { searchResults_ = std::move(results); }
    bool isSearchActive() const { return isSearchActive_; }
    void setSearchActive(bool active) { isSearchActive_ = active; }
    const std::function<void(IndoorMapId)>& didSelect() const { return didSelect_; }
    void setDidSelect(std::function<void(IndoorMapId)> didSelect) { didSelect_ = std::move(didSelect); }

    // The list shown: the search results while a search is active, else every destination.
    const std::vector<IndoorMapDestination>& displayedDestinations() const {
        return isSearchActive_ ? searchResults_ : destinations_;
    }

    virtual void search(const std::string& text);

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    ui::TableViewCellRef cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  private:
    std::vector<IndoorMapDestination> destinations_;
    std::vector<IndoorMapDestination> searchResults_;
    bool isSearchActive_ = false;
    std::function<void(IndoorMapId)> didSelect_;
};

// The order of the search list: by the code points of the names' NFC forms, a destination without a name
// as the empty name. For a stable sort (equal names keep their order).
bool destinationNameLess(const IndoorMapDestination& a, const IndoorMapDestination& b);

}  // namespace wyvo
