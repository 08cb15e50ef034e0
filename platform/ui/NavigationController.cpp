/*
 * Draws the navigation bar and builds its subviews for a navigation item, and keeps the navigation
 * controller's stack as its children, the last one on top. showItem rebuilds the bar from scratch
 * each time: it drops the views made for the previous item, adds the buttons, then a title view or
 * title label, then the search bar, and sets the bar's height to fit. A root controller given to
 * the constructor waits in rootChild_ until adoptRoot makes it a child; viewControllers,
 * topViewController, pushViewController and loadView each call adoptRoot first. showTop keeps only
 * the top child's view under the bar and then refreshes the bar, and push and pop send appearance
 * calls only while the controller's view is in a window.
 */
#include "platform/ui/NavigationController.hpp"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/SearchController.hpp"

namespace ui {

// Navigation bar -----------------------------------------------------------------------------------

void NavigationBar::setStandardAppearance(std::shared_ptr<NavigationBarAppearance> appearance) {
    // A null appearance is replaced by a fresh default one, so standard_ is never null and
    // drawRect always has a fallback.
    standard_ = appearance ? std::move(appearance) : std::make_shared<NavigationBarAppearance>();
    setNeedsDisplay();
}

void NavigationBar::setScrollEdgeAppearance(std::shared_ptr<NavigationBarAppearance> appearance) {
    // Null is kept here; drawRect then falls back to the standard appearance.
    scrollEdge_ = std::move(appearance);
    setNeedsDisplay();
}

void NavigationBar::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = UIGraphicsGetCurrentContext();
    // The bar sits at the top of the content, so the scroll-edge look applies when there is one.
    const auto& appearance = scrollEdge_ ? scrollEdge_ : standard_;
    // Without a current context or a background colour, nothing is filled.
    if (!context || !appearance || !appearance->backgroundColor) return;
    context->setFillColor(layerColor(*appearance->backgroundColor));
    cg::Path path;
    path.addRect(bounds());
    context->fillPath(path);
}

