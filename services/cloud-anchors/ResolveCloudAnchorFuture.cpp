/*
 * Runs the future's phase machine under its mutex. complete moves pending to delivering and posts
 * the outcome; the main-queue task then moves delivering to done and runs the completion. cancel
 * and invalidate move pending or delivering to cancelled, which the posted task sees, and it drops
 * the outcome.
 */
#include "services/cloud-anchors/ResolveCloudAnchorFuture.hpp"

#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

ResolveCloudAnchorFuture::ResolveCloudAnchorFuture(std::string cloudIdentifier, Completion completion,
                                                   std::function<void()> onCancel)
    : cloudIdentifier_(std::move(cloudIdentifier)),
      onCancel_(std::move(onCancel)),
      completion_(std::move(completion)) {}

// delivering is reported as pending, because the completion has not run yet.
ResolveCloudAnchorFuture::State ResolveCloudAnchorFuture::state() const {
    std::lock_guard lock(mutex_);
    switch (phase_) {
        case Phase::pending:
        case Phase::delivering:
            return State::pending;
        case Phase::done:
            return State::done;
        case Phase::cancelled:
            break;
    }
    return State::cancelled;
}

void ResolveCloudAnchorFuture::cancel() {
    // onCancel runs on every call, even for a future already done or cancelled, and outside the
    // mutex.
    if (onCancel_) onCancel_();
    stop();
}

void ResolveCloudAnchorFuture::invalidate() {
    stop();
}

void ResolveCloudAnchorFuture::stop() {
    Completion dropped;  // destroyed after unlocking: it may hold the last reference to its caller
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::pending || phase_ == Phase::delivering) {
        phase_ = Phase::cancelled;
        dropped = std::move(completion_);
        completion_ = nullptr;
    }
}

bool ResolveCloudAnchorFuture::complete(std::shared_ptr<const CloudAnchor> anchor, CloudAnchorState state) {
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::pending) return false;
        phase_ = Phase::delivering;
    }
    // The task holds the future through shared_from_this, so the future must be owned by a
    // shared_ptr, and it stays alive until the task runs.
    ns::MainQueue::async([self = shared_from_this(), anchor = std::move(anchor), state] {
        Completion completion;
        {
            std::lock_guard lock(self->mutex_);
            // A cancel or invalidate between posting and running leaves the phase cancelled, so
            // the task returns without calling anything.
            if (self->phase_ != Phase::delivering) return;
            self->phase_ = Phase::done;
            completion = std::move(self->completion_);
            self->completion_ = nullptr;
        }
        // Called outside the lock, so the completion may call back into this future.
        if (completion) completion(anchor, state);
    });
    return true;
}

}  // namespace wyvo
