/*
 * Drives a session from a repeating main run loop timer. run schedules the timer, and each tick
 * takes the feed's next frame (or repeats the last one), stamps it with the run loop clock and
 * hands it to deliver, either directly or through the main queue. deliver passes the frame to the
 * live observers and then to the delegate. A generation counter, raised by pause, lets deliver
 * drop frames queued before the pause. The timer and the queued blocks hold the session only
 * weakly.
 */
#include "platform/arkit/ARSession.hpp"

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace arkit {

ARSession::ARSession(std::shared_ptr<ARCameraFeed> feed) : feed_(std::move(feed)) {}

ARSession::~ARSession() {
    if (timer_) timer_->invalidate();
}

void ARSession::run(std::shared_ptr<ARConfiguration> configuration) {
    if (!configuration) {
        ns::log("ARSession: run without a configuration ignored");
        return;
    }
    configuration_ = std::move(configuration);
    // Running again only swaps the configuration; the existing timer, and with it the feed's
    // position, stays.
    if (timer_) return;
    // weak_from_this is empty unless the session is owned by a shared_ptr, in which case every
    // tick does nothing.
    std::weak_ptr<ARSession> weak = weak_from_this();
    timer_ = ns::RunLoop::main().scheduleTimer(1.0 / kFrameRate, true, [weak](ns::Timer&) {
        if (auto self = weak.lock()) self->tick();
    });
}

void ARSession::pause() {
    if (!timer_) return;
    timer_->invalidate();
    timer_ = nullptr;
    // Blocks already on the main queue carry the old generation, so deliver drops them.
    ++generation_;
}

void ARSession::addObserver(const std::shared_ptr<ARSessionObserver>& observer) {
    if (observer) observers_.push_back(observer);
}

void ARSession::tick() {
    std::optional<ARFrame> next = feed_ ? feed_->nextFrame() : std::nullopt;
    if (!next) {
        if (!currentFrame_) return;  // nothing seen yet
        next = currentFrame_;        // the feed is exhausted: hold the last pose
    }
    next->timestamp = ns::RunLoop::main().now();
    currentFrame_ = next;
    // The first compare is against notAvailable with no reason, so the first frame reports a
    // change unless it matches that.
    const bool changed =
        next->camera.trackingState != lastState_ || next->camera.trackingStateReason != lastReason_;
    lastState_ = next->camera.trackingState;
    lastReason_ = next->camera.trackingStateReason;
    if (delegateQueue_ == ARDelegateQueue::main) {
        std::weak_ptr<ARSession> weak = weak_from_this();
        // Copied into the block so later ticks replacing currentFrame_ do not alter what is
        // delivered.
        const ARFrame frame = *next;
        const auto generation = generation_;
        ns::MainQueue::async([weak, frame, changed, generation] {
            if (auto self = weak.lock()) self->deliver(frame, changed, generation);
        });
    } else {
        deliver(*next, changed, generation_);
    }
}

void ARSession::deliver(const ARFrame& frame, bool trackingChanged, std::uint64_t generation) {
    if (generation != generation_) return;  // paused since the frame was taken
    // Keeps the session alive while listeners run, even if one of them drops the last other
    // reference to it.
    const auto self = shared_from_this();
    std::vector<std::shared_ptr<ARSessionObserver>> listeners;
    // Observers that have gone are pruned here, before the rest are locked into a list that stays
    // stable while it is called.
    std::erase_if(observers_, [](const auto& o) { return o.expired(); });
    for (const auto& o : observers_) {
        if (auto observer = o.lock()) listeners.push_back(std::move(observer));
    }
    if (auto d = delegate_.lock()) listeners.push_back(std::move(d));
    // Each observer, then the delegate, hears the tracking change and then the frame: the AR view has
    // moved its camera before the delegate hears anything of this frame.
    for (const auto& listener : listeners) {
        if (trackingChanged) listener->session(self, frame.camera);
        listener->session(self, frame);
    }
}

}  // namespace arkit
