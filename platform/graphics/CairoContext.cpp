/*
 * Draws onto an image through cairo while keeping its own copy of the graphics state (transform,
 * alpha, fill and stroke colours, and whether the transform is degenerate), saved and restored in
 * step with cairo's stack. Transparency layers are cairo groups: each records how deep the saved
 * stack was when it opened and the alpha to composite with, and ending it unwinds any unmatched
 * saves before painting the group back. Text is first cleaned to well-formed UTF-8, then split
 * into runs between the requested face and an emoji face by asking each which glyphs it has.
 * Without a surface there is no cairo context: the state is still tracked but nothing is drawn.
 */
#include "platform/graphics/CairoContext.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Log.hpp"

// Fontconfig keeps what it loads (patterns, caches) for the life of the process, so a leak checker at
// exit reports it. Builds with AddressSanitizer leave those reports out.
#if defined(__SANITIZE_ADDRESS__)
#define WYVO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WYVO_LEAK_CHECKED 1
#endif
#endif
#ifdef WYVO_LEAK_CHECKED
// LeakSanitizer reads its default suppressions from this function when the program defines it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
#endif

namespace cg {

namespace {

bool finite(const AffineTransform& t) {
    return std::isfinite(t.a) && std::isfinite(t.b) && std::isfinite(t.c) && std::isfinite(t.d) &&
           std::isfinite(t.tx) && std::isfinite(t.ty);
}

// Invertible the way cairo checks it: a finite, non-zero determinant.
bool usable(const AffineTransform& t) {
    const Float det = t.a * t.d - t.b * t.c;
    // Checked before any matrix reaches cairo_set_matrix, which would put the whole context into
    // an error state for a matrix it cannot invert.
    return finite(t) && std::isfinite(det) && det != 0;
}

}  // namespace

// Copies well-formed UTF-8 sequences unchanged and puts the fixed sequence appended below in place
// of each byte that does not start one. cairo_show_text reads the text as a NUL-terminated string,
// so NUL bytes are replaced too.
std::string sanitizedUTF8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
        // 4; a continuation byte or anything from 0xF8 up gives 0, which is never accepted.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        bool ok = length > 0 && i + length <= text.size() && c != 0;
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (ok && length > 1) {
            // No overlong forms, surrogates or code points past U+10FFFF.
            std::uint32_t cp = c & (0xFF >> (length + 1));
            for (std::size_t k = 1; k < length; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            const std::uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
            // E.g. C0 80 decodes to 0, below the two-byte minimum 0x80, so it is refused.
            ok = cp >= minimum && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            // Only the one byte is skipped, so C0 80 yields two replacements: one for the lead
            // byte, then one for the stray 80.
            ++i;
        }
    }
    return out;
}

// E.g. "Helvetica-BoldOblique" gives family Helvetica, bold and italic; style words count only
// after the first dash, so a name without one is all family. A name starting with a dash gets the
// fallback family with the style it names.
FontRequest fontRequestForName(std::string_view fontName) {
    FontRequest request;
    const auto dash = fontName.find('-');
    request.family = std::string(fontName.substr(0, dash));
    const std::string_view style =
        dash == std::string_view::npos ? std::string_view{} : fontName.substr(dash);
    if (request.family.empty()) request.family = "DejaVu Sans";
    request.bold = style.find("Bold") != std::string_view::npos;
    request.italic =
        style.find("Italic") != std::string_view::npos || style.find("Oblique") != std::string_view::npos;
    return request;
}

namespace {

using ScaledFont = std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)>;

// A face of the request at unit size, for asking which glyphs it has.
ScaledFont coverageFont(const FontRequest& request) {
    std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)> face(
        cairo_toy_font_face_create(request.family.c_str(),
                                   request.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                                   request.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL),
        &cairo_font_face_destroy);
    cairo_matrix_t unit, identity;
    cairo_matrix_init_identity(&unit);
    cairo_matrix_init_identity(&identity);
    std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
        cairo_font_options_create(), &cairo_font_options_destroy);
    return ScaledFont(cairo_scaled_font_create(face.get(), &unit, &identity, options.get()),
                      &cairo_scaled_font_destroy);
}

