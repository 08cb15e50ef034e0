// Memory of reading a floor map, per shape: the peak of the C++ heap (operator new) while the 55,001-shape
// alternating-class map is read, and what stays held afterwards by the shapes alone and by the shapes
// filed into layers. The program counts every operator new and delete of its own, so its timings are not
// comparable with the other benchmarks'.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/GeneratedMaps.hpp"

namespace {

// Bytes held right now, counted as malloc_usable_size of each block rather than the size asked
// for, so the figures include the allocator's rounding up.
std::atomic<std::size_t> gCurrent{0};
// Highest value gCurrent has reached since the benchmark last stored its baseline here.
std::atomic<std::size_t> gPeak{0};

// Over-aligned requests go to posix_memalign and the rest to malloc. A zero size is raised to 1 so
// that a distinct non-null block still comes back, and a failed allocation throws bad_alloc, as a
// throwing operator new must.
void* counted(std::size_t size, std::size_t alignment = 0) {
    void* p = nullptr;
    if (alignment > alignof(std::max_align_t)) {
        if (posix_memalign(&p, alignment, size ? size : 1) != 0) p = nullptr;
    } else {
        p = std::malloc(size ? size : 1);
    }
    if (!p) throw std::bad_alloc();
    // fetch_add returns the total before the add, so the size is added once more: with 1,000 bytes
    // held and a block of 48 usable bytes, now is 1,048.
    const std::size_t now = gCurrent.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
    std::size_t peak = gPeak.load();
    // Raises gPeak only while now is above it. A failed compare_exchange_weak reloads peak, so the
    // loop ends once the store succeeds or another thread has already stored a value at least as
    // high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

// Subtracts the same usable size that counted added, so each allocate and free pair leaves
// gCurrent where it was. A null pointer is ignored, as delete of null must be.
void release(void* p) noexcept {
    if (!p) return;
    gCurrent.fetch_sub(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

// The replacement global allocation forms below send the program's new and delete through counted
// and release.
void* operator new(std::size_t size) {
    return counted(size);
}
void* operator new[](std::size_t size) {
    return counted(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return counted(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return counted(size, static_cast<std::size_t>(a));
}
// The nothrow forms turn the bad_alloc from counted into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
// Size and alignment arguments are ignored: malloc_usable_size and free need only the pointer, and
// blocks from posix_memalign are freed with free as well.
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace {

using namespace wyvo;

void BM_MemoryPerShape(benchmark::State& state) {
    const auto& map = bench::generatedMap(static_cast<std::size_t>(state.range(0)), true);
    auto parser = std::make_shared<WyvoSVGParser>();
    double peak = 0, held = 0, heldWithLayers = 0;
    for (auto _ : state) {
        const std::size_t base = gCurrent.load();
        // Resets the peak to the heap held before the read, so gPeak minus base is this read's own
        // highest use.
        gPeak.store(base);
        bench::ReadMap read = bench::readMap(*parser, map.svg);
        if (!read.ok) {
            state.SkipWithError("the generated map did not read");
            return;
        }
        // Taken before buildLayers, so peak and held cover reading alone and heldWithLayers adds
        // what the layers keep.
        peak = static_cast<double>(gPeak.load() - base);
        held = static_cast<double>(gCurrent.load() - base);
        auto layers = bench::buildLayers(read);
        heldWithLayers = static_cast<double>(gCurrent.load() - base);
        // Dropping the layers and shapes here means the next iteration starts without this one's
        // map held.
        layers.reset();
        read.shapes.clear();
    }
    const double shapes = static_cast<double>(map.shapeCount);
    state.counters["shapes"] = shapes;
    // Byte totals are divided by the generator's shape count: 5,500,100 bytes held over 55,001
    // shapes gives 100 B/shape.
    state.counters["peak B/shape"] = peak / shapes;
    state.counters["held B/shape"] = held / shapes;
    state.counters["held+layers B/shape"] = heldWithLayers / shapes;
}
// Each iteration overwrites the three figures, so the counters report the second of the two
// iterations.
BENCHMARK(BM_MemoryPerShape)->Arg(55001)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
