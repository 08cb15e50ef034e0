#pragma once
// The AR view's depth-tested canvas: the scene is painted one surface at a time into pixels of its own,
// each pixel keeping the depth of the nearest surface painted there, so that what is nearer the camera
// hides what is behind it whatever the order of painting.
//
// Each surface is first drawn with cairo into a scratch layer (through `begin`), then merged into the
// scene pixel by pixel: where it lies in front of what the pixel holds it is painted over it, where it
// lies behind it is painted under it (it shows only through what is not opaque there: edges drawn with
// partial coverage, translucent colours). Surfaces at the same depth keep the order of painting.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/CairoContext.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"

namespace arkit::drawing {

// A block of canvas pixels, x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or y0 >= y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
};

// The depth of a surface at a point of the view, as the inverse of the metres it lies in front of the
// camera there (0 or less where it does not lie in front). A plane's inverse depth is an affine function
// of the point, a + b x + c y. A sphere of `radius` metres whose centre lies `depth` in front of the
// camera, seen as a disc (centre and radius in view coordinates), is `radius` nearer than its centre at
// the disc's centre and as far as its centre at the disc's rim.
struct SurfaceDepth {
    static SurfaceDepth plane(double a, double b, double c) { return {false, a, b, c, 0, 0}; }
    static SurfaceDepth sphere(cg::Point centre, double discRadius, double depth, double radius) {
        return {true, centre.x, centre.y, discRadius, depth, radius};
    }
    double at(double x, double y) const;

    bool isSphere = false;
    double a = 0, b = 0, c = 0;
    double depth = 0, radius = 0;
};

// A picture's colour at a pixel centre given in view coordinates: premultiplied 8-bit ARGB, or nothing
// when the pixel's ray misses the picture.
using PictureSample = std::function<std::uint32_t(double x, double y)>;

class DepthCanvas {
  public:
    DepthCanvas() = default;
    DepthCanvas(const DepthCanvas&) = delete;
    DepthCanvas& operator=(const DepthCanvas&) = delete;
    ~DepthCanvas();

    // Starts a picture over `bounds` (view coordinates) at `scale` pixels per point, with nothing painted
    // and nothing at any depth. The pixels of the last picture are kept when they are of the same size.
    void reset(const cg::Rect& bounds, double scale);
    bool isEmpty() const { return scene_.isEmpty(); }

    // The pixels that cover a rectangle of view coordinates (grown by a pixel for antialiasing), within
    // the canvas.
    PixelBox box(double minX, double minY, double maxX, double maxY) const;
    // Draws into the scratch layer, in view coordinates, within `box` only, until the matching merge.
    cg::Context& begin(const PixelBox& box);

    // Replaces what the scratch layer holds in `box`, read as coverage, by the picture's colour times
    // that coverage.
    void shadeScratch(const PixelBox& box, const PictureSample& sample);
    // Ends the drawing begun with `begin(box)`, merges the scratch layer's box into the scene at the
    // surface's depth and clears it.
    void merge(const PixelBox& box, const SurfaceDepth& depth);

    // The scene painted so far (transparent where nothing is), `scale` pixels per point.
    const cg::Image& image();

  private:
    cg::Point viewPoint(int x, int y) const;
    std::uint32_t* row(const cg::Image& image, int y) const;

    cg::Rect bounds_;
    double scale_ = 1;
    int width_ = 0, height_ = 0;
    cg::Image scene_;
    cg::Image scratch_;
    std::unique_ptr<cg::CairoContext> scratchContext_;
    std::vector<float> depth_;  // inverse depth per pixel; 0: nothing painted
};

}  // namespace arkit::drawing
