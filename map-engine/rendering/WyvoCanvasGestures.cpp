// The canvas's tap, double-tap, long-press and pan handlers, the search for the element under the
// finger, and the layer look-ups the controller asks for by name.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"

namespace wyvo {

namespace {

// The point of the layer's superlayer space seen in the layer's own space: through its position, the
// inverse of its transform, its anchor point and bounds origin (as the renderer draws it).
bool pointInLayerSpace(const ca::Layer& layer, cg::Point point, cg::Point& local) {
    // The inverse matrix undoes the layer's transform; a transform with no inverse, such as a zero
    // scale on one axis, reports that through the flag.
    bool invertible = true;
    const cg::AffineTransform inverse = layer.affineTransform().inverted(&invertible);
    if (!invertible) return false;  // drawn flat: nothing can be hit
    const cg::Point position = layer.position(), anchor = layer.anchorPoint();
    const cg::Rect bounds = layer.bounds();
    // The point is made relative to the layer's position before it is untransformed, because the
    // transform acts about the anchor point. For example, position (100, 50), an identity
    // transform and point (110, 60) give p = (10, 10).
    const cg::Point p = inverse.apply(cg::Point{point.x - position.x, point.y - position.y});
    // This moves from anchor-relative to bounds coordinates. With bounds origin (0, 0), size 40×20
    // and anchor (0.5, 0.5), p = (10, 10) becomes local (30, 20).
    local = {p.x + bounds.origin.x + anchor.x * bounds.size.width,
             p.y + bounds.origin.y + anchor.y * bounds.size.height};
    return true;
}

// The empty alternative (monostate) stands for "nothing under the finger"; hitSearch uses it to
// move on to the next layer.
bool isNothing(const WyvoCanvasElement& element) {
    return std::holds_alternative<std::monostate>(element);
}

// Only a WyvoBaseLayer has named layers, so any other view, or null, yields an empty list. Any
// `which` value other than 1 or 2 passes both filters and so acts like 0.
std::vector<std::string> layerNames(const std::shared_ptr<ui::View>& map,
                                    int which /* 0 all, 1 shown, 2 hidden */) {
    std::vector<std::string> names;
    const auto base = std::dynamic_pointer_cast<WyvoBaseLayer>(map);
    if (!base) return names;
    for (const MapLayerRef& layer : base->getAllLayers()) {
        // Unnamed layers are always left out, so every returned name can be passed to
        // getMapLayerWithName.
        if (layer->name().empty()) continue;
        if (which == 1 && layer->isHidden()) continue;
        if (which == 2 && !layer->isHidden()) continue;
        names.push_back(layer->name());
    }
    return names;
}

// Frames are in the layer's coordinates, so `point` must already be converted into them. The first
// match in subviews() order wins, not the topmost one drawn.
ui::ViewRef firstSubviewAt(cg::Point point, const std::shared_ptr<ui::View>& layer, bool countHidden) {
    if (!std::dynamic_pointer_cast<MapLayer>(layer)) return nullptr;
    for (const ui::ViewRef& subview : layer->subviews()) {
        if (!countHidden && subview->isHidden()) continue;
        if (subview->frame().contains(point)) return subview;
    }
    return nullptr;
}

}  // namespace

// Handlers -----------------------------------------------------------------------------------------

cg::Point WyvoCanvas::touchInMap(const ui::GestureRecognizer& recognizer) const {
    // Touches are read in the shown map's coordinates, so hit tests and delegates work in map
    // space; with no map, the canvas's own coordinates are used.
    return recognizer.locationInView(currentMap_ ? static_cast<const ui::View*>(currentMap_.get()) : this);
}

void WyvoCanvas::handleSingleTap(ui::GestureRecognizer& recognizer) {
    const cg::Point point = touchInMap(recognizer);
    const WyvoCanvasElement element = hitSearch(point);
    // The delegate hears of every tap, with an empty element when nothing was hit.
    if (const auto delegate = mapDelegate()) delegate->canvasDetectedTapOnElement(*this, element, point);
}

void WyvoCanvas::handleLongPress(ui::GestureRecognizer& recognizer) {
    // Only the began state is reported, so a held press reaches the delegate once and not at every
    // change.
    if (recognizer.state() != ui::GestureRecognizerState::began) return;
    const cg::Point point = touchInMap(recognizer);
    const WyvoCanvasElement element = hitSearch(point);
    if (const auto delegate = mapDelegate())
        delegate->canvasDetectedLongPressOnElement(*this, element, point);
}

void WyvoCanvas::handleDoubleTap(ui::GestureRecognizer& recognizer) {
    // Double taps are ignored until enableDoubleTapGesturesWithOptions has run.
    if (!isDoubleTapEnabled_) return;
    const cg::Point point = touchInMap(recognizer);
    WyvoCanvasElement element;
    // Without a layerName option the whole stack is searched. With one, only that layer is
    // searched, and only if it exists, is shown and is interactive. Otherwise the element stays
    // empty, but the delegate is still called.
    if (!doubleTapOptions_.contains("layerName")) {
        element = hitSearch(point);
    } else if (const MapLayerRef layer =
                   getMapLayerWithName(doubleTapOptions_.getString("layerName"), currentMap_);
               layer && !layer->isHidden() && layer->interactive()) {
        // Item and component containers are looked for only when the named layer is the components
        // layer; other layers are searched for icons or shapes.
        element = hitInLayer(layer, point, currentMap_, layer->name() == kComponentsLayerName);
    }
    if (const auto delegate = mapDelegate())
        delegate->canvasDetectedDoubleTapOnElement(*this, element, point);
}

void WyvoCanvas::handlePanning(ui::GestureRecognizer& recognizer) {
    const cg::Point point = touchInMap(recognizer);
    if (const auto delegate = mapDelegate()) delegate->canvasScrollViewDidPan(*this, point);
    // Pan positions go out at every state; the end-of-pan call and the label refresh come only
    // once, when the gesture ends.
    if (recognizer.state() != ui::GestureRecognizerState::ended) return;
    if (const auto delegate = mapDelegate()) delegate->canvasScrollViewDidEndPanning(*this, point);
    // In label type 1, labels are gathered again unless clustering is on and the zoom is at or
    // below the clustering scale. This is the same test as the one at the end of
    // handleLabelsRotationAndScale.
    if (labelType_ == 1 && (!clustering_ || zoomScale() > static_cast<float>(clusteringZoomScale_)))
        gatherVisibleLabels();
}

void WyvoCanvas::enableDoubleTapGesturesWithOptions(const ns::Dict& options) {
    // Each call replaces the earlier options as a whole, so a later call without layerName goes
    // back to searching every layer.
    isDoubleTapEnabled_ = true;
    doubleTapOptions_ = options;
}

// Hit search ---------------------------------------------------------------------------------------

WyvoCanvasElement WyvoCanvas::hitSearch(cg::Point point) const {
    // With no map shown there is nothing to hit, and the empty element is returned.
    if (!currentMap_) return {};
    const std::vector<MapLayerRef> layers = currentMap_->getAllLayers();
    // Layers are tried from the end of getAllLayers backwards, and the first non-empty hit wins,
    // so a later layer shadows an earlier one at the same point.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const MapLayerRef& layer = *it;
        if (layer->isHidden() || !layer->interactive()) continue;
        // Items are looked for in every layer during a full search, not only in the components
        // layer.
        WyvoCanvasElement element = hitInLayer(layer, point, currentMap_, true);
        if (!isNothing(element)) return element;
    }
    return {};
}

