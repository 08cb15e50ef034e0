/*
 * Implements controller view loading, containment and modal presentation, plus the window's root
 * controller and key-window slot. A controller's root view is made lazily by view(), which also
 * binds the navigation item to its owner. Links are strong downward and weak upward: children_ and
 * presented_ hold controllers, while parent_ and presenting_ only point back. present() and
 * dismissPresented() set inTransition_ on both sides and send the will-calls at once. They defer
 * the did-calls, link reset, completion and presentationDidFinish to a finish closure, run now or
 * after kTransitionDuration. Window sends appearance calls to its root controller only while
 * visible_.
 */
#include "platform/ui/ViewController.hpp"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/Window.hpp"

namespace ui {

// Navigation item -----------------------------------------------------------------------------------

void NavigationItem::changed() {
    // The owner is bound weakly by view() or navigationItem(); before either runs, or once the
    // controller is gone, changes are only stored.
    const auto owner = owner_.lock();
    if (!owner) return;
    // Only the navigation controller's top controller has its item on the bar, so changes to items
    // lower in the stack do not refresh it.
    if (const auto nav = owner->navigationController(); nav && nav->topViewController() == owner)
        nav->updateNavigationBar();
}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}
void NavigationItem::setTitleView(ViewRef view) {
    titleView_ = std::move(view);
    changed();
}
void NavigationItem::setLeftBarButtonItem(BarButtonItemRef item) {
    left_ = std::move(item);
    changed();
}
void NavigationItem::setRightBarButtonItem(BarButtonItemRef item) {
    right_ = std::move(item);
    changed();
}

// View controller -----------------------------------------------------------------------------------

ViewController::ViewController(std::optional<std::string> nibName, std::optional<std::string> nibBundle)
    : nibName_(std::move(nibName)), nibBundle_(std::move(nibBundle)) {}

ViewController::~ViewController() = default;

const ViewRef& ViewController::view() {
    // Bound here and not in the constructor because weak_from_this() is empty until a shared_ptr
    // owns the controller.
    navigationItem_.owner_ = weak_from_this();
    // loading_ stops re-entry: a view() call from inside loadView() returns the still-null view_
    // instead of recursing.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // An override of loadView() that sets no view still gets a screen-sized default, so
        // viewDidLoad() always runs with a view.
        if (!view_) view_ = std::make_shared<View>(Screen::main().bounds());
        loading_ = false;
        // Runs after loading_ is cleared, so it may call view() and get the new view; it runs
        // again only if the view is later set to null and reloaded.
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    view_ = std::make_shared<View>(Screen::main().bounds());
}

