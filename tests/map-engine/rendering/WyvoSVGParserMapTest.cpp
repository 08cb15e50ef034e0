// Reading floor maps: the fixture map, the reader's rules as tables, failures and hostile documents.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileSupport.hpp"
#include "map-engine/rendering/Circle.hpp"
#include "map-engine/rendering/Ellipse.hpp"
#include "map-engine/rendering/Line.hpp"
#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/Polygon.hpp"
#include "map-engine/rendering/Polyline.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using test::readFile;

using test::fixture;

// Holds what the completion callback of parseMapWithSVG delivered. calls counts how often it ran,
// so a test can require exactly one completion. Each optional stays empty when the callback passed
// none.
struct MapResult {
    int calls = 0;
    cg::Rect frame;
    std::optional<std::vector<ShapeRef>> shapes;
    std::optional<ns::Dict> styles;
    std::optional<ns::Error> error;
};

// Returns the captured values right after parseMapWithSVG, so r only holds what the callback
// delivered before that call returned. The lambda captures r by reference and moves each optional
// into it.
MapResult readMap(WyvoSVGParser& parser, std::string_view svg) {
    MapResult r;
    parser.parseMapWithSVG(svg, [&](cg::Rect frame, std::optional<std::vector<ShapeRef>> shapes,
                                    std::optional<ns::Dict> styles, std::optional<ns::Error> error) {
        ++r.calls;
        r.frame = frame;
        r.shapes = std::move(shapes);
        r.styles = std::move(styles);
        r.error = std::move(error);
    });
    return r;
}

// Wraps a body in an svg root. The default attribute gives a 100 by 100 view box, and passing an
// empty string gives a root with no viewBox at all.
std::string svgWith(const std::string& body, const std::string& svgAttributes = "viewBox=\"0 0 100 100\"") {
    return "<svg " + svgAttributes + ">" + body + "</svg>";
}

// Builds an expected PointList by passing each coordinate through ns::formatF, the form in which
// the tests compare the reader's point lists.
PointList pairs(std::initializer_list<std::pair<double, double>> points) {
    PointList list;
    for (const auto& [x, y] : points) list.push_back({ns::formatF(x), ns::formatF(y)});
    return list;
}

