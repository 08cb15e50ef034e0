#pragma once
// The venue data service. A host names where venue bundles live: a folder, a file:// URL or an
// http(s):// base URL; the bundle of venue V is the folder V below it (V/venue.json and its files).
// Bundles fetched over HTTP are kept in an on-disk cache. A fetch is all-or-nothing: a bundle replaces the
// cached copy only when every file it names arrived, venue.json reads as the venue asked for and every SVG
// file is a well-formed SVG document; otherwise the load fails naming the file and the cached copy stays.
//
// Calling order: initCustomerWithDictionary, setDelegate, clearAllCache (when asked),
// populateVenueByVenueId, populateBuildingInVenue, destroyActiveVenue. Every completion runs exactly
// once, on the main queue, after the call that asked has returned; the reading and fetching run on the
// global queue.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "corekit/WyvoActiveVenue.hpp"
#include "corekit/WyvoError.hpp"
#include "platform/foundation/Value.hpp"

namespace wyvo {

class WyvoWCoreDelegate {
public:
    virtual ~WyvoWCoreDelegate() = default;
    // The venue's wayfinding data is ready (sent just before a building completion that succeeded).
    virtual void wayfindDataLoaded() {}
};

class WyvoWCore : public std::enable_shared_from_this<WyvoWCore> {
public:
    using Completion = std::function<void(WyvoActiveVenuePtr venue, WyvoErrorPtr error)>;

    static std::shared_ptr<WyvoWCore> create() { return std::shared_ptr<WyvoWCore>(new WyvoWCore()); }

    // "customerId" (int), "autoReloadCache" (bool; absent means true), "host", "clientId", "clientSecret",
    // "locale" (texts).
    void initCustomerWithDictionary(const ns::Dict& dictionary);
    void setDelegate(std::weak_ptr<WyvoWCoreDelegate> delegate);
    // Empties the on-disk cache of fetched bundles.
    void clearAllCache();
    void populateVenueByVenueId(std::int64_t venueId, Completion completionHandler);
    void populateBuildingInVenue(WyvoActiveVenuePtr venue, std::int64_t buildingId, Completion completionHandler);
    void destroyActiveVenue();

    WyvoActiveVenuePtr activeVenue() const;
    // Where fetched bundles are kept. Default: $XDG_CACHE_HOME/wyvo-corekit, else ~/.cache/wyvo-corekit.
    void setCacheDirectory(std::string path);
    std::string cacheDirectory() const;
    // The time one fetch of a bundle over HTTP may take, venue.json and every file together (default 120 s).
    void setDownloadTimeout(double seconds);

    struct Settings {
        std::int64_t customerId = 0;
        bool autoReloadCache = true;
        std::string host, clientId, clientSecret, locale;
        std::string cacheDirectory;
        double downloadTimeoutSeconds = 120;
    };

private:
    WyvoWCore();
    Settings settings() const;

    mutable std::mutex mutex_;
    bool initialised_ = false;
    Settings settings_;
    std::weak_ptr<WyvoWCoreDelegate> delegate_;
    WyvoActiveVenuePtr activeVenue_;
};

}  // namespace wyvo
