#pragma once
// A marker for anything with a position on a floor map that can move: a dot with a white halo, a
// pulsing ring and a confidence circle, or instead a picture or any view of the host. It only draws and
// animates itself; the canvas places and moves it, the controller snaps and reroutes it.
//
// Look-affecting setters called while the object is on screen set shouldRedraw; a repeating redraw
// timer (interval: pulse duration + delay between pulses) rebuilds the layers at its next tick. The
// timer holds the object weakly and stops when the object leaves its superview or dies; an interval that
// is not above 0 schedules none, +infinity one that never fires.
//
// The layers, centred in the view, bottom first: the pulse ring and the confidence circle (both
// `confidenceRadius` across: the value is the circle's diameter), the white halo (w + w/10) and the dot
// (w − 6), w the view's width. A picture (image view) or else a custom view is shown instead of the halo
// and the dot. Main thread only, except that the dot's breathing animation is built on the global queue
// (from values copied on the main thread) and attached on the main queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "map-engine/rendering/WyvoItemView.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Animation.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Layer.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/ImageView.hpp"

namespace wyvo {

class WyvoMovingObject : public WyvoItemView {
  public:
    // Called with the object and its new superview (null when leaving) whenever it is about to move.
    using SuperviewAnimationBlock =
        std::function<void(WyvoMovingObject& object, const std::shared_ptr<ui::View>& newSuperview)>;

    // A 22 × 22 view (width and height still read 0), anchor in the middle, interactive, neither turning
    // nor scaling with the map, popping in when it is added.
    WyvoMovingObject();
    ~WyvoMovingObject() override;

    // Stored only ---------------------------------------------------------------------------------------
    std::int64_t id() const { return id_; }
    void setId(std::int64_t id) { id_ = id; }
    std::int64_t mapId() const { return mapId_; }
    void setMapId(std::int64_t mapId) { mapId_ = mapId; }
    // Position in map pixels.
    cg::Point position() const { return position_; }
    virtual void setPosition(cg::Point position) { position_ = position; }
    // Map pixels per second of a move that follows the speed.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    const std::string& layerName() const { return layerName_; }
    void setLayerName(std::string name) { layerName_ = std::move(name); }
    bool snapToGrid() const { return snapToGrid_; }
    void setSnapToGrid(bool on) { snapToGrid_ = on; }
    bool snapToWaypoint() const { return snapToWaypoint_; }
    void setSnapToWaypoint(bool on) { snapToWaypoint_ = on; }
    bool shouldSnapToWayfindingPath() const { return shouldSnapToWayfindingPath_; }
    void setShouldSnapToWayfindingPath(bool on) { shouldSnapToWayfindingPath_ = on; }
    float snapToWayfindingPathThreshold() const { return snapToWayfindingPathThreshold_; }
    void setSnapToWayfindingPathThreshold(float t) { snapToWayfindingPathThreshold_ = t; }
    // Shown at the next rebuild when set on an object already on screen.
    const std::shared_ptr<ui::View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<ui::View> view) { customView_ = std::move(view); }
    // The pending step of the current move (the canvas's).
    const std::shared_ptr<ns::Timer>& animateTimer() const { return animateTimer_; }
    void setAnimateTimer(std::shared_ptr<ns::Timer> timer) { animateTimer_ = std::move(timer); }
    bool shouldRedraw() const { return shouldRedraw_; }
    void setShouldRedraw(bool on) { shouldRedraw_ = on; }
    // The container that holds the object on the map; held weakly (the container holds the object).
    std::shared_ptr<ui::View> parentView() const { return parentView_.lock(); }
    void setParentView(const std::shared_ptr<ui::View>& view) { parentView_ = view; }
    const SuperviewAnimationBlock& willMoveToSuperviewAnimationBlock() const { return superviewBlock_; }
    void setWillMoveToSuperviewAnimationBlock(SuperviewAnimationBlock block) { superviewBlock_ = std::move(block); }

