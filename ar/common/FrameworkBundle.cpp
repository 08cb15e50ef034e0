/*
 * Finds the framework's resource folder and the files in it. resourceDirectory uses the host's
 * override when it is non-empty, then the environment variable, then the folder fixed at build
 * time. pathForResource joins a checked plain file name onto that folder and returns it only when
 * a regular file is there. The override is state shared across calls and is guarded by one mutex,
 * so setResourceDirectory and lookups may run on different threads.
 */
#include "ar/common/FrameworkBundle.hpp"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace wyvo {
namespace {

// Function-local statics are built on first use, so the lock and the override exist even when they
// are reached during another file's static initialisation.
std::mutex& directoryMutex() {
    static std::mutex m;
    return m;
}

std::string& directoryOverride() {
    static std::string path;
    return path;
}

std::string defaultDirectory() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("WYVO_RESOURCES_DIR"); env && *env) return env;
    return WYVO_AR_COMMON_RESOURCES_DIR;
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

const ImageResource ImageResource::iconDestinationNode{"icon_destination_node"};
const ImageResource ImageResource::iconLocationArrow{"icon_location_arrow"};
const ImageResource ImageResource::iconNavPath{"icon_nav_path"};
const ImageResource ImageResource::iconUserMarker{"icon_user_marker"};

std::string FrameworkBundle::resourceDirectory() {
    std::lock_guard lock(directoryMutex());
    return directoryOverride().empty() ? defaultDirectory() : directoryOverride();
}

void FrameworkBundle::setResourceDirectory(std::string path) {
    std::lock_guard lock(directoryMutex());
    directoryOverride() = std::move(path);
}

std::optional<std::string> FrameworkBundle::pathForResource(std::string_view name, std::string_view type) {
    std::string file(name);
    if (!type.empty()) file += "." + std::string(type);
    // Both the bare name and the joined file are checked. For example, name "icons" with type
    // "png/x" gives "icons.png/x", which only the second check rejects.
    if (!isPlainName(name) || !isPlainName(file)) return std::nullopt;
    const std::filesystem::path path = std::filesystem::path(resourceDirectory()) / file;
    std::error_code ec;
    // With the error_code overload, a failure to read the file's status returns false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path.string();
}

}  // namespace wyvo
