#pragma once
// Time, the main run loop with its queue, timers, and the global (background) queue.
//
// Everything that the SDK does "on the main thread" goes through RunLoop::main(): `async` appends
// a block to the FIFO main queue, `after` schedules one for a later time on the loop's clock.
// Applications drive the loop with runUntilIdle()/advance(); tests use a ManualClock so that time
// only moves when the test says so.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>

namespace ns {

class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary, fixed origin; never goes backwards.
    virtual double now() const = 0;
};

// Monotonic real time (std::chrono::steady_clock).
class SystemClock final : public Clock {
  public:
    double now() const override;
};

// Time that moves only when told to. Reading it from other threads is safe.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 0) : now_(start) {}
    double now() const override { return now_.load(); }
    void set(double t) { now_.store(t); }
    void advance(double seconds) { now_.store(now_.load() + seconds); }

  private:
    std::atomic<double> now_;
};

class Timer;
using Block = std::function<void()>;

class RunLoop {
  public:
    // The process's main run loop. Starts on a SystemClock.
    static RunLoop& main();

    // Replaces the clock (tests install a ManualClock); drops nothing that is queued.
    void setClock(std::shared_ptr<Clock> clock);
    std::shared_ptr<Clock> clock() const;
    double now() const;

    // Appends a block to the main queue (FIFO). Safe to call from any thread.
    void async(Block block);
    // Runs the block once `seconds` from now (0 or less, or NaN: as soon as the loop turns, after queued
    // work). +infinity never runs it: the block is dropped.
    void after(double seconds, Block block);
    // One-shot or repeating timer firing `interval` seconds from now (and every `interval` after that when
    // repeating; a repeating interval of 0 or less is taken as 0.1 ms). The loop keeps the timer until it is
    // invalidated; a one-shot timer invalidates itself after it fires. An interval of +infinity gives a
    // valid timer that never fires and that the loop does not keep. Safe to call from any thread.
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fire);

    // Runs queued blocks and due timers until nothing is due now. Returns how many ran. Queued blocks go
    // before due timers; the queue is drained again after each timer. Call it on the main thread only.
    std::size_t runUntilIdle();
    // Moves time forward by `seconds` (ManualClock) or waits for it (any other clock), running due work in
    // time order (first scheduled first at equal times), with the queue drained at each step. While waiting,
    // blocks queued from other threads run as they arrive.
    void advance(double seconds);
    // True when a block is queued or a timer is scheduled.
    bool hasPendingWork() const;
    // Drops every queued block and timer, and reinstalls a SystemClock. For tests.
    void resetForTesting();

    struct Impl;

  private:
    RunLoop();
    std::shared_ptr<Impl> impl_;
};

class Timer {
  public:
    // Stops the timer; it never fires again. Safe to call from inside its own block and from any thread.
    void invalidate();
    bool isValid() const;
    bool repeats() const;
    double interval() const;
    // The clock time of the next firing.
    double fireDate() const;

    struct State;
    explicit Timer(std::shared_ptr<State> s) : state_(std::move(s)) {}

  private:
    std::shared_ptr<State> state_;
};

// The main thread: the one that turns the main run loop (runUntilIdle, advance); until it first turns, the
// process's first thread.
bool isMainThread();
// Stops the process with "<operation> must be called on the main thread" when called from another thread:
// for operations whose state only the main thread may touch.
void assertMainThread(std::string_view operation);

// Shorthand for RunLoop::main().async(block): "dispatch to main" and "perform on main thread
// without waiting" both land here.
struct MainQueue {
    static void async(Block block) { RunLoop::main().async(std::move(block)); }
    static void after(double seconds, Block block) { RunLoop::main().after(seconds, std::move(block)); }
};

// Background work. In applications, blocks run on worker threads. In deterministic mode (tests),
// blocks are queued and run on the calling thread by drain(), in order.
class GlobalQueue {
  public:
    static GlobalQueue& shared();
    void async(Block block);
    void setDeterministic(bool on);
    bool isDeterministic() const;
    // Deterministic mode: runs queued blocks (and those they add) until none is left; returns the count.
    // Threaded mode: waits until every submitted block has finished (never call it from a queued block);
    // returns how many finished meanwhile.
    std::size_t drain();
    // Drops queued blocks, waits for running ones, and goes back to threaded mode. For tests.
    void resetForTesting();

    struct Impl;

  private:
    GlobalQueue();
    std::shared_ptr<Impl> impl_;
};

}  // namespace ns
