/*
 * Image wraps a shared cairo ARGB32 image surface. It reads single pixels back, un-premultiplied,
 * and encodes the surface as PNG into memory, or into a file by way of that in-memory encoding. A
 * failed or rejected creation leaves the image empty (null surface), and every reader checks for
 * that first.
 */
#include "platform/graphics/Image.hpp"

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace cg {

void Image::SurfaceDeleter::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

// cairo reports failure through an error surface rather than null, so the status is checked and
// that surface destroyed. The image then stays empty, with width and height 0.
Image::Image(int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaximumDimension || height > kMaximumDimension) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    surface_.reset(surface, SurfaceDeleter{});
    width_ = width;
    height_ = height;
}

ca::Color Image::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return ca::Color::clear();
    // Flushing makes drawing that cairo still holds pending visible in the raw data read below.
    cairo_surface_flush(surface_.get());
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    // Rows can be longer than width * 4 bytes, so the offset uses cairo's stride.
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t argb = 0;
    // ARGB32 pixels are native-endian 32-bit words, so copying them into a uint32_t puts alpha in
    // the top byte on any byte order.
    std::memcpy(&argb, data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4,
                4);
    const double a = ((argb >> 24) & 0xFF) / 255.0;
    if (a == 0) return ca::Color::clear();
    // Channels are stored premultiplied, so each one is divided by alpha. The word 0x80800000
    // gives a = 128/255 and red = (128/255)/a = 1, which is pure red at half alpha.
    const auto channel = [&](int shift) { return ((argb >> shift) & 0xFF) / 255.0 / a; };
    return ca::Color::make(channel(16), channel(8), channel(0), a);
}

namespace {

// cairo's write callback, called once for each chunk of encoded bytes; the closure is the
// std::string that pngData collects into.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string Image::pngData() const {
    std::string bytes;
    if (!surface_) return bytes;
    // A failed encode may already have appended part of the output, so it is dropped and the
    // result is empty.
    if (cairo_surface_write_to_png_stream(surface_.get(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS)
        bytes.clear();
    return bytes;
}

bool Image::writePNG(const std::string& path, std::string* error) const {
    const auto fail = [&](std::string message) {
        if (error) *error = std::move(message);
        return false;
    };
    if (!surface_) return fail("the image is empty");
    const std::string bytes = pngData();
    if (bytes.empty()) return fail("the image could not be encoded as PNG");
    // The deleter closes the file on every early return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return fail("cannot open " + path + " for writing");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return fail("cannot write " + path);
    // The final close is done by hand, after release so the file is not closed twice, because
    // buffered bytes are flushed here and a failure at this point must still be reported.
    if (std::fclose(file.release()) != 0) return fail("cannot write " + path);
    return true;
}

}  // namespace cg
