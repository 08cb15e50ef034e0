#include "corekit/WyvoWCore.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "corekit/WyvoVenueLoader.hpp"
#include "platform/foundation/File.hpp"
#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"

namespace fs = std::filesystem;

namespace wyvo {

namespace {

constexpr const char* kCompleteMarker = ".complete";

WyvoErrorPtr makeError(int type, std::string message) {
    return WyvoError::initWithErrorType(type, std::move(message), std::nullopt);
}

std::string defaultCacheDirectory() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/wyvo-corekit";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/wyvo-corekit";
    return (fs::temp_directory_path() / "wyvo-corekit").string();
}

std::string hostKey(const std::string& host) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : host) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool isHostKey(const std::string& name) {
    return name.size() == 16 && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isxdigit(c); });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}


bool isHttp(const std::string& host) { return host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0; }

class Fetcher {
public:
    Fetcher(const WyvoWCore::Settings& s, std::int64_t venueId) : s_(s), venueId_(venueId) {
        std::string base = s.host;
        while (!base.empty() && base.back() == '/') base.pop_back();
        base_ = base + "/" + std::to_string(venueId) + "/";
        headers_ = {{"Authorization", ns::HttpTransport::basicAuthorization(s.clientId, s.clientSecret)},
                    {"X-Customer-Id", std::to_string(s.customerId)}};
        if (!s.locale.empty()) headers_.emplace_back("Accept-Language", s.locale);
        folder_ = fs::path(s.cacheDirectory) / hostKey(s.host) / std::to_string(venueId);
    }

    WyvoVenueLoader::Result run() {
        const bool cached = fs::exists(folder_ / kCompleteMarker) && fs::exists(folder_ / "venue.json");
        if (cached && !s_.autoReloadCache) return WyvoVenueLoader::loadFolder(folder_.string());

        auto reply = ns::HttpTransport::get(base_ + "venue.json", headers_);
        if (!reply.error.empty() || reply.status >= 500) {
            if (cached) {
                ns::log("Venue " + std::to_string(venueId_) + " could not be refreshed; using the cached copy");
                return WyvoVenueLoader::loadFolder(folder_.string());
            }
            return {nullptr, makeError(kWyvoErrorNetwork, "Cannot fetch venue " + std::to_string(venueId_) + ": " +
                                                              (reply.error.empty() ? "HTTP " + std::to_string(reply.status)
                                                                                   : reply.error))};
        }
        if (reply.status == 404) return {nullptr, makeError(kWyvoErrorNotFound, "Venue not found: " + std::to_string(venueId_))};
        if (reply.status == 401 || reply.status == 403)
            return {nullptr, makeError(kWyvoErrorConfiguration, "Access to venue " + std::to_string(venueId_) + " refused (HTTP " +
                                                                    std::to_string(reply.status) + ")")};
        if (!reply.ok())
            return {nullptr, makeError(kWyvoErrorNetwork, "Cannot fetch venue " + std::to_string(venueId_) + ": HTTP " +
                                                              std::to_string(reply.status))};

        if (cached) {
            auto old = ns::readFile((folder_ / "venue.json").string());
            if (old && *old == reply.body) return WyvoVenueLoader::loadFolder(folder_.string());
        }
        std::string error;
        const auto files = WyvoVenueLoader::referencedFiles(reply.body, &error);
        if (!error.empty()) return {nullptr, makeError(kWyvoErrorBadBundle, error)};

        std::random_device rd;
        const fs::path staging = folder_.parent_path() / (".staging-" + std::to_string(venueId_) + "-" + std::to_string(rd()));
        std::error_code ec;
        fs::remove_all(staging, ec);
        for (const auto& rel : files) {
            if (!WyvoVenueLoader::isSafeRelativePath(rel))
                return cleanUp(staging, makeError(kWyvoErrorBadBundle, "Invalid venue bundle: file path \"" + rel + "\" leaves the bundle"));
            auto file = ns::HttpTransport::get(base_ + ns::percentEncode(rel, "/"), headers_);
            if (file.status == 404) continue;  // the loader reports what is missing
            if (!file.ok())
                return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot fetch " + rel + ": " +
                                                                     (file.error.empty() ? "HTTP " + std::to_string(file.status) : file.error)));
            if (!ns::writeFile((staging / rel).string(), file.body)) return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));
        }
        if (!ns::writeFile((staging / "venue.json").string(), reply.body) || !ns::writeFile((staging / kCompleteMarker).string(), ""))
            return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));
        fs::remove_all(folder_, ec);
        fs::rename(staging, folder_, ec);
        if (ec) return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));
        return WyvoVenueLoader::loadFolder(folder_.string());
    }

private:
    WyvoVenueLoader::Result cleanUp(const fs::path& staging, WyvoErrorPtr error) {
        std::error_code ec;
        fs::remove_all(staging, ec);
        return {nullptr, std::move(error)};
    }

    WyvoWCore::Settings s_;
    std::int64_t venueId_;
    std::string base_;
    std::vector<std::pair<std::string, std::string>> headers_;
    fs::path folder_;
};

