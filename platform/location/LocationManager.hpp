#pragma once
// Compass headings for an application: a manager hands every reading of the device's compass (Compass)
// to its delegate while heading updates are on. Readings reach the delegate on the main queue, never
// inside the call that fed them; one that arrives after the updates it was fed during were stopped, or
// after the manager went away, is dropped. A manager that goes away stops its updates.
//
// Managers belong to the main thread; make them with std::make_shared (the compass holds them weakly).
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/location/Heading.hpp"

namespace cl {

class LocationManager;

// Every method is optional.
class LocationManagerDelegate {
  public:
    virtual ~LocationManagerDelegate() = default;
    // locationManager:didUpdateHeading:
    virtual void locationManager(const std::shared_ptr<LocationManager>& /*manager*/, const Heading& /*heading*/) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
  public:
    LocationManager() = default;
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    // Held weakly.
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Starting twice is starting once; stopping a manager that is not updating does nothing.
    void startUpdatingHeading();
    void stopUpdatingHeading();
    bool isUpdatingHeading() const { return updatingHeading_; }
    // The last reading handed to the delegate; none before the first.
    const std::optional<Heading>& heading() const { return heading_; }

  private:
    friend class Compass;
    // A reading fed during run `run` of the updates; dropped when that run has ended.
    void deliverHeading(const Heading& heading, std::uint64_t run);

    std::weak_ptr<LocationManagerDelegate> delegate_;
    bool updatingHeading_ = false;
    std::uint64_t run_ = 0;  // counts the starts of heading updates
    std::optional<Heading> heading_;
};

using LocationManagerRef = std::shared_ptr<LocationManager>;

}  // namespace cl
