#include "platform/foundation/File.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace ns {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// Closes the file descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

// What a file that is not a regular one is, for the error that refuses it.
const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISDIR(mode)) return "a folder";
    return "of an unknown kind";
}

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::optional<std::string> readFile(const std::string& path, std::string* error, std::size_t maxBytes,
                                    bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        fail(error, std::strerror(EISDIR));
        return std::nullopt;
    }
    // Opened without waiting: a FIFO would otherwise block the open until some writer came. Only a
    // regular file is read: a FIFO, a device or a socket may hold its reader for as long as the other
    // side likes, so it is refused, from the open descriptor (what the path names cannot change between
    // the look and the read).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    const Descriptor open{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(error, std::string("not a regular file (") + kindOf(info.st_mode) + ")");
        return std::nullopt;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    auto refuseSize = [&]() -> std::optional<std::string> {
        if (tooLarge) *tooLarge = true;
        fail(error, "the file holds more than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    };
    // The file says its size: refused before reading, else read into room made at once. The loop below
    // still holds to the limit should it grow meanwhile, or hold more than it says (as files of /proc do).
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return refuseSize();
    std::string text;
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        // One byte past the limit is enough to know that the file holds more.
        const std::size_t room = maxBytes - text.size();
        const std::size_t want = room >= sizeof buffer ? sizeof buffer : room + 1;
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(error, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > maxBytes - text.size()) return refuseSize();
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool writeFile(const std::string& path, std::string_view bytes, std::string* error) {
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    FilePtr file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return fail(error, std::strerror(errno));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return fail(error, std::strerror(errno));
    if (std::fclose(file.release()) != 0) return fail(error, std::strerror(errno));
    return true;
}

}  // namespace ns
