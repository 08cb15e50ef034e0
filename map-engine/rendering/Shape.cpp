/*
 * Implements the drawable base of every map element kind. A kind's createShape passes its outline
 * to finishOutline, which keeps it as bezierPath and records its bounding box in pathFrame.
 * Through createShapeWithPath it then sets the layer path, fill, line width and segments. Styles
 * come from the sheet's class entries or from a per-class ClassStyle; they are held as SVGstyle
 * and initialStyle and pushed onto the layer, and resetShapeStyle copies a shared style before
 * writing to it.
 */
#include "map-engine/rendering/Shape.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/Text.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {

namespace {

// The optional overload keeps an absent colour absent instead of choosing a default.
ca::Color toLayerColor(const ui::Color& c) {
    return ui::layerColor(c);
}

std::optional<ca::Color> toLayerColor(const std::optional<ui::Color>& c) {
    if (!c) return std::nullopt;
    return ui::layerColor(*c);
}

std::optional<ui::Color> toUIColor(const std::optional<ca::Color>& c) {
    if (!c) return std::nullopt;
    return ui::colorFromLayer(*c);
}

}  // namespace

Shape::Shape(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
             bool isInteractive)
    : isInteractive(isInteractive),
      id(std::move(id)),
      meta(std::move(meta)),
      className(std::move(elementClass)) {
    setName(std::move(name));
    // initialStyle is set only for a non-null style, so a shape built without one gets its initial
    // style later from createSVGStyleFrom.
    if (style) initialStyle = style;
    SVGstyle = std::move(style);
}

// Outline ----------------------------------------------------------------------------------------------

Shape& Shape::createShape() {
    // The base kind has nothing to build an outline from, so it sets no path, no frame and no
    // segments.
    return *this;
}

Shape& Shape::finishOutline(cg::Path outline) {
    // Keeping comes first because the bounding box is read from bezierPath, and
    // createShapeWithPath is then given the kept path rather than the moved-from argument.
    keepOutline(std::move(outline));
    pathFrame = bezierPath->boundingBox();
    return createShapeWithPath(*bezierPath);
}

void Shape::keepOutline(cg::Path&& outline) {
    // A path built by appending has room to spare; the kept outline holds just its elements.
    outline.shrinkToFit();
    bezierPath = std::move(outline);
}

Shape& Shape::createShapeWithPath(const cg::Path& path) {
    setPath(path);
    setFillColor(fill ? toLayerColor(*fill) : ca::Color::black());
    if (strokeWidth) setLineWidth(*strokeWidth);
    if (!segments_) segments_.assign(getSegmentsFromShape(), path);  // kept, in their compact form
    return *this;
}

PointPair::PointPair(std::string_view xText, std::string_view yText)
    : x(ns::floatValue(xText)), y(ns::floatValue(yText)) {}

cg::Point Shape::getPointsFromArray(const PointPair& pair) {
    return {pair.x, pair.y};
}

float Shape::sixDecimals(double value) {
    const float single = static_cast<float>(value);
    // Only values a float holds exactly take the arithmetic route; the rest, NaN and infinities
    // included, are formatted and read back. For example, 0.1f is about 0.1000000015, times 10^6
    // rounds to 100000, and the quotient 0.1 casts back to 0.1f.
    if (std::isfinite(value) && static_cast<double>(single) == value) {
        // A float of 2^23 or more is a whole number: its text reads back as itself.
        if (std::fabs(value) >= 8388608.0) return single;
        // A float has 24 significant bits and 10^6 needs 14, so the product is exact and rounding it to a
        // whole number (to nearest, ties to even) is what printing with six decimals does.
        const double quotient = std::nearbyint(value * 1e6) / 1e6;
        // The quotient is the decimal text's value correctly rounded to double; rounding that to float gives
        // the text's float unless it lies exactly halfway between two floats.
        std::uint64_t bits = 0;
        std::memcpy(&bits, &quotient, sizeof bits);
        // In the halfway case the cast could round the other way than reading the text does, so
        // the text decides.
        if ((bits & 0x1FFFFFFFu) != 0x10000000u) return static_cast<float>(quotient);
    }
    return ns::floatValue(ns::formatF(value));
}

