// The canvas's passes over labels, components, items and the user-location marker, which keep them
// upright and at their size while the map turns and zooms. Labels are not placed on the canvas yet, so
// their passes have nothing to do.
#include <cmath>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"

namespace wyvo {

namespace {

double angleOf(const cg::AffineTransform& t) {
    return std::atan2(t.b, t.a);
}

// The rotation that undoes the map's and the scale that undoes the zoom.
struct Undo {
    cg::AffineTransform upright;
    cg::AffineTransform unzoom;
};

Undo undoFor(const ui::View* baseView, double zoom) {
    const cg::AffineTransform map = baseView ? baseView->transform() : cg::AffineTransform::identity();
    return {WyvoRenderingKitUtils::applyAngleTransFromUIView(&map), cg::AffineTransform::makeScale(1 / zoom, 1 / zoom)};
}

}  // namespace

void WyvoCanvas::handleLabelsRotationAndScale() {}
void WyvoCanvas::gatherVisibleLabels() {}

void WyvoCanvas::handleComponentRotationAndScale(bool immediately) {
    const auto [upright, unzoom] = undoFor(baseView_.get(), zoomScale());
    const auto containers = componentsArray_;
    for (const auto& view : containers) {
        auto container = std::dynamic_pointer_cast<WyvoItemView>(view);
        if (!container) continue;
        const cg::AffineTransform rotation = container->rotateWithMap
                                                 ? cg::AffineTransform::makeRotation(angleOf(container->transform()))
                                                 : upright;
        const cg::AffineTransform scale = container->scaleWithMap ? cg::AffineTransform::identity() : unzoom;
        const cg::AffineTransform target = cg::AffineTransform::concat(rotation, scale);
        if (immediately)
            container->setTransform(target);
        else
            animateLayer(*container, target, 0.1);
    }
}

void WyvoCanvas::handleItemRotationAndScale() {
    const auto [upright, unzoom] = undoFor(baseView_.get(), zoomScale());
    const auto containers = itemsArray_;
    for (const auto& container : containers) {
        if (!container || container->subviews().empty()) continue;
        auto item = std::dynamic_pointer_cast<WyvoMovingObject>(container->subviews().front());
        if (!item) continue;
        const cg::AffineTransform rotation =
            item->rotateWithMap ? cg::AffineTransform::makeRotation(angleOf(container->transform())) : upright;
        const cg::AffineTransform scale = item->scaleWithMap ? cg::AffineTransform::identity() : unzoom;
        const cg::AffineTransform target = cg::AffineTransform::concat(rotation, scale);
        if (item->confidenceRadius() > 0)
            item->setUserLocationTransform(target);
        else
            animateLayer(*container, target, 0.1);
    }
}

void WyvoCanvas::handleUserLocationRotationAndScale() {
    if (!userLocation_) return;
    const auto [upright, unzoom] = undoFor(baseView_.get(), zoomScale());
    const bool turns = userLocation_->rotateWithMap, scales = userLocation_->scaleWithMap;
    if (turns && scales) return;  // left alone
    cg::AffineTransform target = cg::AffineTransform::identity();
    if (!turns && !scales) target = cg::AffineTransform::concat(upright, unzoom);
    else if (!turns) target = upright;
    else target = unzoom;
    userLocation_->setUserLocationTransform(target);
}

void WyvoCanvas::stopTrackingUserLocation() {
    if (userLocation_) userLocation_->setTracking(false);
}

}  // namespace wyvo
