/*
 * Gives each geometry one default first material and computes bounding boxes in the shape's own
 * coordinates. Primitives are centred on the origin and use their absolute sizes, halved. Text
 * starts at the origin and takes its width and height from a text measurer.
 */
#include "platform/scene/SCNGeometry.hpp"

#include <cmath>

#include "platform/scene/SCNText.hpp"

namespace scn {
namespace {

float half(double v) {
    // The absolute value comes first so a negative size still gives min ≤ max; a width of -4 gives
    // -2 to 2.
    return static_cast<float>(std::abs(v) / 2);
}

}  // namespace

SCNGeometry::SCNGeometry() : materials{SCNMaterial::material()} {}

std::shared_ptr<SCNMaterial> SCNGeometry::firstMaterial() const {
    return materials.empty() ? nullptr : materials.front();
}

void SCNGeometry::setFirstMaterial(std::shared_ptr<SCNMaterial> material) {
    if (!material) {
        // The remaining materials shift forward, so the former second one becomes first.
        if (!materials.empty()) materials.erase(materials.begin());
    } else if (materials.empty()) {
        materials.push_back(std::move(material));
    } else {
        materials.front() = std::move(material);
    }
}

SCNBoundingBox SCNGeometry::boundingBox() const {
    return {};
}

SCNBoundingBox SCNSphere::boundingBox() const {
    const float r = static_cast<float>(std::abs(radius));
    return {{-r, -r, -r}, {r, r, r}};
}

SCNBoundingBox SCNBox::boundingBox() const {
    return {{-half(width), -half(height), -half(length)}, {half(width), half(height), half(length)}};
}

SCNBoundingBox SCNPlane::boundingBox() const {
    return {{-half(width), -half(height), 0}, {half(width), half(height), 0}};
}

SCNBoundingBox SCNText::boundingBox() const {
    // Falls back to the shared default measurer when none is set.
    const auto m = measurer ? measurer : ui::TextMeasurer::defaultMeasurer();
    const cg::Size size = m->sizeOfText(string, fontName, fontSize);
    return {{0, 0, 0},
            {static_cast<float>(size.width), static_cast<float>(size.height),
             static_cast<float>(std::abs(extrusionDepth))}};
}

}  // namespace scn
