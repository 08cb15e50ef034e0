#pragma once
// The base of the AR screens: alerts and the progress overlay. The three operations may be called from
// any thread; each returns at once and does its work on the main queue, in the order asked, holding the
// screen until then.
//
// An alert is presented from the screen when the screen is free (in a window, presenting nothing, in no
// transition); otherwise it waits, in order, and is presented as soon as the screen is free again. An
// alert with the same title and message as one showing from the screen or waiting is dropped, so a fault
// reported again and again gives one alert.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertController.hpp"
#include "platform/ui/ViewController.hpp"

namespace wyvo {

class BaseViewController : public ui::ViewController {
  public:
    using ui::ViewController::ViewController;

    // A new list holding one "OK" action in the default style, with no handler.
    static std::vector<ui::AlertActionRef> okActions();

    virtual void showAlert(std::string alertTitle, std::optional<std::string> alertMessage,
                           std::vector<ui::AlertActionRef> actions = okActions());
    // Switches touches off on the screen's view (and its navigation controller's) and shows the overlay
    // with the text, letting touches through the overlay itself.
    virtual void showProgressHud(std::optional<std::string> withText);
    // Removes blur views from the screen's view, switches touches on again and dismisses the overlay.
    virtual void dismissProgressHud();

    // The alerts waiting for the screen to be free.
    std::size_t waitingAlertCount() const { return waiting_.size(); }
    // The alert showing from the screen, or null.
    std::shared_ptr<ui::AlertController> shownAlert() const;

    void viewDidAppear(bool animated) override;

  protected:
    void presentationDidFinish() override;

  private:
    void enqueue(std::shared_ptr<ui::AlertController> alert);
    void presentWaitingAlert();
    std::deque<std::shared_ptr<ui::AlertController>> waiting_;
    std::weak_ptr<ui::AlertController> shown_;
};

}  // namespace wyvo