// The glyph index of each character of the text in the font (0: the face has none); empty when the
// font does not map the text one glyph per character.
std::vector<unsigned long> glyphsOf(cairo_scaled_font_t* font, std::string_view text,
                                    std::size_t characters) {
    std::vector<unsigned long> indexes;
    if (cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return indexes;
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), static_cast<int>(text.size()), &glyphs,
                                         &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count >= 0 && static_cast<std::size_t>(count) == characters) {
        indexes.reserve(characters);
        for (int i = 0; i < count; ++i) indexes.push_back(glyphs[i].index);
    }
    cairo_glyph_free(glyphs);
    return indexes;
}

// Characters that only change how the one before them looks.
bool modifiesPrevious(std::uint32_t cp) {
    return (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x200D || (cp >= 0xE0100 && cp <= 0xE01EF);
}

// The selector that asks for the emoji form of the character before it (U+FE0E asks for the text form).
constexpr std::uint32_t kEmojiPresentation = 0xFE0F;

}  // namespace

std::vector<FontRun> fontRunsOfText(std::string_view text, const FontRequest& request) {
    // Pure ASCII stays one run in the requested face without asking any font about coverage.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return {FontRun{std::string(text), request}};

    // The characters: where each starts and its code point (the text is valid UTF-8).
    std::vector<std::size_t> starts;
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Only the lead byte sets the length; the inner loop stops at the text's end. One extra
        // start, text.size(), is added after the loop, so character i spans starts[i] to starts[i
        // + 1].
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
        std::uint32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        starts.push_back(i);
        points.push_back(cp);
        i += length;
    }
    starts.push_back(text.size());

    const ScaledFont primaryFont = coverageFont(request);
    const auto primary = glyphsOf(primaryFont.get(), text, points.size());
    // Without exactly one glyph per character the positions cannot be matched up, so the text
    // stays one run in the requested face.
    if (primary.size() != points.size()) return {FontRun{std::string(text), request}};
    FontRequest emojiRequest;
    emojiRequest.family = kEmojiFontFamily;
    // Asked for only when the requested face lacks a glyph or a character asks for its emoji form.
    std::vector<unsigned long> emoji;
    if (std::find(primary.begin(), primary.end(), 0UL) != primary.end() ||
        std::find(points.begin(), points.end(), kEmojiPresentation) != points.end()) {
        const ScaledFont emojiFont = coverageFont(emojiRequest);
        emoji = glyphsOf(emojiFont.get(), text, points.size());
    }
    // False everywhere when the emoji face was not asked or did not map one glyph per character;
    // every character then stays in the requested face.
    const auto hasEmoji = [&](std::size_t i) { return i < emoji.size() && emoji[i] != 0; };

    std::vector<FontRun> runs;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::string_view character = text.substr(starts[i], starts[i + 1] - starts[i]);
        // A character followed by the emoji selector goes to the emoji face whenever that face has
        // it, even if the requested face has a glyph too.
        const bool asksForEmoji = i + 1 < points.size() && points[i + 1] == kEmojiPresentation;
        bool fromEmoji = (primary[i] == 0 || asksForEmoji) && hasEmoji(i);
        // A selector or joiner follows the run before it so that it stays with the character it
        // changes: after an emoji run it joins that run if the emoji face has a glyph for it and
        // is dropped otherwise. As the very first character it is handled like any other.
        if (modifiesPrevious(points[i]) && !runs.empty()) {
            fromEmoji = runs.back().font != request;
            if (fromEmoji ? !hasEmoji(i) : primary[i] == 0) continue;  // no glyph: it takes no room
        }
        const FontRequest& font = fromEmoji ? emojiRequest : request;
        // Consecutive characters of one face share a run; e.g. "ab", then a character only the
        // emoji face has, then "c" gives three runs.
        if (runs.empty() || runs.back().font != font) runs.push_back(FontRun{std::string(), font});
        runs.back().text.append(character);
    }
    return runs;
}

// Without a surface cr_ stays null, but the base transform is still concatenated onto the tracked
// CTM.
CairoContext::CairoContext(const Image& image, const AffineTransform& base) {
    if (image.surface()) {
        cr_ = cairo_create(image.surface());
        // Unhinted advances: text takes the same room at every scale, as the text measurer says.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr_, options);
        cairo_font_options_destroy(options);
    }
    concatCTM(base);
}

