/*
 * Keeps each node's local transform together with the position, Euler angles and scale it is made
 * of. Setting a part recomposes the matrix, and setting the matrix decomposes it back into parts.
 * World transforms come from walking up through the weak parent references and applying each
 * parent's transform after the node's own; setting a world value uses the inverse of the parent's
 * world transform. Parents own their children while children point back weakly, so a child is
 * detached from its old parent before it is added. Bounding boxes combine the node's geometry with
 * each child's box carried through that child's transform.
 */
#include "platform/scene/SCNNode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "platform/foundation/Log.hpp"

namespace scn {
namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;  // [row][column]

Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

// Rx(pitch) * Ry(yaw) * Rz(roll).
Mat3 rotationFromEuler(const SCNVector3& e) {
    const double cx = std::cos(double(e.x)), sx = std::sin(double(e.x));
    const double cy = std::cos(double(e.y)), sy = std::sin(double(e.y));
    const double cz = std::cos(double(e.z)), sz = std::sin(double(e.z));
    const Mat3 rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
    const Mat3 ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    const Mat3 rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
    // In column-vector terms, roll about z is applied first, then yaw about y, then pitch about x.
    return multiply(rx, multiply(ry, rz));
}

SCNVector3 eulerFromRotation(const Mat3& r) {
    // For Rx * Ry * Rz, r[0][2] is sin(yaw); clamping keeps rounding just past ±1 from making asin
    // return NaN.
    const double sy = std::clamp(r[0][2], -1.0, 1.0);
    const double yaw = std::asin(sy);
    double pitch, roll;
    // asin puts yaw in [-π/2, π/2], so cos(yaw) ≥ 0 and the atan2 pairs recover pitch from the
    // third column and roll from the first row.
    if (std::abs(sy) < 1 - 1e-7) {
        pitch = std::atan2(-r[1][2], r[2][2]);
        roll = std::atan2(-r[0][1], r[0][0]);
    } else {
        // Gimbal lock: only pitch + roll (or pitch - roll) is defined; put it all into the pitch.
        pitch = std::atan2(r[2][1], r[1][1]);
        roll = 0;
    }
    return {static_cast<float>(pitch), static_cast<float>(yaw), static_cast<float>(roll)};
}

std::string describe(const SCNNode& node) {
    return node.name().empty() ? "(unnamed)" : "\"" + node.name() + "\"";
}

}  // namespace

std::shared_ptr<SCNNode> SCNNode::nodeWithGeometry(std::shared_ptr<SCNGeometry> geometry) {
    auto n = node();
    n->setGeometry(std::move(geometry));
    return n;
}

void SCNNode::setPosition(const SCNVector3& position) {
    position_ = position;
    // Only the translation column changes, so the rotation and scale already in the matrix are
    // kept, including those of a matrix that was set directly.
    transform_.at(3, 0) = position.x;
    transform_.at(3, 1) = position.y;
    transform_.at(3, 2) = position.z;
}

void SCNNode::setEulerAngles(const SCNVector3& angles) {
    euler_ = angles;
    recompose();
}

void SCNNode::setScale(const SCNVector3& scale) {
    scale_ = scale;
    recompose();
}

void SCNNode::recompose() {
    const Mat3 r = rotationFromEuler(euler_);
    // Each column is multiplied by its axis's scale; a scale of (2,1,1) doubles the length of the
    // x column.
    const double s[3] = {scale_.x, scale_.y, scale_.z};
    SCNMatrix4 t = SCNMatrix4Identity;
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            t.at(c, row) =
                static_cast<float>(r[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] * s[c]);
    t.at(3, 0) = position_.x;
    t.at(3, 1) = position_.y;
    t.at(3, 2) = position_.z;
    transform_ = t;
}

void SCNNode::setTransform(const SCNMatrix4& transform) {
    transform_ = transform;
    position_ = {transform.at(3, 0), transform.at(3, 1), transform.at(3, 2)};
    double s[3];
    for (int c = 0; c < 3; ++c)
        s[c] = std::hypot(double(transform.at(c, 0)), double(transform.at(c, 1)), double(transform.at(c, 2)));
    Mat3 r{};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] = transform.at(c, row);
    const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                       r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                       r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    // A negative determinant means a mirror. Putting the sign on the x scale leaves a proper
    // rotation, so a node set to scale (-1,1,1) decomposes back to -1 for x.
    if (det < 0) s[0] = -s[0];
    for (int c = 0; c < 3; ++c)
        if (s[c] != 0 && std::isfinite(s[c]))
            for (int row = 0; row < 3; ++row)
                r[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)] /= s[c];
    scale_ = {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])};
    euler_ = eulerFromRotation(r);
}

SCNMatrix4 SCNNode::worldTransform() const {
    SCNMatrix4 world = transform_;
    // Ancestors are applied from the nearest parent outward, each one after what has built up so
    // far.
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) world = SCNMatrix4Mult(world, p->transform_);
    return world;
}

