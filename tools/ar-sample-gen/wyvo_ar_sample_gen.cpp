// wyvo-ar-sample-gen [placement.json [output-folder]]
// Writes the AR sample files (ar-maps.json, anchors.json, walk-opening.json) from a placement file; by
// default from samples/ar/placement.json into samples/ar of the source tree.
#include <cstdio>
#include <string>

#include "tools/ar-sample-gen/ARSampleGenerator.hpp"

int main(int argc, char** argv) {
    if (argc > 3) {
        std::fprintf(stderr, "usage: %s [placement.json [output-folder]]\n", argv[0]);
        return 2;
    }
    const std::string samples = std::string(WYVO_SOURCE_DIR) + "/samples/ar";
    const std::string placementPath = argc > 1 ? argv[1] : samples + "/placement.json";
    const std::string folder = argc > 2 ? argv[2] : samples;
    try {
        const auto placement = wyvo::tools::ARSamplePlacement::load(placementPath);
        std::string error;
        if (!wyvo::tools::writeARSamples(wyvo::tools::generateARSamples(placement), folder, &error)) {
            std::fprintf(stderr, "cannot write %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: map %s with %zu anchors, its scenario and the opening walk (%.1f s)\n", folder.c_str(),
                    placement.mapId.c_str(), placement.anchors.size(), placement.keyframes.back().time);
    } catch (const wyvo::tools::ARSamplePlacementError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
