/*
 * Tests for NotificationCenter. addObserver registers a block under a name and returns a token.
 * post calls, before it returns, each block registered under that name, in the order they were
 * added, passing the name, the userInfo Dict and the sender object. removeObserver takes a token.
 * The second test fixes what happens when observers are added or removed while a post is running.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.hpp"

namespace {

TEST(NotificationCenterTest, delivers_synchronously_in_registration_order_with_user_info_and_sender) {
    ns::NotificationCenter center;
    std::vector<std::string> calls;
    auto sender = std::make_shared<int>(5);
    center.addObserver("floorChanged", [&](const ns::Notification& n) {
        calls.push_back("first:" + n.userInfo.getString("floor"));
        // The sender arrives as the very shared_ptr that was posted.
        EXPECT_EQ(n.object, sender);
    });
    // This block is under another name and must not run for "floorChanged".
    center.addObserver("other", [&](const ns::Notification&) { calls.push_back("other"); });
    center.addObserver("floorChanged",
                       [&](const ns::Notification& n) { calls.push_back("second:" + n.name); });

    center.post("floorChanged", ns::Dict{{"floor", 2}}, sender);
    EXPECT_EQ(calls, (std::vector<std::string>{"first:2", "second:floorChanged"}));
    // A name with no observers calls nothing, and the post is allowed.
    center.post("nobody");
    EXPECT_EQ(calls.size(), 2u);
}

TEST(NotificationCenterTest, removal_and_addition_during_a_post_are_safe) {
    ns::NotificationCenter center;
    std::vector<std::string> calls;
    // The tokens are declared before registering, so the first block can capture them by reference
    // and read them when it runs.
    ns::ObserverToken self, later, added;
    self = center.addObserver("n", [&](const ns::Notification&) {
        calls.push_back("self");
        center.removeObserver(self);   // removes the running block
        center.removeObserver(later);  // and one not yet called
        added = center.addObserver("n", [&](const ns::Notification&) { calls.push_back("added"); });
    });
    later = center.addObserver("n", [&](const ns::Notification&) { calls.push_back("later"); });
    center.addObserver("n", [&](const ns::Notification&) { calls.push_back("last"); });

    center.post("n");
    // "later" was removed before its turn and is skipped. "added", registered during this post, is
    // not called until the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "last"}));
    calls.clear();
    center.post("n");
    // On the second post "self" is gone, and "added" runs after "last" because it was added last.
    EXPECT_EQ(calls, (std::vector<std::string>{"last", "added"}));

    center.removeObserver(added);
    center.removeObserver(added);  // twice is harmless
    // A default token matches no observer.
    center.removeObserver({});
    // Only the block pushing "last" is left.
    EXPECT_EQ(center.observerCount(), 1u);
    center.resetForTesting();
    EXPECT_EQ(center.observerCount(), 0u);
}

}  // namespace
