/*
 * Measures text by making a cairo scaled font for the requested family, slant and weight at the
 * point size, then splitting the text at newlines. For each line it sums the x advances of its
 * font runs, using another face for runs whose font differs from the request. The width is the
 * largest line advance and the height is the line count times the requested font's extent height.
 */
#include "platform/ui/CairoTextMeasurer.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/graphics/CairoContext.hpp"

namespace ui {

namespace {

using ScaledFont = std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)>;

// The font matrix scales by the point size so one user-space unit is one point, and the identity
// CTM leaves it unscaled. The face and options wrappers release their local references on return.
ScaledFont scaledFont(const cg::FontRequest& request, double pointSize) {
    std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)> face(
        cairo_toy_font_face_create(request.family.c_str(),
                                   request.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   request.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL),
        &cairo_font_face_destroy);
    std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
        cairo_font_options_create(), &cairo_font_options_destroy);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);  // as the renderer draws
    cairo_matrix_t fontMatrix, ctm;
    cairo_matrix_init_scale(&fontMatrix, pointSize, pointSize);
    cairo_matrix_init_identity(&ctm);
    return ScaledFont(cairo_scaled_font_create(face.get(), &fontMatrix, &ctm, options.get()),
                      &cairo_scaled_font_destroy);
}

}  // namespace

cg::Size CairoTextMeasurer::sizeOfText(std::string_view text, std::string_view fontName,
                                       double pointSize) const {
    // NaN, infinity, zero and negative sizes all give a 0 by 0 size.
    if (!std::isfinite(pointSize) || pointSize <= 0) return {};
    const cg::FontRequest request = cg::fontRequestForName(fontName);
    const ScaledFont font = scaledFont(request, pointSize);
    // A font whose creation failed yields a zero size rather than metrics read from an error
    // object.
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS) return {};

    cairo_font_extents_t fontExtents;
    cairo_scaled_font_extents(font.get(), &fontExtents);
    const std::string clean = cg::sanitizedUTF8(text);
    double width = 0;
    std::size_t lines = 0, start = 0;
    // "ab\n\ncd" yields three lines, the middle one with 0 advance but still counting toward the
    // height. "ab\n" yields two lines and "" yields one line of width 0.
    while (true) {
        const std::size_t end = clean.find('\n', start);
        const std::string line =
            clean.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Each stretch in the face it is drawn with (the colour emoji face for what the font lacks).
        double advance = 0;
        if (!line.empty()) {
            for (const cg::FontRun& run : cg::fontRunsOfText(line, request)) {
                // A null pointer here means the run uses the already built main font, so no second
                // font is created for it.
                const ScaledFont other = run.font == request ? ScaledFont(nullptr, &cairo_scaled_font_destroy)
                                                             : scaledFont(run.font, pointSize);
                cairo_scaled_font_t* face = other ? other.get() : font.get();
                // A run whose face failed to load adds no width.
                if (cairo_scaled_font_status(face) != CAIRO_STATUS_SUCCESS) continue;
                cairo_text_extents_t extents{};
                cairo_scaled_font_text_extents(face, run.text.c_str(), &extents);
                // The advance, not the ink extent, is used, so trailing spaces widen the line.
                advance += extents.x_advance;
            }
        }
        width = std::max(width, advance);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Only the requested font's line height is used, even when fallback faces are taller.
    return {width, static_cast<double>(lines) * fontExtents.height};
}

}  // namespace ui
