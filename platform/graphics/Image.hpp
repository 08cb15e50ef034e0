#pragma once
// A raster image of 8-bit RGBA pixels (held premultiplied, as cairo keeps them), with PNG output.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/Layer.hpp"

typedef struct _cairo_surface cairo_surface_t;

namespace cg {

class Image {
  public:
    // The largest width or height an image may have.
    static constexpr int kMaximumDimension = 32767;

    Image() = default;  // an empty image (0 x 0)
    // A transparent image; a size that is not positive or beyond kMaximumDimension gives an empty image.
    Image(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return !surface_; }

    // The colour of a pixel, not premultiplied; outside the image: clear.
    ca::Color pixel(int x, int y) const;

    // The image as PNG bytes (empty for an empty image), or written to a file. False with a message in
    // `error` (when given) on failure.
    std::string pngData() const;
    bool writePNG(const std::string& path, std::string* error = nullptr) const;

    // The cairo surface behind the image (null for an empty image), for drawing into it.
    cairo_surface_t* surface() const { return surface_.get(); }

  private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* surface) const;
    };
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<cairo_surface_t> surface_;
};

}  // namespace cg
