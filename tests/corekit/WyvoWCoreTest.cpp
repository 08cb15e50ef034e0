/*
 * Tests WyvoWCore, which gets a venue bundle from a folder, a file URL or an HTTP host, keeps a
 * copy in a cache directory, and answers through completions on the main run loop. The DataService
 * fixture gives each test its own cache folder, a manual clock and a deterministic global queue,
 * and finish checks that a completion runs once, only after both the queue and the main loop have
 * run. Local servers serve samples/venue and can refuse credentials, break one file, slow every
 * file or hold a reply open. With them the tests check cache reuse, recovery after failed
 * downloads, a single download deadline, the reply size limit, and the removal of unfinished
 * staging folders.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "corekit/WyvoWCore.hpp"
#include "platform/foundation/HttpTransport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace wyvo {
namespace {

namespace fs = std::filesystem;
const std::string kSamples = std::string(WYVO_SOURCE_DIR) + "/samples/venue";
const char* kSecret = "s3cr3t-value";

// The bytes of a file of samples/venue, by its path there; nothing when it cannot be read.
std::optional<std::string> sampleFile(const std::string& rel) {
    std::ifstream in(kSamples + "/" + rel, std::ios::binary);
    // The servers answer 404 when this returns nothing.
    if (!in) return std::nullopt;
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
}

// Counts wayfindDataLoaded calls; the failing-building test loads venue 1 and still counts 0, so
// only a populated building adds to the count.
struct Delegate : WyvoWCoreDelegate {
    int loaded = 0;
    void wayfindDataLoaded() override { ++loaded; }
};

struct Answer {
    int calls = 0;
    WyvoActiveVenuePtr venue;
    WyvoErrorPtr error;
};

class DataService : public ::testing::Test {
  protected:
    // Resets the main loop with a manual clock and makes the global queue deterministic, so
    // background work runs only when a test drains it.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        // The name joins the process id and the test name, so concurrent runs and separate tests
        // never share a cache; it is removed before use and again in TearDown.
        cache_ =
            fs::temp_directory_path() / ("wyvo-corekit-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(cache_);
        core_ = WyvoWCore::create();
        core_->setCacheDirectory(cache_.string());
        core_->setDelegate(delegate_);
    }
    void TearDown() override {
        // Queued work is drained first, so no task is left to touch the cache folder while it is
        // being removed.
        ns::GlobalQueue::shared().drain();
        ns::RunLoop::main().resetForTesting();
        ns::GlobalQueue::shared().setDeterministic(false);
        fs::remove_all(cache_);
    }

    // Each call replaces the earlier settings; tests call it again to switch host, autoReload or
    // secret. The servers check the client id, the secret and the customer id 42.
    void init(const std::string& host, bool autoReload = false, const std::string& secret = kSecret) {
        core_->initCustomerWithDictionary(ns::Dict{{"customerId", 42},
                                                   {"autoReloadCache", autoReload},
                                                   {"host", host},
                                                   {"clientId", "client-7"},
                                                   {"clientSecret", secret},
                                                   {"locale", "en-US"}});
    }

    // Runs the work and the main queue; the completion must not have run inside the call.
    Answer finish(const std::function<void(WyvoWCore::Completion)>& ask) {
        Answer a;
        ask([&a](WyvoActiveVenuePtr v, WyvoErrorPtr e) {
            ++a.calls;
            a.venue = std::move(v);
            a.error = std::move(e);
        });
        // Three checks: the completion must not run during the call, nor while only the global
        // queue is drained, and must run exactly once after the main loop runs.
        EXPECT_EQ(a.calls, 0) << "completion ran inside the call";
        ns::GlobalQueue::shared().drain();
        EXPECT_EQ(a.calls, 0) << "completion ran off the main queue";
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(a.calls, 1);
        return a;
    }
    // venue and building wrap the two populate calls in finish.
    Answer venue(std::int64_t id) {
        return finish([&](WyvoWCore::Completion c) { core_->populateVenueByVenueId(id, std::move(c)); });
    }
    Answer building(WyvoActiveVenuePtr v, std::int64_t id) {
        return finish([&](WyvoWCore::Completion c) { core_->populateBuildingInVenue(v, id, std::move(c)); });
    }

    fs::path cache_;
    std::shared_ptr<WyvoWCore> core_;
    std::shared_ptr<Delegate> delegate_ = std::make_shared<Delegate>();
};

TEST_F(DataService, loads_the_sample_from_a_folder_and_a_file_url) {
    // A bare folder path, a file URL and a file URL with localhost must all load venue 1; one
    // building load each gives the delegate count of 3.
    for (const std::string& host : {kSamples, "file://" + kSamples, "file://localhost" + kSamples}) {
        init(host);
        auto v = venue(1);
        ASSERT_TRUE(v.venue) << host << ": " << (v.error ? v.error->text() : "");
        EXPECT_FALSE(v.error);
        EXPECT_EQ(core_->activeVenue(), v.venue);
        auto b = building(v.venue, v.venue->buildings.getDefault()->id);
        EXPECT_EQ(b.venue, v.venue);
        EXPECT_FALSE(b.error);
    }
    EXPECT_EQ(delegate_->loaded, 3);
    core_->destroyActiveVenue();
    EXPECT_EQ(core_->activeVenue(), nullptr);
}

TEST_F(DataService, unknown_ids_and_missing_settings_give_errors) {
    // Before init there are no settings, so the load fails as a configuration error.
    auto none = venue(1);
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->type(), kWyvoErrorConfiguration);

    init(kSamples);
    auto v = venue(99);
    ASSERT_TRUE(v.error);
    EXPECT_EQ(v.error->type(), kWyvoErrorNotFound);
    EXPECT_EQ(v.error->message(), "Venue not found: 99");
    EXPECT_EQ(v.venue, nullptr);

    auto good = venue(1);
    auto b = building(good.venue, 77);
    ASSERT_TRUE(b.error);
    EXPECT_EQ(b.error->message(), "Building not found: 77");
    EXPECT_EQ(b.venue, nullptr);
    // A null venue gives not-found rather than a crash.
    EXPECT_EQ(building(nullptr, 10).error->type(), kWyvoErrorNotFound);
    EXPECT_EQ(delegate_->loaded, 0);

    // An empty host, an ftp scheme and a file URL with a relative path are all refused as
    // configuration errors.
    for (const std::string& host :
         {std::string(""), std::string("ftp://x/y"), std::string("file://relative/path")}) {
        init(host);
        auto bad = venue(1);
        ASSERT_TRUE(bad.error) << host;
        EXPECT_EQ(bad.error->type(), kWyvoErrorConfiguration) << host;
    }
}

// Serves samples/venue over HTTP, counting requests and checking the credentials.
class BundleServer {
  public:
    // The handler answers 401 unless both the Basic authorization for client-7 with kSecret and
    // the customer header 42 match. It answers 404 for any path containing ".." or naming no
    // sample file, and the file bytes otherwise. Every request is counted, refused ones included.
    BundleServer() {
        s.server().Get(R"(/venues/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            if (req.get_header_value("Authorization") !=
                    ns::HttpTransport::basicAuthorization("client-7", kSecret) ||
                req.get_header_value("X-Customer-Id") != "42") {
                res.status = 401;
                return;
            }
            const std::string rel = req.matches[1];
            const auto body = rel.find("..") == std::string::npos ? sampleFile(rel) : std::nullopt;
            if (!body) {
                res.status = 404;
                return;
            }
            res.set_content(*body, "application/octet-stream");
        });
        s.start();
    }
    std::string host() const { return s.url("/venues"); }
    testing::LoopbackHttpServer s;
    // Atomic, because the handler runs on server threads while the test reads the count.
    std::atomic<int> requests{0};
};

TEST_F(DataService, fetches_over_http_and_keeps_a_cache) {
    ns::LogCapture log;
    BundleServer server;
    init(server.host(), /*autoReload=*/false);
    auto first = venue(1);
    ASSERT_TRUE(first.venue) << (first.error ? first.error->text() : "");
    const int fetched = server.requests;
    EXPECT_GT(fetched, 5);  // venue.json, maps, icons, logos, labels
    // Resources point into the cache.
    auto logoUris = first.venue->destinations.getAll();
    for (const auto& d : logoUris)
        for (const auto& u : d->uris.getAll()) EXPECT_EQ(u->path.rfind(cache_.string(), 0), 0u) << u->path;

    auto second = venue(1);
    ASSERT_TRUE(second.venue);
    EXPECT_EQ(server.requests, fetched);  // read from the cache alone
    EXPECT_EQ(second.venue->destinations.getCount(), first.venue->destinations.getCount());

    core_->clearAllCache();
    auto third = venue(1);
    ASSERT_TRUE(third.venue);
    // After clearing, the whole bundle is fetched again, exactly as many requests as the first
    // time.
    EXPECT_EQ(server.requests, 2 * fetched);

    // With auto-reload the document is asked for again; unchanged, the files are not fetched again.
    init(server.host(), /*autoReload=*/true);
    auto fourth = venue(1);
    ASSERT_TRUE(fourth.venue);
    // With auto-reload only venue.json is asked for again, one more request, because it is
    // unchanged.
    EXPECT_EQ(server.requests, 2 * fetched + 1);

    // Venue 5 is not among the samples, so the server's 404 becomes a not-found error.
    auto unknown = venue(5);
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->type(), kWyvoErrorNotFound);

    // The client secret must never appear in a log line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(DataService, http_refusals_and_outages) {
    ns::LogCapture log;
    std::string host;
    {
        BundleServer server;
        host = server.host();
        // The wrong secret gets a 401, reported as a configuration error rather than a network
        // one.
        init(host, true, "wrong");
        auto refused = venue(1);
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->type(), kWyvoErrorConfiguration);
        init(host, true);
        ASSERT_TRUE(venue(1).venue);
    }
    // The server is gone: with a cached copy the venue still loads, and says so.
    auto offline = venue(1);
    ASSERT_TRUE(offline.venue);
    EXPECT_TRUE(log.contains("using the cached copy"));
    core_->clearAllCache();
    auto lost = venue(1);
    ASSERT_TRUE(lost.error);
    // With neither cache nor server the load fails as a network error.
    EXPECT_EQ(lost.error->type(), kWyvoErrorNetwork);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
}

