#pragma once
// One frame of an AR session: when it was captured and the camera it was captured with.
#include "platform/arkit/ARCamera.hpp"

namespace arkit {

struct ARFrame {
    // Seconds on the session's clock.
    double timestamp = 0;
    ARCamera camera;
};

}  // namespace arkit