void NavigationBar::showItem(NavigationItem* item) {
    // Every view made for the previous item is removed and the references to it are dropped before
    // anything new is built.
    for (const auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    titleLabel_.reset();
    titleView_.reset();
    leftButton_.reset();
    rightButton_.reset();
    const double width = bounds().size.width;
    // The height starts at the status bar plus one row (47 + 44 = 91) and grows by 52 for a search
    // bar, to 143.
    double height = kStatusBarHeight + kBarHeight;
    const double rowY = kStatusBarHeight;
    if (item) {
        // The left button sits 8 points from the left edge; the right one ends 8 points from the
        // right edge, so a 60-point-wide button on a 390-point bar gets x = 390 - 8 - 60 = 322.
        auto addButton = [&](const BarButtonItemRef& barItem, bool left) {
            if (!barItem) return;
            auto button = std::make_shared<Button>();
            button->setTitle(barItem->displayText());
            button->setFont(barItem->style() == BarButtonItemStyle::done ? Font::boldSystemFontOfSize(17)
                                                                         : Font::systemFontOfSize(17));
            if (barItem->tintColor()) button->setTintColor(*barItem->tintColor());
            button->setEnabled(barItem->isEnabled());
            button->setHidden(barItem->isHidden());
            // The action holds the bar item weakly, so the button does not keep its item alive,
            // and a tap after the item is gone does nothing.
            std::weak_ptr<BarButtonItem> weakItem = barItem;
            button->setAction([weakItem] {
                const auto strong = weakItem.lock();
                if (strong && strong->action()) strong->action()();
            });
            const cg::Size size = button->intrinsicContentSize();
            button->setFrame(cg::Rect::make(left ? 8 : width - 8 - size.width, rowY, size.width, kBarHeight));
            addSubview(button);
            itemViews_.push_back(button);
            barItem->setView(button);
            (left ? leftButton_ : rightButton_) = button;
        };
        // Buttons go first because placeTitleView reads leftButton_ and rightButton_ to find the
        // room left for the title view.
        addButton(item->leftBarButtonItem(), true);
        addButton(item->rightBarButtonItem(), false);
        // A title view wins over the title text; with neither, no title is shown.
        if (const ViewRef& titleView = item->titleView()) {
            titleView_ = titleView;
            addSubview(titleView);
            itemViews_.push_back(titleView);
            placeTitleView();
        } else if (!item->title().empty()) {
            titleLabel_ = std::make_shared<Label>();
            titleLabel_->setText(item->title());
            titleLabel_->setFont(Font::boldSystemFontOfSize(17));
            titleLabel_->setTextAlignment(TextAlignment::center);
            titleLabel_->setFrame(cg::Rect::make(0, rowY, width, kBarHeight));
            titleLabel_->setUserInteractionEnabled(false);
            addSubview(titleLabel_);
            itemViews_.push_back(titleLabel_);
        }
        if (const auto& search = item->searchController()) {
            const auto& bar = search->searchBar();
            // The search bar starts at the current height (91), just under the button row.
            bar->setFrame(cg::Rect::make(0, height, width, kSearchBarHeight));
            addSubview(bar);
            itemViews_.push_back(bar);
            height += kSearchBarHeight;
        }
    }
    // Only the height changes; the bar keeps its origin and width.
    cg::Rect f = frame();
    f.size.height = height;
    setFrame(f);
    setNeedsDisplay();
}

void NavigationBar::placeTitleView() {
    if (!titleView_) return;
    // The room between the shown buttons, 8 points from each of them and from the bar's ends.
    constexpr double kGap = 8;
    const double width = bounds().size.width;
    double left = kGap, right = width - kGap;
    if (leftButton_ && !leftButton_->isHidden()) left = std::max(left, leftButton_->frame().maxX() + kGap);
    if (rightButton_ && !rightButton_->isHidden())
        right = std::min(right, rightButton_->frame().minX() - kGap);
    // With a 390-point bar, a left button ending at 68 and a right button starting at 322: left =
    // 76, right = 314, room = 238.
    const double room = std::max(0.0, right - left);
    const cg::Size fitting = titleView_->systemLayoutSizeFitting();
    // A fitting size that is infinite or NaN counts as 0.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const double w = std::clamp(finite(fitting.width), 0.0, room);
    const double h = std::clamp(finite(fitting.height), 0.0, kBarHeight);
    // Because w never exceeds room, the upper bound is never below left. Continuing the example, a
    // 100-wide view gets x = clamp(145, 76, 214) = 145, while a 300-wide one is cut to 238 and
    // gets x = 76.
    const double x = std::clamp((width - w) / 2, left, left + room - w);
    titleView_->setFrame(cg::Rect::make(x, kStatusBarHeight + (kBarHeight - h) / 2, w, h));
}

void NavigationBar::layoutIfNeeded() {
    // The title view is placed before the base pass runs, so that the pass sees its new frame.
    placeTitleView();
    View::layoutIfNeeded();
}

// Navigation controller -----------------------------------------------------------------------------

NavigationController::NavigationController(ViewControllerRef rootViewController)
    : rootChild_(std::move(rootViewController)) {}

std::shared_ptr<NavigationController> NavigationController::make(ViewControllerRef rootViewController) {
    auto nav = std::make_shared<NavigationController>(std::move(rootViewController));
    // Adopting at once makes the root a child before make returns.
    nav->adoptRoot();
    return nav;
}

void NavigationController::adoptRoot() const {
    if (!rootChild_) return;
    // shared_from_this needs the controller to be owned by a shared_ptr already, as make arranges;
    // the const cast lets the const readers adopt.
    auto self = std::const_pointer_cast<NavigationController>(
        std::static_pointer_cast<const NavigationController>(shared_from_this()));
    const ViewControllerRef root = std::move(rootChild_);
    // rootChild_ is emptied before addChild, so the adoption runs at most once; a root that
    // already has a parent is not added.
    rootChild_.reset();
    if (!root->parent()) self->addChild(root);
}

const std::vector<ViewControllerRef>& NavigationController::viewControllers() const {
    adoptRoot();
    return children();
}

void NavigationController::loadView() {
    adoptRoot();
    const ViewRef view = std::make_shared<View>(Screen::main().bounds());
    setView(view);
    // The bar starts one row tall (91 points); showItem later sets its real height.
    bar_->setFrame(cg::Rect::make(0, 0, view->bounds().size.width, NavigationBar::kStatusBarHeight + NavigationBar::kBarHeight));
    view->addSubview(bar_);
    showTop();
}

// Returns the last child, or null when the stack is empty.
ViewControllerRef NavigationController::topViewController() const {
    adoptRoot();
    return children().empty() ? nullptr : children().back();
}

void NavigationController::showTop() {
    const ViewRef& root = view();
    const auto top = topViewController();
    for (const auto& child : children())
        if (child->isViewLoaded() && child != top) child->view()->removeFromSuperview();
    if (top) {
        const ViewRef& childView = top->view();
        childView->setFrame(root->bounds());
        // Inserting at index 0 keeps the child's view below the bar.
        root->insertSubview(childView, 0);
    }
    updateNavigationBar();
}

void NavigationController::updateNavigationBar() {
    // Before the view is loaded there is no bar to update; loadView reaches it later through
    // showTop.
    if (!isViewLoaded()) return;
    const auto top = topViewController();
    bar_->showItem(top ? &top->navigationItem() : nullptr);
    // Brought forward again because the child views are inserted beneath it.
    view()->bringSubviewToFront(bar_);
}

void NavigationController::pushViewController(const ViewControllerRef& controller, bool animated) {
    adoptRoot();
    // Null controllers and controllers that already have a parent are refused, so pushing the same
    // controller twice does nothing the second time.
    if (!controller || controller->parent()) return;
    const auto previous = topViewController();
    const bool onScreen = isViewLoaded() && view()->window();
    // The calls run in this order: previous will disappear, the new one is added, the new one will
    // appear and did appear, then the previous did disappear.
    if (previous && onScreen) previous->viewWillDisappear(animated);
    addChild(controller);
    if (isViewLoaded()) {
        if (onScreen) controller->loadViewIfNeeded();
        showTop();
    }
    if (onScreen) {
        controller->viewWillAppear(animated);
        controller->viewDidAppear(animated);
        if (previous) previous->viewDidDisappear(animated);
    }
}

ViewControllerRef NavigationController::popViewController(bool animated) {
    // The root is never popped: with fewer than two children this returns null and changes
    // nothing.
    if (children().size() < 2) return nullptr;
    const auto top = topViewController();
    const bool onScreen = isViewLoaded() && view()->window();
    if (onScreen) top->viewWillDisappear(animated);
    // The popped view is taken out before the controller leaves the stack, because showTop only
    // looks at the current children.
    if (top->isViewLoaded()) top->view()->removeFromSuperview();
    top->removeFromParent();
    if (isViewLoaded()) showTop();
    if (onScreen) {
        const auto now = topViewController();
        now->viewWillAppear(animated);
        now->viewDidAppear(animated);
        top->viewDidDisappear(animated);
    }
    return top;
}

void NavigationController::viewWillAppear(bool animated) {
    // Appearance calls on the navigation controller are passed only to the top controller.
    if (auto top = topViewController()) top->viewWillAppear(animated);
}
void NavigationController::viewDidAppear(bool animated) {
    if (auto top = topViewController()) top->viewDidAppear(animated);
}
void NavigationController::viewWillDisappear(bool animated) {
    if (auto top = topViewController()) top->viewWillDisappear(animated);
}
void NavigationController::viewDidDisappear(bool animated) {
    if (auto top = topViewController()) top->viewDidDisappear(animated);
}

}  // namespace ui
