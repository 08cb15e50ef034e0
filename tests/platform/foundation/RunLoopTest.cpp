/*
 * Tests for the main RunLoop on a ManualClock. async queues blocks that run in FIFO order only
 * when the loop turns, through runUntilIdle or advance. after and scheduleTimer place work at fire
 * times on the loop's clock. advance moves the clock and runs what falls due in time order,
 * draining the async queue before the next due item. The GlobalQueue tests cover its deterministic
 * and threaded modes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.hpp"

namespace {

class RunLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // RunLoop::main() is shared by every test, so it is reset first and then given this test's
        // clock. The reset test likewise sets the clock again after its own reset.
        loop.resetForTesting();
        loop.setClock(clock);
    }
    void TearDown() override { loop.resetForTesting(); }

    // Records "<name>@<time>" when called.
    ns::Block mark(std::string name) {
        // now() times 10 is truncated to an int: the clock starts at 100, so a block at 100.2
        // records "@1002".
        return [this, name] {
            events.push_back(name + "@" + std::to_string(static_cast<int>(loop.now() * 10)));
        };
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    // Time moves only through loop.advance or clock->advance.
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(100);
    std::vector<std::string> events;
};

TEST_F(RunLoopTest, async_blocks_run_in_fifo_order_only_when_the_loop_turns) {
    loop.async(mark("a"));
    // MainQueue::async lands in the same FIFO as loop.async, as the order of "a" then "b" shows.
    ns::MainQueue::async(mark("b"));
    loop.async([&] { loop.async(mark("d")); });
    loop.async(mark("c"));
    EXPECT_TRUE(events.empty());
    // 5 counts a, b, the block that queues d, c, and then d, which was queued during the turn and
    // still runs before runUntilIdle returns.
    EXPECT_EQ(loop.runUntilIdle(), 5u);
    EXPECT_EQ(events, (std::vector<std::string>{"a@1000", "b@1000", "c@1000", "d@1000"}));
    EXPECT_FALSE(loop.hasPendingWork());
}

TEST_F(RunLoopTest, advance_runs_timers_and_delayed_blocks_in_time_order_fifo_at_equal_times) {
    loop.after(0.3, mark("after0.3"));
    auto repeating = loop.scheduleTimer(0.2, true, [&](ns::Timer&) { mark("tick")(); });
    loop.after(0.2, mark("after0.2"));  // same time as the first tick, scheduled later
    loop.scheduleTimer(0.1, false, [&](ns::Timer&) { mark("once")(); });
    loop.after(0, mark("now"));
    loop.async(mark("queued"));
    // A delayed block that queues work: the queue is drained before the next due item.
    loop.after(0.3, [&] { loop.async(mark("fromAfter")); });

    // Only work due at 100 runs. The queued block comes before the zero-delay one, though it was
    // added later.
    loop.runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"queued@1000", "now@1000"}));
    loop.advance(0.5);
    // once at 100.1. The tick at 100.2 runs before after0.2, scheduled at the same time but later.
    // At 100.3 after0.3 runs, then the queueing block, whose queued block runs before the next
    // tick at 100.4. The next tick, at 100.6, lies past 100.5.
    EXPECT_EQ(events,
              (std::vector<std::string>{"queued@1000", "now@1000", "once@1001", "tick@1002", "after0.2@1002",
                                        "after0.3@1003", "fromAfter@1003", "tick@1004"}));
    EXPECT_DOUBLE_EQ(clock->now(), 100.5);
    EXPECT_DOUBLE_EQ(repeating->fireDate(), 100.6);

    events.clear();
    repeating->invalidate();
    // An invalidated timer no longer counts as pending work.
    EXPECT_FALSE(loop.hasPendingWork());
    loop.advance(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(RunLoopTest, timers_can_invalidate_themselves_and_one_shots_end_after_firing) {
    int ticks = 0;
    auto timer = loop.scheduleTimer(1, true, [&](ns::Timer& t) {
        // The timer invalidates itself from its own block on the third tick, at 103, so advancing
        // to 110 gives no more ticks.
        if (++ticks == 3) t.invalidate();
    });
    auto once = loop.scheduleTimer(1, false, [](ns::Timer&) {});
    EXPECT_DOUBLE_EQ(timer->interval(), 1);
    EXPECT_TRUE(timer->repeats());
    loop.advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isValid());
    // A one-shot timer is invalid once it has fired.
    EXPECT_FALSE(once->isValid());
    EXPECT_FALSE(loop.hasPendingWork());
}

TEST_F(RunLoopTest, an_infinite_delay_never_fires_and_leaves_the_loop_idle) {
    int fired = 0;
    loop.after(INFINITY, [&] { ++fired; });
    auto never = loop.scheduleTimer(INFINITY, true, [&](ns::Timer&) { ++fired; });
    auto neverOnce = loop.scheduleTimer(INFINITY, false, [&](ns::Timer&) { ++fired; });
    EXPECT_TRUE(never->isValid());
    EXPECT_TRUE(neverOnce->isValid());
    EXPECT_TRUE(std::isinf(never->fireDate()));
    // Items at an infinite time do not count as pending work.
    EXPECT_FALSE(loop.hasPendingWork());
    loop.advance(1e6);
    EXPECT_EQ(fired, 0);
    // Delays that mean nothing still run at the next turn.
    loop.after(NAN, [&] { ++fired; });
    loop.after(-INFINITY, [&] { ++fired; });
    loop.runUntilIdle();
    EXPECT_EQ(fired, 2);
    // Advancing by an infinite time moves the clock by none.
    const double before = clock->now();
    loop.advance(INFINITY);
    EXPECT_DOUBLE_EQ(clock->now(), before);
}

TEST_F(RunLoopTest, a_clock_jump_fires_a_repeating_timer_once_and_keeps_its_schedule) {
    int ticks = 0;
    auto timer = loop.scheduleTimer(1, true, [&](ns::Timer&) { ++ticks; });
    // The clock passes 101, 102 and 103 at once, yet one turn fires the timer once. The next fire
    // date, 104, stays on the one-second grid rather than 103.5 plus 1.
    clock->advance(3.5);
    loop.runUntilIdle();
    EXPECT_EQ(ticks, 1);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 104);
}

TEST_F(RunLoopTest, reset_drops_pending_work_and_async_is_safe_from_other_threads) {
    loop.async(mark("dropped"));
    auto timer = loop.scheduleTimer(1, true, [](ns::Timer&) {});
    // Reset drops the queued block and invalidates the timer, and the clock is then set again.
    loop.resetForTesting();
    EXPECT_FALSE(loop.hasPendingWork());
    EXPECT_FALSE(timer->isValid());
    loop.setClock(clock);

    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) loop.async([&] { ++count; });
        });
    }
    for (auto& t : threads) t.join();
    // 4 threads times 100 blocks gives 400, all run on this thread by runUntilIdle.
    EXPECT_EQ(loop.runUntilIdle(), 400u);
    EXPECT_EQ(count, 400);
}

TEST_F(RunLoopTest, on_a_system_clock_advance_waits_and_runs_blocks_sent_from_other_threads) {
    // On a system clock, advance waits for real time to pass.
    loop.setClock(std::make_shared<ns::SystemClock>());
    bool ran = false;
    bool delayed = false;
    std::thread sender([&] { loop.async([&] { ran = true; }); });
    loop.after(0.01, [&] { delayed = true; });
    const double start = loop.now();
    // While waiting, advance runs the block due at 0.01 and blocks sent from the other thread. The
    // runUntilIdle after join covers one that arrives after advance returns.
    loop.advance(0.02);
    sender.join();
    loop.runUntilIdle();
    EXPECT_GE(loop.now() - start, 0.02);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(delayed);
}

TEST(GlobalQueueTest, deterministic_mode_runs_blocks_in_order_on_drain) {
    auto& queue = ns::GlobalQueue::shared();
    queue.resetForTesting();
    // In deterministic mode, blocks run only when drain is called, in the order they were queued,
    // on the calling thread.
    queue.setDeterministic(true);
    std::vector<int> order;
    queue.async([&] { order.push_back(1); });
    queue.async([&] {
        order.push_back(2);
        queue.async([&] { order.push_back(4); });
    });
    queue.async([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    // 4 includes block 4, queued during the drain.
    EXPECT_EQ(queue.drain(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    queue.async([&] { order.push_back(5); });
    // Reset also turns deterministic mode off, so the next test starts in threaded mode.
    queue.resetForTesting();  // drops what is queued
    EXPECT_FALSE(queue.isDeterministic());
    EXPECT_EQ(queue.drain(), 0u);
    EXPECT_EQ(order.size(), 4u);
}

TEST(GlobalQueueTest, threaded_mode_runs_blocks_off_the_calling_thread_and_drain_waits_for_all) {
    auto& queue = ns::GlobalQueue::shared();
    queue.resetForTesting();
    const auto caller = std::this_thread::get_id();
    std::atomic<int> count{0};
    std::atomic<bool> onCaller{false};
    for (int i = 0; i < 50; ++i) {
        queue.async([&] {
            // Flags any block that ran on the test's own thread.
            if (std::this_thread::get_id() == caller) onCaller = true;
            ++count;
        });
    }
    // drain waits for all 50 blocks before count is read.
    queue.drain();
    EXPECT_EQ(count, 50);
    EXPECT_FALSE(onCaller);
}

}  // namespace
