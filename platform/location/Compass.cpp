/*
 * Holds the one compass and the list of managers listening for headings, guarded by a mutex. A fed
 * reading is normalized, the list is copied under the lock, and one task per listener is posted to
 * the main queue. There the manager, if it still exists, gets the reading tagged with the run it
 * registered under.
 */
#include "platform/location/Compass.hpp"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.hpp"
#include "platform/location/LocationManager.hpp"

namespace cl {

Compass& Compass::shared() {
    static Compass compass;
    return compass;
}

void Compass::feedHeading(double magneticHeading, double trueHeading, double headingAccuracy) {
    Heading heading;
    heading.magneticHeading = magneticHeading;
    heading.trueHeading = trueHeading;
    heading.headingAccuracy = headingAccuracy;
    heading.timestamp = ns::RunLoop::main().now();
    feedHeading(heading);
}

void Compass::feedHeading(const Heading& reading) {
    if (!std::isfinite(reading.magneticHeading)) return;
    Heading heading = reading;
    // fmod keeps the sign, so negative results are shifted up: -90 gives 270, and 725 gives 5.
    heading.magneticHeading = std::fmod(heading.magneticHeading, 360.0);
    if (heading.magneticHeading < 0) heading.magneticHeading += 360.0;
    if (heading.magneticHeading >= 360.0) heading.magneticHeading = 0;  // -1e-20 + 360 rounds to 360
    std::vector<Listener> receivers;
    {
        std::lock_guard lock(mutex_);
        // Copies the list so that the lock is not held while posting.
        receivers = listeners_;
    }
    for (auto& receiver : receivers)
        ns::MainQueue::async([manager = std::move(receiver.manager), run = receiver.run, heading] {
            if (auto listening = manager.lock()) listening->deliverHeading(heading, run);
        });
}

std::size_t Compass::listenerCount() const {
    std::lock_guard lock(mutex_);
    return listeners_.size();
}

void Compass::resetForTesting() {
    std::lock_guard lock(mutex_);
    listeners_.clear();
}

void Compass::addListener(const std::shared_ptr<LocationManager>& manager, std::uint64_t run) {
    std::lock_guard lock(mutex_);
    listeners_.push_back({manager.get(), manager, run});
}

void Compass::removeListener(const LocationManager* manager) {
    std::lock_guard lock(mutex_);
    // Removal goes by address because the destructor calls this, and by then the manager's
    // weak_ptrs can no longer be locked.
    std::erase_if(listeners_, [manager](const auto& listener) { return listener.key == manager; });
}

}  // namespace cl