TEST(WyvoSVGParserMap, the_fixture_reads_into_frame_shapes_classes_meta_and_styles) {
    ns::LogCapture log;
    auto parser = std::make_shared<WyvoSVGParser>();
    const MapResult r = readMap(*parser, fixture("floor.svg"));
    ASSERT_EQ(r.calls, 1);
    ASSERT_FALSE(r.error) << r.error->description;
    EXPECT_EQ(r.frame, cg::Rect::make(0, 0, 200, 100));
    ASSERT_TRUE(r.shapes);
    const auto& shapes = *r.shapes;

    std::vector<std::string> names, classes;
    for (const auto& s : shapes) {
        names.push_back(s->name());
        classes.push_back(s->className);
        // Every fixture shape must be interactive and have no id. Its resolved style must still be
        // the one it started with.
        EXPECT_TRUE(s->isInteractive);
        EXPECT_TRUE(s->id.isNull());
        ASSERT_TRUE(s->SVGstyle);
        EXPECT_EQ(s->SVGstyle, s->initialStyle);
    }
    EXPECT_THAT(names, ElementsAre("rect", "polygon", "polygon", "rect", "path", "circle", "ellipse", "line",
                                   "polyline"));
    EXPECT_THAT(classes, ElementsAre("Background", "Units", "Units", "LBox", "Walls", "Columns", "Furniture",
                                     "Doors", "Corridors"));

    // Id attributes come back in meta as arrays of numbers, keyed by the attribute name. A shape
    // without any has an empty meta.
    EXPECT_EQ(shapes[1]->meta,
              (ns::Dict{{"data-unit", ns::Array{12, 13}}, {"waypoint-unit", ns::Array{101}}}));
    EXPECT_EQ(shapes[2]->meta,
              (ns::Dict{{"data-unit", ns::Array{14}}, {"waypoint-unit", ns::Array{102, 103}}}));
    EXPECT_EQ(shapes[3]->meta, (ns::Dict{{"waypoint-lbox", ns::Array{101}}}));
    EXPECT_TRUE(shapes[0]->meta.empty());

    // Polygons: the closing repeat is dropped; a leading space does not move the origin.
    EXPECT_EQ(std::dynamic_pointer_cast<Polygon>(shapes[1])->points,
              pairs({{10, 10}, {50, 0}, {50, 30}, {0, 30}}));
    EXPECT_EQ(std::dynamic_pointer_cast<Polygon>(shapes[2])->points,
              pairs({{70, 10}, {40, 0}, {40, 30}, {0, 30}}));
    // The polygon's outline box is (70,10,40,30). Its class gives a stroke width of 2, so the box
    // grows by 1 on every side to (69,9,42,32).
    EXPECT_EQ(shapes[2]->pathFrame, cg::Rect::make(69, 9, 42, 32));  // grown by half the stroke width
    EXPECT_EQ(std::dynamic_pointer_cast<Line>(shapes[7])->points, pairs({{110, 60}, {30, 0}}));
    EXPECT_EQ(std::dynamic_pointer_cast<Polyline>(shapes[8])->points, pairs({{150, 60}, {40, 0}, {40, 30}}));
    const auto ellipse = std::dynamic_pointer_cast<Ellipse>(shapes[6]);
    EXPECT_EQ(ellipse->width, 40);
    EXPECT_EQ(ellipse->height, 20);
    EXPECT_EQ(std::dynamic_pointer_cast<Circle>(shapes[5])->radius, 10);
    EXPECT_EQ(std::dynamic_pointer_cast<Rectangle>(shapes[3])->width, 40);
    EXPECT_EQ(std::dynamic_pointer_cast<Path>(shapes[4])->getSegments().size(), 2u);

    // The sheet's look reached the layers; the style element's own attribute sits among the classes.
    EXPECT_EQ(shapes[1]->fillColor(), ca::Color::make(1, 0, 0));
    EXPECT_EQ(shapes[1]->strokeColor(), ca::Color::black());
    EXPECT_EQ(shapes[1]->lineWidth(), 2);
    EXPECT_TRUE(shapes[1]->SVGstyle->getClosePath());
    EXPECT_FALSE(shapes[4]->SVGstyle->getClosePath());
    EXPECT_EQ(shapes[3]->fillColor(), ca::Color::clear());
    ASSERT_TRUE(r.styles);
    EXPECT_EQ(r.styles->getString("type"), "text/css");
    EXPECT_EQ(r.styles->getDict("Units").getString("fill"), "#FF0000");
    EXPECT_EQ(r.styles->getDict("Corridors").getString("stroke-width"), "3");
    EXPECT_EQ(*r.styles, parser->styles());

    // The document transform is read (and handed to polygons without changing their outline).
    EXPECT_TRUE(parser->hasTransformationMatrix());
    EXPECT_TRUE(shapes[1]->hasTransformationMatrix());
    EXPECT_EQ(shapes[1]->transformationMatrix, cg::AffineTransform::make(1, 0, 0, 1, 10, 20));
    // The transform is only stored: the outline box still starts at (10,10), not at
    // (10,10)+(10,20).
    EXPECT_EQ(shapes[1]->bezierPath->boundingBox(), cg::Rect::make(10, 10, 50, 30));
    EXPECT_FALSE(shapes[0]->hasTransformationMatrix());

    // Of all the fixture's elements, only the text element is logged as unhandled.
    EXPECT_THAT(log.lines(), ElementsAre("Something else: text"));
}

