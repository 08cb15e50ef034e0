#pragma once
// The two process-wide label switches: whether new map text labels and new map image labels start
// hidden. Both start on. Safe to use from any thread.
#include <atomic>

namespace wyvo {

class WyvoRenderingKitGlobalStates {
  public:
    // Made once, on first use.
    static WyvoRenderingKitGlobalStates& sharedInstance();

    bool hideMapTextLabels() const { return hideMapTextLabels_.load(); }
    void setHideMapTextLabels(bool hide) { hideMapTextLabels_.store(hide); }
    bool hideMapImageLabels() const { return hideMapImageLabels_.load(); }
    void setHideMapImageLabels(bool hide) { hideMapImageLabels_.store(hide); }

    // Both switches back on. For tests.
    void resetForTesting();

  private:
    WyvoRenderingKitGlobalStates() = default;
    std::atomic<bool> hideMapTextLabels_{true};
    std::atomic<bool> hideMapImageLabels_{true};
};

}  // namespace wyvo
