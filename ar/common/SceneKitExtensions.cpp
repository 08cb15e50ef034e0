/*
 * Implements the vector helpers and node turns declared in the header. animate wraps one scene
 * transaction in scope guards, so the lock and the commit are released in the right order on every
 * exit.
 */
#include "ar/common/SceneKitExtensions.hpp"

#include <cmath>
#include <numbers>

#include "ar/common/Helpers.hpp"
#include "platform/scene/SCNTransaction.hpp"

namespace wyvo {

float calculateDistance(const scn::SCNVector3& from, const scn::SCNVector3& to) {
    const scn::SCNVector3 d = from - to;
    // The operator- above computes from minus to, so the result is the same either way round.
    return std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
}

cg::Point toCGPoint(const scn::SCNVector3& v) {
    return {double(v.x), double(v.z)};
}

bool equals(const scn::SCNVector3& a, const scn::SCNVector3& b) {
    return scn::SCNVector3EqualToVector3(a, b);
}

void animate(double duration, const std::function<void()>& animations, std::function<void()> completion) {
    // Declared before `committed`, so it is destroyed after it: the commit happens while the lock
    // is still held, even when `animations` throws.
    struct Locked {
        Locked() { scn::SCNTransaction::lock(); }
        ~Locked() { scn::SCNTransaction::unlock(); }
    } locked;
    scn::SCNTransaction::begin();
    struct Committed {
        ~Committed() { scn::SCNTransaction::commit(); }
    } committed;
    scn::SCNTransaction::setAnimationDuration(duration);
    scn::SCNTransaction::setCompletionBlock(std::move(completion));
    // An empty `animations` is skipped, but the transaction is still committed with its duration
    // and completion.
    if (animations) animations();
}

void rotateNodeHorizantally(scn::SCNNode& node, float degree) {
    // Degrees to radians: 90 becomes pi/2.
    const float angle = degree * std::numbers::pi_v<float> / 180.0f;
    node.setTransform(scn::SCNMatrix4Rotate(node.transform(), angle, 0, 1, 0));
}

void lookAt(scn::SCNNode& node, const scn::SCNVector3& target) {
    const scn::SCNVector3 position = node.position();
    const float dx = position.x - target.x;
    const float dz = position.z - target.z;
    // The bearing from the target to the node on the x-z plane; the y turn below is 90 degrees
    // minus that bearing, and x and z are set to 0.
    const float heading = std::atan2(dz, dx);
    node.setEulerAngles({0, static_cast<float>(Helpers::toRadians(90) - double(heading)), 0});
}

}  // namespace wyvo