WyvoCanvasElement WyvoCanvas::hitInLayer(const MapLayerRef& layer, cg::Point pointInMap,
                                         const std::shared_ptr<WyvoBaseLayer>& map, bool lookForItems) {
    // With no map, the point is taken as already in the layer's coordinates.
    const cg::Point point = map ? layer->convertPointFromView(pointInMap, map.get()) : pointInMap;
    if (lookForItems) {
        // An item or component sits in a container of its own; a view without subviews (an icon) is
        // looked at by the next steps.
        if (const ui::ViewRef container = filterOutComponentByZIndexWithTouchLocation(point, layer);
            container && !container->subviews().empty())
            return container->subviews().front();
    }
    // A miss in the icons layer ends the search of that layer with nothing; its shapes are never
    // tested.
    if (layer->name() == kIconsLayerName) {
        if (ui::ViewRef icon = filterOutIconByZIndexWithTouchLocation(point, layer)) return icon;
        return {};
    }
    // Shapes are the direct sublayers of this layer's backing layer, tested in the point's layer
    // coordinates.
    if (ShapeRef shape = filterOutShapeByZIndexWithTouchLocation(point, getArrayOfShapesInView(layer)))
        return shape;
    return {};
}

ui::ViewRef WyvoCanvas::filterOutComponentByZIndexWithTouchLocation(cg::Point point,
                                                                    const std::shared_ptr<ui::View>& layer) {
    // Hidden containers count here, unlike icons.
    return firstSubviewAt(point, layer, true);
}

