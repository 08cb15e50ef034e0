#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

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

// A FIFO in a fresh folder. hold() keeps a write end open (opened for reading and writing, which does
// not wait for a reader), feed() puts bytes in the pipe through it, at most its buffer; release() closes it.
class Fifo {
  public:
    explicit Fifo(const std::string& name = "pipe") {
        dir_ = std::filesystem::temp_directory_path() / ("wyvo-fifo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / name).string();
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    }
    ~Fifo() {
        release();
        ::unlink(path_.c_str());
        std::error_code ec;
        std::filesystem::remove(dir_, ec);  // once the last FIFO in it is gone
    }
    const std::string& path() const { return path_; }

    void hold() {
        fd_ = ::open(path_.c_str(), O_RDWR);
        ASSERT_GE(fd_, 0);
    }
    void feed(std::size_t bytes) {
        hold();
        const std::string data(bytes, '0');
        ASSERT_EQ(::write(fd_, data.data(), data.size()), static_cast<ssize_t>(bytes));
    }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    std::filesystem::path dir_;
    std::string path_;
    int fd_ = -1;
};

TEST(File, regularFilesPastTheLimitAreRefused) {
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo-limit-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string exact = (dir / "exact").string(), over = (dir / "over").string();
    ASSERT_TRUE(ns::writeFile(exact, std::string(1000, 'x')));
    ASSERT_TRUE(ns::writeFile(over, std::string(1001, 'x')));
    auto expectRefused = [](const std::string& path, std::size_t limit) {
        SCOPED_TRACE(path);
        std::string error;
        bool tooLarge = false;
        EXPECT_FALSE(ns::readFile(path, &error, limit, &tooLarge));
        EXPECT_TRUE(tooLarge);
        EXPECT_EQ(error, "the file holds more than " + std::to_string(limit) + " bytes");
    };
    expectRefused(over, 1000);
    // A regular file that says it is empty and holds more: the read itself stops at the limit.
    expectRefused("/proc/self/maps", 16);
    bool tooLarge = true;
    EXPECT_EQ(ns::readFile(exact, nullptr, 1000, &tooLarge), std::string(1000, 'x'));
    EXPECT_FALSE(tooLarge);
    std::filesystem::remove_all(dir);
}

TEST(File, onlyRegularFilesAreRead) {
    Fifo filled("filled"), unopened("unopened");
    filled.feed(5000);  // its writer keeps it open with more than the limit in the pipe
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {filled.path(), "not a regular file (a FIFO)"},
        {unopened.path(), "not a regular file (a FIFO)"},  // no writer at all
        {"/dev/zero", "not a regular file (a character device)"},
        {"/dev/null", "not a regular file (a character device)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        bool tooLarge = true;
        EXPECT_EQ(ns::readFile(c.path, &error, 1000, &tooLarge), std::nullopt);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(tooLarge);
    }
}

TEST(File, aFifoWhoseWriterSaysNothingIsRefusedWithoutWaitingForIt) {
    Fifo silent;
    silent.hold();  // a writer that keeps the FIFO open and writes nothing
    std::string error;
    auto read = std::async(std::launch::async, [&] { return ns::readFile(silent.path(), &error); });
    // Only a guard against a hang: the refusal comes at once.
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the read waits for the writer";
        silent.release();  // the reader then meets the end of the data
    }
    EXPECT_EQ(read.get(), std::nullopt);
    EXPECT_EQ(error, "not a regular file (a FIFO)");
}

}  // namespace
