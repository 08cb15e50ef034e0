// Reading JSON text: the shared reader (venue documents, style configurations, request dumps), a
// token-service reply decoded by the HTTP client, and a walk recording.
//
// Reading must grow linearly with the text: `bytes_per_second` stays flat from one size to the next, and the
// fit to a linear cost (the "_BigO" and "_RMS" lines) is close. The documents are arrays of small records
// (`{"id":1,"name":"Room 1","x":120.5,"y":-40.25}`), which fit the reader's memory budget; an array of empty
// objects (`[{},{},...]`, some 20 times its text as a document) is refused, and `BM_SharedReaderRefuses`
// times that refusal.
//
// The `Peak...` benchmarks read one large input each (a 50 MB walk recording, a 50 MB generated venue.json
// through the venue loader, a 50 MB token reply); run each alone under `/usr/bin/time -v` and read "Maximum
// resident set size" (the input's own text is in it).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ar/data/AuthTokenModel.hpp"
#include "ar/data/Networkable.hpp"
#include "corekit/WyvoVenueLoader.hpp"
#include "platform/arkit/ARWalkRecording.hpp"
#include "platform/foundation/JSON.hpp"
#include "tools/VenueGenerator.hpp"

namespace {

// glibc hands the freed heap of a small document back to the system after each read and faults it in again
// page by page during the next one, until a large block raises its thresholds: the first sizes run would
// be timed with the kernel's work in them. Keeping the heap makes every size comparable.
[[maybe_unused]] const int kKeepHeap =
    mallopt(M_TRIM_THRESHOLD, 512 << 20) + mallopt(M_MMAP_THRESHOLD, 32 << 20);

// "[{},{},...,{}]" of about `bytes` bytes.
std::string emptyObjects(std::size_t bytes) {
    std::string text = "[";
    text.reserve(bytes + 4);
    while (text.size() + 3 < bytes) text += "{},";
    text += "{}]";
    return text;
}

// An array of small records of about `bytes` bytes.
std::string records(std::size_t bytes) {
    std::string text = "[";
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i) {
        if (i > 0) text += ',';
        text += R"({"id":)";
        text += std::to_string(i);
        text += R"(,"name":"Room )";
        text += std::to_string(i);
        text += R"(","x":120.5,"y":-40.25})";
    }
    return text + "]";
}

// A walk recording of about `bytes` bytes, frames as the recorder writes them.
std::string walk(std::size_t bytes) {
    std::string text = "[\n";
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i) {
        text += i > 0 ? ",\n  " : "  ";
        text += R"({"timestamp":)";
        text += std::to_string(i / 30.0);
        text += R"(,"transform":[1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,)";
        text += std::to_string(i % 100 * 0.01);
        text += R"(,1.5,-0.25,1.0],"tracking":"normal"})";
    }
    return text + "\n]\n";
}

void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetComplexityN(static_cast<std::int64_t>(bytes));
    state.counters["KB"] = static_cast<double>(bytes) / 1024;
}

void BM_SharedReader(benchmark::State& state) {
    const std::string text = records(static_cast<std::size_t>(state.range(0)) * 1024);
    for (auto _ : state) {
        std::string error;
        auto doc = ns::parseJSON(text, &error);
        if (!doc) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(doc);
    }
    report(state, text.size());
}

void BM_SharedReaderRefuses(benchmark::State& state) {
    const std::string text = emptyObjects(static_cast<std::size_t>(state.range(0)) * 1024);
    bool refused = false;
    for (auto _ : state) {
        std::string error;
        auto doc = ns::parseJSON(text, &error);
        refused = !doc;
        benchmark::DoNotOptimize(doc);
    }
    state.SetLabel(refused ? "refused" : "read");
    report(state, text.size());
}

void BM_TokenReply(benchmark::State& state) {
    const std::string reply =
        R"({"token":"t0k3n","padding":)" + records(static_cast<std::size_t>(state.range(0)) * 1024) + "}";
    for (auto _ : state) {
        auto result = wyvo::Networkable::decodeReply<wyvo::AuthTokenModel>(200, reply);
        if (!result) state.SkipWithError("the reply did not decode");
        benchmark::DoNotOptimize(result);
    }
    report(state, reply.size());
}

void BM_WalkRecording(benchmark::State& state) {
    const std::string text = walk(static_cast<std::size_t>(state.range(0)) * 1024);
    for (auto _ : state) {
        auto recording = arkit::ARWalkRecording::fromJSON(text);
        benchmark::DoNotOptimize(recording);
    }
    report(state, text.size());
}

// One read of 50 MB each, for the peak resident size.
void BM_PeakWalk50MB(benchmark::State& state) {
    const std::string text = walk(std::size_t{50} << 20);
    for (auto _ : state) {
        std::size_t frames = 0;
        try {
            frames = arkit::ARWalkRecording::fromJSON(text).frames().size();
        } catch (const arkit::ARWalkRecordingError& e) {
            state.SetLabel(e.what());
        }
        state.counters["frames"] = static_cast<double>(frames);
    }
    report(state, text.size());
}

// The generated venue of 30 floors of 3,560 rooms (about 51 MB), or the venue.json named by WYVO_BENCH_VENUE:
// written beforehand (`wyvo-venue-gen`), its making stays out of the peak.
void BM_PeakVenue50MB(benchmark::State& state) {
    std::string text;
    if (const char* path = std::getenv("WYVO_BENCH_VENUE")) {
        std::ifstream file(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } else {
        wyvo::tools::VenueSettings settings;
        settings.floors = 30;
        settings.roomsPerFloor = 3560;
        settings.decorate = false;
        text = wyvo::tools::generateVenue(settings).venueJson();
    }
    for (auto _ : state) {
        // The maps and icons it names are tiny stand-ins: the JSON is what is measured.
        auto result = wyvo::WyvoVenueLoader::load(
            text,
            [](const std::string& path) {
                return std::optional<std::string>(
                    path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0
                        ? R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"/>)"
                        : "");
            },
            "");
        state.SetLabel(result.venue ? std::string("read")
                                    : "refused: " + result.error->message().value_or("") + " " +
                                          result.error->description().value_or(""));
    }
    report(state, text.size());
}

void BM_PeakTokenReply50MB(benchmark::State& state) {
    const std::string reply = R"({"token":"t0k3n","padding":)" + emptyObjects(std::size_t{50} << 20) + "}";
    for (auto _ : state) {
        auto result = wyvo::Networkable::decodeReply<wyvo::AuthTokenModel>(200, reply);
        state.SetLabel(result ? "read" : "refused");
    }
    report(state, reply.size());
}

// Sizes in KB.
BENCHMARK(BM_SharedReader)
    ->ArgName("KB")
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SharedReaderRefuses)->ArgName("KB")->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TokenReply)->ArgName("KB")->Arg(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRecording)
    ->ArgName("KB")
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_PeakWalk50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakVenue50MB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakTokenReply50MB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