// Serves samples/venue like BundleServer, and can be told to break: a fault applies to one file of the
// bundle; `revision` changes venue.json (so that a reload fetches the bundle again).
class FaultyBundleServer {
  public:
    enum class Fault { none, notFound, truncated, htmlPage, otherVenue, slow };

    // Serves only paths under /venues/1/ and checks no credentials.
    FaultyBundleServer() {
        s.server().Get(R"(/venues/1/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string rel = req.matches[1];
            const auto read = sampleFile("1/" + rel);
            if (!read) {
                res.status = 404;
                return;
            }
            std::string body = *read;
            // The lock guards fault, target and revision, which set changes from the test thread
            // while the handler reads them on server threads.
            std::lock_guard lock(mutex);
            if (rel == "venue.json") {
                // Trailing newlines change the bytes but not the JSON, so raising revision makes a
                // reload see a changed document.
                body += std::string(revision, '\n');
                // Rewrites the first "id": 1 in the text, so the bundle fetched for venue 1 claims
                // to be venue 2.
                if (fault == Fault::otherVenue) body.replace(body.find("\"id\": 1"), 7, "\"id\": 2");
            }
            // Every file but venue.json is delayed by 300 ms, so the document arrives and the
            // bundle files are slow.
            if (fault == Fault::slow && rel != "venue.json")
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The target is empty for none, slow and otherVenue; no request path matches it, so no
            // single file is broken.
            if (rel == target) {
                switch (fault) {
                    case Fault::notFound:
                        res.status = 404;
                        return;
                    case Fault::truncated:  // what a Content-Length shorter than the body, or an early close,
                                            // delivers
                        body.resize(body.size() / 2);
                        break;
                    case Fault::htmlPage:
                        body = "<!DOCTYPE html><html><body><h1>Service unavailable</h1></body></html>";
                        break;
                    default:
                        break;
                }
            }
            res.set_content(body, "application/octet-stream");
        });
        s.start();
    }
    // Sets all three values under one lock, so a request never sees half of a change.
    void set(Fault f, std::string file, int rev) {
        std::lock_guard lock(mutex);
        fault = f;
        target = std::move(file);
        revision = rev;
    }
    std::string host() const { return s.url("/venues"); }

    testing::LoopbackHttpServer s;
    std::mutex mutex;
    Fault fault = Fault::none;
    std::string target;
    int revision = 0;
};