cg::Path Shape::parsePathWithPoints(const PointList& points) {
    cg::Path path;
    if (points.empty()) return path;
    path.reserve(points.size() + 1, points.size());  // and a close, for the closed kinds
    const cg::Point first = getPointsFromArray(points[0]);
    // The first point goes in unrounded, while later points are summed and rounded: a first point
    // of (1.5, 2) with a pair of (0.25, 0.5) gives a line to (1.75, 2.5).
    path.moveTo(first);
    const float x0 = static_cast<float>(first.x), y0 = static_cast<float>(first.y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const cg::Point offset = getPointsFromArray(points[i]);
        const float x = x0 + static_cast<float>(offset.x);
        const float y = y0 + static_cast<float>(offset.y);
        path.lineTo({sixDecimals(x), sixDecimals(y)});
    }
    return path;
}

// Styling ----------------------------------------------------------------------------------------------

namespace {

// source[className][property] (class names are never split), or source[property] for icons. An entry
// that is not a property dictionary is no rule.
const ns::Value* lookUp(const ns::Dict& source, bool isIcon, const std::string& className,
                        std::string_view property) {
    // Icons read one flat dictionary, so className is ignored; for map shapes an empty class name
    // finds nothing.
    if (isIcon) return source.find(property);
    if (className.empty()) return nullptr;
    const ns::Value* entry = source.find(className);
    if (!entry || !entry->isDict()) return nullptr;
    return entry->asDict()->find(property);
}

std::string textOf(const ns::Value* value) {
    return value ? value->stringValue() : std::string();
}

std::optional<ui::Color> colorFromText(const std::string& text) {
    // "none" in any letter case is a clear colour; any other text goes to the hex parser, whose
    // result may be absent.
    if (ns::lowercase(text) == "none") return ui::Color::clear();
    return WyvoRenderingKitUtils::colorWithHexString(text);
}

}  // namespace

WyvoStyleRef Shape::makeStyleFrom(const ns::Dict& source, bool isIcon, const std::string& className,
                                  cg::Rect* frameToGrow) {
    // These defaults are what a style keeps when the sheet gives nothing, and what display:none
    // returns.
    auto style = std::make_shared<WyvoStyle>();
    style->setFillColor(ui::Color::clear());
    style->setStrokeColor(ui::Color::clear());
    style->setLineWidth(1);
    style->setOpacity(1);
    auto text = [&](std::string_view property) {
        return textOf(lookUp(source, isIcon, className, property));
    };

    const std::string display = text("display");
    if (!display.empty() && ns::lowercase(display) == "none") return style;

    if (const std::string fillText = text("fill"); !fillText.empty())
        style->setFillColor(colorFromText(fillText));
    if (const std::string strokeText = text("stroke"); !strokeText.empty())
        style->setStrokeColor(colorFromText(strokeText));

    // "strokeWidth" (custom sheets) in the shape's own class entry wins over "stroke-width".
    std::string widthText;
    const ns::Value* ownEntry = className.empty() ? nullptr : source.find(className);
    if (ownEntry && ownEntry->isDict() && ownEntry->asDict()->contains("strokeWidth"))
        widthText = ownEntry->asDict()->get("strokeWidth").stringValue();
    else
        widthText = text("stroke-width");
    if (!widthText.empty()) {
        float w = ns::floatValue(widthText);
        // Zero, negative, NaN and infinite widths become 1, and the frame still grows by that
        // width. Width "2" turns (0, 0, 10, 10) into (-1, -1, 12, 12), and a null frame stays
        // null.
        if (!(w > 0) || !std::isfinite(w)) w = 1;
        style->setLineWidth(w);
        if (frameToGrow && !frameToGrow->isNull()) {
            const cg::Rect f = *frameToGrow;
            *frameToGrow = cg::Rect::make(f.origin.x - w / 2.0, f.origin.y - w / 2.0, f.size.width + w,
                                          f.size.height + w);
        }
    }

    if (const std::string join = text("stroke-linejoin"); !join.empty()) {
        const std::string lower = ns::lowercase(join);
        // Joins are stored as numbers (round 1, bevel 2, miter 0); any other text is logged and
        // the join is left untouched.
        if (lower == "round")
            style->setLineJoin(1);
        else if (lower == "bevel")
            style->setLineJoin(2);
        else if (lower == "miter")
            style->setLineJoin(0);  // the default join; not stored
        else
            ns::log("linejoin not set because: " + join);
    }

    if (const std::string miter = text("stroke-miterlimit"); !miter.empty()) {
        const float m = ns::floatValue(miter);
        // Zero, negative or NaN limits become 1.
        style->setMiterLimit(m > 0 ? m : 1);
    }

    // Opacity is taken whenever the property exists; negative and NaN values become 0, and values
    // above 1 are kept.
    if (const ns::Value* opacity = lookUp(source, isIcon, className, "opacity")) {
        const float o = opacity->floatValue();
        style->setOpacity(o > 0 ? o : 0);
    }

    if (const std::string dashes = text("stroke-dasharray"); !dashes.empty()) {
        std::vector<double> pattern;
        // Parts are split on commas only, so "4,2" gives the pattern {4, 2}.
        for (const std::string& part : ns::split(dashes, ",")) pattern.push_back(ns::floatValue(part));
        style->setStrokeDashArray(std::move(pattern));
    }
    return style;
}

