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
    heading.magneticHeading = std::fmod(heading.magneticHeading, 360.0);
    if (heading.magneticHeading < 0) heading.magneticHeading += 360.0;
    if (heading.magneticHeading >= 360.0) heading.magneticHeading = 0;  // -1e-20 + 360 rounds to 360
    std::vector<std::weak_ptr<LocationManager>> receivers;
    {
        std::lock_guard lock(mutex_);
        for (const auto& listener : listeners_) receivers.push_back(listener.second);
    }
    for (auto& receiver : receivers)
        ns::MainQueue::async([receiver = std::move(receiver), heading] {
            if (auto manager = receiver.lock()) manager->deliverHeading(heading);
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

void Compass::addListener(const std::shared_ptr<LocationManager>& manager) {
    std::lock_guard lock(mutex_);
    listeners_.emplace_back(manager.get(), manager);
}

void Compass::removeListener(const LocationManager* manager) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [manager](const auto& listener) { return listener.first == manager; });
}

}  // namespace cl
