/*
 * Records drawing calls as Paint entries instead of drawing them. Each entry carries a copy of the
 * graphics state at that moment. saved_ is the save stack. For each open transparency layer,
 * layers_ holds the depth of saved_ when that layer began. restoreGState and endTransparencyLayer
 * use those depths to keep saves nested inside layers.
 */
#include "platform/ui/GraphicsContextRecorder.hpp"

namespace ui {

void GraphicsContextRecorder::restoreGState() {
    // A restore never reaches below the save of an open transparency layer.
    if (saved_.size() <= (layers_.empty() ? 0 : layers_.back() + 1)) return;
    state_ = saved_.back();
    saved_.pop_back();
}

void GraphicsContextRecorder::concatCTM(const cg::AffineTransform& transform) {
    state_.ctm = cg::AffineTransform::concat(transform, state_.ctm);
}

void GraphicsContextRecorder::setLineDash(cg::Float phase, const std::vector<cg::Float>& lengths) {
    state_.dashPhase = phase;
    state_.dashLengths = lengths;
}

void GraphicsContextRecorder::beginTransparencyLayer() {
    Paint paint;
    paint.kind = Paint::Kind::beginLayer;
    paint.state = state_;
    paints_.push_back(std::move(paint));
    layers_.push_back(saved_.size());
    saveGState();
    // Inside the layer, alpha starts again at 1. The outer alpha stays in the state recorded with
    // the beginLayer entry.
    state_.alpha = 1;
}

void GraphicsContextRecorder::endTransparencyLayer() {
    // With no layer open, nothing is popped and no entry is recorded.
    if (layers_.empty()) return;
    // Saves left unbalanced inside the layer are dropped first. Popping the layer's own save then
    // returns the state to what it was at beginTransparencyLayer. The endLayer entry records that
    // state.
    saved_.resize(layers_.back() + 1);
    layers_.pop_back();
    state_ = saved_.back();
    saved_.pop_back();
    Paint paint;
    paint.kind = Paint::Kind::endLayer;
    paint.state = state_;
    paints_.push_back(std::move(paint));
}

void GraphicsContextRecorder::fillPath(const cg::Path& path, cg::FillRule rule) {
    Paint paint;
    paint.kind = Paint::Kind::fill;
    paint.path = path;
    paint.rule = rule;
    paint.state = state_;
    paints_.push_back(std::move(paint));
}

void GraphicsContextRecorder::strokePath(const cg::Path& path) {
    Paint paint;
    paint.kind = Paint::Kind::stroke;
    paint.path = path;
    paint.state = state_;
    paints_.push_back(std::move(paint));
}

void GraphicsContextRecorder::drawImage(const cg::Image& image, const cg::Rect& rect) {
    Paint paint;
    paint.kind = Paint::Kind::image;
    paint.image = image;
    paint.rect = rect;
    paint.state = state_;
    paints_.push_back(std::move(paint));
}

void GraphicsContextRecorder::fillImageMask(const cg::Image& image, const cg::Rect& rect) {
    Paint paint;
    paint.kind = Paint::Kind::imageMask;
    paint.image = image;
    paint.rect = rect;
    paint.state = state_;
    paints_.push_back(std::move(paint));
}

void GraphicsContextRecorder::showText(std::string_view text, cg::Point origin, std::string_view fontName,
                                       cg::Float pointSize) {
    Paint paint;
    paint.kind = Paint::Kind::text;
    paint.text = text;
    paint.origin = origin;
    paint.fontName = fontName;
    paint.pointSize = pointSize;
    paint.state = state_;
    paints_.push_back(std::move(paint));
}

}  // namespace ui
