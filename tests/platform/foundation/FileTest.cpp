#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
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

// A FIFO in a fresh folder. feed() holds a write end open (opened for reading and writing, which does not
// wait for a reader) and puts bytes in the pipe, at most its buffer; closeWhenDrained() closes that end
// once a reader has taken them all, so that the reader then meets the end of the data.
class Fifo {
  public:
    Fifo() {
        dir_ = std::filesystem::temp_directory_path() / ("wyvo-fifo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        path_ = (dir_ / "pipe").string();
        EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    }
    ~Fifo() {
        if (fd_ >= 0) ::close(fd_);
        std::filesystem::remove_all(dir_);
    }
    const std::string& path() const { return path_; }

    void feed(std::size_t bytes) {
        fd_ = ::open(path_.c_str(), O_RDWR);
        ASSERT_GE(fd_, 0);
        const std::string data(bytes, '0');
        ASSERT_EQ(::write(fd_, data.data(), data.size()), static_cast<ssize_t>(bytes));
    }
    void closeWhenDrained() {
        int pending = 0;
        while (::ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0) std::this_thread::yield();
        ::close(fd_);
        fd_ = -1;
    }

  private:
    std::filesystem::path dir_;
    std::string path_;
    int fd_ = -1;
};

TEST(File, readsStopAtTheLimitWhateverTheFileIs) {
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo-limit-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const std::string exact = (dir / "exact").string(), over = (dir / "over").string();
    ASSERT_TRUE(ns::writeFile(exact, std::string(1000, 'x')));
    ASSERT_TRUE(ns::writeFile(over, std::string(1001, 'x')));
    auto expectRefused = [](const std::string& path) {
        SCOPED_TRACE(path);
        std::string error;
        bool tooLarge = false;
        EXPECT_FALSE(ns::readFile(path, &error, 1000, &tooLarge));
        EXPECT_TRUE(tooLarge);
        EXPECT_EQ(error, "the file holds more than 1000 bytes");
    };
    expectRefused(over);
    expectRefused("/dev/zero");  // endless: only the limit ends it
    bool tooLarge = true;
    EXPECT_EQ(ns::readFile(exact, nullptr, 1000, &tooLarge), std::string(1000, 'x'));
    EXPECT_FALSE(tooLarge);
    {
        Fifo fifo;  // a FIFO has no size to check first: the read itself stops
        fifo.feed(5000);
        expectRefused(fifo.path());
    }
    {
        Fifo fifo;
        fifo.feed(1000);
        std::optional<std::string> read;
        std::thread reader([&] { read = ns::readFile(fifo.path(), nullptr, 1000); });
        fifo.closeWhenDrained();
        reader.join();
        EXPECT_EQ(read, std::string(1000, '0'));
    }
    // A FIFO that nobody writes to reads as empty at once.
    const Fifo silent;
    EXPECT_EQ(ns::readFile(silent.path()), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