TEST(WyvoSVGParserMap, view_box_sets_the_size_or_keeps_the_last_one) {
    struct Case {
        std::string viewBox;  // "-" for none
        float width, height;
    };
    const Case cases[] = {
        {"0 0 1000 800", 1000, 800},
        {"10 20 110 220", 100, 200},  // the last two numbers less the first two
        {"0,0,1000,800", 1000, 800},  // commas separate as well
        {" 0, 0  500\t400 ", 500, 400},
        {"0 0 10", 500, 400},  // not four numbers: the previous size stays
        {"0 0 ten 20", 500, 400},
        {"0 0 1e39 5", 500, 400},  // beyond the float range
        {"-", 500, 400},
    };
    // One reader serves all cases, so a view box that fails keeps the size of an earlier case.
    // Here that is 500 by 400, set by the fourth case.
    WyvoSVGParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewBox);
        const MapResult r =
            readMap(parser, svgWith("", c.viewBox == "-" ? "" : "viewBox=\"" + c.viewBox + "\""));
        EXPECT_EQ(parser.width(), c.width);
        EXPECT_EQ(parser.height(), c.height);
        // The frame always starts at the origin. For "10 20 110 220" the width is 110-10=100 and
        // the height 220-20=200, and the offset itself is dropped.
        EXPECT_EQ(r.frame, cg::Rect::make(0, 0, c.width, c.height));
    }
}

TEST(WyvoSVGParserMap, the_document_transform_needs_six_numbers) {
    struct Case {
        std::string uses;
        bool has;
        cg::AffineTransform transform;
    };
    const auto identity = cg::AffineTransform::identity();
    const Case cases[] = {
        {"<use transform=\"matrix(1 0 0 1 10 20)\"/>", true, cg::AffineTransform::make(1, 0, 0, 1, 10, 20)},
        {"<use transform=\"MATRIX(2 0 0 2 0 0)\"/>", true, cg::AffineTransform::make(2, 0, 0, 2, 0, 0)},
        {"<use transform=\"matrix(1  0 0 1 10 20)\"/>", true, cg::AffineTransform::make(1, 0, 0, 1, 10, 20)},
        {"<use transform=\"matrix(1 0 0 1 1 2)\"/><use transform=\"matrix(3 0 0 3 4 5)\"/>", true,
         cg::AffineTransform::make(3, 0, 0, 3, 4, 5)},  // the later use wins
        {"<use transform=\"matrix(1,0,0,1,10,20)\"/>", false, identity},
        {"<use transform=\"translate(10 20)\"/>", false, identity},
        {"<use x=\"3\"/>", false, identity},
        {"", false, identity},
    };
    // The reader is shared, so the comma case that follows a match shows that a document without a
    // usable matrix clears the flag left by the document before it. Unlike in viewBox, commas do
    // not separate matrix numbers, and other transform functions do not count.
    WyvoSVGParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uses);
        const MapResult r = readMap(parser, svgWith(c.uses + "<polygon points=\"0,0 1,0 1,1\"/>"));
        ASSERT_TRUE(r.shapes);
        EXPECT_EQ(parser.hasTransformationMatrix(), c.has);
        // The polygon carries the same flag and matrix as the document.
        EXPECT_EQ((*r.shapes)[0]->hasTransformationMatrix(), c.has);
        if (c.has) {
            EXPECT_EQ((*r.shapes)[0]->transformationMatrix, c.transform);
        }
    }
    // Fewer than six numbers give the identity and set no flag.
    EXPECT_EQ(parser.getTransfromWithString("matrix(1 2 3)"), identity);
    EXPECT_FALSE(parser.hasTransformationMatrix());
}

