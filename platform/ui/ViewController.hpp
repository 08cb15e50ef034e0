#pragma once
// View controllers in the platform's manner: a controller manages one root view, made on first use
// (loadView, then viewDidLoad once), hears appearance calls, sits in a parent (a navigation controller,
// a search controller) and presents other controllers modally.
//
// Presentation: present() places the presented controller's view on the window at once and runs its
// viewDidLoad (when not yet loaded) and viewWillAppear; viewDidAppear and the completion follow 0.3 s
// later on the main run loop when animated, at once otherwise. dismiss() runs the mirror image. The
// presenter hears appearance calls only when a full-screen presentation covers it. Presenting from a
// controller that is already presenting or is in a transition, or whose view is not in a window, is
// refused with one log line. A child controller (in a navigation controller, for instance) presents
// through its nearest ancestor that defines the presentation context, or through the outermost parent.
// Main thread only; controllers are shared objects made with std::make_shared.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.hpp"
#include "platform/ui/View.hpp"

namespace ui {

class ViewController;
class NavigationController;
class SearchController;
using ViewControllerRef = std::shared_ptr<ViewController>;

enum class ModalPresentationStyle { automatic, fullScreen, pageSheet, overFullScreen, overCurrentContext, custom };

// What a navigation bar shows for a controller.
class NavigationItem {
  public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const ViewRef& titleView() const { return titleView_; }
    void setTitleView(ViewRef view);
    const BarButtonItemRef& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(BarButtonItemRef item);
    const BarButtonItemRef& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(BarButtonItemRef item);
    // The search shown under the bar; it presents its results from this item's controller.
    const std::shared_ptr<SearchController>& searchController() const { return searchController_; }
    void setSearchController(std::shared_ptr<SearchController> controller);

  private:
    friend class ViewController;
    void changed();
    std::weak_ptr<ViewController> owner_;
    std::string title_;
    ViewRef titleView_;
    BarButtonItemRef left_;
    BarButtonItemRef right_;
    std::shared_ptr<SearchController> searchController_;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
  public:
    explicit ViewController(std::optional<std::string> nibName = std::nullopt,
                            std::optional<std::string> nibBundle = std::nullopt);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::optional<std::string>& nibName() const { return nibName_; }
    const std::optional<std::string>& nibBundle() const { return nibBundle_; }

    // The root view, loaded on first use.
    const ViewRef& view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }
    // Makes the root view: a plain view the size of the main screen. Subclasses may set another with
    // setView.
    virtual void loadView();
    void setView(ViewRef view) { view_ = std::move(view); }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    // Containment.
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<ViewControllerRef>& children() const { return children_; }
    void addChild(const ViewControllerRef& child);
    void removeFromParent();
    // The nearest navigation controller among the ancestors, or null.
    std::shared_ptr<NavigationController> navigationController() const;
    NavigationItem& navigationItem() {
        navigationItem_.owner_ = weak_from_this();
        return navigationItem_;
    }

    bool definesPresentationContext() const { return definesPresentationContext_; }
    void setDefinesPresentationContext(bool defines) { definesPresentationContext_ = defines; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // Presentation (see above).
    void present(const ViewControllerRef& controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its presentation context) presents; on a controller that
    // presents nothing, dismisses its nearest presented ancestor (itself included). With nothing to
    // dismiss the completion runs at once.
    void dismiss(bool animated, std::function<void()> completion = {});
    // True when present() would be accepted now.
    bool canPresent() const;
    // What this controller's presentation context presents, or null.
    ViewControllerRef presentedViewController() const;
    // The controller that presented this one (or one of its ancestors), or null.
    ViewControllerRef presentingViewController() const;
    bool isInTransition() const { return inTransition_; }
    // The controller whose presentations this one uses.
    std::shared_ptr<ViewController> presentationHost() const;

    // The seconds an animated presentation or dismissal takes.
    static constexpr double kTransitionDuration = 0.3;

  protected:
    // Told, on the presentation context and every controller below it, when a presentation or a dismissal
    // has finished.
    virtual void presentationDidFinish() {}
    // Where a presented controller's view goes on the window; the full window by default.
    virtual cg::Rect frameForPresentation(const View& window) const;
    // True when presenting this controller covers the presenter (and the presenter hears appearance calls).
    virtual bool coversPresenter() const;

  private:
    friend class NavigationItem;
    void notifyPresentationFinished();
    void dismissPresented(bool animated, std::function<void()> completion);
    // A short description for log lines.
    std::string describe() const;

    std::optional<std::string> nibName_;
    std::optional<std::string> nibBundle_;
    ViewRef view_;
    bool loading_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerRef> children_;
    NavigationItem navigationItem_;
    bool definesPresentationContext_ = false;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::automatic;
    ViewControllerRef presented_;
    std::weak_ptr<ViewController> presenting_;
    bool inTransition_ = false;
};

}  // namespace ui