    // Stored, flagging a redraw while on screen ----------------------------------------------------------
    const std::shared_ptr<const cg::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const cg::Image> image);
    const ui::Color& pulseColor() const { return pulseColor_; }
    void setPulseColor(const ui::Color& color);
    const ui::Color& confidenceColor() const { return confidenceColor_; }
    void setConfidenceColor(const ui::Color& color);
    float confidenceAlpha() const { return confidenceAlpha_; }
    void setConfidenceAlpha(float alpha);
    float startAlpha() const { return startAlpha_; }
    void setStartAlpha(float alpha);
    float endAlpha() const { return endAlpha_; }
    void setEndAlpha(float alpha);
    double delayBetweenPulseCycles() const { return delayBetweenPulseCycles_; }
    // +infinity: no pulsing at all.
    void setDelayBetweenPulseCycles(double seconds);
    double pulseAnimationDuration() const { return pulseAnimationDuration_; }
    void setPulseAnimationDuration(double seconds);

    // With immediate effects ------------------------------------------------------------------------------
    const ui::Color& color() const { return color_; }
    // Also the image view's tint and, without picture or custom view, the built dot's colour at once.
    void setColor(const ui::Color& color);
    float width() const { return width_; }
    float height() const { return height_; }
    // Resize the view's frame (origin and the other side kept).
    void setWidth(float width);
    void setHeight(float height);
    float confidenceRadius() const { return confidenceRadius_; }
    // The same value again does nothing; otherwise the built ring and circle take the size at once.
    void setConfidenceRadius(float value);
    float orientation() const { return orientation_; }
    // Turns the view to the heading (degrees) over 0.5 s, linearly.
    void setOrientation(float degrees);
    const cg::AffineTransform& userLocationTransform() const { return userLocationTransform_; }
    // Applied to the picture, else the custom view, else the dot and the halo (built when needed).
    void setUserLocationTransform(const cg::AffineTransform& transform);

    // Route snapping on (grid and waypoint snapping off) within `threshold` map pixels; 0 or less: 30.
    void snapToWayfindingPathWithThreshold(float threshold);

    // Rebuilds the layers when entering a superview, then runs the animation block (also when leaving;
    // leaving stops the redraw timer).
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    // Drops and rebuilds every layer from the current settings and restarts the redraw timer.
    void rebuildLayers();
    // A redraw tick: rebuilds when shouldRedraw is set, clearing it.
    void updateAnimation(ns::Timer& timer);
    // The appearing animation ("popIn": a bounce of "transform.scale" over 0.3 s).
    void popIn();

    // The built parts (null until built), for inspection.
    const ca::LayerRef& pulseLayer() const { return pulseLayer_; }
    const ca::LayerRef& confidenceLayer() const { return confidenceLayer_; }
    const ca::ShapeLayerRef& whiteDotLayer() const { return whiteDotLayer_; }
    const ca::LayerRef& dotLayer() const { return dotLayer_; }
    const ui::ImageViewRef& imageView() const { return imageView_; }
    const std::shared_ptr<ca::AnimationGroup>& pulseAnimationGroup() const { return pulseAnimationGroup_; }
    const std::shared_ptr<ns::Timer>& animationTimer() const { return animationTimer_; }

  protected:
    // Sets shouldRedraw when the object has a superview.
    void flagRedraw();

  private:
    const ca::LayerRef& buildPulseLayer();
    const ca::LayerRef& buildConfidenceLayer();
    const ca::ShapeLayerRef& buildWhiteDotLayer();
    const ca::LayerRef& buildDotLayer();
    const ui::ImageViewRef& buildImageView();
    void startRedrawTimer();
    void stopRedrawTimer();

    std::int64_t id_ = 0;
    std::int64_t mapId_ = 0;
    std::shared_ptr<const cg::Image> image_;
    cg::Point position_;
    float speed_ = 50;
    float width_ = 0;
    float height_ = 0;
    std::string layerName_;
    bool snapToGrid_ = false;
    bool snapToWaypoint_ = false;
    bool shouldSnapToWayfindingPath_ = false;
    float snapToWayfindingPathThreshold_ = 0;
    std::shared_ptr<ui::View> customView_;
    std::shared_ptr<ns::Timer> animateTimer_;
    bool shouldRedraw_ = false;
    float startAlpha_ = 0.45f;
    float endAlpha_ = 0;
    float confidenceAlpha_ = 0.1f;
    float confidenceRadius_ = 0;
    double pulseAnimationDuration_ = 1.5;
    double delayBetweenPulseCycles_ = 0;
    float orientation_ = 0;
    ui::Color color_ = ui::Color::fromRGBA(0, 0.478, 1, 1);
    ui::Color pulseColor_ = ui::Color::fromRGBA(0, 0, 1, 1);
    ui::Color confidenceColor_ = ui::Color::fromRGBA(0, 0, 1, 1);
    cg::AffineTransform userLocationTransform_ = cg::AffineTransform::identity();
    std::weak_ptr<ui::View> parentView_;
    SuperviewAnimationBlock superviewBlock_;

    ui::ImageViewRef imageView_;
    std::weak_ptr<ui::View> shownCustomView_;  // the custom view the last rebuild showed
    std::shared_ptr<ca::AnimationGroup> pulseAnimationGroup_;
    std::shared_ptr<ns::Timer> animationTimer_;
    ca::ShapeLayerRef whiteDotLayer_;
    ca::LayerRef dotLayer_;
    ca::LayerRef pulseLayer_;
    ca::LayerRef confidenceLayer_;
};

using WyvoMovingObjectRef = std::shared_ptr<WyvoMovingObject>;

// The one marker of the user's own position, shared by the whole process. It sits directly in its
// map's "userLocationLayer" (no container), so setting its position also moves its centre.
class WyvoUserLocation : public WyvoMovingObject {
  public:
    static const std::shared_ptr<WyvoUserLocation>& sharedInstance();
    // Replaces the shared marker by a new one. For tests.
    static void resetForTesting();

    WyvoUserLocation();

    void setPosition(cg::Point position) override;

    // The canvas keeps the map centred on the marker and turned to its heading; dragging clears it.
    bool tracking() const { return tracking_; }
    void setTracking(bool on) { tracking_ = on; }
    bool shouldAutoRerouteWayfindingPath() const { return shouldAutoRerouteWayfindingPath_; }
    void setShouldAutoRerouteWayfindingPath(bool on) { shouldAutoRerouteWayfindingPath_ = on; }
    float autoRerouteWayfindingPathThreshold() const { return autoRerouteWayfindingPathThreshold_; }
    void setAutoRerouteWayfindingPathThreshold(float t) { autoRerouteWayfindingPathThreshold_ = t; }
    // Rerouting on beyond `threshold` map pixels from the route; 0 or less: 100.
    void autoRerouteWayfindingPathWithThreshold(float threshold);

  private:
    bool tracking_ = false;
    bool shouldAutoRerouteWayfindingPath_ = false;
    float autoRerouteWayfindingPathThreshold_ = 0;
};

using WyvoUserLocationRef = std::shared_ptr<WyvoUserLocation>;

}  // namespace wyvo
