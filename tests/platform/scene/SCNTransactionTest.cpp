/*
 * Checks that SCNTransaction begin and commit nest with a depth count, that each level starts from
 * the default animation duration, and that each commit queues its completion block on the main run
 * loop to run once its own duration has passed. Outside any transaction the setters keep nothing
 * and a commit only logs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/scene/SCNTransaction.hpp"

using namespace scn;

class SCNTransactionTest : public testing::Test {
  protected:
    // Resetting the main run loop and giving it a manual clock means time moves only through
    // advance, so the timings below are exact.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>();
};

TEST_F(SCNTransactionTest, CompletionsRunOnTheMainQueueAfterTheirDuration) {
    std::vector<std::string> done;
    SCNTransaction::begin();
    SCNTransaction::setAnimationDuration(1.0);
    SCNTransaction::setCompletionBlock([&] { done.push_back("outer"); });
    SCNTransaction::begin();
    EXPECT_EQ(SCNTransaction::depth(), 2);
    EXPECT_EQ(SCNTransaction::animationDuration(), SCNTransaction::kDefaultAnimationDuration);
    SCNTransaction::setAnimationDuration(0.4);
    SCNTransaction::setCompletionBlock([&] { done.push_back("inner"); });
    SCNTransaction::commit();
    SCNTransaction::commit();
    EXPECT_EQ(SCNTransaction::depth(), 0);

    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(done.empty());
    // At 0.5 s the inner block (0.4 s) is due and the outer (1.0 s) is not; the next 0.5 s reaches
    // 1.0.
    ns::RunLoop::main().advance(0.5);
    EXPECT_EQ(done, std::vector<std::string>{"inner"});
    ns::RunLoop::main().advance(0.5);
    EXPECT_EQ(done, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(SCNTransactionTest, OutsideATransactionNothingIsKept) {
    SCNTransaction::setAnimationDuration(3);
    SCNTransaction::setCompletionBlock([] {});
    EXPECT_EQ(SCNTransaction::animationDuration(), 0);
    EXPECT_FALSE(SCNTransaction::completionBlock());
    ns::LogCapture log;
    SCNTransaction::commit();
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_FALSE(ns::RunLoop::main().hasPendingWork());
}
