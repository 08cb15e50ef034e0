#pragma once
// What the map canvas reports to its map delegate (the map controller). Every method is optional: the
// defaults do nothing. The canvas holds its delegate weakly.
#include <memory>
#include <variant>

#include "map-engine/rendering/Shape.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/ScrollView.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class WyvoCanvas;
class WyvoMovingObject;

// What a touch found: nothing, a shape of an interactive layer, or a view (an icon, a moving object or
// another item, a component).
using WyvoCanvasElement = std::variant<std::monostate, ShapeRef, ui::ViewRef>;

class WyvoRenderingKitDelegate {
  public:
    virtual ~WyvoRenderingKitDelegate() = default;

    // A single tap, a double tap (while double taps are enabled) and the start of a long press, with the
    // element under the finger and the touch in map coordinates.
    virtual void canvasDetectedTapOnElement(WyvoCanvas& /*canvas*/, const WyvoCanvasElement& /*element*/,
                                            cg::Point /*point*/) {}
    virtual void canvasDetectedDoubleTapOnElement(WyvoCanvas& /*canvas*/,
                                                  const WyvoCanvasElement& /*element*/, cg::Point /*point*/) {
    }
    virtual void canvasDetectedLongPressOnElement(WyvoCanvas& /*canvas*/,
                                                  const WyvoCanvasElement& /*element*/, cg::Point /*point*/) {
    }
    // A zoom step (at most one every 0.1 s) and once more when a zoom ends; the end of a zoom.
    virtual void canvasScrollViewDidZoom(WyvoCanvas& /*canvas*/, float /*zoomScale*/) {}
    virtual void canvasScrollViewDidEndZoom(WyvoCanvas& /*canvas*/, float /*zoomScale*/) {}
    // Every scroll.
    virtual void canvasScrollViewDidScroll(WyvoCanvas& /*canvas*/, ui::ScrollView& /*scrollView*/) {}
    // Every pan event and the end of the pan, with the finger in map coordinates.
    virtual void canvasScrollViewDidPan(WyvoCanvas& /*canvas*/, cg::Point /*point*/) {}
    virtual void canvasScrollViewDidEndPanning(WyvoCanvas& /*canvas*/, cg::Point /*point*/) {}
    // The canvas angle changed by the rotation gesture, or the map turned with the user's heading.
    virtual void canvasScrollViewDidRotateByDegrees(WyvoCanvas& /*canvas*/, float /*degrees*/) {}
    // A moving object or the user-location marker finished its move. The canvas reports finished moves
    // (here and by notification) only to a delegate that answers true to the query below.
    virtual bool implementsMovingObjectAnimationComplete() const { return false; }
    virtual void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& /*movingObject*/) {}
};

}  // namespace wyvo