TEST(WyvoSVGParserMap, point_lists_and_id_lists) {
    struct Case {
        std::string text;
        bool polygon;
        PointList expected;
    };
    const Case cases[] = {
        {"10,10 20,10 20,20 10,10", true, pairs({{10, 10}, {10, 0}, {10, 10}})},
        {"10,10 20,10 20,20 10,10", false, pairs({{10, 10}, {10, 0}, {10, 10}, {0, 0}})},
        {"10,10 10,10 20,20 10,10", true, pairs({{10, 10}, {0, 0}, {10, 10}})},  // only the final repeat goes
        {"  10,10  20,10 ", false, pairs({{10, 10}, {10, 0}})},
        {"oops 5 10,10 20,15", false, pairs({{10, 10}, {10, 5}})},  // parts without two numbers
        {"5,5,9 6,6", false, pairs({{5, 5}, {1, 1}})},              // the first two count
        {"0.1,0.2 0.3,0.4", false, pairs({{0.1f, 0.2f}, {0.3f - 0.1f, 0.4f - 0.2f}})},
        {"10 10 20 10", false, {}},
        {"", false, {}},
    };
    // Points after the first are offsets from the first point, not from the previous one. For
    // example, "10,10 20,10 20,20" gives (10,10), then (20-10,10-10)=(10,0), then
    // (20-10,20-10)=(10,10). For a polygon, only a final point equal to the first is dropped, not
    // an inner repeat.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + (c.polygon ? " (polygon)" : ""));
        ns::LogCapture log;
        EXPECT_EQ(WyvoSVGParser::formatSVGPoints(c.text, c.polygon), c.expected);
        // Only empty text logs "Invalid points array". Unreadable parts are skipped silently, and
        // numbers separated only by spaces give an empty list without a log line.
        EXPECT_EQ(log.contains("Invalid points array"), c.text.empty());
    }

    struct Ids {
        std::string text;
        ns::Array expected;
    };
    const Ids ids[] = {
        {"12,13", {12, 13}}, {" 1 , 2 ", {1, 2}}, {"12.7", {12}}, {"a,3", {0, 3}}, {"-4,,+5", {-4, 0, 5}}};
    // Ids are truncated to integers, so 12.7 gives 12. An unreadable or empty part reads as 0 and
    // keeps its place, as in "-4,,+5".
    for (const auto& c : ids) EXPECT_EQ(WyvoSVGParser::stringToArrayOfNumbers(c.text), c.expected) << c.text;

    // Empty id attributes are left out of the meta dictionary.
    WyvoSVGParser parser;
    // The circle has no geometry attributes but is still read as a shape, so its meta can be
    // checked.
    const MapResult r = readMap(parser, svgWith("<circle class=\"Units\" data-unit=\"\" data-lbox=\"7\"/>"));
    EXPECT_EQ((*r.shapes)[0]->meta, (ns::Dict{{"data-lbox", ns::Array{7}}}));
}

TEST(WyvoSVGParserMap, elements_classes_and_style_text) {
    struct Case {
        std::string name, body;
        std::vector<std::string> classes;  // of the shapes read
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"a class of two words is one class", "<rect class=\"Units Big\"/>", {"Units Big"}, {}},
        {"no class", "<rect/>", {""}, {}},
        {"unhandled elements",
         "<defs/><image/><text>x</text><g><rect class=\"A\"/></g>",
         {"A"},
         {"Something else: defs", "Something else: image", "Something else: text"}},
        {"prefixed names are other elements", "<svg:rect class=\"A\"/>", {}, {"Something else: svg:rect"}},
    };
    // Each case gets a fresh reader and log. A g element is not logged, and its children are read.
    // Every other unhandled element is logged once as "Something else: " followed by its name. A
    // prefixed name is never taken for a shape.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::LogCapture log;
        WyvoSVGParser parser;
        const MapResult r = readMap(parser, svgWith(c.body));
        std::vector<std::string> classes;
        for (const auto& s : *r.shapes) classes.push_back(s->className);
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(log.lines(), c.log);
    }

    // Style text indented with tabs and line breaks, or inside CDATA, reads like one line.
    const std::string oneLine = ".A{fill:#FF0000;}.B{stroke:#00FF00;}";
    const std::string variants[] = {
        "<style>" + oneLine + "</style>",
        "<style>\n\t.A{\n\t\tfill:#FF0000;\n\t}\n\t.B{stroke:#00FF00;}\n</style>",
        "<style><![CDATA[\n\t.A{fill:#FF0000;}\n\t.B{stroke:#00FF00;}\n]]></style>",
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v);
        WyvoSVGParser parser;
        const MapResult r = readMap(parser, svgWith(v + "<rect class=\"A\" width=\"1\" height=\"1\"/>"));
        // Both the styles dictionary and the resulting red fill show that the three spellings read
        // alike.
        EXPECT_EQ(r.styles, WyvoSVGParser::stringToDictionary(oneLine));
        EXPECT_EQ((*r.shapes)[0]->fillColor(), ca::Color::make(1, 0, 0));
    }

    // Text inside a shape element that reads as style text becomes a record of its own, but no shape.
    WyvoSVGParser parser;
    // The text inside rect yields a style record but no extra shape, so the count stays at the two
    // elements.
    const MapResult r = readMap(parser, svgWith("<rect class=\"A\">.X{fill:#FFF;}</rect><circle/>"));
    EXPECT_EQ(r.shapes->size(), 2u);
}

