/*
 * Holds the pixels the AR view draws into: a scene image, a scratch image with its own cairo
 * context, and one float per pixel of inverse depth (0 for nothing yet, larger for nearer). reset
 * clears them each frame and reallocates only when the pixel size changes. Each surface goes
 * through box, then begin, which clips the scratch context and saves its state, then its drawing
 * and an optional shadeScratch, then merge, which restores that state, paints the scratch pixels
 * into the scene under the depth test and clears them. image hands the scene back for the view to
 * draw.
 */
#include "platform/arkit/ARSCNViewDrawingDepth.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace arkit::drawing {

namespace {

// x * a / 255 for each of the four 8-bit channels of x, rounded.
std::uint32_t scaled(std::uint32_t x, std::uint32_t a) {
    // Red and blue, then alpha and green, are scaled two lanes at a time; adding half and then the
    // high byte before shifting divides by 255 with rounding: 255 with a = 128 gives 128.
    std::uint32_t rb = (x & 0x00FF00FFu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

// Premultiplied `top` painted over `bottom`.
std::uint32_t over(std::uint32_t top, std::uint32_t bottom) {
    // With premultiplied lanes the bottom is dimmed by the top's remaining transparency and then
    // added.
    return top + scaled(bottom, 255 - (top >> 24));
}

}  // namespace

double SurfaceDepth::at(double x, double y) const {
    // A plane's inverse depth is affine in x and y.
    if (!isSphere) return a + b * x + c * y;
    const double dx = x - a, dy = y - b;
    // Squared distance from the disc centre over the squared disc radius, capped at 1 so pixels at
    // or past the rim take the centre's depth.
    const double q = std::min(1.0, (dx * dx + dy * dy) / (c * c));
    const double d = depth - radius * std::sqrt(1 - q);
    // At the centre q = 0 and d = depth - radius, the sphere's nearest point; d at or behind the
    // camera gives 0, which merge drops.
    return d > 0 ? 1 / d : 0;
}

void DepthCanvas::reset(const cg::Rect& bounds, double scale) {
    bounds_ = bounds;
    scale_ = scale;
    // Sizes within 1e-9 above a whole number, from rounding, do not gain an extra pixel.
    const double w = std::ceil(bounds.size.width * scale - 1e-9),
                 h = std::ceil(bounds.size.height * scale - 1e-9);
    // Too small or too large: the canvas is left with no images and a zero size.
    if (!(w >= 1 && h >= 1 && w <= cg::Image::kMaximumDimension && h <= cg::Image::kMaximumDimension)) {
        scratchContext_.reset();
        scene_ = cg::Image();
        scratch_ = cg::Image();
        width_ = height_ = 0;
        return;
    }
    if (isEmpty() || scene_.width() != static_cast<int>(w) || scene_.height() != static_cast<int>(h)) {
        width_ = static_cast<int>(w);
        height_ = static_cast<int>(h);
        scratchContext_.reset();
        scene_ = cg::Image(width_, height_);
        scratch_ = cg::Image(width_, height_);
        depth_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0.0f);
        if (scene_.isEmpty() || scratch_.isEmpty()) {
            scene_ = cg::Image();
            return;
        }
    } else {
        // The scratch layer is left clear by every merge.
        cairo_surface_flush(scene_.surface());
        for (int y = 0; y < height_; ++y)
            std::memset(row(scene_, y), 0, static_cast<std::size_t>(width_) * 4);
        cairo_surface_mark_dirty(scene_.surface());
        std::fill(depth_.begin(), depth_.end(), 0.0f);
    }
    // Scratch drawing uses view points, mapped to pixels by scale and the bounds' origin.
    scratchContext_ = std::make_unique<cg::CairoContext>(
        scratch_,
        cg::AffineTransform::make(scale, 0, 0, scale, -bounds.origin.x * scale, -bounds.origin.y * scale));
}

cg::Context& DepthCanvas::begin(const PixelBox& box) {
    cg::Context& context = *scratchContext_;
    context.saveGState();
    cg::Path area;
    // Box pixels converted back to view points; x1 and y1 are exclusive.
    area.addRect({{bounds_.origin.x + box.x0 / scale_, bounds_.origin.y + box.y0 / scale_},
                  {(box.x1 - box.x0) / scale_, (box.y1 - box.y0) / scale_}});
    context.clipToPath(area);
    return context;
}

DepthCanvas::~DepthCanvas() = default;

PixelBox DepthCanvas::box(double minX, double minY, double maxX, double maxY) const {
    if (isEmpty() || !std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) ||
        !std::isfinite(maxY))
        return {};
    // Whole pixels, one more on each side for antialiased edges.
    const auto pixel = [](double v, int limit) {
        // Clamped to the canvas, so the box's loops stay inside the rows.
        return static_cast<int>(std::clamp(v, 0.0, double(limit)));
    };
    return {pixel(std::floor((minX - bounds_.origin.x) * scale_) - 1, width_),
            pixel(std::floor((minY - bounds_.origin.y) * scale_) - 1, height_),
            pixel(std::ceil((maxX - bounds_.origin.x) * scale_) + 1, width_),
            pixel(std::ceil((maxY - bounds_.origin.y) * scale_) + 1, height_)};
}

