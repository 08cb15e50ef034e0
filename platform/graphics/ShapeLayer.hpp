#pragma once
// A layer that draws a path: filled with the fill colour by the fill rule, stroked with the stroke
// colour, line width, join, miter limit and dash pattern, the stroke drawn up to `strokeEnd` of its length.
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Layer.hpp"
#include "platform/graphics/Path.hpp"

namespace ca {

enum class LineJoin { miter = 0, round = 1, bevel = 2 };

class ShapeLayer : public Layer {
  public:
    ShapeLayer() = default;

    const std::optional<cg::Path>& path() const { return path_; }
    void setPath(std::optional<cg::Path> path) { path_ = std::move(path); }

    // No fill colour: nothing is filled. Default black.
    const std::optional<Color>& fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> color) { fillColor_ = color; }
    // No stroke colour (the default): nothing is stroked.
    const std::optional<Color>& strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> color) { strokeColor_ = color; }

    Float lineWidth() const { return lineWidth_; }
    void setLineWidth(Float width) { lineWidth_ = width; }
    cg::FillRule fillRule() const { return fillRule_; }
    void setFillRule(cg::FillRule rule) { fillRule_ = rule; }
    LineJoin lineJoin() const { return lineJoin_; }
    void setLineJoin(LineJoin join) { lineJoin_ = join; }
    Float miterLimit() const { return stroke_ ? stroke_->miterLimit : kDefaultMiterLimit; }
    void setMiterLimit(Float limit) {
        if (stroke_ || limit != kDefaultMiterLimit) stroke().miterLimit = limit;
    }
    // Dash and gap lengths in turn; empty draws a solid line.
    const std::vector<Float>& lineDashPattern() const {
        return stroke_ ? stroke_->lineDashPattern : noDashes();
    }
    void setLineDashPattern(std::vector<Float> pattern) {
        if (stroke_ || !pattern.empty()) stroke().lineDashPattern = std::move(pattern);
    }
    // The part of the stroke drawn, 0 (none) to 1 (all, the default).
    Float strokeEnd() const { return stroke_ ? stroke_->strokeEnd : 1; }
    void setStrokeEnd(Float end) {
        if (stroke_ || end != 1) stroke().strokeEnd = end;
    }

  private:
    std::optional<cg::Path> path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    Float lineWidth_ = 1;
    cg::FillRule fillRule_ = cg::FillRule::nonZero;
    LineJoin lineJoin_ = LineJoin::miter;
    // Stroke settings that most shapes leave at their defaults, held apart until first changed.
    static constexpr Float kDefaultMiterLimit = 10;
    struct Stroke {
        Float miterLimit = kDefaultMiterLimit;
        std::vector<Float> lineDashPattern;
        Float strokeEnd = 1;
    };
    Stroke& stroke() {
        if (!stroke_) stroke_ = std::make_unique<Stroke>();
        return *stroke_;
    }
    static const std::vector<Float>& noDashes();
    std::unique_ptr<Stroke> stroke_;
};

using ShapeLayerRef = std::shared_ptr<ShapeLayer>;

}  // namespace ca