TEST(WyvoSVGParserMap, each_shape_reads_its_own_attributes_whatever_stands_around_them) {
    // Empty values, attributes no shape uses, a record of style text and the document's last attribute:
    // no value runs into its neighbour's, and a second document read by the same reader starts afresh.
    const std::string body =
        "<rect class=\"\" id=\"r\" x=\"1\" y=\"\" width=\"3\" fill=\"red\" height=\"4\"/>"
        "<polygon class=\"A\">.X{fill:#FFF;}</polygon>"
        "<circle data-unit=\"5, 6\" cx=\"7\" stroke=\"x\" cy=\"8\" r=\"2\" class=\"B\"/>"
        "<line class=\"C\" x1=\"1\" y1=\"2\" x2=\"\" y2=\"4\" waypoint-lbox=\"9\"/>";
    WyvoSVGParser parser;
    // The same reader reads the document twice. Round 1 must match round 0, so nothing from the
    // first read carries over.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const MapResult r = readMap(parser, svgWith(body));
        ASSERT_EQ(r.shapes->size(), 4u);
        const auto& shapes = *r.shapes;
        EXPECT_EQ(shapes[0]->className, "");
        // y="" reads as 0, so the box is (1,0,3,4). The fill attribute between width and height
        // does not disturb either.
        EXPECT_EQ(shapes[0]->bezierPath->boundingBox(), cg::Rect::make(1, 0, 3, 4));
        EXPECT_EQ(shapes[1]->className, "A");
        EXPECT_TRUE(std::dynamic_pointer_cast<Polygon>(shapes[1])->points.empty());
        const auto circle = std::dynamic_pointer_cast<Circle>(shapes[2]);
        EXPECT_EQ(circle->className, "B");
        EXPECT_EQ((std::vector<double>{circle->x, circle->y, circle->radius}),
                  (std::vector<double>{7, 8, 2}));
        // "5, 6" with a blank after the comma still gives [5,6].
        EXPECT_EQ(circle->meta, (ns::Dict{{"data-unit", ns::Array{5, 6}}}));
        EXPECT_EQ(shapes[3]->className, "C");
        EXPECT_EQ(shapes[3]->meta, (ns::Dict{{"waypoint-lbox", ns::Array{9}}}));
        // x2="" reads as 0, so the first segment runs from (1,2) to (0,4).
        EXPECT_EQ(shapes[3]->getSegments().at(0), (Segment{{1, 2}, {0, 4}}));
    }
}

TEST(WyvoSVGParserMap, rectangles_keep_their_matrix_on_the_layer_and_missing_numbers_read_as_zero) {
    WyvoSVGParser parser;
    const MapResult r = readMap(
        parser,
        svgWith("<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" transform=\" matrix(1  0 0 1 10\n20)\"/>"
                "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" transform=\"rotate(45)\"/>"
                "<circle class=\"C\"/><ellipse rx=\"x\"/>"));
    const auto& shapes = *r.shapes;
    // The rect keeps its matrix as the layer transform. The segments are moved, with start
    // (1,2)+(10,20)=(11,22), while the outline box stays (1,2,3,4). The extra spaces and the line
    // break do not stop the matrix being read.
    EXPECT_EQ(shapes[0]->affineTransform(), cg::AffineTransform::make(1, 0, 0, 1, 10, 20));
    EXPECT_EQ(shapes[0]->transformShapeStr,
              " matrix(1  0 0 1 10 20)");  // attribute values turn line breaks into spaces
    EXPECT_EQ(shapes[0]->getSegments()[0].start, (cg::Point{11, 22}));
    EXPECT_EQ(shapes[0]->bezierPath->boundingBox(), cg::Rect::make(1, 2, 3, 4));
    // A non-matrix transform leaves the layer transform at the identity.
    EXPECT_TRUE(shapes[1]->affineTransform().isIdentity());
    const auto circle = std::dynamic_pointer_cast<Circle>(shapes[2]);
    // Missing or unreadable numbers read as 0.
    EXPECT_EQ(circle->x, 0);
    EXPECT_EQ(circle->radius, 0);
    EXPECT_EQ(std::dynamic_pointer_cast<Ellipse>(shapes[3])->width, 0);
}

