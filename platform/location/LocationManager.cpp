/*
 * Turns heading updates on and off by registering with the shared compass, and passes each
 * delivered reading to the delegate.
 */
#include "platform/location/LocationManager.hpp"

#include "platform/location/Compass.hpp"

namespace cl {

LocationManager::~LocationManager() {
    Compass::shared().removeListener(this);
}

void LocationManager::startUpdatingHeading() {
    if (updatingHeading_) return;
    updatingHeading_ = true;
    // The manager must be owned by a std::shared_ptr. Each start gets a new run number, so
    // deliverHeading drops readings still queued from an earlier run.
    Compass::shared().addListener(shared_from_this(), ++run_);
}

void LocationManager::stopUpdatingHeading() {
    if (!updatingHeading_) return;
    updatingHeading_ = false;
    Compass::shared().removeListener(this);
}

void LocationManager::deliverHeading(const Heading& heading, std::uint64_t run) {
    if (!updatingHeading_ || run != run_) return;
    heading_ = heading;
    if (auto delegate = delegate_.lock()) delegate->locationManager(shared_from_this(), heading);
}

}  // namespace cl
