#include "platform/foundation/File.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

TEST(File, writesAndReadsBackBytesCreatingFolders) {
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo-file-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "a" / "b.bin").string();
    const std::string bytes("x\0y\n", 4);
    ASSERT_TRUE(ns::writeFile(path, bytes));
    EXPECT_EQ(ns::readFile(path), bytes);
    std::filesystem::remove_all(dir);
}

TEST(File, failuresSayWhy) {
    std::string error;
    EXPECT_FALSE(ns::readFile("/nonexistent/wyvo/file", &error));
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_FALSE(ns::readFile(std::filesystem::temp_directory_path().string(), &error));  // a folder
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ns::writeFile("/proc/wyvo/cannot/write", "x", &error));
}

}  // namespace
