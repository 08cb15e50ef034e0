/*
 * Records each view's transform just before it changes superview.
 */
#include "map-engine/rendering/WyvoItemView.hpp"

namespace wyvo {

void WyvoItemView::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    ui::View::willMoveToSuperview(newSuperview);
    originalTransform = transform();
}

}  // namespace wyvo