TEST(WyvoSVGParserMap, custom_map_styles_are_merged_before_shapes_are_built) {
    WyvoSVGParser parser;
    parser.setCustomStyles(
        ns::Dict{{"mapStyle", ns::Array{ns::Dict{{"layerName", "units"}, {"fill", "#0000FF"}}}}});
    const MapResult r =
        readMap(parser, svgWith("<style>.Units{fill:#FF0000;}</style><rect class=\"Units\"/>"));
    // The custom layerName "units" matches class "Units" regardless of case. Its fill replaces the
    // sheet's red before the shape is built, so the shape is blue.
    EXPECT_EQ(r.styles->getDict("Units").getString("fill"), "#0000FF");
    EXPECT_EQ((*r.shapes)[0]->fillColor(), ca::Color::make(0, 0, 1));
}

// Shapes of one class share their resolved style; restyling one shape (a new style, a reset) leaves its
// siblings' look and styles as they were, and a reset gives every sibling the same look.
TEST(WyvoSVGParserMap, restyling_a_shape_does_not_restyle_its_class_siblings) {
    WyvoSVGParser parser;
    const MapResult r = readMap(
        parser, svgWith(R"(<style>.Units{fill:#FF0000;stroke-width:4;}.Walls{fill:#00FF00;}</style>)"
                        R"(<rect class="Units" width="10" height="10"/>)"
                        R"(<rect class="Units" x="20" width="10" height="10"/>)"
                        R"(<polygon class="Units" points="0,0 5,0 5,5"/><path class="Units" d="M0,0 L5,5"/>)"
                        R"(<rect class="Walls" width="1" height="1"/>)"));
    ASSERT_TRUE(r.shapes);
    ASSERT_EQ(r.shapes->size(), 5u);
    const ShapeRef a = (*r.shapes)[0], b = (*r.shapes)[1], polygon = (*r.shapes)[2], path = (*r.shapes)[3];
    EXPECT_EQ(a->SVGstyle, b->SVGstyle);  // one style for the class (and outline kind)
    EXPECT_EQ(a->SVGstyle, polygon->SVGstyle);
    EXPECT_TRUE(a->SVGstyle->getClosePath());
    // The path has an open outline, so it gets a style of its own, with closePath false.
    EXPECT_FALSE(path->SVGstyle->getClosePath());
    EXPECT_NE(a->SVGstyle, (*r.shapes)[4]->SVGstyle);
    // The second rect's box (20,0,10,10) grows by half of the sheet's width 4 on every side,
    // giving (18,-2,14,14).
    EXPECT_EQ(b->pathFrame, cg::Rect::make(18, -2, 14, 14));  // each frame grown by the sheet's width

    auto highlight = std::make_shared<WyvoStyle>();
    highlight->setFillColor(ui::Color::fromRGBA(0, 0, 1));
    // setSVGStyle swaps only a's pointer. b keeps the shared class style and its red fill.
    a->setSVGStyle(highlight);
    EXPECT_EQ(a->fillColor(), ca::Color::make(0, 0, 1));
    EXPECT_EQ(b->fillColor(), ca::Color::make(1, 0, 0));
    EXPECT_EQ(b->SVGstyle->getFillColor(), ui::Color::fromRGBA(1, 0, 0));

    // A reset writes the restored look into the shape's current style: only into its own.
    polygon->resetShapeStyle();
    a->resetShapeStyle();
    for (const ShapeRef& s : {a, b, polygon}) {
        EXPECT_EQ(s->fillColor(), ca::Color::make(1, 0, 0));
        EXPECT_EQ(s->lineWidth(), 4);
    }
    EXPECT_EQ(highlight->getFillColor(), ui::Color::fromRGBA(1, 0, 0));  // a's own style took the values
    // After the reset the polygon holds its initialStyle, an object distinct from b's style. That
    // is why the write below cannot reach b.
    EXPECT_EQ(polygon->SVGstyle, polygon->initialStyle);
    EXPECT_NE(polygon->SVGstyle, b->SVGstyle);
    // Writing into the reset shape's style reaches no sibling.
    polygon->SVGstyle->setFillColor(ui::Color::fromRGBA(0, 1, 0));
    EXPECT_EQ(b->SVGstyle->getFillColor(), ui::Color::fromRGBA(1, 0, 0));
    EXPECT_EQ(b->initialStyle->getFillColor(), ui::Color::fromRGBA(1, 0, 0));
}

