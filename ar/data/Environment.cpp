/*
 * Reads the host's Info.plist once and keeps the two text settings taken from it, in one shared
 * state guarded by a recursive mutex. baseURL and oneSignalAppId each call infoDictionary, which
 * calls infoPlistPath; each of these takes the same lock in turn. Every missing or unusable value
 * stops the process through ns::fatalError rather than being reported to the caller.
 * resetForTesting clears the path and every cached value together, so the next read parses the
 * file again.
 */
#include "ar/data/Environment.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "ar/data/PropertyList.hpp"
#include "platform/foundation/File.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

struct State {
    // Recursive because baseURL and oneSignalAppId hold it while calling infoDictionary, which
    // holds it while calling infoPlistPath; a plain mutex would deadlock on the second lock.
    std::recursive_mutex mutex;  // held while a value is computed, so readers arriving together wait for it
    std::optional<std::string> path;
    std::optional<ns::Dict> info;
    std::vector<std::string> nonTextKeys;  // read from <date> or <data>: not text settings
    std::optional<std::string> baseURL;
    std::optional<std::string> oneSignalAppId;
};

State& state() {
    static State* s = new State();  // never destroyed: reads may come while the process exits
    return *s;
}

// A program at /opt/host/bin/app gives /opt/host/bin/Info.plist; when /proc/self/exe cannot be
// read, the file is looked for in the current directory.
std::string defaultInfoPlistPath() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return ((error ? std::filesystem::current_path(error) : program.parent_path()) / "Info.plist").string();
}

// A key listed in nonTextKeys has a string value here, but it came from <date> or <data>, so it is
// refused like a missing one.
std::string textSetting(const ns::Dict& info, const char* key, const char* fatalMessage) {
    const ns::Value* value = info.find(key);
    const auto& nonText = state().nonTextKeys;
    if (!value || !value->isString() || std::find(nonText.begin(), nonText.end(), key) != nonText.end())
        ns::fatalError(fatalMessage);
    return *value->asString();
}

}  // namespace

void Environment::setInfoPlistPath(std::string path) {
    std::lock_guard lock(state().mutex);
    state().path = std::move(path);
}

std::string Environment::infoPlistPath() {
    std::lock_guard lock(state().mutex);
    // The default path is computed on first use and then kept, so a later setInfoPlistPath applies
    // only until the file has been read.
    if (!state().path) state().path = defaultInfoPlistPath();
    return *state().path;
}

void Environment::resetForTesting() {
    std::lock_guard lock(state().mutex);
    state().path.reset();
    state().info.reset();
    state().nonTextKeys.clear();
    state().baseURL.reset();
    state().oneSignalAppId.reset();
}

const ns::Dict& Environment::infoDictionary() {
    std::lock_guard lock(state().mutex);
    if (!state().info) {
        const std::string path = infoPlistPath();
        std::string error;
        bool tooLarge = false;
        const auto text = ns::readFile(path, &error, PropertyList::kMaxFileBytes, &tooLarge);
        // Checked before the missing text so that an oversized file gets its own message instead
        // of the generic "Plist file not found".
        if (tooLarge) {
            ns::fatalError("Plist file " + path + " is too large: more than " +
                           std::to_string(PropertyList::kMaxFileBytes) + " bytes");
        }
        if (!text) {
            ns::log("Info.plist " + path + " cannot be read: " + error);
            ns::fatalError("Plist file not found");
        }
        auto parsed = PropertyList::read(*text);
        // A readable list or scalar at the top level becomes a parse error here, so the single
        // fatal path below reports it.
        if (!parsed.error && !parsed.value.isDict()) parsed.error = "its top level is not a dictionary";
        if (parsed.error) ns::fatalError("Plist file " + path + " is malformed: " + *parsed.error);
        state().info = std::move(*parsed.value.asDict());
        state().nonTextKeys = std::move(parsed.nonTextKeys);
    }
    // The reference stays valid until resetForTesting clears the cache.
    return *state().info;
}

std::string Environment::baseURL() {
    std::lock_guard lock(state().mutex);
    if (!state().baseURL) {
        state().baseURL = textSetting(infoDictionary(), PlistKeys::baseURL,
                                      "Root URL not set in plist for this environment");
    }
    return *state().baseURL;
}

std::string Environment::oneSignalAppId() {
    std::lock_guard lock(state().mutex);
    if (!state().oneSignalAppId) {
        state().oneSignalAppId = textSetting(infoDictionary(), PlistKeys::oneSignalAppId,
                                             "OneSignalAppId not set in plist for this environment");
    }
    return *state().oneSignalAppId;
}

}  // namespace wyvo