// The cached venue.json and whether an unfinished download is left beside the cached bundle.
std::string cachedDocument(const fs::path& cache) {
    // Returns after the first entry; the tests use a single host, so the cache holds one host
    // folder, and an empty cache gives "".
    for (const auto& host : fs::directory_iterator(cache)) {
        std::ifstream in(host.path() / "1" / "venue.json");
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    return {};
}
bool stagingLeft(const fs::path& cache) {
    // True if any name at any depth under the cache begins with ".staging".
    for (const auto& entry : fs::recursive_directory_iterator(cache))
        if (entry.path().filename().string().rfind(".staging", 0) == 0) return true;
    return false;
}

TEST_F(DataService, a_download_that_fails_halfway_keeps_the_good_cache_until_the_server_recovers) {
    using Fault = FaultyBundleServer::Fault;
    struct Case {
        Fault fault;
        const char* file;
        const char* error;  // a fragment of the error
    };
    // Missing files, a truncated map, HTML in place of SVG files, and a document naming another
    // venue must each fail the load with the given message.
    const Case cases[] = {
        {Fault::notFound, "maps/level-1.svg", "Cannot fetch maps/level-1.svg of venue 1: HTTP 404"},
        {Fault::notFound, "icons/stairs.svg", "Cannot fetch icons/stairs.svg of venue 1: HTTP 404"},
        {Fault::truncated, "maps/level-2.svg",
         "Invalid venue bundle: maps/level-2.svg: it is not a well-formed SVG"},
        {Fault::htmlPage, "maps/level-0.svg",
         "Invalid venue bundle: maps/level-0.svg: its root element is <html>, not <svg>"},
        {Fault::htmlPage, "logos/100001.svg", "Invalid venue bundle: logos/100001.svg"},
        {Fault::otherVenue, "", "Invalid venue bundle: the bundle of venue 1 holds venue 2"},
    };
    ns::LogCapture log;
    FaultyBundleServer server;
    int revision = 0;
    for (const auto& c : cases) {
        // Each round starts with an empty cache and a new revision, so the good load fetches the
        // whole bundle.
        core_->clearAllCache();
        server.set(Fault::none, "", ++revision);
        init(server.host(), /*autoReload=*/true);
        ASSERT_TRUE(venue(1).venue) << c.file;
        const std::string good = cachedDocument(cache_);

        server.set(c.fault, c.file, ++revision);  // a changed document, so the bundle is fetched again
        auto broken = venue(1);
        ASSERT_TRUE(broken.error) << c.file;
        EXPECT_EQ(broken.venue, nullptr);
        EXPECT_NE(broken.error->text().find(c.error), std::string::npos) << broken.error->text();
        // A failed download must leave the cached venue.json as it was and no staging folder
        // behind.
        EXPECT_EQ(cachedDocument(cache_), good) << c.file;
        EXPECT_FALSE(stagingLeft(cache_)) << c.file;

        init(server.host(), /*autoReload=*/false);  // the earlier good copy still serves
        auto cached = venue(1);
        ASSERT_TRUE(cached.venue) << c.file << ": " << cached.error->text();
        EXPECT_EQ(cached.venue->id, 1);

        // Keeps the broken round's revision, so the recovered document differs from the good copy
        // cached at the start of the round.
        server.set(Fault::none, "", revision);  // recovered: the next load fetches and succeeds
        init(server.host(), /*autoReload=*/true);
        auto recovered = venue(1);
        ASSERT_TRUE(recovered.venue) << c.file << ": " << recovered.error->text();
        EXPECT_NE(cachedDocument(cache_), good);
        EXPECT_FALSE(stagingLeft(cache_));
    }
}

TEST_F(DataService, one_deadline_bounds_the_whole_download) {
    FaultyBundleServer server;
    server.set(FaultyBundleServer::Fault::slow, "", 0);  // 300 ms for each of the bundle's 13 files
    init(server.host());
    // One second for the whole download, against about 3.9 s of delays over 13 files.
    core_->setDownloadTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    auto late = venue(1);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(late.error);
    EXPECT_EQ(late.error->type(), kWyvoErrorNetwork);
    EXPECT_NE(late.error->text().find("the download did not finish within 1 s"), std::string::npos)
        << late.error->text();
    EXPECT_LT(took, 3.0);  // about 1 s; a limit per file would let the 13 files take 4 s and succeed
    // The timed-out download must not leave a staging folder.
    EXPECT_FALSE(stagingLeft(cache_));
}

// Serves samples/venue, but one file of the bundle declares a Content-Length of 1 GiB, sends three bytes
// of it and then holds the connection until the server is destroyed.
class HoldingBundleServer {
  public:
    // The held file gets a content provider declaring 1 GiB (1 << 30 bytes). It writes the three
    // bytes "<sv" and then blocks until the destructor sets done_; returning false then ends the
    // reply.
    explicit HoldingBundleServer(std::string held) : held_(std::move(held)) {
        s.server().Get(R"(/venues/1/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string rel = req.matches[1];
            if (rel == held_) {
                res.set_content_provider(std::size_t{1} << 30, "application/octet-stream",
                                         [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             sink.write("<sv", 3);
                                             std::unique_lock lock(mutex_);
                                             released_.wait(lock, [this] { return done_; });
                                             return false;
                                         });
                return;
            }
            const auto body = sampleFile("1/" + rel);
            if (!body) {
                res.status = 404;
                return;
            }
            res.set_content(*body, "application/octet-stream");
        });
        s.start();
    }
    // done_ is set under the lock and the waiting provider is woken before stop, so the handler
    // thread held in it can return while the server shuts down.
    ~HoldingBundleServer() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_all();
        s.stop();
    }
    std::string host() const { return s.url("/venues"); }

  private:
    std::string held_;
    testing::LoopbackHttpServer s;
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
};