CairoContext::~CairoContext() {
    if (!cr_) return;
    cairo_surface_flush(cairo_get_target(cr_));
    cairo_destroy(cr_);
}

bool CairoContext::isValid() const {
    return cr_ && cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
}

bool CairoContext::canPaint() const {
    // A degenerate CTM blocks every draw, since cairo still holds the last usable matrix and would
    // draw with it.
    return !state_.degenerate && isValid();
}

void CairoContext::saveGState() {
    // Both stacks move together, so line width, join, dash and clip, which only cairo keeps, come
    // back on restore along with the tracked state.
    saved_.push_back(state_);
    if (cr_) cairo_save(cr_);
}

void CairoContext::restoreGState() {
    // A restore never reaches below the save of an open transparency layer.
    if (saved_.size() <= (layers_.empty() ? 0 : layers_.back().depth)) return;
    // With no open layer the floor is 0, so a restore with nothing saved does nothing.
    state_ = saved_.back();
    saved_.pop_back();
    if (cr_) cairo_restore(cr_);
}

void CairoContext::concatCTM(const AffineTransform& transform) {
    // The new transform applies to user coordinates before the existing CTM; e.g. a translation by
    // (5, 0) under a CTM scaling by 2 moves drawing by 10 device pixels.
    const AffineTransform combined = AffineTransform::concat(transform, state_.ctm);
    state_.ctm = combined;
    // The degenerate matrix is still stored as the CTM, while cairo keeps its last usable one and
    // canPaint refuses to draw.
    if (!usable(combined)) {
        state_.degenerate = true;
        return;
    }
    state_.degenerate = false;
    if (!cr_) return;
    cairo_matrix_t m;
    cairo_matrix_init(&m, combined.a, combined.b, combined.c, combined.d, combined.tx, combined.ty);
    cairo_set_matrix(cr_, &m);
}

AffineTransform CairoContext::getCTM() const {
    return state_.ctm;
}

void CairoContext::setAlpha(Float alpha) {
    // Infinities and NaN are ignored; e.g. 1.5 becomes 1 and −0.2 becomes 0.
    if (std::isfinite(alpha)) state_.alpha = std::clamp(alpha, 0.0, 1.0);
}

void CairoContext::setFillColor(const ca::Color& color) {
    state_.fill = color;
}

void CairoContext::setStrokeColor(const ca::Color& color) {
    state_.stroke = color;
}

void CairoContext::setLineWidth(Float width) {
    // Line width, join, miter limit and dash live only in cairo's state, so without a context they
    // are not kept at all.
    if (cr_ && std::isfinite(width) && width >= 0) cairo_set_line_width(cr_, width);
}

void CairoContext::setLineJoin(ca::LineJoin join) {
    if (!cr_) return;
    switch (join) {
        case ca::LineJoin::round:
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
            break;
        case ca::LineJoin::bevel:
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
            break;
        default:
            cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
            break;
    }
}

void CairoContext::setMiterLimit(Float limit) {
    if (cr_ && std::isfinite(limit) && limit > 0) cairo_set_miter_limit(cr_, limit);
}

