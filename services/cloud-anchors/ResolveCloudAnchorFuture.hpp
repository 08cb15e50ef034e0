#pragma once
// The handle of one resolve started on a cloud-anchor session.
//
// The session completes it at most once; the completion then runs on the main queue (never inside the
// call that completed it), and only if the future is still pending when the main queue gets to it. A
// cancelled future never completes; nor does one whose session was destroyed (the session invalidates
// it). The completion is released as soon as the future is done or cancelled.
//
// Safe to use from any thread.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "services/cloud-anchors/CloudAnchor.hpp"
#include "services/cloud-anchors/CloudAnchorState.hpp"

namespace wyvo {

class ResolveCloudAnchorFuture : public std::enable_shared_from_this<ResolveCloudAnchorFuture> {
  public:
    enum class State { pending, done, cancelled };
    // The anchor when the resolve succeeded, null otherwise.
    using Completion = std::function<void(std::shared_ptr<const CloudAnchor> anchor, CloudAnchorState state)>;

    // `onCancel`, when given, is told of every cancel() call (a service's own bookkeeping).
    ResolveCloudAnchorFuture(std::string cloudIdentifier, Completion completion,
                             std::function<void()> onCancel = {});
    ResolveCloudAnchorFuture(const ResolveCloudAnchorFuture&) = delete;
    ResolveCloudAnchorFuture& operator=(const ResolveCloudAnchorFuture&) = delete;

    const std::string& cloudIdentifier() const { return cloudIdentifier_; }
    // `done` once the completion has run; `cancelled` after cancel() or once the session is gone.
    State state() const;
    // Stops the resolve: no completion afterwards, even one already on its way to the main queue.
    void cancel();

    // For sessions. Sends the outcome to the main queue; false (and nothing sent) unless pending and
    // not completed before.
    bool complete(std::shared_ptr<const CloudAnchor> anchor, CloudAnchorState state);
    // For sessions that are going away: the future becomes inert, like a cancelled one.
    void invalidate();

  private:
    enum class Phase { pending, delivering, done, cancelled };
    void stop();

    const std::string cloudIdentifier_;
    const std::function<void()> onCancel_;
    mutable std::mutex mutex_;
    Phase phase_ = Phase::pending;
    Completion completion_;
};

}  // namespace wyvo