TEST(WyvoSVGParserMap, a_document_that_cannot_be_read_completes_with_an_error) {
    struct Case {
        std::string name, svg, message;
    };
    // Every entity refers ten times to the one before it.
    std::string laughs = "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\">";
    // Builds entities b to j, each made of ten references to the one before. a has 10 characters,
    // so j would expand to 10^10 characters.
    for (char c = 'b'; c <= 'j'; ++c) {
        std::string refs;
        for (int k = 0; k < 10; ++k) refs += std::string("&") + static_cast<char>(c - 1) + ";";
        laughs += std::string("<!ENTITY ") + c + " \"" + refs + "\">";
    }
    laughs += "]><svg viewBox=\"0 0 9 9\"><style>&j;</style></svg>";
    const Case cases[] = {
        {"malformed", "<svg viewBox=\"0 0 9 9\"><rect></svg>", "line 1, column 32: mismatched tag"},
        {"empty", "", "line 1, column 1: no element found"},
        {"not XML", "M0,0 L10,10", "syntax error"},
        {"external entity",
         "<!DOCTYPE svg [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]><svg viewBox=\"0 0 9 "
         "9\"><style>&xxe;</style></svg>",
         "external entity \"file:///etc/passwd\" is not loaded"},
        {"billion laughs", laughs, "amplification"},
    };
    auto parser = std::make_shared<WyvoSVGParser>();
    // A first read of a 30 by 40 document gives the reader a size that the failed reads must not
    // replace.
    readMap(*parser, svgWith("<rect/>", "viewBox=\"0 0 30 40\""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ns::LogCapture log;
        // Each failed read completes once, with a zero frame, no shapes, no styles and an
        // XML-domain error. The same error is kept as parserError, and exactly one line is logged.
        const MapResult r = readMap(*parser, c.svg);
        EXPECT_EQ(r.calls, 1);
        EXPECT_EQ(r.frame, cg::Rect::zero());
        EXPECT_FALSE(r.shapes);
        EXPECT_FALSE(r.styles);
        ASSERT_TRUE(r.error);
        EXPECT_THAT(r.error->description, HasSubstr(c.message));
        EXPECT_EQ(r.error->domain, ns::kXmlErrorDomain);
        EXPECT_EQ(parser->parserError(), r.error);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], "Wyvo SDK: cannot read the SVG map: " + r.error->description);
        // Reading the same text as an icon gives no icon.
        EXPECT_EQ(parser->parseIconWithSVG(c.svg, "amenity"), nullptr);
    }
    // The reader works on afterwards.
    const MapResult r = readMap(*parser, svgWith("<rect/>", ""));
    EXPECT_FALSE(r.error);
    EXPECT_FALSE(parser->parserError());
    EXPECT_EQ(r.frame, cg::Rect::make(0, 0, 30, 40));
    EXPECT_EQ(r.shapes->size(), 1u);
}

}  // namespace
}  // namespace wyvo
