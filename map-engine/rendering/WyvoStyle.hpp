#pragma once
// The look of one shape: fill, stroke, line width, join, miter limit, dash pattern and opacity, each
// with a flag telling whether it was set. Consumers apply an attribute only when its flag is set, so an
// unset attribute leaves whatever the target already shows.
//
// Styles are shared by reference (several shapes of an icon can hold one style) and are confined to the
// main thread. Use the copy constructor-like `initWithStyle` when a private copy is needed.
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Path.hpp"
#include "platform/ui/Color.hpp"

namespace wyvo {

class WyvoStyle {
public:
    WyvoStyle() = default;
    // A copy of `style` (null gives an empty style): outline, stroke and fill colours, line width, line
    // join, miter limit and the closed flag. Opacity and dash pattern are not carried over.
    static std::shared_ptr<WyvoStyle> initWithStyle(const std::shared_ptr<const WyvoStyle>& style);

    // Line width: only a value > 0 is stored (0, negatives and NaN leave the style unchanged).
    void setLineWidth(float width);
    void removeLineWidth();
    bool hasLineWidth() const { return has_setLineWidth; }
    float getLineWidth() const { return setLineWidth_float; }

    // Colours: any value, nil included, is stored and flagged; remove leaves the clear colour unflagged.
    void setStrokeColor(std::optional<ui::Color> color);
    void removeStrokeColor();
    bool hasStrokeColor() const { return has_setStrokeColor; }
    const std::optional<ui::Color>& getStrokeColor() const { return setStrokeColor_; }

    void setFillColor(std::optional<ui::Color> color);
    void removeFillColor();
    bool hasFillColor() const { return has_setFillColor; }
    const std::optional<ui::Color>& getFillColor() const { return setFillColor_; }

    // Line join 0 miter, 1 round, 2 bevel; only values >= 1 are stored (miter is the default anyway).
    void setLineJoin(int type);
    bool hasLineJoin() const { return has_setLineJoin; }
    int getLineJoin() const { return setLineJoin_type; }

    void setMiterLimit(float limit);  // only > 0
    bool hasMiterLimit() const { return has_setMiterLimit; }
    float getMiterLimit() const { return setMiterLimit_miterLimit; }

    void setStrokeDashArray(std::vector<double> dashes);  // only a non-empty pattern
    bool hasStrokeDashArray() const { return has_setStrokeDashArray; }
    const std::vector<double>& getStrokeDashArray() const { return setStrokeDashArray_strokeDashArray; }

    void setOpacity(float opacity);  // always stored, not clamped
    bool hasOpacity() const { return has_setOpacity; }
    float getOpacity() const { return setOpacity_float; }

    // The outline of the shape this style belongs to.
    void setPath(const cg::Path& path) { bezPath = path; }
    const std::optional<cg::Path>& getPath() const { return bezPath; }
    void closePath(bool closed) { closedPath = closed; }
    bool getClosePath() const { return closedPath; }

    // Fields, in the order the style format lists them.
    std::optional<cg::Path> bezPath;
    bool closedPath = false;
    bool has_setLineWidth = false;
    float setLineWidth_float = 0;
    bool has_setStrokeColor = false;
    bool has_setFillColor = false;
    int setLineJoin_type = 0;
    bool has_setLineJoin = false;
    float setMiterLimit_miterLimit = 0;
    bool has_setMiterLimit = false;
    std::vector<double> setStrokeDashArray_strokeDashArray;
    bool has_setStrokeDashArray = false;
    float setOpacity_float = 0;
    bool has_setOpacity = false;

private:
    std::optional<ui::Color> setStrokeColor_;
    std::optional<ui::Color> setFillColor_;
};

using WyvoStyleRef = std::shared_ptr<WyvoStyle>;

// The three layer styles of an icon with the size it is shown at and a hidden flag.
class WyvoIconStyle {
public:
    WyvoIconStyle() = default;  // hidden is unset (nil)
    // Stores the three styles, marks each closed and sets hidden to false.
    static std::shared_ptr<WyvoIconStyle> initWithStyleForeground(WyvoStyleRef foreground, WyvoStyleRef middleground,
                                                                  WyvoStyleRef background);

    // Store the style and mark it closed. Assigning the fields directly stores without that.
    void setStyleForeground(WyvoStyleRef style);
    void setStyleMiddleground(WyvoStyleRef style);
    void setStyleBackground(WyvoStyleRef style);

    // A new icon style whose layer styles are private copies (a missing one becomes an empty style);
    // width, height and hidden are the same values.
    std::shared_ptr<WyvoIconStyle> copy() const;

    WyvoStyleRef foregroundStyle;
    WyvoStyleRef backgroundStyle;
    WyvoStyleRef middlegroundStyle;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<bool> hidden;
};

using WyvoIconStyleRef = std::shared_ptr<WyvoIconStyle>;

}  // namespace wyvo
