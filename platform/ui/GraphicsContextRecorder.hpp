#pragma once
// A drawing context that paints nothing and records every paint operation with the graphics state it
// was made in, so that drawing code can be checked exactly.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics/Context.hpp"

namespace ui {

class GraphicsContextRecorder final : public cg::Context {
  public:
    struct State {
        cg::AffineTransform ctm;
        cg::Float alpha = 1;
        ca::Color fillColor = ca::Color::black();
        ca::Color strokeColor = ca::Color::black();
        cg::Float lineWidth = 1;
        ca::LineJoin lineJoin = ca::LineJoin::miter;
        cg::Float miterLimit = 10;
        cg::Float dashPhase = 0;
        std::vector<cg::Float> dashLengths;
        bool operator==(const State&) const = default;
    };

    struct Paint {
        enum class Kind { fill, stroke, text, beginLayer, endLayer, image, imageMask };
        Kind kind = Kind::fill;
        cg::Path path;                              // fill and stroke, in user space
        cg::FillRule rule = cg::FillRule::nonZero;  // fill
        std::string text;                           // text
        cg::Point origin;                           // text
        std::string fontName;                       // text
        cg::Float pointSize = 0;                    // text
        cg::Image image;                            // image and imageMask (shares the pixels)
        cg::Rect rect;                              // image and imageMask, in user space
        State state;                                // the state the paint was made in
    };

    explicit GraphicsContextRecorder(const cg::AffineTransform& base = cg::AffineTransform::identity()) {
        state_.ctm = base;
    }

    void saveGState() override { saved_.push_back(state_); }
    void restoreGState() override;
    void concatCTM(const cg::AffineTransform& transform) override;
    cg::AffineTransform getCTM() const override { return state_.ctm; }
    void setAlpha(cg::Float alpha) override { state_.alpha = alpha; }
    void setFillColor(const ca::Color& color) override { state_.fillColor = color; }
    void setStrokeColor(const ca::Color& color) override { state_.strokeColor = color; }
    void setLineWidth(cg::Float width) override { state_.lineWidth = width; }
    void setLineJoin(ca::LineJoin join) override { state_.lineJoin = join; }
    void setMiterLimit(cg::Float limit) override { state_.miterLimit = limit; }
    void setLineDash(cg::Float phase, const std::vector<cg::Float>& lengths) override;
    void beginTransparencyLayer() override;
    void endTransparencyLayer() override;
    void fillPath(const cg::Path& path, cg::FillRule rule) override;
    void strokePath(const cg::Path& path) override;
    void drawImage(const cg::Image& image, const cg::Rect& rect) override;
    void fillImageMask(const cg::Image& image, const cg::Rect& rect) override;
    void showText(std::string_view text, cg::Point origin, std::string_view fontName,
                  cg::Float pointSize) override;

    const State& state() const { return state_; }
    const std::vector<Paint>& paints() const { return paints_; }
    void clear() { paints_.clear(); }

  private:
    State state_;
    std::vector<State> saved_;
    std::vector<std::size_t> layers_;  // depth of saved_ at each open transparency layer
    std::vector<Paint> paints_;
};

}  // namespace ui
