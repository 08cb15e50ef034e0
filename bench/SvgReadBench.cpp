// Reading generated floor maps: the whole reader (XML, style sheet, shapes with their outlines, segments
// and styles) and the XML pass alone, in bytes and shapes per second.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/XmlReader.hpp"
#include "tools/floormap-gen/FloorMapGenerator.hpp"

namespace {

// Generates each shape count's map once and keeps it. std::map nodes do not move on insert, so
// references returned earlier stay valid when other sizes are added.
const wyvo::tools::GeneratedFloorMap& floorMap(std::size_t shapes) {
    static std::map<std::size_t, wyvo::tools::GeneratedFloorMap> maps;
    auto it = maps.find(shapes);
    if (it == maps.end()) {
        wyvo::tools::FloorMapSettings settings;
        settings.shapes = shapes;
        // emplace returns an iterator and bool pair, and .first points at the newly stored map.
        it = maps.emplace(shapes, wyvo::tools::generateFloorMap(settings)).first;
    }
    return it->second;
}

void BM_ReadFloorMap(benchmark::State& state) {
    const auto& map = floorMap(static_cast<std::size_t>(state.range(0)));
    auto parser = std::make_shared<wyvo::WyvoSVGParser>();
    std::size_t shapes = 0;
    // Runs before the timing loop with an empty callback, so the cost of a first read is not
    // counted.
    parser->parseMapWithSVG(map.svg, {});  // warm-up: the first read also grows the heap
    for (auto _ : state) {
        // The callback records the last read's shape count and keeps the shape data from being
        // optimized away. An error or a missing shape list skips the benchmark.
        parser->parseMapWithSVG(map.svg, [&](cg::Rect, std::optional<std::vector<wyvo::ShapeRef>> read,
                                             std::optional<ns::Dict>, std::optional<ns::Error> error) {
            if (error || !read) {
                state.SkipWithError("the generated map did not read");
                return;
            }
            shapes = read->size();
            benchmark::DoNotOptimize(read->data());
        });
    }
    // Checks the last recorded count against the generator's. shapes is still 0 if the callback
    // never recorded one.
    if (shapes != map.shapeCount) state.SkipWithError("shape count differs from the generator's");
    // Iterations times the SVG size, so the report shows bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * map.svg.size()));
    // kIsRate divides the total shapes read by the elapsed time.
    state.counters["shapes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * shapes), benchmark::Counter::kIsRate);
    state.counters["bytes"] = static_cast<double>(map.svg.size());
}
BENCHMARK(BM_ReadFloorMap)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The XML events only, for comparison.
struct CountingDelegate : ns::XmlReaderDelegate {
    // Counts start tags only. Touching the attributes keeps their work from being optimized away.
    std::size_t elements = 0;
    void didStartElement(const std::string&, const ns::XmlAttributes& attributes) override {
        elements += 1;
        benchmark::DoNotOptimize(attributes.data());
    }
};

void BM_XmlPassOnly(benchmark::State& state) {
    const auto& map = floorMap(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        // A new delegate and reader are made in each iteration, so their construction is timed
        // along with the parse.
        CountingDelegate delegate;
        ns::XmlReader reader(map.svg);
        if (!reader.parse(delegate)) state.SkipWithError("the generated map is not well-formed");
        benchmark::DoNotOptimize(delegate.elements);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * map.svg.size()));
    // Uses the generator's shape count, since this pass builds no shapes of its own to count.
    state.counters["shapes/s"] = benchmark::Counter(static_cast<double>(state.iterations() * map.shapeCount),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XmlPassOnly)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
