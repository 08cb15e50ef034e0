#pragma once
// Vector arithmetic, the ground-plane projection, an animated transaction and two node turns used
// for positions and arrows in the AR world.
#include <functional>

#include "platform/graphics/Geometry.hpp"
#include "platform/scene/SCNMatrix4.hpp"
#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNVector3.hpp"

// The operators live beside the types so that argument-dependent lookup finds them everywhere.
namespace scn {

inline SCNVector3 operator+(const SCNVector3& a, const SCNVector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline SCNVector3 operator*(const SCNVector3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}
// The left vector plus the right one scaled by -1.
inline SCNVector3 operator-(const SCNVector3& a, const SCNVector3& b) {
    return a + b * -1.0f;
}
// No check for 0: dividing by 0 gives infinities or NaN as floats do.
inline SCNVector3 operator/(const SCNVector3& v, float s) {
    return {v.x / s, v.y / s, v.z / s};
}
inline SCNVector3& operator+=(SCNVector3& a, const SCNVector3& b) {
    return a = a + b;
}
inline SCNVector3& operator-=(SCNVector3& a, const SCNVector3& b) {
    return a = a - b;
}
inline SCNMatrix4 operator*(const SCNMatrix4& a, const SCNMatrix4& b) {
    return SCNMatrix4Mult(a, b);
}

}  // namespace scn

namespace wyvo {

// Straight-line distance, in 32-bit floats.
float calculateDistance(const scn::SCNVector3& from, const scn::SCNVector3& to);
// (x, z): the position on the ground plane; y is dropped.
cg::Point toCGPoint(const scn::SCNVector3& v);
// True only when x, y and z are each exactly equal.
bool equals(const scn::SCNVector3& a, const scn::SCNVector3& b);

// Runs `animations` inside one scene transaction of the given duration, holding the transaction lock
// from before the transaction begins until after it is committed. The completion, when given, runs
// on the main queue once the duration has passed. The animations must not wait for anything that
// needs the transaction lock.
void animate(double duration, const std::function<void()>& animations,
             std::function<void()> completion = nullptr);

// Turns the node by `degree` degrees about its own vertical (y) axis, on top of its transform.
void rotateNodeHorizantally(scn::SCNNode& node, float degree);
// Turns the node about the vertical axis only so that it faces the target on the ground plane; any
// earlier turn about x and z is cleared.
void lookAt(scn::SCNNode& node, const scn::SCNVector3& target);

}  // namespace wyvo
