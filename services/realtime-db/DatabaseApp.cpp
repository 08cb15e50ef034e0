/*
 * Keeps the process-wide table of named apps behind one mutex; configure fills a slot only once,
 * and app looks a name up without creating it.
 */
#include "services/realtime-db/DatabaseApp.hpp"

#include <map>

namespace wyvo {

namespace {

std::mutex& appsMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::shared_ptr<DatabaseApp>>& apps() {
    static std::map<std::string, std::shared_ptr<DatabaseApp>> a;
    return a;
}

}  // namespace

bool DatabaseApp::configure(const std::string& name, DatabaseOptions options) {
    std::lock_guard lock(appsMutex());
    // operator[] makes an empty slot for a new name, and the line after the check fills it.
    auto& slot = apps()[name];
    if (slot) return false;
    slot = std::make_shared<DatabaseApp>(name, std::move(options));
    return true;
}

std::shared_ptr<DatabaseApp> DatabaseApp::app(const std::string& name) {
    std::lock_guard lock(appsMutex());
    auto it = apps().find(name);
    return it == apps().end() ? nullptr : it->second;
}

void DatabaseApp::resetForTesting() {
    std::lock_guard lock(appsMutex());
    apps().clear();
}

}  // namespace wyvo
