#pragma once
// A layer that draws a path: filled with the fill colour by the fill rule, stroked with the stroke
// colour, line width, join, miter limit and dash pattern, the stroke drawn up to `strokeEnd` of its length.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Layer.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/SharedValue.hpp"

namespace ca {

enum class LineJoin { miter = 0, round = 1, bevel = 2 };

class ShapeLayer : public Layer {
  public:
    ShapeLayer() = default;

    const std::optional<cg::Path>& path() const { return path_; }
    void setPath(std::optional<cg::Path> path) { path_ = std::move(path); }

    // No fill colour: nothing is filled. Default black.
    const std::optional<Color>& fillColor() const { return paint().fillColor; }
    void setFillColor(std::optional<Color> color);
    // No stroke colour (the default): nothing is stroked.
    const std::optional<Color>& strokeColor() const { return paint().strokeColor; }
    void setStrokeColor(std::optional<Color> color);

    Float lineWidth() const { return paint().lineWidth; }
    void setLineWidth(Float width);
    cg::FillRule fillRule() const { return paint().fillRule; }
    void setFillRule(cg::FillRule rule) {
        if (paint().fillRule != rule) change([&](Paint& p) { p.fillRule = rule; });
    }
    LineJoin lineJoin() const { return paint().lineJoin; }
    void setLineJoin(LineJoin join) {
        if (paint().lineJoin != join) change([&](Paint& p) { p.lineJoin = join; });
    }
    Float miterLimit() const { return paint().miterLimit; }
    void setMiterLimit(Float limit) {
        if (!sameBits(paint().miterLimit, limit)) change([&](Paint& p) { p.miterLimit = limit; });
    }
    // Dash and gap lengths in turn; empty draws a solid line.
    const std::vector<Float>& lineDashPattern() const { return paint().lineDashPattern; }
    void setLineDashPattern(std::vector<Float> pattern) {
        const auto& now = paint().lineDashPattern;
        if (pattern.size() == now.size() && std::equal(now.begin(), now.end(), pattern.begin(), sameBits))
            return;
        change([&](Paint& p) { p.lineDashPattern = std::move(pattern); });
    }
    // The part of the stroke drawn, 0 (none) to 1 (all, the default).
    Float strokeEnd() const { return paint().strokeEnd; }
    void setStrokeEnd(Float end) {
        if (!sameBits(paint().strokeEnd, end)) change([&](Paint& p) { p.strokeEnd = end; });
    }

  private:
    // How the path is drawn. The shapes of one map class draw alike, so a paint is immutable and shared by
    // the layers that draw alike (see SharedValue.hpp); a layer that changes a setting gets a paint of its
    // own, and the others keep theirs.
    struct Paint {
        std::optional<Color> fillColor = Color::black();
        std::optional<Color> strokeColor;
        Float lineWidth = 1;
        cg::FillRule fillRule = cg::FillRule::nonZero;
        LineJoin lineJoin = LineJoin::miter;
        Float miterLimit = 10;
        std::vector<Float> lineDashPattern;
        Float strokeEnd = 1;
    };
    static bool sameColor(const std::optional<Color>& a, const std::optional<Color>& b) {
        return a.has_value() == b.has_value() &&
               (!a || (sameBits(a->red, b->red) && sameBits(a->green, b->green) &&
                       sameBits(a->blue, b->blue) && sameBits(a->alpha, b->alpha)));
    }
    // Equal in every bit: what is drawn must not change.
    static bool samePaint(const Paint& a, const Paint& b);
    static std::size_t hashOf(const Paint& paint);
    static const Paint& defaultPaint();
    const Paint& paint() const { return paint_ ? *paint_ : defaultPaint(); }
    template <class Change>
    void change(Change&& apply) {
        Paint next = paint();
        apply(next);
        adopt(std::move(next));
    }
    // The settings that every map shape sets, each in turn (fill, stroke, width), go from one shared paint
    // to another the same way for every shape of a class: the steps taken last are remembered, so that
    // the next shape takes the same step without making and looking up the paint again.
    enum class Setting : std::uint8_t { fill, stroke, width };
    using SettingBits = std::array<std::uint64_t, 5>;
    static SettingBits bitsOf(const std::optional<Color>& color);
    template <class Change>
    void step(Setting setting, const SettingBits& bits, Change&& apply);
    // Makes `next` (which differs from the current paint) the paint: none for the defaults, else a shared
    // one.
    void adopt(Paint&& next);

    std::optional<cg::Path> path_;
    std::shared_ptr<const Paint> paint_;  // null: every setting at its default
};

using ShapeLayerRef = std::shared_ptr<ShapeLayer>;

}  // namespace ca
