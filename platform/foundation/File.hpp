#pragma once
// Whole-file reading and writing.
#include <optional>
#include <string>
#include <string_view>

namespace ns {

// The file's bytes, or nothing when it cannot be read; `error` (when given) then says why.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr);

// Writes the bytes, replacing the file and creating missing folders; false (and `error`) on failure.
bool writeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace ns
