#pragma once
// Drives controls as a finger would: bar button items, buttons, alert actions, the search bar and table
// rows. Like GestureDriver, a driver does nothing when its view cannot take the touch: the view (or an
// ancestor) is hidden, nearly transparent or takes no touches; a disabled control or item does nothing
// either. Main thread only.
#include <memory>
#include <string>

#include "platform/ui/AlertController.hpp"
#include "platform/ui/BarButtonItem.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/SearchController.hpp"
#include "platform/ui/TableViewController.hpp"

namespace ui {

class ControlDriver {
  public:
    // Runs the item's action; the item must be shown by a bar (it has a view).
    static bool tapBarButtonItem(const BarButtonItem& item);
    // Runs the button's action.
    static bool tapButton(const Button& button);
    // Taps the button of the action with that title on an alert on screen: the alert closes (animated),
    // then the handler runs. False when no such action can be tapped.
    static bool tapAlertAction(const AlertController& alert, const std::string& title);

    // Puts the finger in the search bar: the search becomes active, then the delegate hears that editing
    // began.
    static bool beginSearchEditing(SearchController& search);
    // Types the whole text (replacing the bar's): the search updates, then the delegate hears the change.
    static bool typeSearchText(SearchController& search, const std::string& text);
    // The bar's cancel button: the text is cleared, the delegate hears the click, editing ends and the
    // search is dismissed.
    static bool tapSearchCancel(SearchController& search);

    // Picks a row: the delegate hears the index path.
    static bool selectRow(TableView& table, const IndexPath& indexPath);
};

}  // namespace ui
