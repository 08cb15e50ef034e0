#pragma once
// Whole-file reading and writing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// The most a file read takes in unless its reader sets another limit.
inline constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

// The file's bytes, or nothing when it cannot be read; `error` (when given) then says why. Only a regular
// file is read: anything else (a FIFO, a device, a socket) is refused at once with "not a regular file
// (a FIFO)" and the like, as it may keep its reader waiting for as long as its other side likes. A file
// of more than `maxBytes` is refused with "the file holds more than N bytes", and `tooLarge` (when given)
// set; the read stops at that limit even when the file holds more than it said.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr,
                                    std::size_t maxBytes = kMaxFileBytes, bool* tooLarge = nullptr);

// Writes the bytes, replacing the file and creating missing folders; false (and `error`) on failure.
bool writeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace ns
