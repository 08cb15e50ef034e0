/*
 * Each method first checks that the target can take the touch. It then calls the control's action
 * or the bar's or table's delegate as a tap or keystroke would. It returns true only when it got
 * that far. The search methods set the bar's editing flag and the controller's active flag in a
 * fixed order around their delegate calls.
 */
#include "platform/ui/ControlDriver.hpp"

namespace ui {

bool ControlDriver::tapBarButtonItem(const BarButtonItem& item) {
    const auto view = item.view();
    // The item is reached through its view. An item without a view is not shown by a bar and fails
    // before hidden or enabled is read.
    if (!view || item.isHidden() || !item.isEnabled() || !view->receivesTouches()) return false;
    if (item.action()) item.action()();
    return true;
}

bool ControlDriver::tapButton(const Button& button) {
    if (!button.isEnabled() || !button.receivesTouches()) return false;
    if (button.action()) button.action()();
    return true;
}

bool ControlDriver::tapAlertAction(const AlertController& alert, const std::string& title) {
    for (const auto& action : alert.actions()) {
        if (action->title() != title) continue;
        const auto button = action->button();
        // Only the first action whose title matches is tried. If it cannot be tapped, the result
        // is false even when a later action has the same title.
        if (!button || !action->isEnabled() || !button->window()) return false;
        return tapButton(*button);
    }
    return false;
}

bool ControlDriver::beginSearchEditing(SearchController& search) {
    const auto& bar = search.searchBar();
    if (!bar->receivesTouches() || !bar->window()) return false;
    bar->editing_ = true;
    search.setActive(true);
    if (const auto delegate = bar->delegate()) delegate->searchBarTextDidBeginEditing(*bar);
    return true;
}

bool ControlDriver::typeSearchText(SearchController& search, const std::string& text) {
    const auto& bar = search.searchBar();
    if (!bar->receivesTouches() || !bar->window()) return false;
    bar->setText(text);
    if (const auto delegate = bar->delegate()) delegate->searchBarTextDidChange(*bar, text);
    return true;
}

bool ControlDriver::tapSearchCancel(SearchController& search) {
    const auto& bar = search.searchBar();
    if (!bar->receivesTouches() || !bar->window()) return false;
    // The text is cleared before the delegate hears the cancel, so its handler reads an empty bar.
    // Editing is switched off between the two delegate calls. The delegate is looked up again for
    // the second call.
    bar->setText(std::string());
    if (const auto delegate = bar->delegate()) delegate->searchBarCancelButtonClicked(*bar);
    bar->editing_ = false;
    if (const auto delegate = bar->delegate()) delegate->searchBarTextDidEndEditing(*bar);
    search.setActive(false);
    return true;
}

bool ControlDriver::selectRow(TableView& table, const IndexPath& indexPath) {
    if (!table.receivesTouches()) return false;
    // Checked against the table's own counts. With two sections, section 2, or a row equal to that
    // section's row count, returns false and the delegate is not called.
    if (indexPath.section < 0 || indexPath.section >= table.numberOfSections() || indexPath.row < 0 ||
        indexPath.row >= table.numberOfRowsInSection(indexPath.section))
        return false;
    if (const auto delegate = table.delegate()) delegate->didSelectRowAtIndexPath(table, indexPath);
    return true;
}

}  // namespace ui
