#pragma once
// Shapes a node can show: the base geometry with its materials, and the primitive shapes.
// Every geometry starts with one default material, so firstMaterial() is present until the
// materials are replaced.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SCNMaterial.hpp"
#include "platform/scene/SCNVector3.hpp"

namespace scn {

struct SCNBoundingBox {
    SCNVector3 min;
    SCNVector3 max;
};

class SCNGeometry {
  public:
    SCNGeometry();
    virtual ~SCNGeometry() = default;

    std::string name;
    std::vector<std::shared_ptr<SCNMaterial>> materials;

    // The first material, or null when there is none.
    std::shared_ptr<SCNMaterial> firstMaterial() const;
    // Replaces the first material (or adds it when there is none); null removes it.
    void setFirstMaterial(std::shared_ptr<SCNMaterial> material);

    // Extent of the shape in its own coordinates; all zero for the empty base geometry.
    virtual SCNBoundingBox boundingBox() const;
};

// A sphere centred on the origin.
class SCNSphere : public SCNGeometry {
  public:
    explicit SCNSphere(double radius) : radius(radius) {}
    static std::shared_ptr<SCNSphere> sphere(double radius) { return std::make_shared<SCNSphere>(radius); }

    double radius;
    SCNBoundingBox boundingBox() const override;
};

// A box centred on the origin: width along x, height along y, length along z.
class SCNBox : public SCNGeometry {
  public:
    SCNBox(double width, double height, double length, double chamferRadius)
        : width(width), height(height), length(length), chamferRadius(chamferRadius) {}
    static std::shared_ptr<SCNBox> box(double width, double height, double length, double chamferRadius) {
        return std::make_shared<SCNBox>(width, height, length, chamferRadius);
    }

    double width, height, length, chamferRadius;
    SCNBoundingBox boundingBox() const override;
};

// A one-sided rectangle in the x-y plane, centred on the origin, facing +z.
class SCNPlane : public SCNGeometry {
  public:
    SCNPlane(double width, double height) : width(width), height(height) {}
    static std::shared_ptr<SCNPlane> plane(double width, double height) {
        return std::make_shared<SCNPlane>(width, height);
    }

    double width, height;
    SCNBoundingBox boundingBox() const override;
};

}  // namespace scn
