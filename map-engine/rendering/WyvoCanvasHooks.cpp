// The canvas's passes over labels, components, items and the user-location marker, which keep them
// upright and at their size while the map turns and zooms.
#include <cmath>
#include <numbers>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"

namespace wyvo {

namespace {

// The angle in radians comes from the matrix's a and b entries. For example, a 90° rotation has a
// = 0 and b = 1, which gives π/2. A uniform scale does not change the result.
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
    // With no base view the map counts as unturned. The unzoom scale is the zoom's reciprocal:
    // zoom 2 gives 0.5, so counter-scaled views keep their on-screen size.
    return {WyvoRenderingKitUtils::applyAngleTransFromUIView(&map), cg::AffineTransform::makeScale(1 / zoom, 1 / zoom)};
}

}  // namespace

void WyvoCanvas::handleLabelsRotationAndScale() {
    const double zoom = zoomScale();
    for (const auto& label : getUnitLabelsArrayOnFloor()) {
        // Unit labels always get the rotation pass. Their scaling depends on labelType_: type 0
        // rescales their content, type 1 counter-scales their inner text label, and any other type
        // leaves their scale unchanged.
        handleMapLabelRotation(label);
        if (labelType_ == 0)
            label->contentScaleFactorChanged(static_cast<float>(zoom), static_cast<float>(maximumZoomScale()));
        else if (labelType_ == 1)
            handleMapLabelScale(label->textLabel);
    }
    for (const auto& label : getMapTextLabelsArrayOnFloor()) {
        handleMapLabelRotation(label);
        handleMapLabelScale(label->textLabel);
    }
    for (const auto& label : getMapImageLabelsArrayOnFloor()) {
        handleMapLabelRotation(label);
        handleMapLabelScale(label->webLabel);
    }
    // This is the same clustering test as at the end of handlePanning, so labels are gathered only
    // in type 1 and above the clustering zoom.
    if (labelType_ == 1 && !(clustering_ && zoom <= static_cast<float>(clusteringZoomScale_))) gatherVisibleLabels();
}

void WyvoCanvas::handleMapLabelRotation(const std::shared_ptr<WyvoLabel>& label) {
    if (!label) return;
    const cg::AffineTransform mapTransform = baseView_ ? baseView_->transform() : cg::AffineTransform::identity();
    // Labels that turn with the map, and unit labels outside type 1, keep their own transform and
    // are only flipped by π when they would read upside down. All other labels are turned upright
    // with a 0.1 s animation.
    if (label->rotateWithMap || (label->isUnitLabel && labelType_ != 1)) {
        // Such a label that is neither heads-up nor a unit label is left untouched.
        if (!label->headsUp && !label->isUnitLabel) return;
        const cg::AffineTransform& own =
            label->isRotated && label->isUnitLabel ? label->rotatedTransform : label->originalTransform;
        const double mapAngle = static_cast<float>(angleOf(mapTransform));
        // For example, with an own angle of 0 and a map angle of 2 rad (about 115°), the label is
        // flipped and turned by π.
        const bool flipped = isHeadsUpFlipped(static_cast<float>(angleOf(own)), mapAngle);
        label->setTransform(flipped ? cg::AffineTransform::concat(label->originalTransform,
                                                                  cg::AffineTransform::makeRotation(std::numbers::pi))
                                    : label->originalTransform);
        return;
    }
    animateLayer(*label, WyvoRenderingKitUtils::applyAngleTransFromUIView(&mapTransform), 0.1);
}

void WyvoCanvas::handleMapLabelScale(const ui::ViewRef& view) {
    if (!view) return;
    const auto label = std::dynamic_pointer_cast<WyvoLabel>(view->superview());
    const auto item = label ? label : std::dynamic_pointer_cast<WyvoItemView>(view->superview());
    // The factor comes from the parent label or item container; with no such parent, or no scale
    // set, it is 1.
    const double k = item && item->scale ? *item->scale : 1.0;
    const double zoom = zoomScale();
    // For example, with k = 1.5 and zoom 3, the view gets 0.5 and keeps a fixed screen size. A
    // scaleWithMap parent keeps 1.5, so the view grows with the map.
    cg::AffineTransform target = item && item->scaleWithMap ? cg::AffineTransform::makeScale(k, k)
                                                            : cg::AffineTransform::makeScale(k / zoom, k / zoom);
    // An inner view turned to fit a tall label keeps its turn.
    const bool turned = label && label->isRotated &&
                        (view == label->textLabel || view == label->imageLabel ||
                         (label->isUnitLabel && view == label->webLabel));
    // The quarter turn is applied on top of the scale, so a turned inner view keeps its turn while
    // being resized.
    if (turned)
        target = cg::AffineTransform::concat(cg::AffineTransform::makeRotation(std::numbers::pi / 2), target);
    animateLayer(*view, target, 0.1);
}

void WyvoCanvas::handleComponentRotationAndScale(bool immediately) {
    const auto [upright, unzoom] = undoFor(baseView_.get(), zoomScale());
    // The loop runs over a copy, so changes to componentsArray_ made during it do not disturb the
    // walk.
    const auto containers = componentsArray_;
    for (const auto& view : containers) {
        auto container = std::dynamic_pointer_cast<WyvoItemView>(view);
        if (!container) continue;
        // A component that turns with the map keeps its current angle, rebuilt as a pure rotation
        // so that any earlier scale is dropped. Other components get the map's counter-rotation.
        const cg::AffineTransform rotation = container->rotateWithMap
                                                 ? cg::AffineTransform::makeRotation(angleOf(container->transform()))
                                                 : upright;
        const cg::AffineTransform scale = container->scaleWithMap ? cg::AffineTransform::identity() : unzoom;
        const cg::AffineTransform target = cg::AffineTransform::concat(rotation, scale);
        // When immediate, the transform is set without an animation.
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
        // Each item container holds its moving object as its first subview; containers without one
        // are skipped.
        auto item = std::dynamic_pointer_cast<WyvoMovingObject>(container->subviews().front());
        if (!item) continue;
        const cg::AffineTransform rotation =
            item->rotateWithMap ? cg::AffineTransform::makeRotation(angleOf(container->transform())) : upright;
        const cg::AffineTransform scale = item->scaleWithMap ? cg::AffineTransform::identity() : unzoom;
        const cg::AffineTransform target = cg::AffineTransform::concat(rotation, scale);
        // Items with a positive confidence radius take the transform through
        // setUserLocationTransform instead of an animation on their container.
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
    // A marker that both turns and scales with the map needs no correction.
    if (turns && scales) return;  // left alone
    cg::AffineTransform target = cg::AffineTransform::identity();
    // Otherwise the marker gets only the corrections for what it does not follow: both when it
    // follows neither, only the upright turn when it scales, and only the unzoom when it turns.
    if (!turns && !scales) target = cg::AffineTransform::concat(upright, unzoom);
    else if (!turns) target = upright;
    else target = unzoom;
    userLocation_->setUserLocationTransform(target);
}

void WyvoCanvas::stopTrackingUserLocation() {
    if (userLocation_) userLocation_->setTracking(false);
}

}  // namespace wyvo
