#pragma once
// The SVG reader: floor maps read into shapes with their class styles and size, icons read into icon
// templates; and its style-sheet side: the small CSS sheet inside a map or icon SVG, the custom sheet the
// map controller merges into it, and the styles an icon's shapes receive.
//
// Class styles are a dictionary from class name to property dictionary (property name → value; texts
// from the sheet, texts or numbers from a custom sheet). The dictionary may also hold entries that are
// not property dictionaries (the attributes of the `style` element, such as "type"); those count as no
// rule everywhere.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/foundation/XmlReader.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoIconView;

// Reads floor-map and icon SVGs (below), and holds the style-sheet rules they use.
class WyvoSVGParser : public std::enable_shared_from_this<WyvoSVGParser>, private ns::XmlViewDelegate {
  public:
    // Style text (newlines and tabs already removed) → class styles; nothing when the text holds nothing
    // but spaces. Rules are told apart where "}." stands; a rule "name{prop:value;...}" stores its
    // properties under the name. A declaration that does not split into exactly two parts at ":" is
    // skipped with the line "Data issue stringToDictionary: ..." in the log.
    static std::optional<ns::Dict> stringToDictionary(std::string_view text);

    // The custom style sheet ("mapStyle", "amenityStyle", "pathTypeStyle": arrays of entries holding a
    // "layerName" and properties) used by the following parses.
    void setCustomStyles(std::optional<ns::Dict> customStyles) { customStyles_ = std::move(customStyles); }
    const std::optional<ns::Dict>& customStyles() const { return customStyles_; }

    // Every "mapStyle" entry sets its properties in every class whose name equals its "layerName",
    // ignoring letter case.
    static void mergeCustomMapStyles(ns::Dict& styles, const ns::Dict& customStyles);
    // The "amenityStyle" entries (type "amenity") or else the "pathTypeStyle" entries: an entry sets its
    // properties in the first class named like its "layerName" (letter case ignored), or creates the class
    // (the layer name with each word capitalized); an entry without "layerName" may set the icon's default
    // "width" or "height" (read by its first key only).
    static void mergeCustomIconStyles(ns::Dict& styles, WyvoIconStyle& defaultStyles,
                                      const ns::Dict& customStyles, std::string_view type);

    // The style an icon shape receives and the element class it is built with ("SVGIcon" or
    // "SVGIconCustom").
    struct IconElementStyle {
        WyvoStyleRef style;
        std::string elementClassName;
    };
    // For one element of an icon, in document order: completes the icon's three layer styles in
    // `defaultStyles` (a layer style with a fill or stroke colour stays; otherwise it is made from the class
    // "Foreground"/"foreground" and so on), refreshes `allStyles` (the class styles with lower-cased names),
    // and picks the element's style: the layer style itself for the classes foreground, middleground and
    // background (any case), the style of its own class otherwise (black fill when the class has no rule),
    // and a black fill with a clear stroke of width 1 without a class.
    static IconElementStyle deriveIconElementStyle(const std::string& elementClass, const ns::Dict& styles,
                                                   WyvoIconStyle& defaultStyles, ns::Dict& allStyles);

    // Size of the last parsed document (from its viewBox).
    float width() const { return width_; }
    float height() const { return height_; }
    void setWidth(float width) { width_ = width; }
    void setHeight(float height) { height_ = height; }

    // The icon's default style: when none is held, a new one whose width and height are the reader's.
    WyvoIconStyleRef defaultStyles();
    void setDefaultStyles(WyvoIconStyleRef styles) { defaultStyles_ = std::move(styles); }

    // Reading map and icon SVGs.
    //
    // The reader is an event-driven delegate of the XML reader: it collects the style sheet, the
    // attributes of `svg`, `use`, `symbol` and `g` elements and one record per shape element while the
    // document streams by, and builds the shapes once the document has been read. A reader is reusable
    // (each parse starts afresh, keeping the size when the new document has no usable viewBox, the custom
    // sheet and the icon working fields) but runs one parse at a time, on the caller's thread.

    using MapCompletionHandler =
        std::function<void(cg::Rect frame, std::optional<std::vector<ShapeRef>> shapes,
                           std::optional<ns::Dict> styles, std::optional<ns::Error> error)>;

    // Reads a floor map and calls the completion once before returning: with the frame (0, 0, width,
    // height), the shapes in document order and the class styles (with the custom "mapStyle" entries
    // merged in); or, for text that is not well-formed XML, with a zero frame, no shapes, no styles and
    // the reader's error (its message with line and column), which is also logged.
    void parseMapWithSVG(std::string_view svg, const MapCompletionHandler& completionHandler);

    // Reads an amenity ("amenity") or path-type icon into a new icon template whose parent is this reader
    // (when the reader is held by a shared_ptr), or null when the text is not well-formed XML.
    std::shared_ptr<WyvoIconView> parseIconWithSVG(std::string_view svg, std::string_view type);

