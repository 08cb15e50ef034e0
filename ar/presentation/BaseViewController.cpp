/*
 * Shows alerts and the progress overlay for a screen, always doing the UI work on the main queue.
 * Each public call captures a strong pointer to the screen and posts a block, so the work runs
 * later, in the order asked. Alerts go through a queue: enqueue drops duplicates and appends, and
 * presentWaitingAlert presents the front alert only when the screen can present. A waiting alert
 * is retried when the screen appears and when a presentation finishes. The showing alert is held
 * only weakly in shown_.
 */
#include "ar/presentation/BaseViewController.hpp"

#include <algorithm>

#include "ar/common/Alert.hpp"
#include "ar/presentation/ViewBlur.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/NavigationController.hpp"
#include "services/progress/ProgressOverlay.hpp"

namespace wyvo {

std::vector<ui::AlertActionRef> BaseViewController::okActions() {
    return {ui::AlertAction::make(Alert::okButton, ui::AlertActionStyle::defaultStyle)};
}

void BaseViewController::showAlert(std::string alertTitle, std::optional<std::string> alertMessage,
                                   std::vector<ui::AlertActionRef> actions) {
    // shared_from_this requires the screen to be owned by a shared_ptr; the captured pointer keeps
    // it alive until the block has run.
    auto self = std::static_pointer_cast<BaseViewController>(shared_from_this());
    ns::MainQueue::async([self, title = std::move(alertTitle), message = std::move(alertMessage),
                          actions = std::move(actions)] {
        auto alert = ui::AlertController::make(title, message.value_or(""), ui::AlertControllerStyle::alert);
        for (const auto& action : actions) alert->addAction(action);
        alert->setAccessibilityRespondsToUserInteraction(false);
        self->enqueue(std::move(alert));
    });
}

void BaseViewController::showProgressHud(std::optional<std::string> withText) {
    auto self = std::static_pointer_cast<BaseViewController>(shared_from_this());
    ns::MainQueue::async([self, text = std::move(withText)] {
        self->view()->setUserInteractionEnabled(false);
        if (const auto nav = self->navigationController()) nav->view()->setUserInteractionEnabled(false);
        ProgressOverlay::show(text, true);
    });
}

void BaseViewController::dismissProgressHud() {
    auto self = std::static_pointer_cast<BaseViewController>(shared_from_this());
    ns::MainQueue::async([self] {
        // Blur views are removed only when the overlay is dismissed, not when it is shown.
        removeBlur(*self->view());
        self->view()->setUserInteractionEnabled(true);
        if (const auto nav = self->navigationController()) nav->view()->setUserInteractionEnabled(true);
        ProgressOverlay::dismiss();
    });
}

std::shared_ptr<ui::AlertController> BaseViewController::shownAlert() const {
    auto alert = shown_.lock();
    // An alert that is still alive but no longer presented counts as none, so it no longer blocks
    // an alert with the same text.
    return alert && alert->presentingViewController() ? alert : nullptr;
}

void BaseViewController::enqueue(std::shared_ptr<ui::AlertController> alert) {
    // Duplicates are judged by title and message only; actions are not compared.
    auto same = [&alert](const std::shared_ptr<ui::AlertController>& other) {
        return other && other->title() == alert->title() && other->message() == alert->message();
    };
    // An alert matching the showing one or any waiting one is dropped here and never presented.
    if (same(shownAlert()) || std::any_of(waiting_.begin(), waiting_.end(), same)) return;
    waiting_.push_back(std::move(alert));
    presentWaitingAlert();
}

void BaseViewController::presentWaitingAlert() {
    // When canPresent reports false, the alert stays at the front and waits for the next retry.
    if (waiting_.empty() || !canPresent()) return;
    auto alert = std::move(waiting_.front());
    waiting_.pop_front();
    // A weak pointer, so a dismissed alert is not kept alive by the screen.
    shown_ = alert;
    present(alert, true);
}

void BaseViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The screen may not have been able to present before it appeared; this is the first retry
    // point.
    presentWaitingAlert();
}

void BaseViewController::presentationDidFinish() {
    // Called when a presentation ends; presents the next waiting alert, one at a time.
    presentWaitingAlert();
}

}  // namespace wyvo
