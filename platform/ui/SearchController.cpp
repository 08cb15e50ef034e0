/*
 * Implements the search feature. SearchBar draws a rounded field showing its text or placeholder,
 * with an optional Cancel label, and passes each set text to its controller.
 * NavigationItem::setSearchController ties a search to the item's owner as its presentation
 * context and detaches any search it replaces. When activated, SearchController presents itself
 * from that context, places the results view below the navigation bar, and on each text change
 * hides the results for empty text and calls the weakly held updater. The bar's weak back-pointer
 * is filled lazily by searchBar(), which is why make, loadView and setActive call it first.
 */
#include "platform/ui/SearchController.hpp"

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/NavigationController.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/Window.hpp"

namespace ui {

namespace {

// Builds a closed rounded rectangle. It starts on the minY edge just past the first corner, then
// adds four quarter arcs, each centred radius points inside a corner: maxX-minY, then maxX-maxY,
// then minX-maxY, then minX-minY.
cg::Path roundedRect(const cg::Rect& r, double radius) {
    cg::Path path;
    const double pi = 3.14159265358979323846;
    path.moveTo({r.minX() + radius, r.minY()});
    path.addArc({r.maxX() - radius, r.minY() + radius}, radius, -pi / 2, 0, true);
    path.addArc({r.maxX() - radius, r.maxY() - radius}, radius, 0, pi / 2, true);
    path.addArc({r.minX() + radius, r.maxY() - radius}, radius, pi / 2, pi, true);
    path.addArc({r.minX() + radius, r.minY() + radius}, radius, pi, 3 * pi / 2, true);
    path.close();
    return path;
}

}  // namespace

// Search bar -----------------------------------------------------------------------------------------

void SearchBar::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    setNeedsDisplay();
}

void SearchBar::setText(std::optional<std::string> text) {
    text_ = std::move(text);
    setNeedsDisplay();
    // Every set text reaches the controller, but textDidChange ignores it while the search is
    // inactive, so text set before activation is only stored.
    if (const auto controller = controller_.lock()) controller->textDidChange();
}

void SearchBar::setShowsCancelButton(bool shows) {
    showsCancelButton_ = shows;
    setNeedsDisplay();
}

void SearchBar::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const cg::Rect b = bounds();
    const auto measurer = TextMeasurer::defaultMeasurer();
    const Font font = Font::systemFontOfSize(17);
    // The field is inset 8 points on each side (16 in total). A Cancel label takes its width plus
    // 12 more, e.g. bounds 375 wide and a label 56 wide leave 375 - 16 - 68 = 291.
    double fieldWidth = b.size.width - 16;
    if (showsCancelButton_) {
        const cg::Size cancel = measurer->sizeOfText("Cancel", font.fontName(), font.pointSize());
        fieldWidth -= cancel.width + 12;
        context->setFillColor(layerColor(Color::fromRGBA(0, 122.0 / 255, 1)));
        // The label sits 8 points in from maxX and is centred vertically on midY.
        context->showText("Cancel", {b.maxX() - 8 - cancel.width, b.midY() - cancel.height / 2}, font.fontName(),
                          font.pointSize());
    }
    // The field is 36 points tall, centred on midY. The width is clamped at 0, so a bar too narrow
    // for the Cancel label never gets a negative width.
    const cg::Rect field = cg::Rect::make(b.minX() + 8, b.midY() - 18, std::max(0.0, fieldWidth), 36);
    context->setFillColor(layerColor(Color::fromWhite(0.46, 0.24)));
    context->fillPath(roundedRect(field, 10));
    // Absent or empty text falls back to the placeholder, and an empty placeholder leaves only the
    // field drawn.
    const bool typed = text_ && !text_->empty();
    const std::string shown = typed ? *text_ : placeholder_;
    if (shown.empty()) return;
    const cg::Size size = measurer->sizeOfText(shown, font.fontName(), font.pointSize());
    // Typed text is white and the placeholder is light grey, so the two can be told apart.
    context->setFillColor(layerColor(typed ? Color::white() : Color::fromWhite(0.75)));
    context->showText(shown, {field.minX() + 12, field.midY() - size.height / 2}, font.fontName(), font.pointSize());
}

// Navigation item's search --------------------------------------------------------------------------

