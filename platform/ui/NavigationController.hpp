#pragma once
// A navigation controller: a stack of controllers whose top one fills the view under a navigation bar.
// The bar draws its appearance's background and the top controller's navigation item: the left and right
// bar button items, the title view or title, and the search bar of the item's search controller under
// them. Appearance calls reach the top controller. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace ui {

class Button;

// How a navigation bar looks; a shared object, so a bar may use one appearance in several roles.
class NavigationBarAppearance {
  public:
    std::optional<Color> backgroundColor;
};

class NavigationBar : public View {
  public:
    // The bar's height below the status bar, without a search bar, and the search bar's height.
    static constexpr double kBarHeight = 44;
    static constexpr double kSearchBarHeight = 52;
    static constexpr double kStatusBarHeight = 47;

    const std::shared_ptr<NavigationBarAppearance>& standardAppearance() const { return standard_; }
    void setStandardAppearance(std::shared_ptr<NavigationBarAppearance> appearance);
    // Null until set.
    const std::shared_ptr<NavigationBarAppearance>& scrollEdgeAppearance() const { return scrollEdge_; }
    void setScrollEdgeAppearance(std::shared_ptr<NavigationBarAppearance> appearance);

    // Shows the item's buttons, title and search bar (null shows an empty bar). A title view gets its
    // fitting size (View::systemLayoutSizeFitting), centred in the bar's row as far as the shown buttons
    // leave room, and no wider or taller than that room; it is placed so again at every layout pass,
    // so that it follows its content.
    void showItem(NavigationItem* item);
    // The views made for the item shown.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

    void layoutIfNeeded() override;
    void drawRect(const cg::Rect& rect) override;

  private:
    void placeTitleView();

    std::shared_ptr<NavigationBarAppearance> standard_ = std::make_shared<NavigationBarAppearance>();
    std::shared_ptr<NavigationBarAppearance> scrollEdge_;
    std::shared_ptr<Label> titleLabel_;
    ViewRef titleView_;
    ViewRef leftButton_, rightButton_;
    std::vector<ViewRef> itemViews_;
};

class NavigationController : public ViewController {
  public:
    // Prefer make(): a controller made with the constructor takes its root controller as a child on
    // first use (loading its view, pushing, asking for the stack).
    explicit NavigationController(ViewControllerRef rootViewController);
    static std::shared_ptr<NavigationController> make(ViewControllerRef rootViewController);

    const std::vector<ViewControllerRef>& viewControllers() const;
    ViewControllerRef topViewController() const;
    void pushViewController(const ViewControllerRef& controller, bool animated);
    ViewControllerRef popViewController(bool animated);

    const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
    // Redraws the bar for the top controller's item.
    void updateNavigationBar();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    void showTop();
    void adoptRoot() const;
    mutable ViewControllerRef rootChild_;
    std::shared_ptr<NavigationBar> bar_ = std::make_shared<NavigationBar>();
};

}  // namespace ui
