// The example host's map job: show an SVG floor map through the render kit in a map canvas of a given
// size, optionally zoomed and turned, and write what the canvas shows as a PNG.
#pragma once
#include <cstddef>
#include <string>

namespace wyvo::host {

struct CanvasToPngOptions {
    int width = 800;  // of the canvas (and the PNG), in pixels
    int height = 600;
    double zoom = 0;      // the canvas zoom scale; 0 or less: the whole map fits the canvas
    double rotation = 0;  // map rotation in degrees, about the middle of the map
};

struct CanvasToPngResult {
    bool ok = false;
    std::string error;          // why it failed (reading, parsing, size or writing)
    std::size_t layers = 0;     // map layers of the shown map, the fixed ones included
    double zoomScale = 0;       // the canvas zoom scale drawn
    float canvasAngle = 0;      // the canvas rotation drawn, in degrees
    int width = 0, height = 0;  // of the PNG, in pixels
};

// Reads the SVG file, shows it as map 1 in a new canvas (the middle of the map in the middle of the
// canvas) and writes the canvas as a PNG file.
CanvasToPngResult renderCanvasToPNG(const std::string& svgPath, const std::string& pngPath,
                                    const CanvasToPngOptions& options = {});

}  // namespace wyvo::host
