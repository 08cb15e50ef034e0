// One load of a stored AR map from a database server on loopback whose "maps" node is 5 MB or 50 MB of
// records (the map asked for is the last key), and from one whose "maps" node is a 50 MB list of small
// numbers (no map is found there, or the reply is refused as too large to read). Records of both kinds, and
// the same list, as a local document of 60 MB. Reports the peak heap in use during the load and its ratio to
// the size of the reply: the parsed data must stay within a small multiple of the bytes read (peak/reply at
// most 10).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include "ar/data/ARMapData.hpp"
#include "ar/data/ARMapFirebaseDataSource.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "tests/support/LoopbackServer.hpp"

// ---- heap accounting: every operator new of the process counts toward the current and peak use ----
namespace {
std::atomic<long long> gInUse{0};
std::atomic<long long> gPeak{0};

void* counted(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const long long now = gInUse += static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void released(void* p) {
    if (!p) return;
    gInUse -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void operator delete(void* p) noexcept { released(p); }
void operator delete[](void* p) noexcept { released(p); }
void operator delete(void* p, std::size_t) noexcept { released(p); }
void operator delete[](void* p, std::size_t) noexcept { released(p); }

namespace {

using namespace wyvo;

// `shortNumbers`: the transforms are written as small integers ("1", "0"): the most values per byte.
std::string anchor(int i, bool shortNumbers) {
    std::string t = "[";
    for (int k = 0; k < 16; ++k) {
        t += (k ? "," : "") + (shortNumbers ? std::to_string(k % 5 == 0 ? 1 : 0)
                                            : std::to_string(0.123456789 * (k + i % 7 + 1)));
    }
    t += "]";
    return R"({"id":"anchor-)" + std::to_string(i) + R"(-ua-0123456789abcdef","currentPosition":{"x":)" +
           std::to_string(100 + i) + R"(.25,"y":)" + std::to_string(200 + i) + R"(.75},"originTransform":)" + t +
           "}";
}

std::string record(int i, bool shortNumbers) {
    std::string anchors;
    for (int a = 0; a < 20; ++a) anchors += (a ? "," : "") + anchor(i * 20 + a, shortNumbers);
    return R"({"fullName":"Venue 1 floor )" + std::to_string(i) +
           R"(","displayName":"Floor","timestamp":1700000000.5,"metaData":{"starting2DPoint":{"x":120.5,"y":-40},)"
           R"("originRotationAngle":90},"anchors":[)" +
           anchors + "]}";
}

struct Document {
    std::string maps;
    std::string lastKey;
    std::string lastRecord;
};

enum Kind { kLongNumbers = 0, kShortNumbers = 1, kListOfNumbers = 2 };

Document document(std::size_t bytes, Kind kind) {
    Document d;
    if (kind == kListOfNumbers) {
        // [0,1,0,1,...]: two bytes a value, and no key that a map id could match.
        d.maps.reserve(bytes + 2);
        d.maps = "[";
        while (d.maps.size() < bytes) d.maps += d.maps.size() % 4 == 1 ? "0," : "1,";
        d.maps += "0]";
        d.lastKey = "1_1_100000";
        return d;
    }
    d.maps = "{";
    for (int i = 0; d.maps.size() < bytes; ++i) {
        d.lastKey = "1_1_" + std::to_string(100000 + i);
        d.lastRecord = record(i, kind == kShortNumbers);
        d.maps += (i ? ",\"" : "\"") + d.lastKey + "\":" + d.lastRecord;
    }
    d.maps += "}";
    return d;
}

// Loads the map through the store configured for `databaseURL`; the peak heap above the start of each
// load is reported against `replyBytes`. A list of numbers holds no map: there the outcome is reported.
// `threads`: the reads run on the global queue's own threads, as in an app, while this thread runs the main
// queue until the load answers; otherwise each step runs in turn on this thread.
void measureLoad(benchmark::State& state, const Document& doc, const std::string& databaseURL, Kind kind,
                 bool threads = false) {
    ns::GlobalQueue::shared().setDeterministic(!threads);
    DatabaseApp::resetForTesting();
    ARMapData::configure(
        ns::Dict{{"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}, {"databaseURL", databaseURL}});
    ns::LogCapture quiet;

    long long peak = 0;
    bool loaded = false;
    std::string error;
    for (auto _ : state) {
        const long long before = gInUse.load();
        gPeak = before;
        {
            ARMapData data;
            bool answered = false;
            data.getMap(doc.lastKey, [&](std::optional<ARMap> map, std::optional<ns::Error> e) {
                loaded = map.has_value();
                if (e) error = e->localizedDescription();
                answered = true;
            });
            if (threads) {
                while (!answered) {
                    ns::RunLoop::main().runUntilIdle();
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            } else {
                ns::GlobalQueue::shared().drain();
                ns::RunLoop::main().runUntilIdle();
                ns::GlobalQueue::shared().drain();
                ns::RunLoop::main().runUntilIdle();
                ns::GlobalQueue::shared().drain();
                ns::RunLoop::main().runUntilIdle();
            }
        }
        peak = std::max(peak, gPeak.load() - before);
    }
    if (kind == kListOfNumbers) {
        state.SetLabel(loaded ? "loaded?" : error);
    } else if (!loaded) {
        state.SkipWithError(("the map did not load: " + error).c_str());
    }
    state.counters["reply_MB"] = static_cast<double>(doc.maps.size()) / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak/reply"] = static_cast<double>(peak) / static_cast<double>(doc.maps.size());
    DatabaseApp::resetForTesting();
    ns::GlobalQueue::shared().setDeterministic(false);
}

void loadMap(benchmark::State& state) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const Kind kind = static_cast<Kind>(state.range(1));
    const Document doc = document(bytes, kind);
    wyvo::testing::LoopbackHttpServer server;
    server.server().Get(R"(/maps\.json)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(doc.maps, "application/octet-stream");  // not compressed by the server
    });
    server.server().Get(R"(/maps/(.+)\.json)", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(doc.lastRecord, "application/octet-stream");  // not compressed by the server
    });
    server.start();
    measureLoad(state, doc, server.url(), kind);
    server.stop();
}

void loadMapFromFile(benchmark::State& state) {
    const Kind kind = static_cast<Kind>(state.range(1));
    const Document doc = document(static_cast<std::size_t>(state.range(0)) << 20, kind);
    const auto file = std::filesystem::temp_directory_path() / "wyvo-bench-maps.json";
    std::ofstream(file, std::ios::binary) << "{\"maps\":" << doc.maps << "}";
    measureLoad(state, doc, "file://" + file.string(), kind, state.range(2) != 0);
    std::filesystem::remove(file);
}

// Arguments: megabytes of "maps", and its kind: 0 records whose transforms hold six-decimal numbers, 1
// records whose transforms hold small integers (the most values per byte), 2 a list of small numbers.
BENCHMARK(loadMap)
    ->ArgNames({"MB", "kind"})
    ->Args({5, kLongNumbers})
    ->Args({50, kLongNumbers})
    ->Args({5, kShortNumbers})
    ->Args({50, kShortNumbers})
    ->Args({50, kListOfNumbers})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The third: the reads on the global queue's threads (1) or in turn on the benchmark's thread (0).
BENCHMARK(loadMapFromFile)
    ->ArgNames({"MB", "kind", "threads"})
    ->Args({60, kLongNumbers, 0})
    ->Args({60, kShortNumbers, 0})
    ->Args({60, kLongNumbers, 1})
    ->Args({60, kShortNumbers, 1})
    ->Args({60, kListOfNumbers, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
