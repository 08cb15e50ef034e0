/*
 * Checks the life of a ResolveCloudAnchorFuture. complete accepts only the first result and
 * delivers it later on the main run loop, and the state stays pending until delivery, then becomes
 * done. A cancel or invalidate before delivery turns the state to cancelled and drops the
 * callback. makeFuture builds a future for id "a" whose callback appends each delivery to
 * completions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "services/cloud-anchors/ResolveCloudAnchorFuture.hpp"

namespace wyvo {
namespace {

class ResolveCloudAnchorFutureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    std::shared_ptr<ResolveCloudAnchorFuture> makeFuture() {
        return std::make_shared<ResolveCloudAnchorFuture>(
            "a", [this](std::shared_ptr<const CloudAnchor> anchor, CloudAnchorState state) {
                // Only whether an anchor arrived is kept, alongside the state.
                completions.push_back({anchor != nullptr, state});
            });
    }

    struct Completion {
        bool hasAnchor;
        CloudAnchorState state;
    };
    std::vector<Completion> completions;
};

TEST_F(ResolveCloudAnchorFutureTest, completes_once_on_the_main_queue) {
    auto future = makeFuture();
    auto anchor = std::make_shared<const CloudAnchor>("a", scn::matrix_identity_float4x4);
    EXPECT_TRUE(future->complete(anchor, CloudAnchorState::success));
    // A second complete returns false, and the first result is the one delivered.
    EXPECT_FALSE(future->complete(nullptr, CloudAnchorState::errorInternal));
    EXPECT_TRUE(completions.empty()) << "never inside the call that completed it";
    EXPECT_EQ(future->state(), ResolveCloudAnchorFuture::State::pending);

    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_TRUE(completions[0].hasAnchor);
    EXPECT_EQ(completions[0].state, CloudAnchorState::success);
    EXPECT_EQ(future->state(), ResolveCloudAnchorFuture::State::done);
    // Cancelling after delivery leaves the state at done.
    future->cancel();
    EXPECT_EQ(future->state(), ResolveCloudAnchorFuture::State::done);
}

TEST_F(ResolveCloudAnchorFutureTest, cancelled_or_invalidated_futures_never_complete) {
    auto cancelledEarly = makeFuture();
    cancelledEarly->cancel();
    // Once cancelled, a future refuses a later complete.
    EXPECT_FALSE(cancelledEarly->complete(nullptr, CloudAnchorState::errorInternal));

    auto cancelledOnTheWay = makeFuture();  // completed, then cancelled before the main queue ran
    // complete still returns true here, because the result is queued before the cancel drops it.
    EXPECT_TRUE(cancelledOnTheWay->complete(nullptr, CloudAnchorState::errorInternal));
    cancelledOnTheWay->cancel();

    auto orphaned = makeFuture();  // its session went away
    EXPECT_TRUE(orphaned->complete(nullptr, CloudAnchorState::errorInternal));
    orphaned->invalidate();

    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(completions.empty());
    for (const auto& f : {cancelledEarly, cancelledOnTheWay, orphaned}) {
        EXPECT_EQ(f->state(), ResolveCloudAnchorFuture::State::cancelled);
    }
}

TEST_F(ResolveCloudAnchorFutureTest, tells_its_service_of_every_cancel_call) {
    int cancels = 0;
    // The second argument is a null completion callback and the third is the cancel hook. The hook
    // runs on each cancel call, including the repeat.
    auto future = std::make_shared<ResolveCloudAnchorFuture>("a", nullptr, [&cancels] { ++cancels; });
    future->cancel();
    future->cancel();
    EXPECT_EQ(cancels, 2);
}

}  // namespace
}  // namespace wyvo
