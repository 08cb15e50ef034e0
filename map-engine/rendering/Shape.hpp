#pragma once
// A drawable element of a floor map or an icon: a shape layer with its outline, its current and initial
// style, its SVG class (also the name of the map layer that holds it), the ids of the venue objects it
// stands for, and the straight segments that geometry tests use. The seven kinds (Circle, Ellipse, Line,
// Polygon, Polyline, Rectangle, Path) build the outline from their own fields; the creator calls
// createShape() after construction.
#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "map-engine/rendering/ShapeFieldBox.hpp"
#include "map-engine/rendering/ShapeIdBox.hpp"
#include "map-engine/rendering/ShapeSegments.hpp"
#include "map-engine/rendering/SharedTextBox.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Path.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/ui/Color.hpp"

namespace wyvo {

class MapLayer;

// Points as the SVG reader hands them over: pairs [x, y]; the first pair is absolute, every later pair is
// an offset from the first point. A pair holds the single-precision numbers that its decimal texts read as
// (the reader writes them with six decimals; see Shape::sixDecimals), so it can be made from the texts or
// from numbers already rounded so.
struct PointPair {
    float x = 0;
    float y = 0;
    PointPair() = default;
    PointPair(float x, float y) : x(x), y(y) {}
    PointPair(std::string_view xText, std::string_view yText);
    bool operator==(const PointPair&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const PointPair& p) {
        return out << "[" << p.x << ", " << p.y << "]";
    }
};
using PointList = std::vector<PointPair>;

class Shape : public ca::ShapeLayer {
  public:
    Shape() = default;
    // `style` (may be null) becomes the current style, and the initial style when given.
    Shape(ns::Value id, std::string name, std::string elementClass, ns::Dict meta, WyvoStyleRef style,
          bool isInteractive);

    // Builds the outline, sets pathFrame, the layer path, fill and line width, and the segments.
    // A plain Shape has no outline and does nothing.
    virtual Shape& createShape();
    // True for the seven kinds (and kinds made from them), which build their outline in createShape().
    virtual bool buildsOwnOutline() const { return false; }
    // Makes `path` the layer path, sets the fill colour (`fill`, else black) and the line width
    // (`strokeWidth` when set), and stores the segments.
    Shape& createShapeWithPath(const cg::Path& path);
    void setBezPath(const cg::Path& path) { bezierPath = path; }
    // Move to the first pair, then a line to the first point plus every later pair (each sum formed in
    // single precision and rounded to six decimals). An empty list gives an empty path.
    static cg::Path parsePathWithPoints(const PointList& points);
    static cg::Point getPointsFromArray(const PointPair& pair);
    // What a number reads back as after being written with six decimals ("%f") and read as a float
    // (ns::floatValue(ns::formatF(value))), worked out without the text where that is exact.
    static float sixDecimals(double value);

    // Styling. `styles` maps class names to property dictionaries (the style sheet's class styles).
    // Derives the style when the shape has none yet (it becomes the initial style too), then applies it.
    void createSVGStyleFrom(const ns::Dict& styles);

    // One resolved style that every shape of a class shares (the map reader makes one per class and
    // outline kind): `lineWidth` is the width read from the sheet, which grows each shape's pathFrame.
    // A shared style carries no outline. A shape writes to its style only after taking a copy of its own
    // (resetShapeStyle), so restyling one shape never restyles its class siblings.
    struct ClassStyle {
        WyvoStyleRef style;
        std::optional<float> lineWidth;
    };
    static ClassStyle makeClassStyle(const ns::Dict& styles, const std::string& className);
    // createSVGStyleFrom with a style resolved once for the shape's class.
    void createSVGStyleFrom(const ClassStyle& classStyle);
    // The current style is one shared with other shapes.
    bool hasSharedStyle() const { return sharedStyle_; }
    // A new style from the properties of this shape's class in `source` (map shapes), or from `source`
    // itself (isIcon). A line width read from the sheet grows pathFrame by half the width on every side.
    WyvoStyleRef makeStyleFrom(const ns::Dict& source, bool isIcon);
    // The same for a caller without a shape (the icon reader): `className` is the class looked up for
    // "strokeWidth", and `frameToGrow` (may be null) is grown as above.
    static WyvoStyleRef makeStyleFrom(const ns::Dict& source, bool isIcon, const std::string& className,
                                      cg::Rect* frameToGrow);
    void setSVGStyle(WyvoStyleRef style);
    // Restores the look of the initial style and writes the restored values into the current style (a
    // shared class style is first copied for this shape alone).
    void resetShapeStyle();
    void removeSVGStyle() {
        SVGstyle.reset();
        sharedStyle_ = false;
    }

