// The example host: what an application embedding the SDK does, run on the sample data.
//
//   wyvo-host [venue-folder [output-folder]]          the venue job (default: the sample venue, PNGs in ./out)
//   wyvo-host map FILE.svg [OUT.png [ZOOM [DEGREES]]]  shows one SVG floor map in a map canvas, as a PNG
//
// The venue job loads the venue through the venue data service, lists its building, floors and
// destinations, shows every floor map in a map canvas and writes it as a PNG (the ground floor also
// zoomed in and turned), and routes between the first and the last destination.
#include <cstdio>
#include <filesystem>
#include <string>

#include "corekit/WyvoWCore.hpp"
#include "examples/host/CanvasToPng.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace {

constexpr std::int64_t kSampleVenueId = 1;

// Runs the main queue until `done` turns true or the time runs out.
bool runMainLoopUntil(const bool& done, double seconds) {
    auto& loop = ns::RunLoop::main();
    const double end = loop.now() + seconds;
    while (!done && loop.now() < end) loop.advance(0.01);
    return done;
}

const char* floorName(const wyvo::WyvoActiveVenue& venue, std::int64_t mapId) {
    for (const auto& building : venue.buildings.getAll())
        for (const auto& floor : building->floors.getAll())
            if (floor->map && floor->map->id == mapId) return floor->name.c_str();
    return "?";
}

int drawMap(const std::string& svgPath, const std::string& pngPath, double zoom = 0, double degrees = 0) {
    wyvo::host::CanvasToPngResult r;
    {
        ns::LogCapture quiet;  // editors' own elements are reported line by line; not of interest here
        r = wyvo::host::renderCanvasToPNG(svgPath, pngPath, {1024, 700, zoom, degrees});
    }
    if (!r.ok) {
        std::fprintf(stderr, "map %s: %s\n", svgPath.c_str(), r.error.c_str());
        return 1;
    }
    std::printf("  %s: %zu layers, zoom %.2f, turned %.0f deg -> %s (%d x %d)\n", svgPath.c_str(), r.layers,
                r.zoomScale, r.canvasAngle, pngPath.c_str(), r.width, r.height);
    return 0;
}

int showVenue(const std::string& host, const std::string& outDir) {
    auto core = wyvo::WyvoWCore::create();
    core->initCustomerWithDictionary(ns::Dict{{"customerId", 1}, {"host", host}, {"autoReloadCache", false}});

    bool done = false;
    wyvo::WyvoActiveVenuePtr venue;
    wyvo::WyvoErrorPtr failure;
    core->populateVenueByVenueId(kSampleVenueId, [&](wyvo::WyvoActiveVenuePtr v, wyvo::WyvoErrorPtr e) {
        if (e || !v) {
            failure = e;
            done = true;
            return;
        }
        auto building = v->buildings.getDefault();
        core->populateBuildingInVenue(v, building ? building->id : 0,
                                      [&](wyvo::WyvoActiveVenuePtr loaded, wyvo::WyvoErrorPtr error) {
                                          venue = loaded;
                                          failure = error;
                                          done = true;
                                      });
    });
    if (!runMainLoopUntil(done, 30)) {
        std::fprintf(stderr, "venue: timed out loading %s\n", host.c_str());
        return 1;
    }
    if (failure || !venue) {
        std::fprintf(stderr, "venue: %s\n", failure ? failure->text().c_str() : "not loaded");
        return 1;
    }

    std::printf("Venue %lld \"%s\"\n", static_cast<long long>(venue->id), venue->name.c_str());
    for (const auto& building : venue->buildings.getAll()) {
        std::printf("  building %lld \"%s\"\n", static_cast<long long>(building->id), building->name.c_str());
        for (const auto& floor : building->floors.getAll()) {
            std::printf("    floor %lld \"%s\" (level %lld): %zu waypoints\n", static_cast<long long>(floor->id),
                        floor->name.c_str(), static_cast<long long>(floor->level),
                        floor->map ? floor->map->waypoints.getAll().size() : std::size_t{0});
        }
    }
    std::filesystem::create_directories(outDir);
    std::printf("Floor maps:\n");
    for (const auto& building : venue->buildings.getAll()) {
        for (const auto& floor : building->floors.getAll()) {
            if (!floor->map) continue;
            const std::string svgPath = outDir + "/floor-" + std::to_string(floor->id) + ".svg";
            if (FILE* f = std::fopen(svgPath.c_str(), "wb")) {
                std::fwrite(floor->map->svg.data(), 1, floor->map->svg.size(), f);
                std::fclose(f);
            }
            const std::string png = outDir + "/floor-" + std::to_string(floor->id);
            if (drawMap(svgPath, png + ".png") != 0) return 1;
            if (floor == building->floors.getDefault() && drawMap(svgPath, png + "-turned.png", 1.2, 30) != 0) return 1;
        }
    }

    const auto& destinations = venue->destinations.getAll();
    std::printf("  %zu destinations, %zu amenities, %zu path types\n", destinations.size(),
                venue->amenities.getAll().size(), venue->pathTypes.getAll().size());

    // A route from the first destination to the last, as a visitor would ask for it.
    wyvo::WyvoDestinationPtr from, to;
    for (const auto& d : destinations) {
        if (d->waypoints.empty()) continue;
        if (!from) from = d;
        to = d;
    }
    if (!from || from == to) return 0;
    for (std::int64_t accessibility : {100, 0}) {
        const wyvo::WyvoRoute route = venue->wayfind(from->waypoints.front(), to->waypoints.front(), accessibility);
        std::printf("Route \"%s\" -> \"%s\"%s: %zu legs\n", from->name.value_or("?").c_str(),
                    to->name.value_or("?").c_str(), accessibility == 0 ? " (step-free)" : "", route.size());
        for (const auto& leg : route) {
            std::printf("  %-10s %3zu points, %7.1f m so far%s%s\n", floorName(*venue, leg->mapId),
                        leg->points.size(), leg->mmDistance / 1000.0, leg->mover ? ", then " : "",
                        leg->mover ? leg->mover->name.c_str() : "");
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("WyvoARKit %s\n\n", WYVO_VERSION);
    if (argc > 1 && std::string(argv[1]) == "map") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: wyvo-host map FILE.svg [OUT.png [ZOOM [DEGREES]]]\n");
            return 2;
        }
        return drawMap(argv[2], argc > 3 ? argv[3] : "map.png", argc > 4 ? ns::doubleValue(argv[4]) : 0,
                       argc > 5 ? ns::doubleValue(argv[5]) : 0);
    }
    const std::string host = argc > 1 ? argv[1] : std::string(WYVO_SOURCE_DIR) + "/samples/venue";
    const std::string outDir = argc > 2 ? argv[2] : "out";
    return showVenue(host, outDir);
}
