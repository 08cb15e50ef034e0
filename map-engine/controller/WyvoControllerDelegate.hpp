#pragma once
// What the map controller tells its delegate (the engine's entry object, Wyvo): the canvas's events,
// passed on with the controller's own canvas. Every method is optional: the defaults do nothing. The
// controller holds its delegate weakly; everything arrives on the main thread.
#include <memory>
#include <variant>

#include "corekit/WyvoPathPerFloor.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class WyvoCanvas;
class WyvoMovingObject;

// What a single tap reports: the canvas's element (nothing, a shape, a view), or, when the tap chose a
// drawn route, that route's legs in walking order.
using WyvoTapElement = std::variant<std::monostate, ShapeRef, ui::ViewRef, WyvoRoute>;

// The canvas's element as a tap element.
inline WyvoTapElement toTapElement(const WyvoCanvasElement& element) {
    return std::visit([](const auto& value) -> WyvoTapElement { return value; }, element);
}

// The legs a tap element carries; null when it is not a route.
inline const WyvoRoute* tappedRoute(const WyvoTapElement& element) {
    return std::get_if<WyvoRoute>(&element);
}

class WyvoControllerDelegate {
  public:
    virtual ~WyvoControllerDelegate() = default;

    // A single tap: the element under the finger, or the route the tap made the chosen one.
    virtual void canvasDetectedTapOnElement(WyvoCanvas& /*canvas*/, const WyvoTapElement& /*element*/,
                                            cg::Point /*point*/) {}
    virtual void canvasDetectedDoubleTapOnElement(WyvoCanvas& /*canvas*/,
                                                  const WyvoCanvasElement& /*element*/, cg::Point /*point*/) {
    }
    virtual void canvasDetectedLongPressOnElement(WyvoCanvas& /*canvas*/,
                                                  const WyvoCanvasElement& /*element*/, cg::Point /*point*/) {
    }
    virtual void canvasScrollViewDidZoom(WyvoCanvas& /*canvas*/, float /*zoomScale*/) {}
    virtual void canvasScrollViewDidEndZoom(WyvoCanvas& /*canvas*/, float /*zoomScale*/) {}
    virtual void canvasScrollViewDidScroll(WyvoCanvas& /*canvas*/, ui::ScrollView& /*scrollView*/) {}
    virtual void canvasScrollViewDidPan(WyvoCanvas& /*canvas*/, cg::Point /*point*/) {}
    virtual void canvasScrollViewDidEndPanning(WyvoCanvas& /*canvas*/, cg::Point /*point*/) {}
    virtual void canvasScrollViewDidRotateByDegrees(WyvoCanvas& /*canvas*/, float /*degrees*/) {}
    // Finished moves are passed on only to a delegate that answers true here.
    virtual bool implementsMovingObjectAnimationComplete() const { return false; }
    virtual void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& /*movingObject*/) {}
};

}  // namespace wyvo
