#pragma once
// A node of the scene graph: a local transform (position, euler angles and scale, or a whole
// matrix), an optional geometry, and child nodes.
//
// Transforms use column vectors: a point p of the node's space lies at transform() * p in the
// parent's space, and worldTransform() = parent's worldTransform() * transform().
// The local transform is always position * rotation * scale, where the rotation made from the
// euler angles (pitch about x, yaw about y, roll about z) turns a point by the roll first, then the
// yaw, then the pitch: R = Rx(pitch) * Ry(yaw) * Rz(roll). Setting any of the parts keeps the
// others; setting the whole transform recomputes the parts from it.
//
// Nodes live in std::shared_ptr (node(), or std::make_shared for subclasses); a parent holds its
// children strongly and a child its parent weakly. Nodes are not thread-safe: a node tree is used
// from one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SCNConstraint.hpp"
#include "platform/scene/SCNGeometry.hpp"
#include "platform/scene/SCNMatrix4.hpp"
#include "platform/scene/SCNVector3.hpp"
#include "platform/scene/Simd.hpp"

namespace scn {

class SCNNode : public std::enable_shared_from_this<SCNNode> {
  public:
    SCNNode() = default;
    virtual ~SCNNode() = default;
    SCNNode(const SCNNode&) = delete;
    SCNNode& operator=(const SCNNode&) = delete;

    static std::shared_ptr<SCNNode> node() { return std::make_shared<SCNNode>(); }
    static std::shared_ptr<SCNNode> nodeWithGeometry(std::shared_ptr<SCNGeometry> geometry);

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const std::shared_ptr<SCNGeometry>& geometry() const { return geometry_; }
    void setGeometry(std::shared_ptr<SCNGeometry> geometry) { geometry_ = std::move(geometry); }

    // Local transform and its parts.
    SCNVector3 position() const { return position_; }
    void setPosition(const SCNVector3& position);
    SCNVector3 eulerAngles() const { return euler_; }
    void setEulerAngles(const SCNVector3& angles);
    SCNVector3 scale() const { return scale_; }
    void setScale(const SCNVector3& scale);
    const SCNMatrix4& transform() const { return transform_; }
    void setTransform(const SCNMatrix4& transform);
    simd_float4x4 simdTransform() const { return SCNMatrix4ToMat4(transform_); }
    void setSimdTransform(const simd_float4x4& transform) { setTransform(SCNMatrix4FromMat4(transform)); }

    // Transform and position in the space of the tree's root.
    SCNMatrix4 worldTransform() const;
    simd_float4x4 simdWorldTransform() const { return SCNMatrix4ToMat4(worldTransform()); }
    SCNVector3 worldPosition() const;
    // These change the local transform so that the world one becomes the given one. Under a parent
    // whose world transform cannot be inverted the node is left unchanged and one line is logged.
    void setWorldTransform(const SCNMatrix4& transform);
    void setWorldPosition(const SCNVector3& position);

    // Tree.
    std::shared_ptr<SCNNode> parentNode() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<SCNNode>>& childNodes() const { return children_; }
    // Appends `child`, taking it from its current parent first (a child of this node moves to the
    // end). Adding a node to itself or to one of its descendants is refused with a log line.
    void addChildNode(const std::shared_ptr<SCNNode>& child);
    void removeFromParentNode();
    // The first node named `name` among the children, or (recursively) among all descendants in
    // depth-first order; null when none.
    std::shared_ptr<SCNNode> childNodeWithName(const std::string& name, bool recursively) const;

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    std::uint64_t categoryBitMask() const { return categoryBitMask_; }
    void setCategoryBitMask(std::uint64_t mask) { categoryBitMask_ = mask; }
    // Lower orders are drawn first; 0 by default.
    int renderingOrder() const { return renderingOrder_; }
    void setRenderingOrder(int order) { renderingOrder_ = order; }
    const std::vector<std::shared_ptr<SCNConstraint>>& constraints() const { return constraints_; }
    void setConstraints(std::vector<std::shared_ptr<SCNConstraint>> constraints) {
        constraints_ = std::move(constraints);
    }

    // Extent of the geometry and of every descendant's, in this node's own space; all zero when
    // there is nothing.
    SCNBoundingBox boundingBox() const;

  private:
    void recompose();
    bool hasBounds() const;

    std::string name_;
    std::shared_ptr<SCNGeometry> geometry_;
    SCNVector3 position_{};
    SCNVector3 euler_{};
    SCNVector3 scale_{1, 1, 1};
    SCNMatrix4 transform_ = SCNMatrix4Identity;
    std::weak_ptr<SCNNode> parent_;
    std::vector<std::shared_ptr<SCNNode>> children_;
    bool hidden_ = false;
    std::uint64_t categoryBitMask_ = 1;
    int renderingOrder_ = 0;
    std::vector<std::shared_ptr<SCNConstraint>> constraints_;
};

}  // namespace scn