void CairoContext::setLineDash(Float phase, const std::vector<Float>& lengths) {
    if (!cr_) return;
    Float total = 0;
    bool ok = std::isfinite(phase);
    for (const Float l : lengths) {
        ok = ok && std::isfinite(l) && l >= 0;
        total += l;
    }
    // A bad entry, a zero total or an empty list turns dashing off instead of handing cairo
    // lengths it would reject; e.g. {0, 0} gives a solid line.
    if (lengths.empty() || !ok || !(total > 0) || !std::isfinite(total)) {
        cairo_set_dash(cr_, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}

void CairoContext::beginTransparencyLayer() {
    // The alpha in force now composites the whole layer at its end; inside, alpha starts again at
    // 1 so content is not faded twice. depth counts this layer's own save and is the floor
    // restoreGState will not pop below.
    const Float alpha = state_.alpha;
    saveGState();
    layers_.push_back({saved_.size(), alpha});
    if (cr_) cairo_push_group(cr_);
    state_.alpha = 1;
}

void CairoContext::beginTransparencyLayerWithRect(const Rect& rect) {
    const Float alpha = state_.alpha;
    saveGState();
    layers_.push_back({saved_.size(), alpha});
    if (cr_) {
        // Clip to the rect's device pixels before the group is made: cairo sizes a group to its clip.
        // The clip is part of the state saved above, so it ends with the layer.
        if (!state_.degenerate) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            bool usableRect = false;
            if (rect.isNull()) {
                usableRect = true;  // nothing is painted: an empty clip
            } else {
                // E.g. device x from 10.3 to 20.6 becomes a clip from 8 to 23 after rounding
                // outward and adding the margin.
                const Rect device = state_.ctm.apply(rect.standardized());
                x0 = device.minX();
                y0 = device.minY();
                x1 = device.maxX();
                y1 = device.maxY();
                // Antialiasing reaches a pixel beyond the geometry; two more keep well clear of it.
                constexpr double kMargin = 2;
                x0 = std::floor(x0) - kMargin;
                y0 = std::floor(y0) - kMargin;
                x1 = std::ceil(x1) + kMargin;
                y1 = std::ceil(y1) + kMargin;
                // Far outside any image: no clip is needed (and cairo's fixed point would not hold it).
                constexpr double kLimit = 1 << 22;
                usableRect = std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) &&
                             std::isfinite(y1) && x0 > -kLimit && y0 > -kLimit && x1 < kLimit && y1 < kLimit;
            }
            if (usableRect) {
                cairo_matrix_t matrix;
                // The clip is given in device pixels, so the matrix is identity while the
                // rectangle is added and is put back afterwards.
                cairo_get_matrix(cr_, &matrix);
                cairo_identity_matrix(cr_);
                cairo_new_path(cr_);
                cairo_rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
                cairo_clip(cr_);
                cairo_set_matrix(cr_, &matrix);
            }
        }
        // The group is pushed even when no clip was set, so endTransparencyLayer always has one to
        // pop.
        cairo_push_group(cr_);
    }
    state_.alpha = 1;
}

void CairoContext::endTransparencyLayer() {
    if (layers_.empty()) return;
    // Saves made inside the layer and never restored are undone first; restoreGState stops at
    // layer.depth, so the loop ends at the layer's own save.
    const OpenLayer layer = layers_.back();
    while (saved_.size() > layer.depth) restoreGState();
    // saved_.back() is now the state from before the layer opened; if its CTM was degenerate the
    // group is discarded unpainted.
    const bool paint = !saved_.back().degenerate;
    if (cr_) {
        // The paint happens while the layer's clip is still in force; the restore below then
        // removes it.
        cairo_pop_group_to_source(cr_);
        if (paint && isValid()) cairo_paint_with_alpha(cr_, layer.alpha);
    }
    layers_.pop_back();
    // The layer is popped first so its floor no longer blocks this restore, which matches the
    // layer's own save and brings back the outer state, alpha included.
    restoreGState();
}

void CairoContext::setSource(const ca::Color& color) const {
    // Colour alpha times context alpha: 0.5 under alpha 0.4 paints at 0.2. cr_ is used without a
    // check, so callers test canPaint first.
    cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha * state_.alpha);
}

void CairoContext::addPath(const Path& path) const {
    cairo_new_path(cr_);
    for (const PathElement& e : path.elements()) {
        const auto& p = e.points;
        switch (e.kind) {
            case PathElement::Kind::move:
                cairo_move_to(cr_, p[0].x, p[0].y);
                break;
            case PathElement::Kind::line:
                cairo_line_to(cr_, p[0].x, p[0].y);
                break;
            case PathElement::Kind::quad: {
                double x0 = p[0].x, y0 = p[0].y;
                // A quadratic becomes a cubic whose controls lie two thirds of the way from each
                // end toward the control point; e.g. from (0, 0) via (3, 3) to (6, 0) they are (2,
                // 2) and (4, 2). Without a current point the control point stands in as the start.
                if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x0, &y0);
                cairo_curve_to(cr_, x0 + 2.0 / 3 * (p[0].x - x0), y0 + 2.0 / 3 * (p[0].y - y0),
                               p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y),
                               p[1].x, p[1].y);
                break;
            }
            case PathElement::Kind::cubic:
                cairo_curve_to(cr_, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                break;
            case PathElement::Kind::close:
                cairo_close_path(cr_);
                break;
        }
    }
}

