#pragma once
// An alert: a title, a message and buttons for its actions, drawn as a box centred on a dimmed window.
// Presenting it never gives the presenter appearance calls. Tapping an action's button (ControlDriver)
// closes the alert and then runs the action's handler. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace ui {

enum class AlertActionStyle { defaultStyle, cancel, destructive };
enum class AlertControllerStyle { alert, actionSheet };

class AlertAction {
  public:
    using Handler = std::function<void(AlertAction&)>;
    AlertAction(std::string title, AlertActionStyle style, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::string& title() const { return title_; }
    AlertActionStyle style() const { return style_; }
    const Handler& handler() const { return handler_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The button an alert on screen shows for the action, or null.
    std::shared_ptr<Button> button() const { return button_.lock(); }

  private:
    friend class AlertController;
    std::string title_;
    AlertActionStyle style_;
    Handler handler_;
    bool enabled_ = true;
    std::weak_ptr<Button> button_;
};

using AlertActionRef = std::shared_ptr<AlertAction>;

class AlertController : public ViewController {
  public:
    static constexpr double kBoxWidth = 270;

    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle preferredStyle);
    static std::shared_ptr<AlertController> make(std::optional<std::string> title,
                                                 std::optional<std::string> message,
                                                 AlertControllerStyle preferredStyle = AlertControllerStyle::alert) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
    }

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }
    AlertControllerStyle preferredStyle() const { return preferredStyle_; }
    const std::vector<AlertActionRef>& actions() const { return actions_; }
    void addAction(AlertActionRef action);
    // Whether assistive technologies treat the alert as taking user interaction (true by default).
    bool accessibilityRespondsToUserInteraction() const { return accessibilityRespondsToUserInteraction_; }
    void setAccessibilityRespondsToUserInteraction(bool responds) { accessibilityRespondsToUserInteraction_ = responds; }

    // The centred box (once the view is loaded).
    const ViewRef& box() const { return box_; }

    void loadView() override;

  protected:
    bool coversPresenter() const override { return false; }

  private:
    friend class ControlDriver;
    void layoutBox();
    std::optional<std::string> title_;
    std::optional<std::string> message_;
    AlertControllerStyle preferredStyle_;
    std::vector<AlertActionRef> actions_;
    bool accessibilityRespondsToUserInteraction_ = true;
    ViewRef box_;
};

using AlertControllerRef = std::shared_ptr<AlertController>;

}  // namespace ui
