/*
 * Checks device-motion updates from the motion manager against the shared motion device, all on a
 * manual clock. Once started with a reference frame, a queue and a handler, a manager reads the
 * device each update interval and hands the motion, or the device's failure, to the handler on
 * that queue. The tests advance the main run loop to fire those reads and collect each call as a
 * Delivery. Stopping, restarting, destroying a manager and changing the interval during updates
 * are checked for which handlers are still called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/OperationQueue.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/motion/CMMotionManager.hpp"
#include "platform/motion/MotionDevice.hpp"

namespace {

using cm::CMAttitudeReferenceFrame;

// One handler call, as seen by the recorder.
struct Delivery {
    std::optional<cm::CMDeviceMotion> motion;
    std::optional<ns::Error> error;
    double at = 0;          // clock time of the delivery
    bool onMainThread = false;
};

class CMMotionManagerTest : public ::testing::Test {
  protected:
    // The device and the run loop are shared singletons, so both are reset around each test; the
    // manual clock makes delivery times exact.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        device.resetForTesting();
    }
    void TearDown() override {
        device.resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // The handler pushes into `into` by reference, so the vector has to outlive every update of
    // the manager it is given to.
    cm::CMDeviceMotionHandler recorder(std::vector<Delivery>& into) {
        return [this, &into](const std::optional<cm::CMDeviceMotion>& motion, const std::optional<ns::Error>& error) {
            into.push_back({motion, error, clock->now(), ns::isMainThread()});
        };
    }
    // An attitude with only its first component, the pitch, set.
    static cm::CMAttitude pitched(double pitch) { return {pitch, 0, 0}; }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    cm::MotionDevice& device = cm::MotionDevice::shared();
};

TEST_F(CMMotionManagerTest, updates_come_at_the_interval_with_the_attitude_of_that_moment) {
    cm::CMMotionManager manager;
    EXPECT_FALSE(manager.isDeviceMotionActive());
    // A fresh device reads upright until an attitude is set.
    EXPECT_EQ(device.attitude(), cm::MotionDevice::kUpright);
    manager.setDeviceMotionUpdateInterval(0.5);
    std::vector<Delivery> got;
    manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                                     recorder(got));
    EXPECT_TRUE(manager.isDeviceMotionActive());
    EXPECT_EQ(manager.attitudeReferenceFrame(), CMAttitudeReferenceFrame::xMagneticNorthZVertical);

    // No update fires before 0.5. The update at 0.5 reads the attitude set at 0.25, and the update
    // at 1.0 reads the one set at 0.75.
    ns::RunLoop::main().advance(0.25);
    device.setAttitude({0.3, 0.1, 2.0});
    ns::RunLoop::main().advance(0.5);  // 0.75
    device.setAttitude({1.2, -0.2, -1.0});
    ns::RunLoop::main().advance(0.25);  // 1.0
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].at, 0.5);
    EXPECT_EQ(got[1].at, 1.0);
    ASSERT_TRUE(got[0].motion && got[1].motion);
    EXPECT_EQ(got[0].motion->attitude, (cm::CMAttitude{0.3, 0.1, 2.0}));
    EXPECT_EQ(got[1].motion->attitude, (cm::CMAttitude{1.2, -0.2, -1.0}));  // magnetic north: yaw as the device has it
    // The motion's timestamp is the clock time of the read.
    EXPECT_EQ(got[1].motion->timestamp, 1.0);
    for (const auto& d : got) {
        EXPECT_FALSE(d.error);
        EXPECT_TRUE(d.onMainThread);
    }
}

TEST_F(CMMotionManagerTest, a_failure_is_delivered_without_motion_until_cleared) {
    cm::CMMotionManager manager;
    manager.setDeviceMotionUpdateInterval(0.5);
    std::vector<Delivery> got;
    manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                                     recorder(got));
    const ns::Error failure{"CMErrorDomain", 102, "The device's motion cannot be read"};
    // Set before the first update at 0.5 and cleared before the second at 1.0.
    device.setFailure(failure);
    ns::RunLoop::main().advance(0.5);
    device.setFailure(std::nullopt);
    ns::RunLoop::main().advance(0.5);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].motion);
    EXPECT_EQ(got[0].error, failure);
    ASSERT_TRUE(got[1].motion);
    EXPECT_FALSE(got[1].error);
}

TEST_F(CMMotionManagerTest, stopping_restarting_and_going_away_end_deliveries) {
    std::vector<Delivery> stopped, replaced, restarted, destroyed;
    cm::CMMotionManager a, b;
    auto c = std::make_unique<cm::CMMotionManager>();
    for (auto* m : {&a, &b, c.get()}) m->setDeviceMotionUpdateInterval(0.5);
    a.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                               recorder(stopped));
    b.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                               recorder(replaced));
    c->startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                                recorder(destroyed));
    // Each of a, b and c has had one update, at 0.5.
    ns::RunLoop::main().advance(0.75);
    EXPECT_EQ(stopped.size(), 1u);
    a.stopDeviceMotionUpdates();
    a.stopDeviceMotionUpdates();  // stopping again does nothing
    EXPECT_FALSE(a.isDeviceMotionActive());
    // Starting again replaces the handler; the next update comes one interval after the new start.
    b.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                               recorder(restarted));
    // Destroying c ends its updates; destroyed stays at the one update it got at 0.5.
    c.reset();
    ns::RunLoop::main().advance(2);
    EXPECT_EQ(stopped.size(), 1u);
    EXPECT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(replaced.size(), 1u);
    // b restarted at 0.75, so the loop, now at 2.75, fires at 1.25, 1.75, 2.25 and 2.75. replaced
    // got only its update at 0.5.
    ASSERT_EQ(restarted.size(), 4u);
    EXPECT_EQ(restarted.front().at, 1.25);
    b.stopDeviceMotionUpdates();
    EXPECT_FALSE(ns::RunLoop::main().hasPendingWork()) << "no timer is left behind";
}

TEST_F(CMMotionManagerTest, interval_rules) {
    struct Case {
        double interval;
        std::size_t updatesInOneSecond;
    };
    // Zero, negative and NaN intervals give 100 updates a second, the same as an interval of 0.01;
    // an infinite interval gives none.
    for (const Case& c : {Case{0.25, 4}, Case{0, 100}, Case{-3, 100}, Case{std::nan(""), 100},
                          Case{std::numeric_limits<double>::infinity(), 0}}) {
        SCOPED_TRACE(c.interval);
        // Each case gets an empty main run loop on the same clock.
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        cm::CMMotionManager manager;
        manager.setDeviceMotionUpdateInterval(c.interval);
        std::vector<Delivery> got;
        manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xArbitraryZVertical, ns::OperationQueue::main(),
                                         recorder(got));
        // The extra microsecond lets an update due at exactly 1.0 fire despite rounding in the
        // sums of intervals.
        ns::RunLoop::main().advance(1.0 + 1e-6);
        EXPECT_EQ(got.size(), c.updatesInOneSecond);
    }
}

TEST_F(CMMotionManagerTest, a_new_interval_takes_effect_while_updates_run) {
    cm::CMMotionManager manager;
    manager.setDeviceMotionUpdateInterval(0.5);
    std::vector<Delivery> got;
    manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                                     recorder(got));
    ns::RunLoop::main().advance(0.6);
    // Changed at 0.6; the next update comes 0.1 later, at 0.7, instead of at the old 1.0.
    manager.setDeviceMotionUpdateInterval(0.1);
    ns::RunLoop::main().advance(0.3 + 1e-6);
    ASSERT_EQ(got.size(), 4u);  // 0.5, then 0.7, 0.8, 0.9
    EXPECT_NEAR(got[1].at, 0.7, 1e-9);
}

TEST_F(CMMotionManagerTest, arbitrary_frames_measure_yaw_from_the_start) {
    device.setAttitude({0.5, 0, 3.0});
    cm::CMMotionManager arbitrary, north;
    for (auto* m : {&arbitrary, &north}) m->setDeviceMotionUpdateInterval(0.5);
    std::vector<Delivery> fromStart, fromNorth;
    arbitrary.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xArbitraryCorrectedZVertical,
                                       ns::OperationQueue::main(), recorder(fromStart));
    north.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xTrueNorthZVertical, ns::OperationQueue::main(),
                                   recorder(fromNorth));
    device.setAttitude({0.5, 0, -3.0});  // turned 0.283 rad further, across ±π
    ns::RunLoop::main().advance(0.5);
    ASSERT_EQ(fromStart.size(), 1u);
    ASSERT_EQ(fromNorth.size(), 1u);
    // The arbitrary frame measures yaw from the yaw at the start, wrapped into ±π: -3.0 - 3.0 =
    // -6.0, plus 2π.
    EXPECT_NEAR(fromStart[0].motion->attitude.yaw, 2 * std::numbers::pi - 6.0, 1e-12);
    // The true-north frame passes the device's yaw through unchanged.
    EXPECT_EQ(fromNorth[0].motion->attitude.yaw, -3.0);
    EXPECT_EQ(fromStart[0].motion->attitude.pitch, 0.5);
}

TEST_F(CMMotionManagerTest, nothing_starts_without_a_queue_or_a_handler) {
    cm::CMMotionManager manager;
    manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, nullptr,
                                     [](const auto&, const auto&) {});
    manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(), {});
    // A null queue or an empty handler leaves the manager inactive and schedules nothing.
    EXPECT_FALSE(manager.isDeviceMotionActive());
    EXPECT_FALSE(ns::RunLoop::main().hasPendingWork());
}

TEST_F(CMMotionManagerTest, the_device_can_be_set_from_another_thread) {
    cm::CMMotionManager manager;
    manager.setDeviceMotionUpdateInterval(0.5);
    std::vector<Delivery> got;
    manager.startDeviceMotionUpdates(CMAttitudeReferenceFrame::xMagneticNorthZVertical, ns::OperationQueue::main(),
                                     recorder(got));
    std::thread sensor([this] {
        // Only the last attitude, pitch 1.0, matters, because the update reads the device once, at
        // 0.5.
        for (int i = 1; i <= 100; ++i) device.setAttitude(pitched(i / 100.0));
    });
    sensor.join();
    ns::RunLoop::main().advance(0.5);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].motion->attitude.pitch, 1.0);
}

}  // namespace
