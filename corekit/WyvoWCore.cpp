#include "corekit/WyvoWCore.hpp"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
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
#include "platform/foundation/XmlReader.hpp"

#include <unistd.h>

namespace fs = std::filesystem;

namespace wyvo {

namespace {

// Name of an empty file written last into a staged bundle. run treats a cached folder as usable
// only when both this file and venue.json exist in it.
constexpr const char* kCompleteMarker = ".complete";

WyvoErrorPtr makeError(int type, std::string message) {
    return WyvoError::initWithErrorType(type, std::move(message), std::nullopt);
}

std::string defaultCacheDirectory() {
    // The order is XDG_CACHE_HOME, then HOME/.cache, then the system temp folder. A variable that
    // is set but empty is skipped like an unset one.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/wyvo-corekit";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/wyvo-corekit";
    return (fs::temp_directory_path() / "wyvo-corekit").string();
}

std::string hostKey(const std::string& host) {
    // Each byte of the host is mixed into a 64-bit value by XOR and then multiplied by a fixed
    // constant. The result is printed as exactly 16 lowercase hex digits, so any host gives a
    // folder name of the same shape.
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
    // Matches the names hostKey produces, so clearAllCache only touches folders of that shape.
    // isxdigit also accepts upper-case digits.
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
        // A '%' with two hex digits after it becomes that one byte, so "a%2Fb" gives "a/b". Any
        // other '%' is copied unchanged.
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

std::string secondsText(double seconds) {
    char buf[32];
    // %g drops trailing zeros, so 30 gives "30 s" and 2.5 gives "2.5 s".
    std::snprintf(buf, sizeof buf, "%g s", seconds);
    return buf;
}

// The bundle of venue `venueId` must hold that venue.
WyvoVenueLoader::Result checkedId(WyvoVenueLoader::Result result, std::int64_t venueId) {
    // A result that already carries an error, with no venue, passes through unchanged.
    if (result.venue && result.venue->id != venueId) {
        return {nullptr, makeError(kWyvoErrorBadBundle, "Invalid venue bundle: the bundle of venue " + std::to_string(venueId) +
                                                             " holds venue " + std::to_string(result.venue->id))};
    }
    return result;
}

bool endsWithSvg(const std::string& path) {
    if (path.size() < 4) return false;
    // Only the last four characters are compared, ignoring case, so "Map.SVG" counts as SVG.
    std::string tail = path.substr(path.size() - 4);
    for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".svg";
}

// An SVG file must be a well-formed XML document whose root element is <svg>: a truncated transfer or an
// error page served in its place is not.
std::optional<std::string> svgProblem(const std::string& bytes) {
    struct Root : ns::XmlReaderDelegate {
        std::string name;
        void didStartElement(const std::string& element, const ns::XmlAttributes&) override {
            // Only the first element reported is kept, which is the document's root element.
            if (name.empty()) name = element;
        }
    } root;
    ns::XmlReader reader(bytes);
    if (!reader.parse(root)) return "it is not a well-formed SVG document (" + reader.error().description() + ")";
    if (root.name != "svg") return "its root element is <" + root.name + ">, not <svg>";
    return std::nullopt;
}

// Staging folders are named ".staging-<venue>-p<process>-<random>"; one whose process is gone was left by
// a fetch that was killed. Folders of a running process (another fetch at this moment) are left alone.
void removeLeftoverStaging(const fs::path& hostFolder, std::int64_t venueId) {
    const std::string prefix = ".staging-" + std::to_string(venueId) + "-";
    std::error_code ec;
    if (!fs::is_directory(hostFolder, ec)) return;
    for (const auto& entry : fs::directory_iterator(hostFolder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        bool alive = false;
        if (rest.size() > 1 && rest[0] == 'p') {
            // atoll reads the digits after 'p' and stops at the next '-'. For ".staging-7-p1234-…"
            // it gives 1234.
            const long long pid = std::atoll(rest.c_str() + 1);
            // kill with signal 0 only tests whether the process exists. EPERM means it exists but
            // belongs to another user, so it still counts as alive. This process's own pid is
            // always treated as alive.
            alive = pid > 0 && pid <= INT_MAX && (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        }
        if (!alive) {
            ns::log("Venue " + std::to_string(venueId) + ": removing an unfinished download left in the cache");
            fs::remove_all(entry.path(), ec);
        }
    }
}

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
        // A negative timeout is clamped to zero. Then the deadline is already past, and every get
        // fails at once as timed out.
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(std::max(0.0, s.downloadTimeoutSeconds)));
    }

    WyvoVenueLoader::Result run() {
        // Leftover staging folders, including a previous copy stepped aside by a killed swap, are
        // cleared before any new one is made.
        removeLeftoverStaging(folder_.parent_path(), venueId_);
        const bool cached = fs::exists(folder_ / kCompleteMarker) && fs::exists(folder_ / "venue.json");
        // With autoReloadCache off, a complete cached bundle is used without any network request.
        if (cached && !s_.autoReloadCache) return loadCached();

        auto reply = get("venue.json");
        // A transport failure or a server error (5xx) falls back to the cached copy when there is
        // one. A 4xx reply does not fall back; it is handled below.
        if (!reply.error.empty() || reply.status >= 500) {
            if (cached) {
                ns::log("Venue " + std::to_string(venueId_) + " could not be refreshed; using the cached copy");
                return loadCached();
            }
            return {nullptr, makeError(kWyvoErrorNetwork, "Cannot fetch venue " + std::to_string(venueId_) + ": " +
                                                              (reply.error.empty() ? "HTTP " + std::to_string(reply.status)
                                                                                   : reply.error))};
        }
        if (reply.status == 404) return {nullptr, makeError(kWyvoErrorNotFound, "Venue not found: " + std::to_string(venueId_))};
        if (reply.status == 401 || reply.status == 403)
            return {nullptr, makeError(kWyvoErrorConfiguration, "Access to venue " + std::to_string(venueId_) + " refused (HTTP " +
                                                                    std::to_string(reply.status) + ")")};
        // Any other status that ok() rejects, for example a redirect or another 4xx, is a network
        // error without the cache fallback.
        if (!reply.ok())
            return {nullptr, makeError(kWyvoErrorNetwork, "Cannot fetch venue " + std::to_string(venueId_) + ": HTTP " +
                                                              std::to_string(reply.status))};

        if (cached) {
            auto old = ns::readFile((folder_ / "venue.json").string());
            // If the downloaded venue.json has the same bytes as the cached one, the cached bundle
            // is reused and none of its files are downloaded again.
            if (old && *old == reply.body) return loadCached();
        }
        std::string error;
        const auto files = WyvoVenueLoader::referencedFiles(reply.body, &error);
        if (!error.empty()) return {nullptr, makeError(kWyvoErrorBadBundle, error)};

        // Everything is fetched into a staging folder and checked there; only a complete, readable bundle
        // replaces the cached one. Any failure leaves the cache as it was.
        const fs::path staging = stagingPath();
        std::error_code ec;
        // The name is freshly random, but the folder is cleared anyway so no stray file can end up
        // in the bundle.
        fs::remove_all(staging, ec);
        for (const auto& rel : files) {
            // Paths come from the downloaded document, so each is checked before it is used both
            // as a URL part and as a path under staging.
            if (!WyvoVenueLoader::isSafeRelativePath(rel))
                return cleanUp(staging, makeError(kWyvoErrorBadBundle, "Invalid venue bundle: file path \"" + rel + "\" leaves the bundle"));
            auto file = get(ns::percentEncode(rel, "/"));
            if (!file.ok())
                return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot fetch " + rel + " of venue " + std::to_string(venueId_) +
                                                                     ": " + (file.error.empty() ? "HTTP " + std::to_string(file.status) : file.error)));
            // Only SVG files are checked for content. Other files are written as received.
            if (endsWithSvg(rel)) {
                if (auto problem = svgProblem(file.body))
                    return cleanUp(staging, makeError(kWyvoErrorBadBundle, "Invalid venue bundle: " + rel + ": " + *problem));
            }
            if (!ns::writeFile((staging / rel).string(), file.body)) return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));
        }
        if (!ns::writeFile((staging / "venue.json").string(), reply.body))
            return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));

        // The staged bundle is read as it will be served (its resources named in the final folder).
        auto result = checkedId(WyvoVenueLoader::load(
                                    reply.body, [&](const std::string& rel) { return ns::readFile((staging / rel).string()); },
                                    folder_.string()),
                                venueId_);
        // The staged files are checked by loading them from staging, with resource paths pointing
        // at folder_. The loaded venue is therefore valid after the swap below.
        if (result.error) return cleanUp(staging, result.error);
        // The marker is written only after the bundle loaded and its id matched. A staging folder
        // that is renamed into place always carries it.
        if (!ns::writeFile((staging / kCompleteMarker).string(), ""))
            return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));

        // Swap: the old copy steps aside under a staging name (removed below, or by the next load if this
        // process dies now), the new one takes its place; if that fails, the old one comes back.
        const fs::path previous = stagingPath();
        const bool hadPrevious = fs::exists(folder_, ec);
        if (hadPrevious) {
            fs::rename(folder_, previous, ec);
            if (ec) return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));
        }
        fs::rename(staging, folder_, ec);
        if (ec) {
            // If the new bundle cannot take the place, the old copy is renamed back so the cache
            // stays as before.
            if (hadPrevious) fs::rename(previous, folder_, ec);
            return cleanUp(staging, makeError(kWyvoErrorNetwork, "Cannot write the venue cache"));
        }
        fs::remove_all(previous, ec);
        return result;
    }

