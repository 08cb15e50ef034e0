/*
 * Setters store a value and raise its flag only when the value passes their check, and removers
 * reset both value and flag. initWithStyle copies one style field by field, and
 * WyvoIconStyle::copy uses it to give each of the three layers a private copy. Icon layer styles
 * stored through the layer setters or initWithStyleForeground are marked closed as they are
 * stored.
 */
#include "map-engine/rendering/WyvoStyle.hpp"

namespace wyvo {

std::shared_ptr<WyvoStyle> WyvoStyle::initWithStyle(const std::shared_ptr<const WyvoStyle>& style) {
    auto copy = std::make_shared<WyvoStyle>();
    // A null source still yields a fresh empty style, so copy() never ends up with a null layer.
    if (!style) return copy;
    copy->bezPath = style->bezPath;
    // Colours go through the setters so the flag is raised, and only when the source had its flag
    // set, so an unset colour stays unset in the copy.
    if (style->has_setStrokeColor) copy->setStrokeColor(style->getStrokeColor());
    if (style->has_setFillColor) copy->setFillColor(style->getFillColor());
    // Width, join and miter limit are assigned directly rather than through their setters, so the
    // source's value is taken as it stands without the range checks.
    if (style->has_setLineWidth) {
        copy->has_setLineWidth = true;
        copy->setLineWidth_float = style->setLineWidth_float;
    }
    if (style->has_setLineJoin) {
        copy->has_setLineJoin = true;
        copy->setLineJoin_type = style->setLineJoin_type;
    }
    if (style->has_setMiterLimit) {
        copy->has_setMiterLimit = true;
        copy->setMiterLimit_miterLimit = style->setMiterLimit_miterLimit;
    }
    copy->closedPath = style->closedPath;
    return copy;
}

void WyvoStyle::setLineWidth(float width) {
    if (!(width > 0)) return;  // also refuses NaN
    setLineWidth_float = width;
    has_setLineWidth = true;
}

void WyvoStyle::removeLineWidth() {
    // The value returns to 0 with the flag, so getLineWidth reads 0 afterwards.
    setLineWidth_float = 0;
    has_setLineWidth = false;
}

void WyvoStyle::setStrokeColor(std::optional<ui::Color> color) {
    setStrokeColor_ = color;
    has_setStrokeColor = true;
}

void WyvoStyle::removeStrokeColor() {
    setStrokeColor_ = ui::Color::clear();
    has_setStrokeColor = false;
}

void WyvoStyle::setFillColor(std::optional<ui::Color> color) {
    setFillColor_ = color;
    has_setFillColor = true;
}

void WyvoStyle::removeFillColor() {
    setFillColor_ = ui::Color::clear();
    has_setFillColor = false;
}

void WyvoStyle::setLineJoin(int type) {
    if (type < 1) return;
    setLineJoin_type = type;
    has_setLineJoin = true;
}

void WyvoStyle::setMiterLimit(float limit) {
    // The negated comparison refuses NaN as well as 0 and negatives, as setLineWidth does.
    if (!(limit > 0)) return;
    setMiterLimit_miterLimit = limit;
    has_setMiterLimit = true;
}

void WyvoStyle::setStrokeDashArray(std::vector<double> dashes) {
    // An empty pattern leaves any earlier pattern and its flag untouched.
    if (dashes.empty()) return;
    setStrokeDashArray_strokeDashArray = std::move(dashes);
    has_setStrokeDashArray = true;
}

void WyvoStyle::setOpacity(float opacity) {
    setOpacity_float = opacity;
    has_setOpacity = true;
}

std::shared_ptr<WyvoIconStyle> WyvoIconStyle::initWithStyleForeground(WyvoStyleRef foreground,
                                                                      WyvoStyleRef middleground,
                                                                      WyvoStyleRef background) {
    auto icon = std::make_shared<WyvoIconStyle>();
    // Each layer setter marks its style closed, so every non-null layer leaves here closed; hidden
    // becomes false, whereas the default constructor leaves it unset.
    icon->setStyleForeground(std::move(foreground));
    icon->setStyleMiddleground(std::move(middleground));
    icon->setStyleBackground(std::move(background));
    icon->hidden = false;
    return icon;
}

void WyvoIconStyle::setStyleForeground(WyvoStyleRef style) {
    foregroundStyle = std::move(style);
    // A null layer is stored as null and nothing is marked.
    if (foregroundStyle) foregroundStyle->closePath(true);
}

void WyvoIconStyle::setStyleMiddleground(WyvoStyleRef style) {
    middlegroundStyle = std::move(style);
    if (middlegroundStyle) middlegroundStyle->closePath(true);
}

void WyvoIconStyle::setStyleBackground(WyvoStyleRef style) {
    backgroundStyle = std::move(style);
    if (backgroundStyle) backgroundStyle->closePath(true);
}

std::shared_ptr<WyvoIconStyle> WyvoIconStyle::copy() const {
    auto result = std::make_shared<WyvoIconStyle>();
    // The copied layers keep their source's closed flag as it was, since they are assigned
    // directly instead of going through the layer setters.
    result->foregroundStyle = WyvoStyle::initWithStyle(foregroundStyle);
    result->middlegroundStyle = WyvoStyle::initWithStyle(middlegroundStyle);
    result->backgroundStyle = WyvoStyle::initWithStyle(backgroundStyle);
    result->width = width;
    result->height = height;
    result->hidden = hidden;
    return result;
}

}  // namespace wyvo
