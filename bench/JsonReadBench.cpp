// Reading JSON text whose arrays hold many small objects: the shared reader (venue documents, walk
// recordings, style configurations, request dumps) and a token-service reply decoded by the HTTP client.
// The documents are an array of empty objects of 30 KB, 300 KB and 3 MB ("[{},{},...]"; in the reply it
// stands beside the token). Reading must grow linearly with the text: `bytes_per_second` stays flat from one
// size to the next, and the fit to a linear cost (the "_BigO" and "_RMS" lines) is close.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

#include "ar/data/AuthTokenModel.hpp"
#include "ar/data/Networkable.hpp"
#include "platform/foundation/JSON.hpp"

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

void report(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetComplexityN(static_cast<std::int64_t>(bytes));
    state.counters["KB"] = static_cast<double>(bytes) / 1024;
}

void BM_SharedReader(benchmark::State& state) {
    const std::string text = emptyObjects(static_cast<std::size_t>(state.range(0)) * 1024);
    for (auto _ : state) {
        std::string error;
        auto doc = ns::parseJSON(text, &error);
        if (!doc) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(doc);
    }
    report(state, text.size());
}

void BM_TokenReply(benchmark::State& state) {
    const std::string reply = R"({"token":"t0k3n","padding":)" +
                              emptyObjects(static_cast<std::size_t>(state.range(0)) * 1024) + "}";
    for (auto _ : state) {
        auto result = wyvo::Networkable::decodeReply<wyvo::AuthTokenModel>(200, reply);
        if (!result) state.SkipWithError("the reply did not decode");
        benchmark::DoNotOptimize(result);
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
BENCHMARK(BM_TokenReply)
    ->ArgName("KB")
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
