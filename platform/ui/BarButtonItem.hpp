#pragma once
// A button of a navigation bar: a system item (drawn as its symbol) or a title, plain or done (bold).
// The action is a closure; the bar that shows the item makes a button view for it. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.hpp"

namespace ui {

class View;

enum class BarButtonSystemItem { close, done, cancel, add, search };
enum class BarButtonItemStyle { plain, done };

class BarButtonItem {
  public:
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, std::function<void()> action) {
        auto made = std::make_shared<BarButtonItem>();
        made->systemItem_ = item;
        made->style_ = item == BarButtonSystemItem::done ? BarButtonItemStyle::done : BarButtonItemStyle::plain;
        made->action_ = std::move(action);
        return made;
    }
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                                    std::function<void()> action) {
        auto made = std::make_shared<BarButtonItem>();
        made->title_ = std::move(title);
        made->style_ = style;
        made->action_ = std::move(action);
        return made;
    }

    const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style) { style_ = style; }
    const std::function<void()>& action() const { return action_; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // What the bar draws: the title, or the system item's symbol or word.
    std::string displayText() const {
        if (!systemItem_) return title_;
        switch (*systemItem_) {
            case BarButtonSystemItem::close:
                return "\u2715";
            case BarButtonSystemItem::done:
                return "Done";
            case BarButtonSystemItem::cancel:
                return "Cancel";
            case BarButtonSystemItem::add:
                return "+";
            case BarButtonSystemItem::search:
                return "\u2315";
        }
        return title_;
    }

    // The button view a bar shows for the item, or null while no bar shows it.
    std::shared_ptr<View> view() const { return view_.lock(); }
    void setView(const std::shared_ptr<View>& view) { view_ = view; }

  private:
    std::optional<BarButtonSystemItem> systemItem_;
    std::string title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::plain;
    std::function<void()> action_;
    std::optional<Color> tintColor_;
    bool hidden_ = false;
    bool enabled_ = true;
    std::weak_ptr<View> view_;
};

using BarButtonItemRef = std::shared_ptr<BarButtonItem>;

}  // namespace ui
