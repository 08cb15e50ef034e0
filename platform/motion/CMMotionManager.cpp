/*
 * A start builds a Run with the frame, queue, handler and starting yaw. schedule() puts a
 * repeating main-run-loop timer on that Run, each tick runs sample(), and sample() queues the
 * handler on the run's queue. Only the manager holds the Run strongly; the timer and queued work
 * hold it weakly, so after a stop or restart they find it gone or inactive and skip the handler.
 */
#include "platform/motion/CMMotionManager.hpp"

#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.hpp"
#include "platform/motion/MotionDevice.hpp"

namespace cm {

// One run of updates, from a start to its stop. The timer and the queued deliveries refer to it weakly.
struct CMMotionManager::Run {
    CMAttitudeReferenceFrame referenceFrame;
    std::shared_ptr<ns::OperationQueue> queue;
    CMDeviceMotionHandler handler;
    double startYaw = 0;
    std::shared_ptr<ns::Timer> timer;
    // Stop clears this before releasing the Run; sample() and each queued delivery check it along
    // with the weak lock.
    bool active = true;
};

namespace {

bool measuresFromStart(CMAttitudeReferenceFrame frame) {
    return frame == CMAttitudeReferenceFrame::xArbitraryZVertical ||
           frame == CMAttitudeReferenceFrame::xArbitraryCorrectedZVertical;
}

// The angle in (-π, π].
double wrapAngle(double radians) {
    if (!std::isfinite(radians)) return radians;
    // remainder yields [-π, π]; a yaw of 0.3 against a start of 6.0 gives -5.7, which becomes
    // about 0.583.
    double wrapped = std::remainder(radians, 2 * std::numbers::pi);
    // Moving -π to +π keeps the range half-open.
    if (wrapped <= -std::numbers::pi) wrapped += 2 * std::numbers::pi;
    return wrapped;
}

void sample(const std::weak_ptr<CMMotionManager::Run>& weakRun) {
    const auto run = weakRun.lock();
    if (!run || !run->active) return;
    std::optional<CMDeviceMotion> motion;
    std::optional<ns::Error> error = MotionDevice::shared().failure();
    if (!error) {
        CMDeviceMotion m;
        m.attitude = MotionDevice::shared().attitude();
        if (measuresFromStart(run->referenceFrame)) m.attitude.yaw = wrapAngle(m.attitude.yaw - run->startYaw);
        m.timestamp = ns::RunLoop::main().now();
        motion = m;
    }
    // Motion and error are fixed at this tick, so the handler sees them even if the device changes
    // before the queue runs the operation.
    run->queue->addOperation([weakRun, motion = std::move(motion), error = std::move(error)] {
        const auto current = weakRun.lock();
        if (!current || !current->active) return;
        current->handler(motion, error);
    });
}

}  // namespace

CMMotionManager::~CMMotionManager() {
    stopDeviceMotionUpdates();
}

void CMMotionManager::setDeviceMotionUpdateInterval(double seconds) {
    interval_ = seconds;
    if (run_) schedule();
}

void CMMotionManager::startDeviceMotionUpdates(CMAttitudeReferenceFrame referenceFrame,
                                               const std::shared_ptr<ns::OperationQueue>& queue,
                                               CMDeviceMotionHandler handler) {
    // Checked before the stop, so a rejected call leaves running updates on.
    if (!queue || !handler) return;
    stopDeviceMotionUpdates();
    referenceFrame_ = referenceFrame;
    auto run = std::make_shared<Run>();
    run->referenceFrame = referenceFrame;
    run->queue = queue;
    run->handler = std::move(handler);
    run->startYaw = MotionDevice::shared().attitude().yaw;
    run_ = std::move(run);
    schedule();
}

void CMMotionManager::stopDeviceMotionUpdates() {
    if (!run_) return;
    run_->active = false;
    if (run_->timer) run_->timer->invalidate();
    run_.reset();
}

void CMMotionManager::schedule() {
    if (run_->timer) run_->timer->invalidate();
    const double interval = interval_ > 0 ? interval_ : kMinimumUpdateInterval;  // NaN fails the test too
    run_->timer = ns::RunLoop::main().scheduleTimer(
        interval, true, [weakRun = std::weak_ptr<Run>(run_)](ns::Timer&) { sample(weakRun); });
}

}  // namespace cm
