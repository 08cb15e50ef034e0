/*
 * Tests for log capture and the error helpers. A LogCapture collects the lines logged while it
 * lives. A capture made inside another one takes the lines meanwhile, from every thread, and the
 * outer one gets lines again once it is gone. fatalError prints its message and aborts, and Error
 * compares by domain, code and description.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/Error.hpp"
#include "platform/foundation/Log.hpp"

namespace {

TEST(LogTest, captures_nest_and_collect_lines_from_every_thread) {
    ns::LogCapture outer;
    ns::log("outer line");
    {
        ns::LogCapture inner;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([] {
                for (int i = 0; i < 50; ++i) ns::log("worker");
            });
        }
        for (auto& t : threads) t.join();
        // 4 threads times 50 lines gives 200. None of them reach the outer capture, as the check
        // on its lines after the block shows.
        EXPECT_EQ(inner.lines().size(), 200u);
        // contains matches part of a line: "ork" lies inside "worker".
        EXPECT_TRUE(inner.contains("ork"));
    }
    ns::log("after");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"outer line", "after"}));
    outer.clear();
    EXPECT_TRUE(outer.lines().empty());
    EXPECT_FALSE(outer.contains("after"));
}

TEST(LogDeathTest, fatal_error_prints_the_exact_message_and_aborts) {
    // The threadsafe style runs the binary again in the child rather than forking with other
    // threads alive.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // other tests may have started worker threads
    // The pattern is anchored at both ends, so the message must be the whole output, followed by
    // one newline.
    EXPECT_DEATH(ns::fatalError("Map data is missing (code 7)"), "^Map data is missing \\(code 7\\)\n$");
}

TEST(ErrorTest, carries_domain_code_and_description) {
    const ns::Error e{"WyvoErrorDomain", 404, "Not found"};
    EXPECT_EQ(e.localizedDescription(), "Not found");
    EXPECT_EQ(e, (ns::Error{"WyvoErrorDomain", 404, "Not found"}));
    EXPECT_NE(e, (ns::Error{"WyvoErrorDomain", 500, "Not found"}));
}

}  // namespace
