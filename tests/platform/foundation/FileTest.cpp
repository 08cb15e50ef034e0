#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/File.hpp"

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

// A FIFO in a fresh folder. When given `bytes`, a writer has it open before any reader comes (opened for
// reading and writing, which does not wait) and sends that many bytes, at most a pipe's buffer, then
// closes; otherwise nobody writes to it.
class Fifo {
  public:
    explicit Fifo(std::optional<std::size_t> bytes) {
        dir_ = std::filesystem::temp_directory_path() / ("wyvo-fifo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "pipe").string();
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
        if (!bytes) return;
        const int fd = ::open(path_.c_str(), O_RDWR);
        EXPECT_GE(fd, 0);
        writer_ = std::thread([fd, n = *bytes] {
            const std::string data(n, '0');
            (void)!::write(fd, data.data(), data.size());
            ::close(fd);
        });
    }
    ~Fifo() {
        if (writer_.joinable()) writer_.join();
        std::filesystem::remove_all(dir_);
    }
    const std::string& path() const { return path_; }

  private:
    std::filesystem::path dir_;
    std::string path_;
    std::thread writer_;
};

TEST(File, readsStopAtTheLimitWhateverTheFileIs) {
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo-limit-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string exact = (dir / "exact").string(), over = (dir / "over").string();
    ASSERT_TRUE(ns::writeFile(exact, std::string(1000, 'x')));
    ASSERT_TRUE(ns::writeFile(over, std::string(1001, 'x')));
    struct Case {
        std::string path;
        std::optional<std::size_t> fifoBytes;  // a FIFO fed with that many bytes, when set
        bool refused;
    };
    const Case cases[] = {
        {exact, std::nullopt, false},
        {over, std::nullopt, true},
        {"/dev/zero", std::nullopt, true},  // endless: only the limit ends it
        {"", 5000, true},                   // a FIFO has no size to check first
        {"", 1000, false},
    };
    for (const auto& c : cases) {
        std::optional<Fifo> fifo;
        if (c.fifoBytes) fifo.emplace(*c.fifoBytes);
        const std::string path = fifo ? fifo->path() : c.path;
        SCOPED_TRACE(path);
        std::string error;
        bool tooLarge = false;
        const auto bytes = ns::readFile(path, &error, 1000, &tooLarge);
        EXPECT_EQ(!bytes, c.refused);
        EXPECT_EQ(tooLarge, c.refused);
        if (c.refused) {
            EXPECT_EQ(error, "the file holds more than 1000 bytes");
        } else {
            EXPECT_EQ(bytes->size(), 1000u);
        }
    }
    // A FIFO that nobody writes to reads as empty at once.
    const Fifo silent(std::nullopt);
    EXPECT_EQ(ns::readFile(silent.path()), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
