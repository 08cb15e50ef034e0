/*
 * Loads a document, records which user scripts run on it, extracts the SVG markup to draw, and
 * parses it with librsvg into a shared Picture that frees its handle when released. load()
 * replaces all of this each time. It then posts a finish notice that is dropped if another load
 * has come since, which is checked through loadCount_. pictureRect() fits the picture's own size
 * into the bounds, keeping its aspect ratio. drawRect() renders the picture into an offscreen
 * image at the context's scale and draws that image into the rect.
 */
#include "platform/web/WebView.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wk {

namespace {

// Pixels per side of the picture drawn for one view, at most.
constexpr double kMaximumPictureSide = 4096;

// The first <svg ...>...</svg> of a page: from its start tag to the last closing tag, so that pictures
// nested inside it stay whole. Empty when there is none.
std::string firstSVGElement(const std::string& html) {
    // Needs a tag-name boundary after "<svg", so a tag like "<svgfoo" is skipped and the search
    // goes on.
    std::size_t start = html.find("<svg");
    while (start != std::string::npos) {
        const char next = start + 4 < html.size() ? html[start + 4] : '\0';
        if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/') break;
        start = html.find("<svg", start + 4);
    }
    if (start == std::string::npos) return {};
    const std::size_t tagEnd = html.find('>', start);
    if (tagEnd == std::string::npos) return {};
    // A self-closing tag is returned alone; tagEnd is at least start + 4, so tagEnd - 1 is in
    // range.
    if (html[tagEnd - 1] == '/') return html.substr(start, tagEnd + 1 - start);  // <svg .../>
    // rfind takes the last closing tag of the whole page, so sibling pictures and the markup
    // between them come along.
    const std::size_t end = html.rfind("</svg>");
    // A closing tag found only before the start tag counts as none.
    if (end == std::string::npos || end < start) return {};
    return html.substr(start, end + 6 - start);
}

}  // namespace

struct WebView::Picture {
    RsvgHandle* handle = nullptr;
    ~Picture() {
        if (handle) g_object_unref(handle);
    }
};

WebView::WebView(const cg::Rect& frame, WebViewConfiguration configuration)
    : ui::View(frame), configuration_(std::move(configuration)) {}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
    load(WebDocument{std::move(html), "text/html", std::move(baseURL)});
}

void WebView::loadSVGString(std::string svg, std::string baseURL) {
    load(WebDocument{std::move(svg), "image/svg+xml", std::move(baseURL)});
}

void WebView::load(WebDocument document) {
    document_ = std::move(document);
    ++loadCount_;
    // Sources are recorded, not run: all start-time scripts before all end-time ones, each group
    // in configuration order.
    executedUserScripts_.clear();
    for (auto when : {UserScriptInjectionTime::atDocumentStart, UserScriptInjectionTime::atDocumentEnd}) {
        for (const auto& script : configuration_.userScripts) {
            if (script.injectionTime == when) executedUserScripts_.push_back(script.source);
        }
    }

    // What there is to draw.
    picture_.reset();
    // An SVG document is drawn whole; for any other type only the first svg element is used.
    drawableSVG_ = document_.mimeType == "image/svg+xml" ? document_.content : firstSVGElement(document_.content);
    if (drawableSVG_.empty()) {
        ns::log("WebView: the " + document_.mimeType + " document holds no SVG picture; nothing is drawn");
    } else {
        GError* error = nullptr;
        RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(drawableSVG_.data()),
                                                       drawableSVG_.size(), &error);
        if (!handle) {
            ns::log(std::string("WebView: the SVG picture cannot be read (") +
                    (error && error->message ? error->message : "unknown error") + "); nothing is drawn");
            if (error) g_error_free(error);
            // Cleared so that drawableSVG() is empty whenever nothing will be drawn.
            drawableSVG_.clear();
        } else {
            picture_ = std::make_shared<Picture>();
            picture_->handle = handle;
        }
    }
    setNeedsDisplay();

    // Two loads in one turn give loadCount_ 1 then 2; the first posted task sees 2 against 1 and
    // returns, so the delegate hears only once.
    const int load = loadCount_;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf, load] {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        if (!self || self->loadCount_ != load) return;  // gone, or replaced by a later load
        if (auto delegate = self->navigationDelegate()) delegate->webViewDidFinishNavigation(*self);
    });
}

cg::Size WebView::pictureSize() const {
    if (!picture_) return {0, 0};
    gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(picture_->handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                         &viewBox);
    // A view box with positive sides wins: a view box of 200 by 100 gives 200 by 100, whatever
    // width and height say.
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) return {viewBox.width, viewBox.height};
    double w = 0, h = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(picture_->handle, &w, &h) && w > 0 && h > 0) return {w, h};
    return {0, 0};
}

cg::Rect WebView::pictureRect() const {
    const cg::Rect b = bounds();
    if (!picture_ || !(b.size.width > 0) || !(b.size.height > 0)) return cg::Rect::zero();
    const cg::Size own = pictureSize();
    // An unknown or degenerate size stretches the picture over the whole bounds.
    if (!(own.width > 0) || !(own.height > 0) || !std::isfinite(own.width) || !std::isfinite(own.height))
        return b;
    // With bounds of 300 by 100 at the origin and a picture of 200 by 100, fitting the width gives
    // 300 by 150, which is too tall. Fitting the height then gives 200 by 100, placed at x 50.
    double w = b.size.width, h = w * own.height / own.width;
    if (h > b.size.height) {
        h = b.size.height;
        w = h * own.width / own.height;
    }
    return cg::Rect::make(b.midX() - w / 2, b.midY() - h / 2, w, h);
}

void WebView::drawRect(const cg::Rect& /*rect*/) {
    cg::Context* context = ui::UIGraphicsGetCurrentContext();
    const cg::Rect where = pictureRect();
    if (!context || !picture_ || !(where.size.width > 0) || !(where.size.height > 0)) return;

    // Drawn at the resolution the context will show it at.
    const cg::AffineTransform ctm = context->getCTM();
    // The square root of the determinant's magnitude is the mean scale per axis; a uniform 2x
    // transform gives 2.
    double scale = std::sqrt(std::abs(ctm.a * ctm.d - ctm.b * ctm.c));
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    // Capped so neither pixel side exceeds kMaximumPictureSide: a rect 1000 wide at scale 8 gets
    // scale 4.096, which makes it 4096 pixels wide.
    scale = std::min({scale, kMaximumPictureSide / where.size.width, kMaximumPictureSide / where.size.height});
    // Rounded up, and at least one pixel per side.
    const int pw = std::max(1, static_cast<int>(std::ceil(where.size.width * scale)));
    const int ph = std::max(1, static_cast<int>(std::ceil(where.size.height * scale)));
    cg::Image image(pw, ph);
    if (image.isEmpty()) return;
    cairo_t* cr = cairo_create(image.surface());
    // The document is fitted into the whole image, whose proportions match the rect's up to
    // rounding.
    const RsvgRectangle viewport{0, 0, static_cast<double>(pw), static_cast<double>(ph)};
    GError* error = nullptr;
    const gboolean drawn = rsvg_handle_render_document(picture_->handle, cr, &viewport, &error);
    cairo_destroy(cr);
    // Flushed so the surface's pixels are complete before the image is drawn.
    cairo_surface_flush(image.surface());
    if (error) g_error_free(error);
    // A failed render draws nothing; any error has already been freed.
    if (!drawn) return;
    context->drawImage(image, where);
}

}  // namespace wk
