#pragma once
// What the engine's entry object (Wyvo) tells its host. Every method is optional: the defaults do
// nothing. Everything arrives on the main thread.
#include <memory>

#include "corekit/WyvoError.hpp"
#include "map-engine/controller/WyvoControllerDelegate.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/ScrollView.hpp"

namespace wyvo {

class WyvoCanvas;
class WyvoMovingObject;

class WyvoDelegate {
  public:
    virtual ~WyvoDelegate() = default;

    // Start-up ended: null once the first map is shown (or when no first map is wanted), else why not.
    virtual void wyvoInitialized(const WyvoErrorPtr& /*error*/) {}
    // With parseAllMaps: once for each map that cannot be read, then once with null.
    virtual void wyvoParsedAllMaps(const WyvoErrorPtr& /*error*/) {}
    // The venue's wayfinding data is loaded.
    virtual void wayfindDataLoaded() {}
    // Map events, as the canvas reports them. A tap that chose one of the drawn routes reports that
    // route's legs (walking order) in place of the element.
    virtual void canvasDetectedTapOnElement(WyvoCanvas& /*canvas*/, const WyvoTapElement& /*element*/,
                                            cg::Point /*point*/) {}
    virtual void canvasDetectedDoubleTapOnElement(WyvoCanvas& /*canvas*/, const WyvoCanvasElement& /*element*/,
                                                  cg::Point /*point*/) {}
    virtual void canvasDetectedLongPressOnElement(WyvoCanvas& /*canvas*/, const WyvoCanvasElement& /*element*/,
                                                  cg::Point /*point*/) {}
    virtual void canvasScrollViewDidZoom(WyvoCanvas& /*canvas*/, float /*zoomScale*/) {}
    virtual void canvasScrollViewDidScroll(WyvoCanvas& /*canvas*/, ui::ScrollView& /*scrollView*/) {}
    virtual void canvasScrollViewDidPan(WyvoCanvas& /*canvas*/, cg::Point /*point*/) {}
    virtual void canvasScrollViewDidRotateByDegrees(WyvoCanvas& /*canvas*/, float /*degrees*/) {}
    virtual void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& /*movingObject*/) {}
};

}  // namespace wyvo
