#pragma once
// Reading a map or fixture file whole, for the reader's tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace wyvo::test {

// The file's bytes; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A file of the reader's fixtures (tests/map-engine/rendering/fixtures).
inline std::string fixture(const std::string& name) {
    return readFile(std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/" + name);
}

}  // namespace wyvo::test
