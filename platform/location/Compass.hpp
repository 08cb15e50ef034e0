#pragma once
// The device's compass. There is no sensor here: the host (from its own source) or a test feeds the
// readings, and every location manager updating headings at that moment receives each of them on the
// main queue. Feeding is safe from any thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/location/Heading.hpp"

namespace cl {

class LocationManager;

class Compass {
  public:
    static Compass& shared();

    // A reading: magnetic heading in degrees (taken modulo 360 into [0, 360)); trueHeading and accuracy as
    // Heading says. The timestamp is the main run loop's clock now. A heading that is not finite is
    // dropped.
    void feedHeading(double magneticHeading, double trueHeading = -1, double headingAccuracy = 0);
    void feedHeading(const Heading& heading);
    // How many managers are updating headings now.
    std::size_t listenerCount() const;
    // Forgets every listening manager. For tests.
    void resetForTesting();

  private:
    friend class LocationManager;
    Compass() = default;
    // The manager listens from now on; `run` names this run of its updates.
    void addListener(const std::shared_ptr<LocationManager>& manager, std::uint64_t run);
    void removeListener(const LocationManager* manager);

    struct Listener {
        const LocationManager* key;
        std::weak_ptr<LocationManager> manager;
        std::uint64_t run;
    };
    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
};

}  // namespace cl
