// The canvas's passes over icons, labels, components, items and the user-location marker, and its tap,
// long-press and pan handlers. The objects they work on are not placed on the canvas yet, so for now
// each of them has nothing to do; they are called at the right moments by the canvas already.
#include "map-engine/rendering/WyvoCanvas.hpp"

namespace wyvo {

void WyvoCanvas::handleSVGIconsRotationAndScaleWithSpeed(double /*speed*/) {}
void WyvoCanvas::handleLabelsRotationAndScale() {}
void WyvoCanvas::handleComponentRotationAndScale(bool /*immediately*/) {}
void WyvoCanvas::handleItemRotationAndScale() {}
void WyvoCanvas::handleUserLocationRotationAndScale() {}
void WyvoCanvas::addIconsToMap() {}
void WyvoCanvas::gatherVisibleLabels() {}
void WyvoCanvas::stopTrackingUserLocation() {}

void WyvoCanvas::handleSingleTap(ui::GestureRecognizer& /*recognizer*/) {}
void WyvoCanvas::handleDoubleTap(ui::GestureRecognizer& /*recognizer*/) {}
void WyvoCanvas::handleLongPress(ui::GestureRecognizer& /*recognizer*/) {}
void WyvoCanvas::handlePanning(ui::GestureRecognizer& /*recognizer*/) {}

}  // namespace wyvo
