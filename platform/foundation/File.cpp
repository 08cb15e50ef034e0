#include "platform/foundation/File.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace ns {

namespace {

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::optional<std::string> readFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        fail(error, std::strerror(EISDIR));
        return std::nullopt;
    }
    FilePtr file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
    if (std::ferror(file.get())) {
        fail(error, std::strerror(errno));
        return std::nullopt;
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
