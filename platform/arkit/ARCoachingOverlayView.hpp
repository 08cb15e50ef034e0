#pragma once
// A cover over the AR view that asks the user to move the device while tracking finds its footing.
// Inactive it is hidden (it neither draws nor takes touches); active it draws a translucent cover with
// one line of text over the whole of its bounds. Main thread only.
#include <memory>
#include <string>

#include "platform/arkit/ARSession.hpp"
#include "platform/ui/View.hpp"

namespace arkit {

class ARCoachingOverlayView : public ui::View {
  public:
    // The line the active overlay shows.
    static constexpr const char* kMessage = "Move the device slowly to find your surroundings";

    ARCoachingOverlayView();
    explicit ARCoachingOverlayView(const cg::Rect& frame);

    const std::shared_ptr<ARSession>& session() const { return session_; }
    void setSession(std::shared_ptr<ARSession> session) { session_ = std::move(session); }

    // Whether the overlay may switch itself on when tracking is lost (true by default); recorded only.
    bool activatesAutomatically() const { return activatesAutomatically_; }
    void setActivatesAutomatically(bool automatic) { activatesAutomatically_ = automatic; }

    bool isActive() const { return active_; }
    // Shows or hides the overlay; `animated` is recorded as the last change's.
    void setActive(bool active, bool animated);
    bool lastChangeAnimated() const { return lastChangeAnimated_; }

    void drawRect(const cg::Rect& rect) override;

  private:
    std::shared_ptr<ARSession> session_;
    bool activatesAutomatically_ = true;
    bool active_ = false;
    bool lastChangeAnimated_ = false;
};

}  // namespace arkit