void CairoContext::fillPath(const Path& path, FillRule rule) {
    if (!canPaint() || path.isEmpty()) return;
    addPath(path);
    cairo_set_fill_rule(cr_, rule == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    setSource(state_.fill);
    cairo_fill(cr_);
}

void CairoContext::strokePath(const Path& path) {
    if (!canPaint() || path.isEmpty()) return;
    addPath(path);
    setSource(state_.stroke);
    cairo_stroke(cr_);
}

void CairoContext::clipToPath(const Path& path) {
    if (!canPaint()) return;
    // An empty outline encloses nothing: everything after is clipped away.
    addPath(path);
    // Clipping always uses the nonzero rule, and the clip lasts until the next restoreGState.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}

// Returns null, with the clip untouched, for an empty image or a null, non-finite or zero-sized
// rect; otherwise it also clips cr_ to the rect, which callers undo with cairo_restore.
cairo_pattern_t* CairoContext::imagePattern(const Image& image, const Rect& rect) const {
    const Rect r = rect.standardized();
    if (image.isEmpty() || rect.isNull() || !std::isfinite(r.origin.x) || !std::isfinite(r.origin.y) ||
        !std::isfinite(r.size.width) || !std::isfinite(r.size.height) || !(r.size.width > 0) ||
        !(r.size.height > 0))
        return nullptr;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.surface());
    // The pattern's matrix maps user space to image pixels.
    cairo_matrix_t matrix;
    // The translation takes effect before the scale, so user (x, y) maps to ((x − ox)·iw/w, (y −
    // oy)·ih/h); e.g. a 100×100 image in rect (10, 20, 50, 50) takes (35, 45) to pixel (50, 50).
    cairo_matrix_init_scale(&matrix, image.width() / r.size.width, image.height() / r.size.height);
    cairo_matrix_translate(&matrix, -r.origin.x, -r.origin.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    // Edge pixels reach the rect's edges instead of fading out over the last half pixel.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
    cairo_clip(cr_);
    return pattern;
}

void CairoContext::drawImage(const Image& image, const Rect& rect) {
    if (!canPaint()) return;
    // The save and restore drop the rect clip and the image source again.
    cairo_save(cr_);
    if (cairo_pattern_t* pattern = imagePattern(image, rect)) {
        cairo_set_source(cr_, pattern);
        cairo_paint_with_alpha(cr_, state_.alpha);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr_);
}

void CairoContext::fillImageMask(const Image& image, const Rect& rect) {
    if (!canPaint()) return;
    cairo_save(cr_);
    if (cairo_pattern_t* pattern = imagePattern(image, rect)) {
        setSource(state_.fill);
        cairo_mask(cr_, pattern);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr_);
}

void CairoContext::showText(std::string_view text, Point origin, std::string_view fontName, Float pointSize) {
    if (!canPaint() || text.empty() || !std::isfinite(pointSize) || pointSize <= 0 ||
        !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return;
    const FontRequest font = fontRequestForName(fontName);
    const auto select = [this, pointSize](const FontRequest& face) {
        cairo_select_font_face(cr_, face.family.c_str(),
                               face.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               face.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, pointSize);
    };
    select(font);
    cairo_font_extents_t extents;
    // Extents come from the requested face only, so every run shares one baseline, one ascent
    // below origin.y.
    cairo_font_extents(cr_, &extents);
    cairo_new_path(cr_);
    // Every stretch on the requested face's baseline, each starting where the one before ended.
    cairo_move_to(cr_, origin.x, origin.y + extents.ascent);
    setSource(state_.fill);
    for (const FontRun& run : fontRunsOfText(sanitizedUTF8(text), font)) {
        select(run.font);
        // cairo_show_text advances the current point past what it shows, so each run starts where
        // the last ended even when the face changes.
        cairo_show_text(cr_, run.text.c_str());
    }
    cairo_new_path(cr_);
}

}  // namespace cg