    const std::vector<ShapeRef>& arrayOfShapes() const { return arrayOfShapes_; }  // the last icon's shapes
    const ns::Dict& styles() const { return styles_; }                             // the last class styles
    // Why the last parse failed; empty after a parse that succeeded.
    const std::optional<ns::Error>& parserError() const { return parserError_; }

    std::weak_ptr<void> delegate;  // kept for the owner; the reader never calls it

    // The document transform read from "matrix(a b c d tx ty)": the numbers are collected afresh; fewer
    // than six give the identity.
    cg::AffineTransform getTransfromWithString(std::string_view text);
    // Exactly six numbers were read from the document transform.
    bool hasTransformationMatrix() const { return transformationArray_.size() == 6; }

    // An id list "12, 13" → [12, 13]: spaces removed, split at ",", each part read as an integer (a part
    // without digits gives 0).
    static ns::Array stringToArrayOfNumbers(std::string_view text);
    // A points text "x0,y0 x1,y1 …" → the first point as written, every later point as its offset from
    // the first, each number with six decimals. Parts without two numbers are skipped; the first part
    // with two numbers is the origin. For polygons a final repeat of the first point is dropped. An empty
    // text logs "Invalid points array" and gives an empty list.
    static PointList formatSVGPoints(std::string_view text, bool isPolygon);

  private:
    // XML events.
    void didStartElement(std::string_view name, ns::XmlAttributeViews attributes) override;
    void foundCharacters(std::string_view characters) override;
    void didEndElement(std::string_view name) override;

    // The shape elements and the attributes the shapes are built from; other attributes are not kept.
    enum class ElementKind : std::uint8_t { none, path, polygon, circle, ellipse, polyline, rect, line };
    enum class Attribute : std::uint8_t {
        klass,
        d,
        points,
        x,
        y,
        width,
        height,
        transform,
        cx,
        cy,
        r,
        rx,
        ry,
        x1,
        y1,
        x2,
        y2,
        dataUnit,
        waypointUnit,
        dataLbox,
        waypointLbox
    };
    // One shape element as read (none: a record of style text, which builds no shape). Its attributes are
    // recordAttributes_[first, first + count); their values stand one after another in recordText_, each
    // ending where the next one starts.
    struct ElementRecord {
        std::size_t first = 0;
        ElementKind kind = ElementKind::none;
        std::uint8_t count = 0;
    };
    struct RecordAttribute {
        std::size_t offset;
        Attribute name;
    };
    // The attribute's value, or an empty text when the element has none.
    std::string_view get(const ElementRecord& record, Attribute name) const;
    double number(const ElementRecord& record, Attribute name) const;
    ns::Dict mapMeta(const ElementRecord& record) const;
    std::string linePoints(const ElementRecord& record) const;
    void addRecord(ElementKind kind, ns::XmlAttributeViews attributes);
    static ElementKind shapeKindOf(std::string_view name);
    static std::optional<Attribute> attributeNamed(std::string_view text);

    void cleanUp();
    bool parse(std::string_view svg);
    void finishDocument();
    std::vector<ShapeRef> gatherShapeDataInContext(const std::vector<ElementRecord>& elements) const;
    ShapeRef gatherPath(const ElementRecord& record) const;
    ShapeRef gatherPolygon(const ElementRecord& record) const;
    ShapeRef gatherCircle(const ElementRecord& record) const;
    ShapeRef gatherEllipse(const ElementRecord& record) const;
    ShapeRef gatherPolyline(const ElementRecord& record) const;
    ShapeRef gatherRect(const ElementRecord& record) const;
    ShapeRef gatherLine(const ElementRecord& record) const;
    // The class's shared style for this parse, made on first use; `closed` for the kinds whose style is
    // marked closed (polygons, rectangles, polylines).
    const Shape::ClassStyle& classStyle(const std::string& className, bool closed) const;
    void convertToIcon();
    ShapeRef gatherIconShape(const ElementRecord& record) const;

    struct ClassStyles {
        std::optional<Shape::ClassStyle> open, closed;
    };
    mutable std::unordered_map<std::string, ClassStyles> classStyles_;
    std::vector<ShapeRef> shapeArrayLoading_;
    bool parseIcon_ = false;
    WyvoStyleRef setThisStyle_;
    std::string elementClassNameString_;
    ns::Dict allStyles_;
    ns::Dict svgs_;
    std::vector<ElementRecord> elements_;
    std::vector<RecordAttribute> recordAttributes_;
    std::string recordText_;
    ns::Dict uses_;
    std::vector<double> transformationArray_;
    ns::Dict styles_;
    ns::Dict symbols_;
    ns::Dict gs_;
    cg::AffineTransform transformationMatrix_;
    std::optional<std::string> currentElementValue_;
    std::vector<ShapeRef> arrayOfShapes_;
    std::optional<ns::Error> parserError_;

    std::optional<ns::Dict> customStyles_;
    WyvoIconStyleRef defaultStyles_;
    float width_ = 0;
    float height_ = 0;
};

}  // namespace wyvo
