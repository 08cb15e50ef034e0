/*
 * Decodes PNG bytes into a cg::Image through Cairo, and places and draws that picture inside an
 * image view. imageWithData feeds the bytes to Cairo's PNG reader through a small cursor and
 * copies the decoded surface into a new image. imageRect places the picture by content mode, and
 * drawRect paints it there, either as it is or as a mask filled with the tint colour.
 */
#include "platform/ui/ImageView.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstring>

#include "platform/ui/GraphicsContext.hpp"

namespace ui {

namespace {

// A read cursor over the PNG bytes, handed to Cairo as the closure of readBytes.
struct Reader {
    std::string_view data;
    std::size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    // A request past the end fails the read instead of copying short. The offset never exceeds the
    // size, because it only grows after a full copy.
    if (reader->data.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::optional<cg::Image> imageWithData(std::string_view data) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Bytes that do not start with the PNG signature are refused before Cairo sees them.
    if (data.size() < sizeof kSignature || std::memcmp(data.data(), kSignature, sizeof kSignature) != 0)
        return std::nullopt;
    Reader reader{data};
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    std::optional<cg::Image> result;
    if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS) {
        cg::Image image(cairo_image_surface_get_width(decoded), cairo_image_surface_get_height(decoded));
        if (!image.isEmpty()) {
            cairo_t* cr = cairo_create(image.surface());
            cairo_set_source_surface(cr, decoded, 0, 0);
            // SOURCE replaces the new image's pixels, alpha included, instead of blending over
            // them.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(image.surface());
            result = std::move(image);
        }
    }
    // The decoded surface is destroyed on every path, whether decoding succeeded or not.
    cairo_surface_destroy(decoded);
    return result;
}

cg::Rect ImageView::imageRect() const {
    const cg::Rect b = bounds();
    // Writing !(x > 0) also refuses NaN sizes.
    if (!image_ || image_->isEmpty() || !(b.size.width > 0) || !(b.size.height > 0)) return cg::Rect::zero();
    const double iw = image_->width(), ih = image_->height();
    double w = b.size.width, h = b.size.height;
    switch (contentMode_) {
        case ContentMode::scaleToFill:
            return b;
        case ContentMode::scaleAspectFit:
        case ContentMode::scaleAspectFill: {
            // Example with bounds 100×50 at the origin and a 20×20 picture: sx is 5 and sy is 2.5.
            // Fit takes 2.5, giving 50×50 at x 25. Fill takes 5, giving 100×100 at y -25, which
            // overflows the bounds.
            const double sx = b.size.width / iw, sy = b.size.height / ih;
            const double s =
                contentMode_ == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            w = iw * s;
            h = ih * s;
            break;
        }
        case ContentMode::center:
            w = iw;
            h = ih;
            break;
    }
    // Every mode except scaleToFill centres its size on the middle of the bounds.
    return cg::Rect::make(b.midX() - w / 2, b.midY() - h / 2, w, h);
}

void ImageView::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = UIGraphicsGetCurrentContext();
    const cg::Rect where = imageRect();
    if (!context || !image_ || where.isNull() || !(where.size.width > 0) || !(where.size.height > 0)) return;
    // With a tint, the picture's alpha masks a fill in the tint colour, so the picture's own
    // colours are not used.
    if (tintColor_) {
        context->setFillColor(layerColor(*tintColor_));
        context->fillImageMask(*image_, where);
    } else {
        context->drawImage(*image_, where);
    }
}

}  // namespace ui
