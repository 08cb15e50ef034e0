// The controller as the canvas's map delegate: tap notifications, route choice by tap, and every
// canvas event passed on to the controller's delegate with the controller's own canvas.
#include <cmath>
#include <string>

#include "map-engine/controller/WyvoChangeRoute.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Number.hpp"

namespace wyvo {

namespace {

// Each coordinate becomes its float text, x first then y; used both for a moving object's position
// and for a bare tap's coordinates.
ns::Array pointTexts(cg::Point point) {
    return ns::Array{ns::floatDescription(static_cast<float>(point.x)),
                     ns::floatDescription(static_cast<float>(point.y))};
}

// A size as a whole number, cut towards zero; absent when it is not a number a count can hold.
std::optional<long long> wholeSize(float size) {
    // The negated comparison also rejects NaN and infinity, and 9.0e18 stays below the long long
    // limit of about 9.22e18, so the cast cannot overflow; for example 12.7 gives 12 and -3.9
    // gives -3.
    if (!(std::fabs(size) < 9.0e18f)) return std::nullopt;
    return static_cast<long long>(std::trunc(size));
}

// Empty text is left out, so an unknown map or name leaves no key at all.
void setText(ns::Dict& info, const char* key, const std::string& text) {
    if (!text.empty()) info.set(key, text);
}

}  // namespace

// Notifications ----------------------------------------------------------------------------------------

void WyvoController::sendTapEventsWithElement(const WyvoCanvasElement& element, cg::Point point,
                                              const std::string& identifier) {
    // The notification name is this base plus a suffix for the element kind, e.g. a single tap on
    // a shape posts WYVO_VIEW_TAP_SHAPE.
    const std::string base = "WYVO_VIEW_" + identifier;
    // With no current map the id is empty, and setText then drops the mapId key.
    const std::string mapId = currentMap_ ? std::to_string(currentMap_->id) : std::string();
    std::string name = base;
    ns::Dict info;
    std::map<std::string, std::shared_ptr<void>> objects;

    // A null shape or view pointer falls through to the last branch and is reported as a tap on
    // bare coordinates.
    if (const ShapeRef* shape = std::get_if<ShapeRef>(&element); shape && *shape) {
        name = base + "_SHAPE";
        setText(info, "mapId", mapId);
        info.set("meta", (*shape)->meta);
    } else if (const ui::ViewRef* view = std::get_if<ui::ViewRef>(&element); view && *view) {
        // An icon names its type from the amenity id first and falls back to the path type; with
        // neither, only waypointId and mapId can be set.
        if (const auto icon = std::dynamic_pointer_cast<WyvoIconView>(*view)) {
            name = base + "_ICON";
            if (!icon->amenityTypeId.empty()) {
                info.set("iconType", "Amenity");
                info.set("iconId", icon->amenityTypeId);
            } else if (!icon->pathTypeId.empty()) {
                info.set("iconType", "PathType");
                info.set("iconId", icon->pathTypeId);
            }
            setText(info, "waypointId", icon->waypointId);
            setText(info, "mapId", mapId);
        } else if (const auto object = std::dynamic_pointer_cast<WyvoMovingObject>(*view)) {
            name = base + "_MOVINGOBJECT";
            setText(info, "name", object->name);
            setText(info, "layerName", object->layerName());
            info.set("mapId", std::to_string(object->mapId()));
            info.set("id", std::to_string(object->id()));
            info.set("position", pointTexts(object->position()));
            // Width and height are sent only when they convert to a whole number.
            if (const auto width = wholeSize(object->width())) info.set("width", *width);
            if (const auto height = wholeSize(object->height())) info.set("height", *height);
        } else {
            // Any other view cannot be described in the dictionary, so the view itself travels in
            // the objects map under "view".
            name = base + "_COMPONENT";
            objects.emplace("view", *view);
        }
    } else {
        info.set("coordinates", pointTexts(point));
        setText(info, "mapId", mapId);
    }
    ns::NotificationCenter::defaultCenter().post(name, info, nullptr, std::move(objects));
}

// Events ----------------------------------------------------------------------------------------------

void WyvoController::canvasDetectedTapOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                                cg::Point point) {
    sendTapEventsWithElement(element, point, "TAP");
    // The notification is posted before the route check, so it always describes the canvas
    // element, while the delegate may get a route instead.
    WyvoTapElement reported = toTapElement(element);
    if (renderer_) {
        // A fresh chooser is built for each tap from the renderer and the current map; when it
        // picks a route at the point, its legs replace the element.
        const auto chooser = WyvoChangeRoute::initWithRendererObject(renderer_, currentMap_);
        if (auto legs = chooser->selectRoute(point)) reported = std::move(*legs);
    }
    // The delegate gets the controller's own canvas when there is one, otherwise the canvas that
    // raised the event.
    if (const auto target = delegate())
        target->canvasDetectedTapOnElement(stage_ ? *stage_ : canvas, reported, point);
}

void WyvoController::canvasDetectedDoubleTapOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                                      cg::Point point) {
    sendTapEventsWithElement(element, point, "DOUBLE_TAP");
    if (const auto target = delegate())
        target->canvasDetectedDoubleTapOnElement(stage_ ? *stage_ : canvas, element, point);
}

void WyvoController::canvasDetectedLongPressOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                                      cg::Point point) {
    sendTapEventsWithElement(element, point, "LONG_PRESS");
    if (const auto target = delegate())
        target->canvasDetectedLongPressOnElement(stage_ ? *stage_ : canvas, element, point);
}

void WyvoController::canvasScrollViewDidZoom(WyvoCanvas& canvas, float zoomScale) {
    if (const auto target = delegate()) target->canvasScrollViewDidZoom(stage_ ? *stage_ : canvas, zoomScale);
}

void WyvoController::canvasScrollViewDidEndZoom(WyvoCanvas& canvas, float zoomScale) {
    if (const auto target = delegate())
        target->canvasScrollViewDidEndZoom(stage_ ? *stage_ : canvas, zoomScale);
    // Cluster work runs only when the active venue turns clustering on; an unset flag counts as
    // off.
    if (!activeVenue_ || !activeVenue_->clustering.value_or(false)) return;
    // After a zoom, units are hidden before clusters are refreshed; the end of a pan refreshes
    // clusters without hiding them.
    if (renderer_) renderer_->shouldHideAllUnits(true);
    refreshLabelClustersAfterGesture();
}

void WyvoController::canvasScrollViewDidScroll(WyvoCanvas& canvas, ui::ScrollView& scrollView) {
    if (const auto target = delegate())
        target->canvasScrollViewDidScroll(stage_ ? *stage_ : canvas, scrollView);
}

void WyvoController::canvasScrollViewDidPan(WyvoCanvas& canvas, cg::Point point) {
    if (const auto target = delegate()) target->canvasScrollViewDidPan(stage_ ? *stage_ : canvas, point);
}

void WyvoController::canvasScrollViewDidEndPanning(WyvoCanvas& canvas, cg::Point point) {
    if (const auto target = delegate())
        target->canvasScrollViewDidEndPanning(stage_ ? *stage_ : canvas, point);
    if (!activeVenue_ || !activeVenue_->clustering.value_or(false)) return;
    refreshLabelClustersAfterGesture();
}

void WyvoController::canvasScrollViewDidRotateByDegrees(WyvoCanvas& canvas, float degrees) {
    if (const auto target = delegate())
        target->canvasScrollViewDidRotateByDegrees(stage_ ? *stage_ : canvas, degrees);
}

// Both gesture ends share this step; it does nothing without a renderer.
void WyvoController::refreshLabelClustersAfterGesture() {
    if (renderer_) renderer_->updateClusterWithAnimation(true);
}

}  // namespace wyvo