void ViewController::addChild(const ViewControllerRef& child) {
    if (!child || child.get() == this) return;
    // Refuses one of this controller's ancestors as a child, which would make a cycle of strong
    // children_ references.
    for (auto up = parent(); up; up = up->parent())
        if (up == child) return;
    // Detaching first keeps a controller in at most one children_ list; adding it again to the
    // same parent moves it to the end.
    child->removeFromParent();
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParent() {
    const auto up = parent();
    if (!up) return;
    auto& list = up->children_;
    // shared_from_this() needs the controller to be owned by a shared_ptr; the erase drops every
    // occurrence of it.
    const auto self = shared_from_this();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    parent_.reset();
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (auto up = parent(); up; up = up->parent())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(up)) return nav;
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentationHost() const {
    auto self = std::const_pointer_cast<ViewController>(shared_from_this());
    // Walks up to the first controller with definesPresentationContext_ set, this one included;
    // with none set, the loop stops at the outermost parent.
    while (!self->definesPresentationContext_) {
        auto up = self->parent();
        if (!up) break;
        self = std::move(up);
    }
    return self;
}

ViewControllerRef ViewController::presentedViewController() const {
    return presentationHost()->presented_;
}

ViewControllerRef ViewController::presentingViewController() const {
    // presenting_ is set only on the controller passed to present(), so ancestors are checked too:
    // a child of a presented navigation controller reports the navigation controller's presenter.
    for (auto vc = std::const_pointer_cast<ViewController>(shared_from_this()); vc; vc = vc->parent())
        if (auto presenter = vc->presenting_.lock()) return presenter;
    return nullptr;
}

std::string ViewController::describe() const {
    return "a view controller";
}

bool ViewController::coversPresenter() const {
    // Only fullScreen counts; automatic, pageSheet, custom and the over styles leave the presenter
    // without appearance calls.
    return modalPresentationStyle_ == ModalPresentationStyle::fullScreen;
}

cg::Rect ViewController::frameForPresentation(const View& window) const {
    return window.bounds();
}

bool ViewController::canPresent() const {
    const auto host = presentationHost();
    // The same host checks present() makes, without its check on the presented controller's own
    // links.
    return !host->presented_ && !host->inTransition_ && host->view_ && host->view_->window();
}

void ViewController::present(const ViewControllerRef& controller, bool animated, std::function<void()> completion) {
    if (!controller) return;
    const auto host = presentationHost();
    // A controller that is already presented, or sits in a parent, is refused so it keeps a single
    // place in the hierarchy.
    if (controller->presenting_.lock() || controller->parent()) {
        ns::log("Application tried to present a view controller that is already presented or has a parent");
        return;
    }
    if (host->presented_) {
        ns::log("Attempt to present a view controller on one which is already presenting");
        return;
    }
    if (host->inTransition_) {
        ns::log("Attempt to present a view controller while a presentation or dismissal is in progress");
        return;
    }
    const auto window = host->view_ ? host->view_->window() : nullptr;
    if (!window) {
        ns::log("Attempt to present a view controller on one whose view is not in the window hierarchy");
        return;
    }
    // Links and flags are set before view() loads the presented view, so any present or dismiss
    // made meanwhile is refused.
    host->presented_ = controller;
    controller->presenting_ = host;
    host->inTransition_ = controller->inTransition_ = true;
    const bool covers = controller->coversPresenter();
    const ViewRef& presentedView = controller->view();
    // The frame comes from the presented controller's override, measured against the window of the
    // host's view, and the view is added straight to that window.
    presentedView->setFrame(controller->frameForPresentation(*window));
    window->addSubview(presentedView);
    if (covers) host->viewWillDisappear(animated);
    controller->viewWillAppear(animated);
    // finish holds host and controller strongly, so both live until the deferred call runs.
    auto finish = [host, controller, covers, animated, completion = std::move(completion)] {
        host->inTransition_ = controller->inTransition_ = false;
        controller->viewDidAppear(animated);
        if (covers) host->viewDidDisappear(animated);
        if (completion) completion();
        // Notification starts at the host and walks its children; the presented controller is not
        // told unless it is among them.
        host->notifyPresentationFinished();
    };
    if (animated) {
        ns::RunLoop::main().after(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    const auto host = presentationHost();
    // This controller's context presents something, so that is what goes.
    if (host->presented_) {
        host->dismissPresented(animated, std::move(completion));
        return;
    }
    // Otherwise this controller or an ancestor was presented, and its presenter dismisses it.
    for (auto vc = shared_from_this(); vc; vc = vc->parent())
        if (auto presenter = vc->presenting_.lock()) {
            presenter->dismissPresented(animated, std::move(completion));
            return;
        }
    if (completion) completion();
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    const ViewControllerRef controller = presented_;
    if (!controller) return;
    // Refused while either side is mid-transition; the completion is dropped without running.
    if (inTransition_ || controller->inTransition_) {
        ns::log("Attempt to dismiss a view controller while a presentation or dismissal is in progress");
        return;
    }
    // Whatever the presented controller presents goes first, at once.
    if (const auto above = controller->presentationHost(); above->presented_ && !above->inTransition_)
        above->dismissPresented(false, {});
    // self keeps the presenter alive until the deferred finish runs.
    const auto self = shared_from_this();
    inTransition_ = controller->inTransition_ = true;
    const bool covers = controller->coversPresenter();
    controller->viewWillDisappear(animated);
    if (covers) viewWillAppear(animated);
    auto finish = [self, controller, covers, animated, completion = std::move(completion)] {
        // The view leaves the window only at the end, so it stays visible through an animated
        // dismissal.
        if (controller->view_) controller->view_->removeFromSuperview();
        controller->viewDidDisappear(animated);
        if (covers) self->viewDidAppear(animated);
        // Links and flags are cleared before the completion runs, so the completion may present
        // again from this controller.
        self->presented_.reset();
        controller->presenting_.reset();
        self->inTransition_ = controller->inTransition_ = false;
        if (completion) completion();
        self->notifyPresentationFinished();
    };
    if (animated) {
        ns::RunLoop::main().after(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::notifyPresentationFinished() {
    presentationDidFinish();
    // Iterates a copy so a presentationDidFinish() that adds or removes children cannot invalidate
    // the loop.
    const auto children = children_;
    for (const auto& child : children) child->notifyPresentationFinished();
}

// Window ----------------------------------------------------------------------------------------------

namespace {
std::weak_ptr<Window>& keyWindowSlot() {
    // Weak, so the slot keeps no window alive; a released window reads as no key window.
    static std::weak_ptr<Window> slot;
    return slot;
}
}  // namespace

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    // Setting the same controller again sends no appearance calls.
    if (controller == rootViewController_) return;
    if (rootViewController_) {
        if (visible_) rootViewController_->viewWillDisappear(false);
        // isViewLoaded() is checked so that removing the old root does not load a view it never
        // made.
        if (rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
        if (visible_) rootViewController_->viewDidDisappear(false);
    }
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    const ViewRef& root = rootViewController_->view();
    // The new root's view is loaded even while the window is hidden, and sized to the window's
    // bounds.
    root->setFrame(bounds());
    addSubview(root);
    if (visible_) {
        rootViewController_->viewWillAppear(false);
        rootViewController_->viewDidAppear(false);
    }
}

void Window::makeKeyAndVisible() {
    // The key window moves to this one even when it is already visible.
    keyWindowSlot() = std::static_pointer_cast<Window>(weak_from_this().lock());
    setHidden(false);
    // A second call on a visible window sends no appearance calls.
    if (visible_) return;
    visible_ = true;
    if (rootViewController_) {
        rootViewController_->viewWillAppear(false);
        rootViewController_->viewDidAppear(false);
    }
}

bool Window::isKeyWindow() const {
    return keyWindowSlot().lock().get() == this;
}

std::shared_ptr<Window> Window::keyWindow() {
    return keyWindowSlot().lock();
}

void Window::resetKeyWindowForTesting() {
    keyWindowSlot().reset();
}

}  // namespace ui
