#pragma once
// The cloud-anchor service client: it opens sessions. Safe to call from any thread.
#include <memory>

#include "services/cloud-anchors/CloudAnchorSession.hpp"

namespace wyvo {

class CloudAnchorService {
  public:
    virtual ~CloudAnchorService() = default;
    // A new session (never null). Throws CloudAnchorError when none can be created.
    virtual std::shared_ptr<CloudAnchorSession> createSession() = 0;
};

}  // namespace wyvo