WyvoVenueLoader::Result loadVenue(const WyvoWCore::Settings& s, std::int64_t venueId) {
    if (s.host.empty()) return {nullptr, makeError(kWyvoErrorConfiguration, "The venue host is empty")};
    if (isHttp(s.host)) return Fetcher(s, venueId).run();
    std::string folder = s.host;
    if (folder.rfind("file://", 0) == 0) {
        folder = percentDecode(folder.substr(7));
        if (folder.rfind("localhost/", 0) == 0) folder = folder.substr(9);
        if (folder.empty() || folder.front() != '/')
            return {nullptr, makeError(kWyvoErrorConfiguration, "Unsupported file URL: " + s.host)};
    } else if (folder.find("://") != std::string::npos) {
        return {nullptr, makeError(kWyvoErrorConfiguration, "Unsupported venue host: " + s.host)};
    }
    const fs::path bundle = fs::path(folder) / std::to_string(venueId);
    if (!fs::exists(bundle / "venue.json"))
        return {nullptr, makeError(kWyvoErrorNotFound, "Venue not found: " + std::to_string(venueId))};
    auto result = WyvoVenueLoader::loadFolder(bundle.string());
    if (result.venue && result.venue->id != venueId) {
        return {nullptr, makeError(kWyvoErrorBadBundle, "Invalid venue bundle: the bundle of venue " + std::to_string(venueId) +
                                                             " holds venue " + std::to_string(result.venue->id))};
    }
    return result;
}

}  // namespace

WyvoWCore::WyvoWCore() { settings_.cacheDirectory = defaultCacheDirectory(); }

void WyvoWCore::initCustomerWithDictionary(const ns::Dict& d) {
    std::lock_guard lock(mutex_);
    settings_.customerId = d.getInt("customerId");
    settings_.autoReloadCache = d.contains("autoReloadCache") ? d.getBool("autoReloadCache") : true;
    settings_.host = d.getString("host");
    settings_.clientId = d.getString("clientId");
    settings_.clientSecret = d.getString("clientSecret");
    settings_.locale = d.getString("locale");
    initialised_ = true;
}

void WyvoWCore::setDelegate(std::weak_ptr<WyvoWCoreDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void WyvoWCore::setCacheDirectory(std::string path) {
    std::lock_guard lock(mutex_);
    settings_.cacheDirectory = std::move(path);
}

std::string WyvoWCore::cacheDirectory() const {
    std::lock_guard lock(mutex_);
    return settings_.cacheDirectory;
}

WyvoWCore::Settings WyvoWCore::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void WyvoWCore::clearAllCache() {
    const fs::path dir = cacheDirectory();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    // Only the folders this service made (one per host) are removed.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory() && isHostKey(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
    }
}

WyvoActiveVenuePtr WyvoWCore::activeVenue() const {
    std::lock_guard lock(mutex_);
    return activeVenue_;
}

void WyvoWCore::destroyActiveVenue() {
    std::lock_guard lock(mutex_);
    activeVenue_ = nullptr;
}

void WyvoWCore::populateVenueByVenueId(std::int64_t venueId, Completion completionHandler) {
    bool ready;
    {
        std::lock_guard lock(mutex_);
        ready = initialised_;
    }
    std::weak_ptr<WyvoWCore> weak = weak_from_this();
    if (!ready) {
        ns::MainQueue::async([completionHandler] {
            if (completionHandler)
                completionHandler(nullptr, makeError(kWyvoErrorConfiguration, "The data service has no customer settings"));
        });
        return;
    }
    ns::GlobalQueue::shared().async([s = settings(), venueId, weak, completionHandler] {
        auto result = loadVenue(s, venueId);
        ns::MainQueue::async([result = std::move(result), weak, completionHandler] {
            if (result.venue) {
                if (auto self = weak.lock()) {
                    std::lock_guard lock(self->mutex_);
                    self->activeVenue_ = result.venue;
                }
            }
            if (completionHandler) completionHandler(result.venue, result.error);
        });
    });
}

void WyvoWCore::populateBuildingInVenue(WyvoActiveVenuePtr venue, std::int64_t buildingId, Completion completionHandler) {
    std::weak_ptr<WyvoWCore> weak = weak_from_this();
    ns::MainQueue::async([venue = std::move(venue), buildingId, weak, completionHandler] {
        WyvoErrorPtr error;
        if (!venue) {
            error = makeError(kWyvoErrorNotFound, "No venue to load the building from");
        } else if (!venue->buildings.getById(buildingId)) {
            error = makeError(kWyvoErrorNotFound, "Building not found: " + std::to_string(buildingId));
        }
        if (!error) {
            if (auto self = weak.lock()) {
                std::shared_ptr<WyvoWCoreDelegate> delegate;
                {
                    std::lock_guard lock(self->mutex_);
                    delegate = self->delegate_.lock();
                }
                if (delegate) delegate->wayfindDataLoaded();
            }
        }
        if (completionHandler) completionHandler(error ? nullptr : venue, error);
    });
}

}  // namespace wyvo