    // Segments: computed with getSegmentsFromShape() and kept on first use (createShape keeps them). They
    // are held compactly (SegmentStore); the list is made on first request and stays until replaced.
    const std::vector<Segment>& getSegments();
    virtual std::vector<Segment> getSegmentsFromShape() const { return {}; }
    const std::optional<std::vector<Segment>>& segments() const { return segments_.list(); }
    void setSegments(std::optional<std::vector<Segment>> segments) { segments_.assign(segments); }
    // True as soon as an end of a stored segment lies inside the rectangle (a shape without segments
    // never is).
    bool isWithinBounds(const cg::Rect& rect) const;

    void setTransformationMatrix(const cg::AffineTransform& matrix);
    bool hasTransformationMatrix() const { return hasTransform; }
    void setTransformShapeStr(std::string text) { transformShapeStr = std::move(text); }

    // Sets meta[key] = data when data is an array; anything else changes nothing.
    void updateMetaWithData(const ns::Value& data, const std::string& key);
    void setMetaWithDictionary(std::optional<ns::Dict> dictionary) { meta = dictionary.value_or(ns::Dict{}); }

    // A circular arc around `center`, angles in degrees; clockwise is clockwise on screen (y down).
    static cg::Path createArcPathWithPoint(cg::Point center, int radius, int startAngle, int endAngle,
                                           bool clockWise);
    // The outer path with the holes appended, filled by the even-odd rule.
    Shape& createMultiShapeWithPath(const cg::Path& outer, const std::vector<cg::Path>& holePaths);

    // A new shape of the same kind with pathFrame, bezierPath, id, meta, strokeWidth, strokeOpacity,
    // className, fill, initialStyle, isInteractive and SVGstyle (the same style objects). Nothing else is
    // copied: not the layer's path and colours, the segments, parentLayer, the matrix, transformShapeStr,
    // the layer name or the kind's own fields.
    std::shared_ptr<Shape> copy() const;

    // Fields. Those that shapes read from a map leave unset (strokeWidth, strokeOpacity, fill,
    // transformShapeStr, transformationMatrix) are boxes: a pointer until set, used like the plain field.
    bool isInteractive = false;
    bool hasTransform = false;

  protected:
    bool sharedStyle_ = false;  // (kept beside the two flags above, where it takes no room of its own)

  public:
    ValueIdBox id;  // null: no id (shapes read from a map have none); a box, used like an ns::Value
    ns::Dict meta;
    OptionalBox<double> strokeWidth;
    OptionalBox<double> strokeOpacity;
    SharedTextBox className;  // shared with the shapes of the class read before it; used like a std::string
    OptionalBox<ui::Color> fill;
    WyvoStyleRef initialStyle;
    std::weak_ptr<MapLayer> parentLayer;
    TextBox transformShapeStr;
    WyvoStyleRef SVGstyle;
    std::optional<cg::Path> bezierPath;
    cg::Rect pathFrame;
    ValueBox<cg::AffineTransform> transformationMatrix;

  protected:
    // A plain new shape of the same kind (for copy()).
    virtual std::shared_ptr<Shape> makePlain() const { return std::make_shared<Shape>(); }
    // Builds outline and frame from a finished outline (the kinds other than Path).
    Shape& finishOutline(cg::Path outline);
    // Makes the finished outline bezierPath without keeping spare room.
    void keepOutline(cg::Path&& outline);
    // The style's set values go to the layer.
    void applyStyleToLayer(const WyvoStyle& style);
    // The first pair as it is, then the first point plus every later pair (single precision).
    static std::vector<cg::Point> absolutePointsOf(const PointList& points);
    // Every point to the next and the last back to the first.
    static std::vector<Segment> ringSegments(const std::vector<cg::Point>& points);

    SegmentStore segments_;
};

using ShapeRef = std::shared_ptr<Shape>;

}  // namespace wyvo