TEST_F(DataService, a_file_that_declares_more_than_the_reply_limit_is_refused_before_its_body_is_read) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"venue.json", "Cannot fetch venue 1: Reply too large"},
        {"maps/level-1.svg", "Cannot fetch maps/level-1.svg of venue 1: Reply too large"},
    };
    // Created up front because the venue.json case fails before any download, and stagingLeft
    // iterates the cache folder, which must then exist.
    fs::create_directories(cache_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new server per case; its destructor at the end of the iteration releases the held
        // reply.
        HoldingBundleServer server(c.file);
        init(server.host(), /*autoReload=*/true);
        core_->setDownloadTimeout(
            20);  // only a guard against a hang: the refusal comes with the header fields
        auto refused = venue(1);
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->type(), kWyvoErrorNetwork);
        // The message names the file, or only the venue when venue.json itself is the oversized
        // reply.
        EXPECT_EQ(refused.error->message(), std::string(c.error));
        EXPECT_EQ(refused.venue, nullptr);
        EXPECT_FALSE(stagingLeft(cache_));
    }
}

TEST_F(DataService, the_next_load_removes_what_a_killed_download_left_behind) {
    FaultyBundleServer server;
    init(server.host(), /*autoReload=*/true);
    ASSERT_TRUE(venue(1).venue);
    fs::path hostFolder;
    // The cache holds one host folder after the single host's load.
    for (const auto& entry : fs::directory_iterator(cache_)) hostFolder = entry.path();
    // A process id no system hands out, an older name without one, and one of a live process.
    const fs::path dead = hostFolder / ".staging-1-p2147483646-77-0";
    const fs::path old = hostFolder / ".staging-1-12345";
    // The parent process of the test is alive while the test runs.
    const fs::path live = hostFolder / (".staging-1-p" + std::to_string(::getppid()) + "-1-0");
    const fs::path otherVenue = hostFolder / ".staging-2-p2147483646-1-0";
    for (const auto& p : {dead, old, live, otherVenue}) {
        fs::create_directories(p / "maps");
        // A file inside each folder, so removal has to take whole trees.
        std::ofstream(p / "maps" / "part.svg") << "<svg";
    }
    ns::LogCapture log;
    // The load after the log capture starts is the one that must log the removal.
    ASSERT_TRUE(venue(1).venue);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(live));        // maybe a download going on right now in another process
    EXPECT_TRUE(fs::exists(otherVenue));  // another venue's business
    EXPECT_TRUE(log.contains("removing an unfinished download"));
}

TEST_F(DataService, clear_all_cache_leaves_foreign_files_alone) {
    fs::create_directories(cache_ / "keep-me");
    std::ofstream(cache_ / "notes.txt") << "x";
    fs::create_directories(cache_ / "0123456789abcdef" / "1");
    // Only the folder holding a venue folder 1 is removed; keep-me and notes.txt stay.
    core_->clearAllCache();
    EXPECT_TRUE(fs::exists(cache_ / "keep-me"));
    EXPECT_TRUE(fs::exists(cache_ / "notes.txt"));
    EXPECT_FALSE(fs::exists(cache_ / "0123456789abcdef"));
}

}  // namespace
}  // namespace wyvo
