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
    // Opened without waiting: a FIFO would otherwise block the open until some writer came. The reads
    // that follow wait as usual.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    const Descriptor open{fd};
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
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // A regular file says its size: refused before reading, else read into room made at once. The
        // loop below still holds to the limit should it grow meanwhile.
        if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return refuseSize();
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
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
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) return fail(error, std::strerror(errno));
    if (std::fclose(file.release()) != 0) return fail(error, std::strerror(errno));
    return true;
}

}  // namespace ns