WyvoStyleRef Shape::makeStyleFrom(const ns::Dict& source, bool isIcon) {
    return makeStyleFrom(source, isIcon, className, &pathFrame);
}

void Shape::applyStyleToLayer(const WyvoStyle& style) {
    if (style.hasFillColor()) setFillColor(toLayerColor(style.getFillColor()));
    if (style.hasStrokeColor()) setStrokeColor(toLayerColor(style.getStrokeColor()));
    if (style.hasLineWidth()) setLineWidth(style.getLineWidth());
    if (style.hasOpacity()) setOpacity(style.getOpacity());
}

void Shape::createSVGStyleFrom(const ns::Dict& styles) {
    // A style already set, by the constructor or an earlier call, is kept; only a missing one is
    // derived, given the outline and made the initial style.
    if (!SVGstyle) {
        SVGstyle = makeStyleFrom(styles, false);
        if (bezierPath)
            SVGstyle->setPath(*bezierPath);
        else
            ns::log("Wyvo SDK: no CGPath");
        initialStyle = SVGstyle;
    }
    applyStyleToLayer(*SVGstyle);
}

Shape::ClassStyle Shape::makeClassStyle(const ns::Dict& styles, const std::string& className) {
    // A zero frame grown by the sheet's width tells that width.
    cg::Rect probe = cg::Rect::make(0, 0, 0, 0);
    ClassStyle result;
    result.style = makeStyleFrom(styles, false, className, &probe);
    if (probe.size.width != 0) result.lineWidth = static_cast<float>(probe.size.width);
    return result;
}

void Shape::createSVGStyleFrom(const ClassStyle& classStyle) {
    if (!SVGstyle && classStyle.style) {
        // The class's object is adopted, not copied; sharedStyle_ makes resetShapeStyle copy it
        // before any write.
        SVGstyle = classStyle.style;
        sharedStyle_ = true;
        // Grows pathFrame as makeStyleFrom would for an unshared style; the shared style gets no
        // path, since it serves many outlines.
        if (classStyle.lineWidth && !pathFrame.isNull()) {
            const double w = *classStyle.lineWidth;
            const cg::Rect f = pathFrame;
            pathFrame = cg::Rect::make(f.origin.x - w / 2.0, f.origin.y - w / 2.0, f.size.width + w,
                                       f.size.height + w);
        }
        if (!bezierPath) ns::log("Wyvo SDK: no CGPath");
        initialStyle = SVGstyle;
    }
    if (SVGstyle) applyStyleToLayer(*SVGstyle);
}

void Shape::setSVGStyle(WyvoStyleRef style) {
    sharedStyle_ = false;
    SVGstyle = std::move(style);
    if (!bezierPath || bezierPath->isEmpty()) ns::log("Wyvo setSVGStyle path is empty.");
    // An empty path is only logged; a null style stops here and leaves the layer's look as it was.
    if (!SVGstyle) return;
    applyStyleToLayer(*SVGstyle);
    if (bezierPath) SVGstyle->setPath(*bezierPath);
}

void Shape::resetShapeStyle() {
    if (sharedStyle_ && SVGstyle) {
        // Copy on write: the class's other shapes keep the shared style as it is.
        auto own = std::make_shared<WyvoStyle>(*SVGstyle);
        // When the initial style was that same shared object, it follows to the copy, so later
        // writes never reach the class's style.
        if (initialStyle == SVGstyle) initialStyle = own;
        SVGstyle = std::move(own);
        sharedStyle_ = false;
    }
    const WyvoStyle* initial = initialStyle.get();
    const bool hasFill = initial && initial->hasFillColor();
    const bool hasStroke = initial && initial->hasStrokeColor();

    // Missing initial values fall back to a black fill, width 1 and opacity 1, and to a stroke
    // that is clear when a fill exists and black otherwise.
    setFillColor(hasFill ? toLayerColor(initial->getFillColor()) : ca::Color::black());
    // Each value is read back from the layer once set, so the style holds what the layer shows.
    if (SVGstyle) SVGstyle->setFillColor(toUIColor(fillColor()));

    if (hasStroke)
        setStrokeColor(toLayerColor(initial->getStrokeColor()));
    else
        setStrokeColor(hasFill ? ca::Color::clear() : ca::Color::black());
    if (SVGstyle) SVGstyle->setStrokeColor(toUIColor(strokeColor()));

    setLineWidth(initial && initial->hasLineWidth() ? initial->getLineWidth() : 1);
    if (SVGstyle) SVGstyle->setLineWidth(static_cast<float>(lineWidth()));

    setOpacity(initial && initial->hasOpacity() ? initial->getOpacity() : 1);
    if (SVGstyle) SVGstyle->setOpacity(opacity());
}

