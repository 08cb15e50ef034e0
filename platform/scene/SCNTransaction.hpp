#pragma once
// Transactions group changes to the scene graph. Changes take effect at once (the model values are
// what everyone reads); a transaction carries an animation duration and a completion block, and
// committing it posts the completion to the main queue to run once the duration has passed.
//
// Transactions nest and are kept per thread. The transaction lock is one recursive lock for the
// whole process, separate from the transactions themselves.
#include <functional>

namespace scn {

class SCNTransaction {
  public:
    // The duration a transaction starts with, in seconds.
    static constexpr double kDefaultAnimationDuration = 0.25;

    static void begin();
    // Ends the innermost transaction of this thread. Its completion block, if any, runs on the main
    // queue `animationDuration` seconds later. A commit without a begin is ignored with a log line.
    static void commit();

    // Of the innermost transaction of this thread; 0 and ignored outside any transaction.
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static std::function<void()> completionBlock();
    static void setCompletionBlock(std::function<void()> block);

    // How many transactions this thread has begun and not committed.
    static int depth();

    static void lock();
    static void unlock();
    // Takes the lock when no other thread holds it; true when taken.
    static bool tryLock();
};

}  // namespace scn
