// The example host's map job: read an SVG floor map and write it as a PNG.
#pragma once
#include <cstddef>
#include <string>

namespace wyvo::host {

struct MapToPngResult {
    bool ok = false;
    std::string error;          // why it failed (reading, size or writing)
    std::size_t shapes = 0;     // shapes read
    std::size_t classes = 0;    // distinct classes among them (the map layers they make)
    int width = 0, height = 0;  // of the PNG, in pixels
};

// Reads the SVG file, draws its shapes in document order over a white background with the longer side
// of the map `longerSide` pixels long, and writes the PNG file.
MapToPngResult renderMapToPNG(const std::string& svgPath, const std::string& pngPath, int longerSide = 1024);

}  // namespace wyvo::host
