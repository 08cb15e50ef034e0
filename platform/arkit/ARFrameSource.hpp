#pragma once
// Where an AR session's camera frames come from: a generated walk, a recording, or several of them in
// turn. A source hands out its frames one at a time, in order, and nothing once it is exhausted.
#include <optional>

#include "platform/arkit/ARFrame.hpp"

namespace arkit {

class ARFrameSource {
  public:
    virtual ~ARFrameSource() = default;
    // The next frame, or nothing once the source has no more.
    virtual std::optional<ARFrame> nextFrame() = 0;
};

}  // namespace arkit
