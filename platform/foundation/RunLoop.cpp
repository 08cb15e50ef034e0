#include "platform/foundation/RunLoop.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.hpp"

namespace ns {

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------------------------------------------------
// Timer

struct Timer::State {
    double interval = 0;
    bool repeats = false;
    std::atomic<bool> valid{true};
    std::atomic<double> fireDate{0};
    std::function<void(Timer&)> fire;
};

void Timer::invalidate() {
    state_->valid = false;
}
bool Timer::isValid() const {
    return state_->valid;
}
bool Timer::repeats() const {
    return state_->repeats;
}
double Timer::interval() const {
    return state_->interval;
}
double Timer::fireDate() const {
    return state_->fireDate;
}

// ---------------------------------------------------------------------------------------------------------
// RunLoop

namespace {

// A delay of +infinity stays infinite (never due); NaN, negative and -infinity delays count as none.
double sanitizedDelay(double seconds) {
    if (seconds == INFINITY) return INFINITY;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

struct RunLoop::Impl {
    struct Entry {
        Block block;                   // a delayed block, or
        std::shared_ptr<Timer> timer;  // a timer firing
        std::shared_ptr<Timer::State> state;
    };
    using Key = std::pair<double, std::uint64_t>;  // (time, order of scheduling)

    mutable std::mutex mutex;
    std::condition_variable wake;  // signalled when a block is queued or scheduled
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::deque<Block> queue;
    std::map<Key, Entry> scheduled;
    std::uint64_t nextOrder = 0;

    // Caller holds the lock.
    void schedule(double when, Entry entry) {
        scheduled.emplace(Key{when, nextOrder++}, std::move(entry));
        wake.notify_all();
    }

    // Caller holds the lock. Moves entries of invalidated timers into `garbage` (destroyed after unlocking,
    // since their blocks may own objects whose destructors come back here).
    void purgeInvalid(std::vector<Entry>& garbage) {
        for (auto it = scheduled.begin(); it != scheduled.end();) {
            if (it->second.state && !it->second.state->valid) {
                garbage.push_back(std::move(it->second));
                it = scheduled.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Caller holds the lock. Time of the earliest live entry, or infinity.
    double nextTime(std::vector<Entry>& garbage) {
        purgeInvalid(garbage);
        return scheduled.empty() ? INFINITY : scheduled.begin()->first.first;
    }

    // Runs one queued block, or else one due timer or delayed block. False when nothing was due.
    bool runOne() {
        std::vector<Entry> garbage;
        Block block;
        std::shared_ptr<Timer> timer;
        std::shared_ptr<Timer::State> state;
        std::optional<Key> rescheduledAt;
        {
            std::lock_guard lock(mutex);
            if (!queue.empty()) {
                block = std::move(queue.front());
                queue.pop_front();
            } else {
                const double now = clock->now();
                while (!block && !timer && !scheduled.empty() && scheduled.begin()->first.first <= now) {
                    auto node = scheduled.extract(scheduled.begin());
                    Entry& e = node.mapped();
                    if (e.state && !e.state->valid) {
                        garbage.push_back(std::move(e));
                        continue;
                    }
                    if (e.state && e.state->repeats) {
                        // Next firing on the timer's own schedule; firings missed while the loop was busy
                        // are skipped, not bunched up.
                        const double interval = e.state->interval;
                        const double last = e.state->fireDate;
                        const double missed = std::floor((now - last) / interval);
                        const double next = last + interval * (missed + 1);
                        e.state->fireDate = next;
                        rescheduledAt = Key{next, nextOrder};
                        schedule(next, Entry{{}, e.timer, e.state});
                    }
                    block = std::move(e.block);
                    timer = std::move(e.timer);
                    state = std::move(e.state);
                }
            }
        }
        if (block) {
            block();
            return true;
        }
        if (!timer) return false;
        state->fire(*timer);
        if (!state->repeats) state->valid = false;
        if (!state->valid && rescheduledAt) {
            std::lock_guard lock(mutex);
            if (auto it = scheduled.find(*rescheduledAt); it != scheduled.end()) {
                garbage.push_back(std::move(it->second));
                scheduled.erase(it);
            }
        }
        timer.reset();
        return true;
    }
};

namespace {

// The thread that turns the main run loop; before it first turns, the process's first thread (the one
// that initialises the program's globals).
const std::thread::id kFirstThread = std::this_thread::get_id();
std::atomic<std::thread::id> gMainThread{kFirstThread};

}  // namespace

bool isMainThread() {
    return std::this_thread::get_id() == gMainThread.load();
}

void assertMainThread(std::string_view operation) {
    if (!isMainThread()) ns::fatalError(std::string(operation) + " must be called on the main thread");
}

RunLoop::RunLoop() : impl_(std::make_shared<Impl>()) {}

RunLoop& RunLoop::main() {
    // Never destroyed: blocks and timers may still be queued while the process exits.
    static RunLoop* loop = new RunLoop();
    return *loop;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    std::lock_guard lock(impl_->mutex);
    impl_->clock = std::move(clock);
    impl_->wake.notify_all();
}

std::shared_ptr<Clock> RunLoop::clock() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->clock;
}

double RunLoop::now() const {
    return clock()->now();
}

void RunLoop::async(Block block) {
    if (!block) return;
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(block));
    impl_->wake.notify_all();
}

void RunLoop::after(double seconds, Block block) {
    if (!block) return;
    const double delay = sanitizedDelay(seconds);
    if (std::isinf(delay)) return;  // never due: nothing is kept, so the loop can go idle
    std::lock_guard lock(impl_->mutex);
    impl_->schedule(impl_->clock->now() + delay, Impl::Entry{std::move(block), {}, {}});
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats,
                                              std::function<void(Timer&)> fire) {
    auto state = std::make_shared<Timer::State>();
    interval = sanitizedDelay(interval);
    if (repeats && interval < 1e-4) interval = 1e-4;
    state->interval = interval;
    state->repeats = repeats;
    state->fire = fire ? std::move(fire) : [](Timer&) {};
    auto timer = std::make_shared<Timer>(state);
    std::lock_guard lock(impl_->mutex);
    state->fireDate = impl_->clock->now() + interval;
    // A timer that is never due stays valid but is not kept by the loop.
    if (std::isinf(interval)) return timer;
    impl_->schedule(state->fireDate, Impl::Entry{{}, timer, state});
    return timer;
}

std::size_t RunLoop::runUntilIdle() {
    if (this == &main()) gMainThread = std::this_thread::get_id();
    {
        std::vector<Impl::Entry> garbage;
        std::lock_guard lock(impl_->mutex);
        impl_->purgeInvalid(garbage);
    }
    std::size_t count = 0;
    while (impl_->runOne()) ++count;
    return count;
}

void RunLoop::advance(double seconds) {
    const auto clock = this->clock();
    const auto manual = std::dynamic_pointer_cast<ManualClock>(clock);
    // Advancing by an infinite (or a meaningless) time is advancing by none.
    const double target = clock->now() + (std::isfinite(seconds) && seconds > 0 ? seconds : 0);
    for (;;) {
        runUntilIdle();
        std::vector<Impl::Entry> garbage;
        std::unique_lock lock(impl_->mutex);
        const double now = clock->now();
        const double next = impl_->nextTime(garbage);
        if (manual) {
            if (next > target) {
                if (now < target) manual->set(target);
                break;
            }
            if (next > now) manual->set(next);
            continue;
        }
        if (now >= target) break;
        // Sleep until the next due item or the end, waking early for anything queued or scheduled meanwhile.
        const double until = std::min(next, target);
        if (until > now && impl_->queue.empty()) {
            impl_->wake.wait_for(lock, std::chrono::duration<double>(until - now));
        }
    }
    runUntilIdle();
}

bool RunLoop::hasPendingWork() const {
    std::vector<Impl::Entry> garbage;
    std::lock_guard lock(impl_->mutex);
    impl_->purgeInvalid(garbage);
    return !impl_->queue.empty() || !impl_->scheduled.empty();
}

void RunLoop::resetForTesting() {
    std::deque<Block> queue;
    std::map<Impl::Key, Impl::Entry> scheduled;
    {
        std::lock_guard lock(impl_->mutex);
        queue.swap(impl_->queue);
        scheduled.swap(impl_->scheduled);
        impl_->clock = std::make_shared<SystemClock>();
        for (auto& [key, entry] : scheduled) {
            if (entry.state) entry.state->valid = false;
        }
        impl_->wake.notify_all();
    }
}

// ---------------------------------------------------------------------------------------------------------
// GlobalQueue

struct GlobalQueue::Impl {
    std::mutex mutex;
    std::condition_variable work;  // workers wait for blocks
    std::condition_variable idle;  // drain() waits for the end of all work
    std::deque<Block> queue;
    std::size_t running = 0;
    std::size_t finished = 0;
    bool deterministic = false;
    bool workersStarted = false;

    // Caller holds the lock. Workers live as long as the process (the queue is never destroyed).
    void startWorkers() {
        if (workersStarted) return;
        workersStarted = true;
        const unsigned count = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < count; ++i) std::thread([this] { workerLoop(); }).detach();
    }

    void workerLoop() {
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [&] { return !deterministic && !queue.empty(); });
            Block block = std::move(queue.front());
            queue.pop_front();
            ++running;
            lock.unlock();
            block();
            block = nullptr;
            lock.lock();
            --running;
            ++finished;
            if (running == 0 && queue.empty()) idle.notify_all();
        }
    }
};

GlobalQueue::GlobalQueue() : impl_(std::make_shared<Impl>()) {}

GlobalQueue& GlobalQueue::shared() {
    static GlobalQueue* queue = new GlobalQueue();
    return *queue;
}

void GlobalQueue::async(Block block) {
    if (!block) return;
    std::lock_guard lock(impl_->mutex);
    impl_->queue.push_back(std::move(block));
    if (!impl_->deterministic) {
        impl_->startWorkers();
        impl_->work.notify_one();
    }
}

void GlobalQueue::setDeterministic(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->deterministic = on;
    if (!on && !impl_->queue.empty()) {
        impl_->startWorkers();
        impl_->work.notify_all();
    }
}

bool GlobalQueue::isDeterministic() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->deterministic;
}

std::size_t GlobalQueue::drain() {
    std::unique_lock lock(impl_->mutex);
    if (!impl_->deterministic) {
        const std::size_t before = impl_->finished;
        impl_->idle.wait(
            lock, [&] { return impl_->deterministic || (impl_->queue.empty() && impl_->running == 0); });
        return impl_->finished - before;
    }
    std::size_t count = 0;
    while (!impl_->queue.empty()) {
        Block block = std::move(impl_->queue.front());
        impl_->queue.pop_front();
        lock.unlock();
        block();
        block = nullptr;
        ++count;
        lock.lock();
    }
    return count;
}

void GlobalQueue::resetForTesting() {
    std::deque<Block> dropped;  // destroyed after unlocking
    std::unique_lock lock(impl_->mutex);
    dropped.swap(impl_->queue);
    impl_->idle.wait(lock, [&] { return impl_->running == 0; });
    impl_->deterministic = false;
}

}  // namespace ns