void NavigationItem::setSearchController(std::shared_ptr<SearchController> controller) {
    // Replacing a different search detaches the old one: its bar leaves the view tree and its
    // context is cleared, so it can no longer present from this owner. Setting the same controller
    // again skips this step.
    if (searchController_ && searchController_ != controller) {
        searchController_->searchBar()->removeFromSuperview();
        searchController_->context_.reset();
    }
    searchController_ = std::move(controller);
    if (searchController_) searchController_->context_ = owner_;
    changed();
}

// Search controller ----------------------------------------------------------------------------------

SearchController::SearchController(ViewControllerRef searchResultsController)
    : resultsController_(std::move(searchResultsController)) {
    setModalPresentationStyle(ModalPresentationStyle::custom);
}

std::shared_ptr<SearchController> SearchController::make(ViewControllerRef searchResultsController) {
    auto made = std::make_shared<SearchController>(std::move(searchResultsController));
    // The constructor cannot use weak_from_this because no shared_ptr owns the object yet, so the
    // bar's back-pointer is set here, once it is owned.
    made->searchBar();
    return made;
}

const std::shared_ptr<SearchBar>& SearchController::searchBar() const {
    // While nothing owns this object the lock yields null and the pointer stays expired, so every
    // later call tries again.
    if (searchBar_->controller_.expired())
        searchBar_->controller_ = std::const_pointer_cast<SearchController>(
            std::static_pointer_cast<const SearchController>(weak_from_this().lock()));
    return searchBar_;
}

void SearchController::setObscuresBackgroundDuringPresentation(bool obscures) {
    obscuresBackground_ = obscures;
    // Before the view loads, only the flag is stored; loadView applies it.
    if (isViewLoaded()) view()->setBackgroundColor(obscures ? std::optional(Color::black().withAlpha(0.3)) : std::nullopt);
}

void SearchController::loadView() {
    searchBar();
    const ViewRef root = std::make_shared<View>(Screen::main().bounds());
    if (obscuresBackground_) root->setBackgroundColor(Color::black().withAlpha(0.3));
    setView(root);
    if (resultsController_) {
        // The parent check keeps a repeated loadView from adding the results controller as a child
        // twice.
        if (resultsController_->parent().get() != this) addChild(resultsController_);
        root->addSubview(resultsController_->view());
    }
}

cg::Rect SearchController::frameForPresentation(const View& window) const {
    const auto context = context_.lock();
    // Without a live context whose view is loaded, the search covers the whole window. Otherwise
    // it covers exactly the context's view, converted into window coordinates.
    if (!context || !context->isViewLoaded()) return window.bounds();
    const ViewRef& contextView = context->view();
    return contextView->convertRectToView(contextView->bounds(), &window);
}

void SearchController::setActive(bool active) {
    // Links the bar first so that its text changes reach textDidChange.
    searchBar();
    if (active == active_) return;
    if (active) {
        const auto context = context_.lock();
        if (!context || !context->canPresent()) {
            if (context) context->present(shared_from_this(), true);  // refused: logs why
            return;
        }
        active_ = true;
        context->present(shared_from_this(), true);
        // The results sit below the bar that shows the search.
        if (resultsController_) {
            // With a navigation controller the results start below its bar. E.g. a bar ending at y
            // = 96 in a view 812 high gives results 716 high. Without one they start at 0, and the
            // height is clamped at 0.
            double top = 0;
            if (const auto nav = context->navigationController())
                top = nav->navigationBar()->frame().maxY();
            const cg::Rect b = view()->bounds();
            resultsController_->view()->setFrame(cg::Rect::make(0, top, b.size.width, std::max(0.0, b.size.height - top)));
        }
        // Applies the text already present: it hides or shows the results and calls the updater
        // once.
        textDidChange();
    } else {
        // active_ is cleared in viewWillDisappear, not here.
        dismiss(true);
    }
}

void SearchController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Any disappearance, through setActive(false) or another dismissal, marks the search inactive.
    active_ = false;
}

void SearchController::textDidChange() {
    // Changes made while inactive are dropped; setActive replays the current text when the search
    // is activated.
    if (!active_) return;
    const bool empty = !searchBar_->text() || searchBar_->text()->empty();
    if (resultsController_) resultsController_->view()->setHidden(empty);
    // A released updater is simply skipped.
    if (const auto updater = updater_.lock()) updater->updateSearchResultsForSearchController(*this);
}

}  // namespace ui
