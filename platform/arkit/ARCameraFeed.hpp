#pragma once
// The device camera as the AR session sees it. There is no camera: the feed plays whatever frame source
// the host (or a test) gives it, a recorded walk or a generated one. Sessions read the shared feed unless
// they are given one of their own.
#include <memory>
#include <mutex>
#include <optional>

#include "platform/arkit/ARFrameSource.hpp"

namespace arkit {

class ARCameraFeed {
  public:
    // The device's camera (one per process).
    static std::shared_ptr<ARCameraFeed> shared();

    // The frames the camera shows from now on; null: none. Safe from any thread.
    void setSource(std::shared_ptr<ARFrameSource> source);
    std::shared_ptr<ARFrameSource> source() const;

    // The source's next frame; nothing without a source or once it is exhausted.
    std::optional<ARFrame> nextFrame();

    // Drops the shared feed's source. For tests.
    static void resetForTesting();

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<ARFrameSource> source_;
};

}  // namespace arkit
