#pragma once
// While alive, the main run loop runs on a manual clock of the host's own, started at the real time, so
// that the host's waits (animations, throttles, timers) take no real time; the real clock comes back after.
#include <memory>

#include "platform/foundation/RunLoop.hpp"

namespace wyvo::host {

class HostClock {
  public:
    HostClock() : real_(ns::RunLoop::main().clock()) {
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>(real_->now()));
    }
    ~HostClock() { ns::RunLoop::main().setClock(real_); }
    HostClock(const HostClock&) = delete;
    HostClock& operator=(const HostClock&) = delete;

  private:
    std::shared_ptr<ns::Clock> real_;
};

}  // namespace wyvo::host
