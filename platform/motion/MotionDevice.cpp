/*
 * Holds the single attitude and failure that motion managers sample. Every getter, setter and the
 * reset take the one mutex, so a write on another thread and a read on the main thread never see a
 * half-written value.
 */
#include "platform/motion/MotionDevice.hpp"

namespace cm {

MotionDevice& MotionDevice::shared() {
    static MotionDevice device;
    return device;
}

CMAttitude MotionDevice::attitude() const {
    std::lock_guard lock(mutex_);
    return attitude_;
}

void MotionDevice::setAttitude(const CMAttitude& attitude) {
    std::lock_guard lock(mutex_);
    attitude_ = attitude;
}

std::optional<ns::Error> MotionDevice::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void MotionDevice::setFailure(std::optional<ns::Error> error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

void MotionDevice::resetForTesting() {
    std::lock_guard lock(mutex_);
    attitude_ = kUpright;
    failure_.reset();
}

}  // namespace cm
