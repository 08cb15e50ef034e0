#pragma once
// Whole-file reading and writing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// The most a file read takes in unless its reader sets another limit.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// The file's bytes, or nothing when it cannot be read; `error` (when given) then says why. The read stops
// at `maxBytes` whatever the file is (a regular file, a FIFO, a device): a file that holds more is refused
// with "the file holds more than N bytes", and `tooLarge` (when given) set. Opening a FIFO that nobody
// writes to does not wait for a writer: it reads as empty.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    std::size_t maxBytes = kMaxFileBytes, bool* tooLarge = nullptr);

// Writes the bytes, replacing the file and creating missing folders; false (and `error`) on failure.
bool writeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace ns
