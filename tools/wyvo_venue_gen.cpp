// wyvo-venue-gen <output-folder> [--venue-id N] [--name TEXT] [--floors F] [--rooms R] [--plain]
//                [--label-type T] [--clustering]
// Writes a generated venue bundle into <output-folder>/<venue-id>/.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/VenueGenerator.hpp"

int main(int argc, char** argv) {
    // The output folder must come first, so options are read from index 2 on; with no arguments
    // the usage goes to standard error and the exit status is 2.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output-folder> [--venue-id N] [--name TEXT] [--floors F] [--rooms R] [--plain] [--label-type T] [--clustering]\n",
                     argv[0]);
        return 2;
    }
    wyvo::tools::VenueSettings settings;
    std::string out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // next returns the value after the current option and moves i past it, so the loop never
        // reads that value as an option; if nothing follows, it exits with status 2.
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "missing value after %s\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        // number accepts only a whole decimal string in [lo, hi]: "3x" fails because end stops at
        // 'x', an empty value fails the empty check, and --floors 0 falls below lo.
        auto number = [&](long lo, long hi) {
            const std::string v = next();
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < lo || n > hi) {
                std::fprintf(stderr, "bad value for %s: %s\n", a.c_str(), v.c_str());
                std::exit(2);
            }
            return n;
        };
        if (a == "--venue-id") settings.venueId = number(1, 2000000000);
        else if (a == "--name") settings.name = next();
        else if (a == "--floors") settings.floors = static_cast<int>(number(1, 200));
        else if (a == "--rooms") settings.roomsPerFloor = static_cast<int>(number(1, 50000));
        else if (a == "--plain") settings.decorate = false;
        else if (a == "--label-type") settings.labelType = static_cast<int>(number(0, 1));
        else if (a == "--clustering") settings.clustering = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const auto venue = wyvo::tools::generateVenue(settings);
    // The bundle goes into a subfolder named by the venue id, e.g. out/42 for --venue-id 42.
    const std::string folder = out + "/" + std::to_string(settings.venueId);
    if (!venue.writeTo(folder)) {
        std::fprintf(stderr, "cannot write %s\n", folder.c_str());
        return 1;
    }
    // The summary goes to standard output, while every error message goes to standard error.
    std::printf("%s: %d floors, %d rooms per floor, %zu waypoints\n", folder.c_str(), settings.floors, settings.roomsPerFloor,
                venue.waypointCount);
    return 0;
}
