/*
 * Checks that headings fed to the shared compass reach each updating location manager's delegate
 * later, in order, through the main run loop. Each test starts from a reset run loop driven by a
 * manual clock and from a reset compass. Managers are started through the started helper, headings
 * are fed, and the loop runs until idle before the test reads what the Recorder saw.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/location/Compass.hpp"
#include "platform/location/LocationManager.hpp"

namespace {

// Records every delegate call in order: which manager called and the magnetic heading it carried.
class Recorder : public cl::LocationManagerDelegate {
  public:
    void locationManager(const std::shared_ptr<cl::LocationManager>& manager, const cl::Heading& heading) override {
        managers.push_back(manager.get());
        headings.push_back(heading.magneticHeading);
    }
    std::vector<const cl::LocationManager*> managers;
    std::vector<double> headings;
};

class LocationManagerTest : public ::testing::Test {
  protected:
    // Both shared singletons are reset in SetUp and again in TearDown, so that listeners and
    // queued work from one test never reach the next.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        cl::Compass::shared().resetForTesting();
    }
    void TearDown() override {
        cl::Compass::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    // Returns a manager with the delegate set and heading updates already started.
    std::shared_ptr<cl::LocationManager> started(const std::shared_ptr<Recorder>& delegate) {
        auto manager = std::make_shared<cl::LocationManager>();
        manager->setDelegate(delegate);
        manager->startUpdatingHeading();
        return manager;
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
    cl::Compass& compass = cl::Compass::shared();
};

TEST_F(LocationManagerTest, readings_reach_the_delegate_on_the_main_queue_in_order) {
    auto delegate = std::make_shared<Recorder>();
    auto manager = started(delegate);
    // Puts the clock at 2.5, the timestamp expected on the last heading.
    clock->advance(2.5);
    compass.feedHeading(90);
    compass.feedHeading(-90);  // 270
    compass.feedHeading(725);  // 5
    EXPECT_TRUE(delegate->headings.empty()) << "never inside the call that fed them";
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->headings, (std::vector<double>{90, 270, 5}));
    // Each of the three calls names the one manager that was started.
    EXPECT_EQ(delegate->managers, (std::vector<const cl::LocationManager*>(3, manager.get())));
    ASSERT_TRUE(manager->heading());
    EXPECT_EQ(manager->heading()->magneticHeading, 5);
    EXPECT_EQ(manager->heading()->timestamp, 2.5);
}

TEST_F(LocationManagerTest, only_managers_updating_when_the_reading_arrives_receive_it) {
    auto delegate = std::make_shared<Recorder>();
    auto idle = std::make_shared<cl::LocationManager>();
    idle->setDelegate(delegate);
    auto stoppedBeforeFeed = started(delegate);
    stoppedBeforeFeed->stopUpdatingHeading();
    auto stoppedBeforeDelivery = started(delegate);
    auto restarted = started(delegate);
    auto listening = started(delegate);
    listening->startUpdatingHeading();  // a second start changes nothing
    // Three listeners: idle never started and stoppedBeforeFeed was stopped, while listening's
    // second start adds none.
    EXPECT_EQ(compass.listenerCount(), 3u);

    compass.feedHeading(45);
    compass.feedHeading(std::numeric_limits<double>::quiet_NaN());  // dropped
    stoppedBeforeDelivery->stopUpdatingHeading();
    stoppedBeforeFeed->stopUpdatingHeading();  // stopping again does nothing
    restarted->stopUpdatingHeading();          // the reading belongs to the run that ended
    restarted->startUpdatingHeading();
    ns::RunLoop::main().runUntilIdle();
    // Only listening gets the 45. stoppedBeforeDelivery and restarted were stopped between the
    // feed and the delivery, and the NaN reaches nobody.
    EXPECT_EQ(delegate->managers, (std::vector<const cl::LocationManager*>{listening.get()}));
    EXPECT_EQ(delegate->headings, (std::vector<double>{45}));
    EXPECT_FALSE(stoppedBeforeDelivery->heading());
    EXPECT_FALSE(restarted->heading());
    // listening and restarted remain registered.
    EXPECT_EQ(compass.listenerCount(), 2u);
}

TEST_F(LocationManagerTest, a_manager_that_goes_away_stops_its_updates) {
    auto delegate = std::make_shared<Recorder>();
    auto manager = started(delegate);
    compass.feedHeading(10);  // queued for it
    manager.reset();
    // Releasing the manager unregisters it at once; neither the 10 already queued nor the later 20
    // reaches the delegate.
    EXPECT_EQ(compass.listenerCount(), 0u);
    compass.feedHeading(20);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(delegate->headings.empty());
}

TEST_F(LocationManagerTest, a_delegate_that_went_away_is_not_called) {
    auto delegate = std::make_shared<Recorder>();
    auto manager = started(delegate);
    delegate.reset();
    compass.feedHeading(30);
    ns::RunLoop::main().runUntilIdle();
    // With the delegate gone, the manager still keeps the reading as its own heading.
    ASSERT_TRUE(manager->heading());
    EXPECT_EQ(manager->heading()->magneticHeading, 30);
}

TEST_F(LocationManagerTest, readings_fed_from_another_thread_arrive_on_the_main_queue) {
    auto delegate = std::make_shared<Recorder>();
    auto manager = started(delegate);
    std::thread sensor([this] {
        for (int i = 1; i <= 3; ++i) compass.feedHeading(i * 10.0);
    });
    // Joining before the loop runs ensures all three are queued; they then arrive in the order
    // they were fed.
    sensor.join();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->headings, (std::vector<double>{10, 20, 30}));
}

}  // namespace
