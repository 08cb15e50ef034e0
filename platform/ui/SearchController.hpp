#pragma once
// A search: a search bar (shown by the navigation bar of the controller whose item holds the search) and
// a results controller. Activating the search presents it from that controller (its presentation
// context); while it is active its results view is hidden for an empty text and shown otherwise, and the
// results updater is told after every change of the text. The updater and the bar's delegate are held
// weakly. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.hpp"

namespace ui {

class SearchBar;
class SearchController;

// The search bar's delegate; every method may be left out.
class SearchBarDelegate {
  public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarTextDidBeginEditing(SearchBar& /*searchBar*/) {}
    virtual void searchBarTextDidEndEditing(SearchBar& /*searchBar*/) {}
    virtual void searchBarTextDidChange(SearchBar& /*searchBar*/, const std::string& /*searchText*/) {}
    virtual void searchBarSearchButtonClicked(SearchBar& /*searchBar*/) {}
    virtual void searchBarCancelButtonClicked(SearchBar& /*searchBar*/) {}
};

class SearchResultsUpdating {
  public:
    virtual ~SearchResultsUpdating() = default;
    virtual void updateSearchResultsForSearchController(SearchController& searchController) = 0;
};

class SearchBar : public View {
  public:
    static constexpr double kHeight = 52;

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    // Absent until text is typed or set.
    const std::optional<std::string>& text() const { return text_; }
    // Setting the text updates an active search (the delegate hears typing only, see ControlDriver).
    void setText(std::optional<std::string> text);
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows);
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SearchBarDelegate>& delegate) { delegate_ = delegate; }
    bool isEditing() const { return editing_; }

    std::shared_ptr<SearchController> searchController() const { return controller_.lock(); }
    void drawRect(const cg::Rect& rect) override;

  private:
    friend class SearchController;
    friend class ControlDriver;
    std::string placeholder_;
    std::optional<std::string> text_;
    bool showsCancelButton_ = false;
    bool editing_ = false;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::weak_ptr<SearchController> controller_;
};

class SearchController : public ViewController {
  public:
    // The results controller may be null (results then show in place).
    explicit SearchController(ViewControllerRef searchResultsController);
    static std::shared_ptr<SearchController> make(ViewControllerRef searchResultsController);

    const ViewControllerRef& searchResultsController() const { return resultsController_; }
    const std::shared_ptr<SearchBar>& searchBar() const;
    std::shared_ptr<SearchResultsUpdating> searchResultsUpdater() const { return updater_.lock(); }
    void setSearchResultsUpdater(const std::shared_ptr<SearchResultsUpdating>& updater) { updater_ = updater; }
    bool obscuresBackgroundDuringPresentation() const { return obscuresBackground_; }
    void setObscuresBackgroundDuringPresentation(bool obscures);

    bool isActive() const { return active_; }
    // Presents the search from the controller whose navigation item holds it, or dismisses it; refused
    // presentations leave it inactive.
    void setActive(bool active);
    // The controller whose navigation item holds the search, or null.
    std::shared_ptr<ViewController> searchContext() const { return context_.lock(); }

    void loadView() override;
    void viewWillDisappear(bool animated) override;

  protected:
    cg::Rect frameForPresentation(const View& window) const override;
    bool coversPresenter() const override { return false; }

  private:
    friend class NavigationItem;
    friend class SearchBar;
    void textDidChange();
    ViewControllerRef resultsController_;
    std::shared_ptr<SearchBar> searchBar_ = std::make_shared<SearchBar>();
    std::weak_ptr<SearchResultsUpdating> updater_;
    std::weak_ptr<ViewController> context_;
    bool obscuresBackground_ = true;
    bool active_ = false;
};

using SearchControllerRef = std::shared_ptr<SearchController>;

}  // namespace ui
