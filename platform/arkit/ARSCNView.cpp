#include "platform/arkit/ARSCNView.hpp"

#include "platform/foundation/Log.hpp"

namespace arkit {

// Hears the session for the view. The view owns it and lets go of it when it goes.
class ARSCNView::Follower : public ARSessionObserver {
  public:
    explicit Follower(ARSCNView* view) : view_(view) {}
    void session(const std::shared_ptr<ARSession>& session, const ARFrame& frame) override {
        if (!view_ || session != view_->session_) return;  // gone, or a session the view no longer shows
        if (view_->pointOfView_) view_->pointOfView_->setSimdTransform(frame.camera.transform);
        view_->setNeedsDisplay();
    }
    using ARSessionObserver::session;

    void forget() { view_ = nullptr; }

  private:
    ARSCNView* view_;
};

ARSCNView::ARSCNView() : ARSCNView(cg::Rect{}) {}

ARSCNView::ARSCNView(const cg::Rect& frame)
    : ui::View(frame), session_(std::make_shared<ARSession>()), follower_(std::make_shared<Follower>(this)),
      pointOfView_(scn::SCNNode::node()) {
    follow();
}

ARSCNView::~ARSCNView() { follower_->forget(); }

void ARSCNView::setSession(std::shared_ptr<ARSession> session) {
    if (!session) {
        ns::log("ARSCNView: a null session is refused");
        return;
    }
    session_ = std::move(session);
    follow();
}

void ARSCNView::follow() { session_->addObserver(follower_); }

}  // namespace arkit
