#pragma once
// The device's motion sensors. There is no sensor here: the host (from its own source) or a test sets
// the attitude the device has now, or a failure the sensors report instead, and every motion manager
// with updates on samples it at each of its updates. Safe to use from any thread.
#include <mutex>
#include <optional>

#include "platform/foundation/Error.hpp"
#include "platform/motion/CMDeviceMotion.hpp"

namespace cm {

class MotionDevice {
  public:
    static MotionDevice& shared();

    // The device held upright, facing the user: pitch π/2, roll and yaw 0.
    static constexpr CMAttitude kUpright{1.5707963267948966, 0, 0};

    CMAttitude attitude() const;
    void setAttitude(const CMAttitude& attitude);
    // While a failure is set, updates report it and carry no motion; none clears it.
    std::optional<ns::Error> failure() const;
    void setFailure(std::optional<ns::Error> error);

    // Upright, no failure. For tests.
    void resetForTesting();

  private:
    MotionDevice() = default;
    mutable std::mutex mutex_;
    CMAttitude attitude_ = kUpright;
    std::optional<ns::Error> failure_;
};

}  // namespace cm