// Segments ---------------------------------------------------------------------------------------------

const std::vector<Segment>& Shape::getSegments() {
    // Computed without a path on the first request and kept for later calls.
    if (!segments_) segments_.assign(getSegmentsFromShape());
    return *segments_.list();
}

std::vector<cg::Point> Shape::absolutePointsOf(const PointList& points) {
    std::vector<cg::Point> result;
    if (points.empty()) return result;
    const cg::Point first = getPointsFromArray(points[0]);
    result.push_back(first);
    const float x0 = static_cast<float>(first.x), y0 = static_cast<float>(first.y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const cg::Point offset = getPointsFromArray(points[i]);
        // The same float sums as parsePathWithPoints, but without rounding to six decimals.
        result.push_back({x0 + static_cast<float>(offset.x), y0 + static_cast<float>(offset.y)});
    }
    return result;
}

std::vector<Segment> Shape::ringSegments(const std::vector<cg::Point>& points) {
    std::vector<Segment> segments;
    segments.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        segments.push_back({points[i], points[(i + 1) % points.size()]});
    return segments;
}

bool Shape::isWithinBounds(const cg::Rect& rect) const {
    // Segments are not computed here, so a shape whose segments were never stored is never within.
    if (!segments_) return false;
    const std::vector<cg::Point> polygon = WyvoRenderingKitUtils::boundsToPoints(rect);
    // Only segment ends are tested, so a segment crossing the rectangle with both ends outside
    // does not count.
    return segments_.anyOf([&](const Segment& s) {
        return WyvoRenderingKitUtils::pointInPolygon(s.start, polygon) ||
               WyvoRenderingKitUtils::pointInPolygon(s.end, polygon);
    });
}

// Other operations -------------------------------------------------------------------------------------

void Shape::setTransformationMatrix(const cg::AffineTransform& matrix) {
    transformationMatrix = matrix;
    hasTransform = true;
}

void Shape::updateMetaWithData(const ns::Value& data, const std::string& key) {
    if (!data.isArray()) return;
    meta.set(key, data);
}

cg::Path Shape::createArcPathWithPoint(cg::Point center, int radius, int startAngle, int endAngle,
                                       bool clockWise) {
    cg::Path path;
    path.addArc(center, radius, startAngle * std::numbers::pi / 180, endAngle * std::numbers::pi / 180,
                clockWise);
    return path;
}

Shape& Shape::createMultiShapeWithPath(const cg::Path& outer, const std::vector<cg::Path>& holePaths) {
    cg::Path combined = outer;
    // With the even-odd rule below, each hole, and any area covered an even number of times, is
    // left unfilled.
    for (const cg::Path& hole : holePaths) combined.append(hole);
    setPath(combined);
    setFillRule(cg::FillRule::evenOdd);
    setFillColor(fill ? toLayerColor(*fill) : ca::Color::black());
    if (strokeWidth) setLineWidth(*strokeWidth);
    // Unlike createShapeWithPath, this stores no segments, leaves bezierPath and pathFrame as they
    // were, and lets strokeOpacity set the whole layer's opacity.
    if (strokeOpacity) setOpacity(static_cast<float>(*strokeOpacity));
    return *this;
}

std::shared_ptr<Shape> Shape::copy() const {
    std::shared_ptr<Shape> s = makePlain();
    s->pathFrame = pathFrame;
    s->bezierPath = bezierPath;
    s->id = id;
    s->meta = meta;
    s->strokeWidth = strokeWidth;
    s->strokeOpacity = strokeOpacity;
    s->className = className;
    s->fill = fill;
    s->initialStyle = initialStyle;
    s->isInteractive = isInteractive;
    // The same style objects are shared and sharedStyle_ travels with them, so a copy of a
    // class-shared shape also copies its style before writing.
    s->SVGstyle = SVGstyle;
    s->sharedStyle_ = sharedStyle_;
    return s;
}

}  // namespace wyvo
