// The canvas's passes over labels, components, items and the user-location marker. The views they
// work on are not placed on the canvas yet, so for now each of them has nothing to do; the canvas
// already calls them at the right moments.
#include "map-engine/rendering/WyvoCanvas.hpp"

namespace wyvo {

void WyvoCanvas::handleLabelsRotationAndScale() {}
void WyvoCanvas::handleComponentRotationAndScale(bool /*immediately*/) {}
void WyvoCanvas::handleItemRotationAndScale() {}
void WyvoCanvas::handleUserLocationRotationAndScale() {}
void WyvoCanvas::gatherVisibleLabels() {}
void WyvoCanvas::stopTrackingUserLocation() {}

}  // namespace wyvo
