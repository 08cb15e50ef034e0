#pragma once
// What a session is asked to track. World tracking (the camera's full pose in a fixed world whose y axis
// points up) is the one kind there is; it has no settings the stand-in acts on.
#include <memory>

namespace arkit {

class ARConfiguration {
  public:
    virtual ~ARConfiguration() = default;
};

class ARWorldTrackingConfiguration : public ARConfiguration {
  public:
    static std::shared_ptr<ARWorldTrackingConfiguration> make() {
        return std::make_shared<ARWorldTrackingConfiguration>();
    }
};

}  // namespace arkit
