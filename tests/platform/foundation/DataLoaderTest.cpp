#include "platform/foundation/DataLoader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "tests/support/LoopbackServer.hpp"

#include "platform/foundation/RunLoop.hpp"

namespace {

class DataLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        dir = std::filesystem::temp_directory_path() / ("wyvo-dataloader-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "with space");
        file = (dir / "with space" / "a.bin").string();
        // The NUL in the middle shows whether a read stops early at a zero byte.
        std::ofstream(file, std::ios::binary) << std::string("ab\0cd", 5);
    }
    void TearDown() override {
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string file;
};

TEST_F(DataLoaderTest, reads_addresses_and_paths) {
    const std::string bytes("ab\0cd", 5);
    // The URL spells the space as %20, so the URL reader must unescape it to find the file, while
    // the plain path keeps the literal space.
    const std::string url = "file://" + (dir / "with%20space" / "a.bin").string();
    struct Case {
        std::string source;
        std::optional<std::string> url, file, either;
    };
    const std::vector<Case> cases{
        {file, std::nullopt, bytes, bytes},
        {url, bytes, std::nullopt, bytes},
        {"file://" + file, bytes, std::nullopt, bytes},
        {"file://otherhost/x", std::nullopt, std::nullopt, std::nullopt},
        {dir.string(), std::nullopt, std::nullopt, std::nullopt},  // a folder
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"ftp://x/y", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ns::DataLoader::dataWithContentsOfURL(c.source), c.url);
        EXPECT_EQ(ns::DataLoader::dataWithContentsOfFile(c.source), c.file);
        EXPECT_EQ(ns::DataLoader::dataWithContentsOfURLOrFile(c.source), c.either);
    }
}

TEST_F(DataLoaderTest, loads_in_the_background_and_answers_on_the_main_queue) {
    wyvo::testing::LoopbackHttpServer s;
    s.server().Get("/pic.png",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content("PNG!", "image/png"); });
    s.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    s.start();
    const std::string base = s.url();

    std::vector<std::optional<std::string>> results;
    // These are a hit over HTTP, a 404 that should yield nullopt, and a local file.
    for (const std::string& source : {base + "/pic.png", base + "/gone", file}) {
        ns::DataLoader::loadURLOrFile(source, [&](std::optional<std::string> data) { results.push_back(data); });
    }
    EXPECT_TRUE(results.empty());
    // Draining runs the background reads but only posts their answers; they reach the callback at
    // runUntilIdle, arriving here in request order.
    ns::GlobalQueue::shared().drain();
    EXPECT_TRUE(results.empty());  // handed to the main queue
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], std::optional<std::string>("PNG!"));
    EXPECT_EQ(results[1], std::nullopt);
    EXPECT_EQ(results[2], std::optional<std::string>(std::string("ab\0cd", 5)));
}

}  // namespace