SCNVector3 SCNNode::worldPosition() const {
    const SCNMatrix4 w = worldTransform();
    return {w.at(3, 0), w.at(3, 1), w.at(3, 2)};
}

void SCNNode::setWorldTransform(const SCNMatrix4& transform) {
    const auto parent = parent_.lock();
    if (!parent) {
        setTransform(transform);
        return;
    }
    // Since world = local followed by the parent's world transform, local = the wanted world
    // transform followed by the inverse of the parent's world transform.
    const auto inverse = SCNMatrix4Invert(parent->worldTransform());
    if (!inverse) {
        ns::log("SCNNode: cannot set the world transform of " + describe(*this) +
                ": the parent's world transform cannot be inverted");
        // When the inverse cannot be found, the node is left unchanged.
        return;
    }
    setTransform(SCNMatrix4Mult(transform, *inverse));
}

void SCNNode::setWorldPosition(const SCNVector3& position) {
    const auto parent = parent_.lock();
    if (!parent) {
        setPosition(position);
        return;
    }
    const auto inverse = SCNMatrix4Invert(parent->worldTransform());
    if (!inverse) {
        ns::log("SCNNode: cannot set the world position of " + describe(*this) +
                ": the parent's world transform cannot be inverted");
        return;
    }
    // The world point is carried into the parent's frame, and the result becomes the local
    // position.
    setPosition(SCNMatrix4TransformPoint(*inverse, position));
}

void SCNNode::addChildNode(const std::shared_ptr<SCNNode>& child) {
    if (!child) return;
    // Walks from this node up to the root. Finding the child on this path means it is this node or
    // one of its ancestors, so adding it would form a cycle.
    for (const SCNNode* n = this; n; n = n->parent_.lock().get()) {
        if (n == child.get()) {
            ns::log("SCNNode: cannot add " + describe(*child) + " as a child of " + describe(*this) +
                    ": it would become its own descendant");
            return;
        }
    }
    // An expired weak_from_this means no shared_ptr owns this node, so the child's parent
    // reference could never be locked.
    if (weak_from_this().expired()) {
        ns::log("SCNNode: cannot add " + describe(*child) + " to " + describe(*this) +
                ": a parent node must be held by a shared_ptr");
        return;
    }
    const auto keep = child;  // the old parent may hold the last reference
    // Detaching first means that re-adding a child to the same parent moves it to the end instead
    // of listing it twice.
    keep->removeFromParentNode();
    keep->parent_ = weak_from_this();
    children_.push_back(keep);
}

void SCNNode::removeFromParentNode() {
    const auto parent = parent_.lock();
    // The link is cleared even when the parent is already gone, so a dangling weak reference does
    // not stay behind.
    parent_.reset();
    if (!parent) return;
    auto& siblings = parent->children_;
    // Every entry that points to this node is erased from the parent's children.
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                  [this](const std::shared_ptr<SCNNode>& n) { return n.get() == this; }),
                   siblings.end());
}

std::shared_ptr<SCNNode> SCNNode::childNodeWithName(const std::string& name, bool recursively) const {
    for (const auto& child : children_) {
        // Each child is checked before its own descendants, so the first match in pre-order is
        // returned.
        if (child->name_ == name) return child;
        if (recursively)
            if (auto found = child->childNodeWithName(name, true)) return found;
    }
    return nullptr;
}

bool SCNNode::hasBounds() const {
    if (geometry_) return true;
    // True when any node in the subtree has a geometry.
    return std::any_of(children_.begin(), children_.end(), [](const auto& c) { return c->hasBounds(); });
}

SCNBoundingBox SCNNode::boundingBox() const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The bounds start inverted at infinity, so the first point included sets both corners.
    SCNVector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
    bool any = false;
    const auto include = [&](const SCNVector3& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        any = true;
    };
    if (geometry_) {
        const SCNBoundingBox b = geometry_->boundingBox();
        include(b.min);
        include(b.max);
    }
    for (const auto& child : children_) {
        // Subtrees with no geometry are skipped, so their all-zero boxes do not pull the origin
        // into the bounds.
        if (!child->hasBounds()) continue;
        const SCNBoundingBox b = child->boundingBox();
        // All eight corners are transformed because the extent of a rotated box is not given by
        // its min and max corners alone. Bits 0, 1 and 2 of `corner` pick max or min for x, y and
        // z.
        for (int corner = 0; corner < 8; ++corner) {
            const SCNVector3 p{(corner & 1) ? b.max.x : b.min.x, (corner & 2) ? b.max.y : b.min.y,
                               (corner & 4) ? b.max.z : b.min.z};
            include(SCNMatrix4TransformPoint(child->transform_, p));
        }
    }
    // With no geometry anywhere in the subtree, the box is all zero rather than infinite.
    if (!any) return {};
    return {lo, hi};
}

}  // namespace scn