ui::ViewRef WyvoCanvas::filterOutIconByZIndexWithTouchLocation(cg::Point point,
                                                               const std::shared_ptr<ui::View>& layer) {
    // Hidden icons are skipped, so an icon hidden by hideAmenity or hidePathType cannot be tapped.
    return firstSubviewAt(point, layer, false);
}

ShapeRef WyvoCanvas::filterOutShapeByZIndexWithTouchLocation(cg::Point point,
                                                             const std::vector<ShapeRef>& shapes) {
    // Later sublayers are tried first. The even-odd rule makes a point inside a hole of a compound
    // path miss.
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        const ShapeRef& shape = *it;
        // Null shapes, non-interactive shapes and shapes without a path cannot be hit.
        if (!shape || !shape->isInteractive || !shape->path()) continue;
        cg::Point local;
        if (!pointInLayerSpace(*shape, point, local)) continue;
        if (shape->path()->contains(local, cg::FillRule::evenOdd)) return shape;
    }
    return nullptr;
}

// Layer look-ups -----------------------------------------------------------------------------------

std::vector<MapLayerRef> WyvoCanvas::getMapLayers() const {
    // With no map shown the list is empty.
    return currentMap_ ? currentMap_->getAllLayers() : std::vector<MapLayerRef>{};
}

MapLayerRef WyvoCanvas::getMapLayerWithName(std::string_view name, const std::shared_ptr<ui::View>& map) {
    const auto base = std::dynamic_pointer_cast<WyvoBaseLayer>(map);
    // A view that is not a WyvoBaseLayer, or null, gives null.
    return base ? base->getLayerWithName(name) : nullptr;
}

std::vector<std::string> WyvoCanvas::getAllLayerNamesFromCurrentMap() const {
    return getAllLayerNamesInMap(currentMap_);
}

std::vector<std::string> WyvoCanvas::getAllLayerNamesInMap(const std::shared_ptr<ui::View>& map) {
    return layerNames(map, 0);
}

std::vector<std::string> WyvoCanvas::getAllVisibleLayerNamesInMap(const std::shared_ptr<ui::View>& map) {
    return layerNames(map, 1);
}

std::vector<std::string> WyvoCanvas::getAllHiddenLayerNamesInMap(const std::shared_ptr<ui::View>& map) {
    return layerNames(map, 2);
}

std::vector<ShapeRef> WyvoCanvas::getArrayOfShapesInView(const std::shared_ptr<ui::View>& view) {
    std::vector<ShapeRef> shapes;
    if (!view) return shapes;
    // Only direct sublayers that are Shape objects are collected; shapes nested deeper are not
    // found.
    for (const ca::LayerRef& sublayer : view->layer()->sublayers())
        if (auto shape = std::dynamic_pointer_cast<Shape>(sublayer)) shapes.push_back(std::move(shape));
    return shapes;
}

}  // namespace wyvo