private:
    WyvoVenueLoader::Result loadCached() { return checkedId(WyvoVenueLoader::loadFolder(folder_.string()), venueId_); }

    fs::path stagingPath() const {
        static std::atomic<unsigned> counter{0};
        // The pid lets removeLeftoverStaging tell live fetches from dead ones. The random number
        // and the counter keep two names from one process distinct, such as staging and previous
        // in one run.
        std::random_device rd;
        return folder_.parent_path() / (".staging-" + std::to_string(venueId_) + "-p" + std::to_string(::getpid()) + "-" +
                                        std::to_string(rd()) + "-" + std::to_string(counter++));
    }

    // One deadline bounds the whole download: each request may only take the time that is left.
    ns::HttpResponse get(const std::string& rel) {
        const double left = std::chrono::duration<double>(deadline_ - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            ns::HttpResponse late;
            late.error = "the download did not finish within " + secondsText(s_.downloadTimeoutSeconds);
            late.failure = ns::HttpFailure::timedOut;
            return late;
        }
        ns::HttpRequest request;
        request.url = base_ + rel;
        request.headers = headers_;
        request.timeoutSeconds = left;
        // The connect phase is capped at 10 seconds even when more of the budget is left.
        request.connectTimeoutSeconds = std::min(left, 10.0);
        auto response = ns::HttpTransport::perform(request);
        if (response.failure == ns::HttpFailure::timedOut)
            response.error = "the download did not finish within " + secondsText(s_.downloadTimeoutSeconds);
        return response;
    }

    WyvoVenueLoader::Result cleanUp(const fs::path& staging, WyvoErrorPtr error) {
        std::error_code ec;
        // The staging folder is removed and the venue dropped on every failure, so the cached
        // bundle is left untouched.
        fs::remove_all(staging, ec);
        return {nullptr, std::move(error)};
    }

    WyvoWCore::Settings s_;
    std::int64_t venueId_;
    std::string base_;
    std::vector<std::pair<std::string, std::string>> headers_;
    fs::path folder_;
    std::chrono::steady_clock::time_point deadline_;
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
    return checkedId(WyvoVenueLoader::loadFolder(bundle.string()), venueId);
}

}  // namespace

