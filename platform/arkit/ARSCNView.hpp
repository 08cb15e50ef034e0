#pragma once
// A view that shows an AR session's world: a scene graph seen from a camera node that follows the
// session's camera. The view's session is its own; each frame moves `pointOfView` to the frame's camera
// before the session's delegate hears of the frame.
//
// `pointOfView` is a camera node outside the scene's tree (not among the root's children). Main thread
// only; views are made with std::make_shared.
//
// Drawing (for pictures of the screen; there is no 3-D engine): a plain backdrop (no camera picture),
// then the scene seen through a pinhole camera at `pointOfView`, looking down its -z with y up, a
// vertical field of view of 60 degrees, the centre of projection at the view's centre and a near plane
// 0.05 m in front of it. Every node with geometry that is neither hidden nor under a hidden node is
// drawn, its billboard constraints applied (all axes: it takes the camera's orientation; y only: it
// turns about its vertical axis to face the camera): planes and boxes as projected quads cut at the near
// plane (a box less than 1 mm high as its top face only), filled with the first material's colour or
// its picture (mapped through three projected corners; in perspective on the part in front when the
// near plane cuts the face); spheres as discs; text as its string, upright, scaled with its distance.
// Faces turned away from the camera are skipped unless their material is double-sided. What is nearer
// the camera hides what is behind it, pixel by pixel, as with a depth buffer: faces are painted by
// rendering order, then farthest first, and that order decides only where surfaces lie at one depth or
// show through one another (edges, translucent colours).
#include <memory>
#include <optional>

#include "platform/arkit/ARSession.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNScene.hpp"
#include "platform/ui/View.hpp"

namespace arkit {

namespace drawing {
class DepthCanvas;
}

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

    // Drawing.
    static constexpr double kFieldOfView = 60;  // vertical, degrees
    static constexpr double kNearPlane = 0.05;  // metres in front of the camera
    // The colour behind the scene.
    static ca::Color backdropColor() { return ca::Color::make(0.32, 0.34, 0.36, 1); }
    // Where a point of the world (scene root space) lands in the view's bounds; nothing when it lies
    // less than the near plane in front of the camera or there is no point of view.
    std::optional<cg::Point> projectPoint(const scn::SCNVector3& point) const;
    void drawRect(const cg::Rect& rect) override;
    // The view (without its subviews) drawn at one pixel per point.
    cg::Image snapshot();

  private:
    class Follower;
    void follow();

    std::shared_ptr<ARSession> session_;
    std::shared_ptr<Follower> follower_;  // moves the point of view; the session holds it weakly
    std::weak_ptr<ARSCNViewDelegate> delegate_;
    std::shared_ptr<scn::SCNScene> scene_ = scn::SCNScene::scene();
    std::shared_ptr<scn::SCNNode> pointOfView_;
    int preferredFramesPerSecond_ = 60;
    std::shared_ptr<drawing::DepthCanvas> canvas_;  // the pixels drawing works in, kept between frames
};

}  // namespace arkit