cg::Point DepthCanvas::viewPoint(int x, int y) const {
    return {bounds_.origin.x + (x + 0.5) / scale_, bounds_.origin.y + (y + 0.5) / scale_};
}

std::uint32_t* DepthCanvas::row(const cg::Image& image, int y) const {
    unsigned char* data = cairo_image_surface_get_data(image.surface());
    const int stride = cairo_image_surface_get_stride(image.surface());
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
}

void DepthCanvas::shadeScratch(const PixelBox& box, const PictureSample& sample) {
    if (isEmpty() || box.isEmpty()) return;
    cairo_surface_flush(scratch_.surface());
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint32_t* pixels = row(scratch_, y);
        for (int x = box.x0; x < box.x1; ++x) {
            // The alpha of the coverage fill; uncovered pixels stay clear.
            const std::uint32_t coverage = pixels[x] >> 24;
            if (coverage == 0) continue;
            const cg::Point p = viewPoint(x, y);
            pixels[x] = scaled(sample(p.x, p.y), coverage);
        }
    }
    cairo_surface_mark_dirty(scratch_.surface());
}

void DepthCanvas::merge(const PixelBox& box, const SurfaceDepth& depth) {
    if (isEmpty() || box.isEmpty()) return;
    // Ends the clip that begin set up.
    scratchContext_->restoreGState();
    cairo_surface_flush(scratch_.surface());
    cairo_surface_flush(scene_.surface());
    for (int y = box.y0; y < box.y1; ++y) {
        std::uint32_t* source = row(scratch_, y);
        std::uint32_t* target = row(scene_, y);
        float* nearest = depth_.data() + static_cast<std::ptrdiff_t>(y) * width_;
        const double vy = viewPoint(0, y).y;
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint32_t s = source[x];
            if (s == 0) continue;
            // Cleared as it is read, leaving the scratch layer clear for the next surface.
            source[x] = 0;
            const float z = static_cast<float>(depth.at(viewPoint(x, 0).x, vy));
            // Pixels without a valid depth are dropped.
            if (!(z > 0) || !std::isfinite(z)) continue;
            // Nearer or equal: painted on top and its depth kept; farther, as 0.25 (4 m) behind
            // 0.5 (2 m): painted underneath, showing only through translucent or edge pixels,
            // depth unchanged.
            if (z >= nearest[x]) {
                target[x] = over(s, target[x]);
                nearest[x] = z;
            } else {
                target[x] = over(target[x], s);
            }
        }
    }
    cairo_surface_mark_dirty(scratch_.surface());
    cairo_surface_mark_dirty(scene_.surface());
}

const cg::Image& DepthCanvas::image() {
    return scene_;
}

}  // namespace arkit::drawing