// Only the cache folder gets a default. populateVenueByVenueId refuses to load until
// initCustomerWithDictionary has run.
WyvoWCore::WyvoWCore() { settings_.cacheDirectory = defaultCacheDirectory(); }

void WyvoWCore::initCustomerWithDictionary(const ns::Dict& d) {
    std::lock_guard lock(mutex_);
    settings_.customerId = d.getInt("customerId");
    // autoReloadCache defaults to true when the key is absent. Every other key is read as the
    // dictionary gives it.
    settings_.autoReloadCache = d.contains("autoReloadCache") ? d.getBool("autoReloadCache") : true;
    settings_.host = d.getString("host");
    settings_.clientId = d.getString("clientId");
    settings_.clientSecret = d.getString("clientSecret");
    settings_.locale = d.getString("locale");
    // This flag is the only gate populateVenueByVenueId checks before loading.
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

void WyvoWCore::setDownloadTimeout(double seconds) {
    std::lock_guard lock(mutex_);
    settings_.downloadTimeoutSeconds = seconds;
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
    // The folder is read under the lock, but the removal runs without it, so a load running at the
    // same time can still write into it.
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
    // weak_from_this is empty unless the core is owned by a shared_ptr. In that case a loaded
    // venue is passed to the completion but never stored as activeVenue_.
    std::weak_ptr<WyvoWCore> weak = weak_from_this();
    if (!ready) {
        // Even the configuration error is delivered asynchronously on the main queue, like every
        // other completion.
        ns::MainQueue::async([completionHandler] {
            if (completionHandler)
                completionHandler(nullptr, makeError(kWyvoErrorConfiguration, "The data service has no customer settings"));
        });
        return;
    }
    // The settings are copied at call time, so later setter calls do not change a load already in
    // progress.
    ns::GlobalQueue::shared().async([s = settings(), venueId, weak, completionHandler] {
        auto result = loadVenue(s, venueId);
        ns::MainQueue::async([result = std::move(result), weak, completionHandler] {
            // activeVenue_ is replaced only on success, and only if the core still exists. A
            // failed load keeps the previous active venue.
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
    // The checks run on the main queue, so the completion never runs inside this call.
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
                    // The delegate is taken under the lock but called after it is released, so
                    // wayfindDataLoaded may call back into the core.
                    delegate = self->delegate_.lock();
                }
                if (delegate) delegate->wayfindDataLoaded();
            }
        }
        // On error the venue passed in is withheld and the completion gets null. The delegate is
        // told only when there is no error.
        if (completionHandler) completionHandler(error ? nullptr : venue, error);
    });
}

}  // namespace wyvo
