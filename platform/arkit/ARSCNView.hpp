#pragma once
// A view that shows an AR session's world: a scene graph seen from a camera node that follows the
// session's camera. The view's session is its own; each frame moves `pointOfView` to the frame's camera
// before the session's delegate hears of the frame.
//
// `pointOfView` is a camera node outside the scene's tree (not among the root's children). Main thread
// only; views are made with std::make_shared.
#include <memory>

#include "platform/arkit/ARSession.hpp"
#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNScene.hpp"
#include "platform/ui/View.hpp"

namespace arkit {

// What the AR view tells its delegate. Nothing yet: the screens only set themselves as it.
class ARSCNViewDelegate {
  public:
    virtual ~ARSCNViewDelegate() = default;
};

class ARSCNView : public ui::View {
  public:
    ARSCNView();
    explicit ARSCNView(const cg::Rect& frame);
    ~ARSCNView() override;

    const std::shared_ptr<ARSession>& session() const { return session_; }
    // Shows another session (null is refused with a log line).
    void setSession(std::shared_ptr<ARSession> session);

    std::shared_ptr<ARSCNViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ARSCNViewDelegate>& delegate) { delegate_ = delegate; }

    // The scene shown; a new, empty one at first. Null shows nothing.
    const std::shared_ptr<scn::SCNScene>& scene() const { return scene_; }
    void setScene(std::shared_ptr<scn::SCNScene> scene) { scene_ = std::move(scene); }

    // The node the scene is seen from; null shows nothing.
    const std::shared_ptr<scn::SCNNode>& pointOfView() const { return pointOfView_; }
    void setPointOfView(std::shared_ptr<scn::SCNNode> node) { pointOfView_ = std::move(node); }

    // How often the view wants to be drawn (60 by default); recorded only.
    int preferredFramesPerSecond() const { return preferredFramesPerSecond_; }
    void setPreferredFramesPerSecond(int fps) { preferredFramesPerSecond_ = fps; }

  private:
    class Follower;
    void follow();

    std::shared_ptr<ARSession> session_;
    std::shared_ptr<Follower> follower_;  // moves the point of view; the session holds it weakly
    std::weak_ptr<ARSCNViewDelegate> delegate_;
    std::shared_ptr<scn::SCNScene> scene_ = scn::SCNScene::scene();
    std::shared_ptr<scn::SCNNode> pointOfView_;
    int preferredFramesPerSecond_ = 60;
};

}  // namespace arkit
