#pragma once
// Device-motion updates for an application. While updates are on, a repeating timer on the main run
// loop samples the device (MotionDevice) every `deviceMotionUpdateInterval` seconds and hands each
// sample to the handler on the queue the updates were started with: the motion and no error, or, while
// the device reports a failure, no motion and that error. A sample taken during updates that have since
// been stopped or restarted, or by a manager that went away, is dropped. A manager that goes away stops
// its updates.
//
// Managers belong to the main thread.
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/OperationQueue.hpp"
#include "platform/motion/CMDeviceMotion.hpp"

namespace cm {

using CMDeviceMotionHandler =
    std::function<void(const std::optional<CMDeviceMotion>& motion, const std::optional<ns::Error>& error)>;

class CMMotionManager {
  public:
    // Updates come at most this often: an interval of 0 or less, or not a number, counts as this one.
    static constexpr double kMinimumUpdateInterval = 0.01;

    CMMotionManager() = default;
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    // Seconds between two updates (0.01 by default). A change while updates are on takes effect at once:
    // the next update comes one new interval after the change.
    double deviceMotionUpdateInterval() const { return interval_; }
    void setDeviceMotionUpdateInterval(double seconds);

    // Starts updates in the reference frame (its yaw: the device's heading from magnetic north; true
    // north is taken to be magnetic north, as no declination is known; the arbitrary frames measure it
    // from the heading at the start). Starting again replaces the earlier updates and their handler. A
    // null queue or an empty handler starts nothing (and leaves running updates on).
    void startDeviceMotionUpdates(CMAttitudeReferenceFrame referenceFrame,
                                  const std::shared_ptr<ns::OperationQueue>& queue, CMDeviceMotionHandler handler);
    // Stopping updates that are off does nothing.
    void stopDeviceMotionUpdates();
    bool isDeviceMotionActive() const { return static_cast<bool>(run_); }
    // The frame of the running (or last) updates.
    CMAttitudeReferenceFrame attitudeReferenceFrame() const { return referenceFrame_; }

    struct Run;

  private:
    void schedule();

    double interval_ = kMinimumUpdateInterval;
    CMAttitudeReferenceFrame referenceFrame_ = CMAttitudeReferenceFrame::xArbitraryZVertical;
    std::shared_ptr<Run> run_;
};

}  // namespace cm
