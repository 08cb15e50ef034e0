#pragma once
// A world-tracking session fed by a camera feed.
//
// While it runs, a repeating timer on the main run loop takes the feed's next frame 30 times a second,
// stamps it with the run loop clock's time and keeps it as currentFrame. Then, on the delegate queue,
// the session's observers (the AR view that shows it) and then its delegate hear
// session(_:cameraDidChangeTrackingState:) when the tracking state or its reason differs from the last
// one reported (a session starts at "not available"), and session(_:didUpdate:). Once the feed is
// exhausted (or before it gives anything new) the session holds its last pose: every tick delivers a frame
// with the last camera and the current time. Before the feed's first frame nothing is delivered.
//
// Sessions are shared objects (std::make_shared); main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/arkit/ARCameraFeed.hpp"
#include "platform/arkit/ARConfiguration.hpp"
#include "platform/arkit/ARFrame.hpp"

namespace ns {
class Timer;
}

namespace arkit {

class ARSession;

// What hears a session. Every method has an empty default.
class ARSessionObserver {
  public:
    virtual ~ARSessionObserver() = default;
    // The camera's tracking state (or its reason) changed; called before the frame that carries it.
    virtual void session(const std::shared_ptr<ARSession>& /*session*/, const ARCamera& /*cameraDidChangeTrackingState*/) {}
    // A new frame.
    virtual void session(const std::shared_ptr<ARSession>& /*session*/, const ARFrame& /*didUpdate*/) {}
};

class ARSessionDelegate : public ARSessionObserver {};

// Where a session calls its delegate: straight from its timer (none) or through the main queue.
enum class ARDelegateQueue { none, main };

class ARSession : public std::enable_shared_from_this<ARSession> {
  public:
    static constexpr double kFrameRate = 30;

    // A session reading `feed` (the device camera by default; null reads nothing).
    explicit ARSession(std::shared_ptr<ARCameraFeed> feed = ARCameraFeed::shared());
    ~ARSession();
    ARSession(const ARSession&) = delete;
    ARSession& operator=(const ARSession&) = delete;

    // Starts (or goes on) taking frames; running again keeps the feed where it is. A null configuration
    // is refused with a log line.
    void run(std::shared_ptr<ARConfiguration> configuration);
    // Stops taking frames; frames queued for the delegate and not yet delivered are dropped.
    void pause();
    bool isRunning() const { return timer_ != nullptr; }
    const std::shared_ptr<ARConfiguration>& configuration() const { return configuration_; }

    // The newest frame taken, or nothing before the first.
    const std::optional<ARFrame>& currentFrame() const { return currentFrame_; }

    std::shared_ptr<ARSessionDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ARSessionDelegate>& delegate) { delegate_ = delegate; }
    ARDelegateQueue delegateQueue() const { return delegateQueue_; }
    void setDelegateQueue(ARDelegateQueue queue) { delegateQueue_ = queue; }

    // Observers hear every event before the delegate, in the order they were added; held weakly.
    void addObserver(const std::shared_ptr<ARSessionObserver>& observer);

    const std::shared_ptr<ARCameraFeed>& feed() const { return feed_; }

  private:
    void tick();
    void deliver(const ARFrame& frame, bool trackingChanged, std::uint64_t generation);

    std::shared_ptr<ARCameraFeed> feed_;
    std::shared_ptr<ARConfiguration> configuration_;
    std::shared_ptr<ns::Timer> timer_;
    std::optional<ARFrame> currentFrame_;
    std::weak_ptr<ARSessionDelegate> delegate_;
    ARDelegateQueue delegateQueue_ = ARDelegateQueue::none;
    std::vector<std::weak_ptr<ARSessionObserver>> observers_;
    ARTrackingState lastState_ = ARTrackingState::notAvailable;
    ARTrackingStateReason lastReason_ = ARTrackingStateReason::none;
    std::uint64_t generation_ = 0;  // grows at each pause: queued deliveries of an earlier run are dropped
};

}  // namespace arkit
