/*
 * One process-wide feed whose frame source is swapped under a mutex; nextFrame reads from
 * whichever source is current.
 */
#include "platform/arkit/ARCameraFeed.hpp"

namespace arkit {

std::shared_ptr<ARCameraFeed> ARCameraFeed::shared() {
    static const auto feed = std::make_shared<ARCameraFeed>();
    return feed;
}

void ARCameraFeed::setSource(std::shared_ptr<ARFrameSource> source) {
    std::lock_guard lock(mutex_);
    source_ = std::move(source);
}

std::shared_ptr<ARFrameSource> ARCameraFeed::source() const {
    std::lock_guard lock(mutex_);
    return source_;
}

std::optional<ARFrame> ARCameraFeed::nextFrame() {
    // The source is taken under the lock and read outside it, so the shared_ptr keeps it alive
    // even if setSource replaces it meanwhile.
    const auto playing = source();
    if (!playing) return std::nullopt;
    return playing->nextFrame();
}

void ARCameraFeed::resetForTesting() { shared()->setSource(nullptr); }

}  // namespace arkit
