#pragma once
// Turning the main run loop from the host's own steps.
#include "platform/foundation/RunLoop.hpp"

namespace wyvo::host {

// Runs what is due on the main loop, moving its clock on by `seconds`, then whatever that left queued.
inline void drain(double seconds) {
    ns::RunLoop::main().advance(seconds);
    ns::RunLoop::main().runUntilIdle();
}

// Runs the main loop in steps of 10 ms until `done` turns true or `seconds` have passed; says whether it did.
inline bool runMainLoopUntil(const bool& done, double seconds) {
    auto& loop = ns::RunLoop::main();
    const double end = loop.now() + seconds;
    while (!done && loop.now() < end) loop.advance(0.01);
    return done;
}

}  // namespace wyvo::host
