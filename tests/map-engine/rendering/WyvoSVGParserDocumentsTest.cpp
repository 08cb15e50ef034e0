// Reading awkward documents: every shape field, style, size and error the reader gives for a table of
// documents (entities, namespaces, CDATA, attributes in any order, repeated classes, defaulted attributes,
// bad XML), held against the results written down from the reader as it was before its XML events were
// handed over as views into expat's buffers.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileSupport.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"

namespace wyvo {
namespace {

// std::to_chars without a format writes the shortest text that reads back to the same double, so
// expected strings hold values such as 0.6705882352941176 and whole numbers print without a
// decimal point (3, not 3.0).
void number(std::string& out, double v) {
    // Sixty-four bytes is more than the shortest form of any double needs, so the conversion
    // always fits in the buffer.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    // to_chars writes no terminator, so the text is taken up to result.ptr.
    out.append(buffer, result.ptr);
}

// Writes an optional colour as "(r g b a)", or "-" when absent; opaque green prints as "(0 1 0
// 1)".
void color(std::string& out, const std::optional<ui::Color>& c) {
    if (!c) {
        out += "-";
        return;
    }
    out += "(";
    for (double v : {c->red(), c->green(), c->blue(), c->alpha()}) {
        number(out, v);
        out += " ";
    }
    // After the four values the string always ends in a separator space, which becomes the closing
    // parenthesis.
    out.back() = ')';
}

// Same format for the layer-side colour, whose channels are fields rather than methods; an absent
// stroke prints "-", as in every icon row.
void layerColor(std::string& out, const std::optional<ca::Color>& c) {
    if (!c) {
        out += "-";
        return;
    }
    out += "(";
    for (double v : {c->red, c->green, c->blue, c->alpha}) {
        number(out, v);
        out += " ";
    }
    out.back() = ')';
}

// Writes "[x y width height]"; a rect at (8.5, 0.5) sized 23×8 prints "[8.5 0.5 23 8]".
void rect(std::string& out, const cg::Rect& r) {
    out += "[";
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height}) {
        number(out, v);
        out += " ";
    }
    out.back() = ']';
}

// Each element prints as a letter followed by its points as "x,y "; Z has no points, and an open
// path ends in a space, which is why expected texts such as "L7,8  frame" show two spaces.
void path(std::string& out, const std::optional<cg::Path>& p) {
    if (!p) {
        out += "nopath";
        return;
    }
    for (const cg::PathElement& e : p->elements()) {
        // Indexes the literal by the kind's integer value, so kind 0 prints M, kind 2 prints Q and
        // kind 4 prints Z.
        out += "MLQCZ"[static_cast<int>(e.kind)];
        for (int i = 0; i < e.pointCount(); ++i) {
            number(out, e.points[static_cast<std::size_t>(i)].x);
            out += ",";
            number(out, e.points[static_cast<std::size_t>(i)].y);
            out += " ";
        }
    }
}

// Numbers each distinct style object by first appearance, keyed on its address; later references
// print only "#n", so the expected text shows whether shapes share one object (the second Units
// rect prints a bare "#0").
void style(std::string& out, const WyvoStyleRef& s, std::map<const WyvoStyle*, int>& seen) {
    if (!s) {
        out += "nostyle";
        return;
    }
    // emplace leaves a known address alone and returns false; a new address gets the count before
    // insertion, giving 0, 1, 2 and so on.
    const auto [it, fresh] = seen.emplace(s.get(), static_cast<int>(seen.size()));
    out += "#" + std::to_string(it->second);
    if (!fresh) return;  // described where it first appeared
    out += "{fill ";
    // Unset colours print "-", while an unset width or opacity prints nothing, so "width  opacity
    // " with doubled spaces means neither was set.
    color(out, s->hasFillColor() ? s->getFillColor() : std::nullopt);
    out += " stroke ";
    color(out, s->hasStrokeColor() ? s->getStrokeColor() : std::nullopt);
    out += " width ";
    if (s->hasLineWidth()) number(out, s->getLineWidth());
    out += " opacity ";
    if (s->hasOpacity()) number(out, s->getOpacity());
    out += s->getClosePath() ? " closed" : " open";
    out += " path ";
    path(out, s->getPath());
    out += "}";
}

// Prints one line per shape, in order, covering both the parsed style data and what was applied to
// the layer, so a change in either shows up as a text mismatch.
std::string describe(const std::vector<ShapeRef>& shapes) {
    std::string out;
    std::map<const WyvoStyle*, int> seen;
    for (const ShapeRef& shape : shapes) {
        // Metadata is dumped as JSON; in the expected rows numeric lists such as data-unit="7,8"
        // and waypoint-unit=" 5 , 6 " become arrays [7,8] and [5,6], while data-x and an empty
        // data-unit leave no entry.
        out += shape->name() + " '" + shape->className + "' meta " + shape->meta.toJSON().dump();
        out += " outline ";
        path(out, shape->bezierPath);
        out += " frame ";
        rect(out, shape->pathFrame);
        out += " style ";
        // The parsed style and the initial style go through the same seen map, so "initial #0"
        // after "style #0{...}" means both refer to one object.
        style(out, shape->SVGstyle, seen);
        // Shapes in the map rows print shared and shapes in the icon rows print own.
        out += shape->hasSharedStyle() ? " shared" : " own";
        out += " initial ";
        style(out, shape->initialStyle, seen);
        out += " layer fill ";
        layerColor(out, shape->fillColor());
        out += " stroke ";
        layerColor(out, shape->strokeColor());
        out += " width ";
        number(out, shape->lineWidth());
        out += " opacity ";
        number(out, shape->opacity());
        out += " transform '" + std::string(shape->transformShapeStr) + "'";
        // The matrix prints only when the shape reports one, as with " matrix 2 0 0 2 1 1" after a
        // use element; the transform text is printed regardless, so both are checked on their own.
        if (shape->hasTransformationMatrix()) {
            const cg::AffineTransform m = shape->transformationMatrix;
            out += " matrix";
            for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty}) {
                out += " ";
                number(out, v);
            }
        }
        out += " segments";
        // Each segment prints as "start>end"; in the expected rows the ellipses and circles list
        // none, and the matrix(1 0 0 1 5 6) rect lists its segments shifted by (5, 6) while its
        // outline is not.
        for (const Segment& s : shape->getSegments()) {
            out += " ";
            number(out, s.start.x);
            out += ",";
            number(out, s.start.y);
            out += ">";
            number(out, s.end.x);
            out += ",";
            number(out, s.end.y);
        }
        out += "\n";
    }
    return out;
}

// Records everything the completion receives: the frame first, all zeros in the error rows, then
// an error line with domain, code and message, the style dictionary and the shapes. The result is
// complete only if the completion has run by the time parseMapWithSVG returns.
std::string describeMap(WyvoSVGParser& parser, const std::string& svg) {
    std::string out;
    parser.parseMapWithSVG(svg, [&](cg::Rect frame, std::optional<std::vector<ShapeRef>> shapes,
                                    std::optional<ns::Dict> styles, std::optional<ns::Error> error) {
        out += "frame ";
        rect(out, frame);
        out += "\n";
        if (error)
            out += "error " + error->domain + " " + std::to_string(error->code) + " " + error->description +
                   "\n";
        if (styles) out += "styles " + styles->toJSON().dump() + "\n";
        if (shapes) out += describe(*shapes);
    });
    return out;
}

// Parses an icon with a fresh parser; on failure it returns the parser's error description, or
// just the prefix if the parser holds no error, and on success it describes the parser's width,
// height, styles and shape list rather than the icon view.
std::string readIcon(const std::string& svg, const std::string& type) {
    auto parser = std::make_shared<WyvoSVGParser>();
    std::shared_ptr<WyvoIconView> icon = parser->parseIconWithSVG(svg, type);
    if (!icon) return "no icon: " + (parser->parserError() ? parser->parserError()->description : "") + "\n";
    std::string out = "size ";
    number(out, parser->width());
    out += " ";
    number(out, parser->height());
    out += "\nstyles " + parser->styles().toJSON().dump() + "\n";
    return out + describe(parser->arrayOfShapes());
}

// 64-bit FNV-1a, for the long descriptions of whole maps.
std::uint64_t fingerprint(const std::string& text) {
    // FNV-1a: each byte is xored into the hash before it is multiplied by the prime, and the
    // product wraps modulo 2^64 as unsigned arithmetic does.
    std::uint64_t h = 1469598103934665603ull;
    // Reading bytes as unsigned char keeps the values 128 to 255 from being sign-extended before
    // the xor, so the hash does not depend on whether char is signed.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

using test::readFile;

// One table row: a label given to SCOPED_TRACE, the input document and the exact description
// expected.
struct Case {
    const char* what;
    std::string svg;
    std::string expected;
};

// Defines Units twice: the expected styles show the later rule replacing the earlier one
// wholesale, leaving Units with only stroke-width 3, and the sheet's type attribute appears as a
// "type" entry in the dictionary.
const std::string kSheet =
    "<style type=\"text/css\">.Units{fill:#FF0000;stroke:#00FF00;stroke-width:2;}"
    ".LBox{fill:#0000FF;opacity:0.5;}.Units{stroke-width:3;}</style>";

// In the expected rows a shape with a set stroke width has its frame grown by half that width on
// each side: the Units rect at (10, 2), sized 20×5 with width 3, gives [10-1.5 2-1.5 20+3 5+3] =
// [8.5 0.5 23 8], and the Walls path with width 4 gives [-2 -2 14 14].
std::vector<Case> mapCases() {
    // Rows cover entity and character references, namespace prefixes, CDATA sheets, attribute
    // order, class matching, document-type defaults, style text inside shapes and malformed XML.
    // Class matching is exact: "units", "Units LBox" and "Missing" each get their own empty style.
    // The malformed rows expect a zeroed frame and one error line, and the external-entity row
    // expects an error naming the entity instead of its contents.
    return {
        {"entities in names, values and a defined entity",
         "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY w \"20\"><!ENTITY cls \"Units\">]>"
         "<svg viewBox=\"0 0 &w;0 100\">" +
             kSheet +
             "<rect class=\"&cls;\" x=\"1&#x30;\" y=\"&#50;\" width=\"&w;\" height=\"5\" "
             "data-unit=\"7,&#56;\"/>"
             "<rect class=\"a&amp;b&lt;\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></svg>",
         "frame [0 0 200 100]\n"
         "styles "
         "{\"type\":\"text/"
         "css\",\"Units\":{\"stroke-width\":\"3\"},\"LBox\":{\"fill\":\"#0000FF\",\"opacity\":\"0.5\"}}\n"
         "rect 'Units' meta {\"data-unit\":[7,8]} outline M10,2 L30,2 L30,7 L10,7 Z frame [8.5 0.5 23 8] "
         "style #0{fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 closed path nopath} shared initial #0 "
         "layer fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform '' segments 10,2>30,2 30,2>30,7 "
         "30,7>10,7 10,7>10,2\n"
         "rect 'a&b<' meta {} outline M0,0 L1,0 L1,1 L0,1 Z frame [0 0 1 1] style #1{fill (0 0 0 0) stroke "
         "(0 0 0 0) width 1 opacity 1 closed path nopath} shared initial #1 layer fill (0 0 0 0) stroke (0 0 "
         "0 0) width 1 opacity 1 transform '' segments 0,0>1,0 1,0>1,1 1,1>0,1 0,1>0,0\n"},
        {"namespaces and prefixed names are kept as written",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:svg=\"http://www.w3.org/2000/svg\" "
         "xmlns:ink=\"urn:ink\" viewBox=\"0,0,30,40\">" +
             kSheet +
             "<svg:rect class=\"Units\" x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>"
             "<rect ink:class=\"LBox\" class=\"Units\" ink:x=\"9\" x=\"3\" y=\"4\" width=\"5\" height=\"6\"/>"
             "<ink:circle class=\"Units\" cx=\"1\" cy=\"1\" r=\"1\"/></svg>",
         "frame [0 0 30 40]\n"
         "styles "
         "{\"type\":\"text/"
         "css\",\"Units\":{\"stroke-width\":\"3\"},\"LBox\":{\"fill\":\"#0000FF\",\"opacity\":\"0.5\"}}\n"
         "rect 'Units' meta {} outline M3,4 L8,4 L8,10 L3,10 Z frame [1.5 2.5 8 9] style #0{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 closed path nopath} shared initial #0 layer fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 transform '' segments 3,4>8,4 8,4>8,10 8,10>3,10 3,10>3,4\n"},
        {"a sheet in CDATA, split across text and CDATA, with tabs and newlines",
         "<svg viewBox=\"0 0 10 10\"><style><![CDATA[.Units{fill:#123456;}\n\t.Walls{stroke:#ABCDEF;]]>"
         "stroke-width:4;}<![CDATA[.LBox{fill:#00FF00;}]]></style>"
         "<path class=\"Walls\" d=\"M0 0 L10 0 L10 10 Z\"/><polygon class=\"Units\" points=\"0,0 4,0 4,4 "
         "0,0\"/>"
         "<rect class=\"LBox\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/></svg>",
         "frame [0 0 10 10]\n"
         "styles "
         "{\"Units\":{\"fill\":\"#123456\"},\"Walls\":{\"stroke\":\"#ABCDEF\",\"stroke-width\":\"4\"},"
         "\"LBox\":{\"fill\":\"#00FF00\"}}\n"
         "path 'Walls' meta {} outline M0,0 L10,0 L10,10 Z frame [-2 -2 14 14] style #0{fill (0 0 0 0) "
         "stroke (0.6705882352941176 0.803921568627451 0.9372549019607843 1) width 4 opacity 1 open path "
         "nopath} shared initial #0 layer fill (0 0 0 0) stroke (0.6705882352941176 0.803921568627451 "
         "0.9372549019607843 1) width 4 opacity 1 transform '' segments 0,0>10,0 10,0>10,10 10,10>0,0\n"
         "polygon 'Units' meta {} outline M0,0 L4,0 L4,4 Z frame [0 0 4 4] style #1{fill "
         "(0.07058823529411765 0.20392156862745098 0.33725490196078434 1) stroke (0 0 0 0) width 1 opacity 1 "
         "closed path nopath} shared initial #1 layer fill (0.07058823529411765 0.20392156862745098 "
         "0.33725490196078434 1) stroke (0 0 0 0) width 1 opacity 1 transform '' segments 0,0>4,0 4,0>4,4 "
         "4,4>0,0\n"
         "rect 'LBox' meta {} outline M1,1 L2,1 L2,2 L1,2 Z frame [1 1 1 1] style #2{fill (0 1 0 1) stroke "
         "(0 0 0 0) width 1 opacity 1 closed path nopath} shared initial #2 layer fill (0 1 0 1) stroke (0 0 "
         "0 0) width 1 opacity 1 transform '' segments 1,1>2,1 2,1>2,2 2,2>1,2 1,2>1,1\n"},
        {"attributes in any order, unknown ones between, empty values",
         "<svg viewBox=\"0 0 50 50\">" + kSheet +
             "<rect height=\"4\" data-x=\"q\" class=\"Units\" y=\"2\" id=\"r1\" width=\"3\" x=\"1\" "
             "waypoint-unit=\" 5 , 6 \" data-unit=\"\"/>"
             "<ellipse ry=\"2\" rx=\"3\" cy=\"4\" class=\"LBox\" cx=\"5\" data-lbox=\"9\"/>"
             "<line y2=\"8\" x2=\"7\" class=\"Units\" y1=\"2\" x1=\"1\" waypoint-lbox=\"1,2,3\"/>"
             "<circle r=\"2\" cy=\"3\" cx=\"4\"/>"
             "<polyline points=\"1,1 2,2  3,3 x 4,4,9\" class=\"\"/>"
             "<rect class=\"Units\" transform=\"matrix(1 0 0 1 5 6)\" x=\"1\" y=\"2\" width=\"3\" "
             "height=\"4\"/>"
             "<rect class=\"LBox\" transform=\"rotate(45)\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>"
             "</svg>",
         "frame [0 0 50 50]\n"
         "styles "
         "{\"type\":\"text/"
         "css\",\"Units\":{\"stroke-width\":\"3\"},\"LBox\":{\"fill\":\"#0000FF\",\"opacity\":\"0.5\"}}\n"
         "rect 'Units' meta {\"waypoint-unit\":[5,6]} outline M1,2 L4,2 L4,6 L1,6 Z frame [-0.5 0.5 6 7] "
         "style #0{fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 closed path nopath} shared initial #0 "
         "layer fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform '' segments 1,2>4,2 4,2>4,6 "
         "4,6>1,6 1,6>1,2\n"
         "ellipse 'LBox' meta {\"data-lbox\":[9]} outline M8,4 C8,5.1045694996615865 6.656854249492381,6 5,6 "
         "C3.3431457505076194,6 2,5.1045694996615865 2,4 C2,2.895430500338413 3.3431457505076194,2 5,2 "
         "C6.656854249492381,2 8,2.895430500338413 8,4 Z frame [2 2 6 4] style #1{fill (0 0 1 1) stroke (0 0 "
         "0 0) width 1 opacity 0.5 open path nopath} shared initial #1 layer fill (0 0 1 1) stroke (0 0 0 0) "
         "width 1 opacity 0.5 transform '' segments\n"
         "line 'Units' meta {\"waypoint-lbox\":[1,2,3]} outline M1,2 L7,8  frame [-0.5 0.5 9 9] style "
         "#2{fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 open path nopath} shared initial #2 layer "
         "fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform '' segments 1,2>7,8 7,8>1,2\n"
         "circle '' meta {} outline M6,3 C6,4.1045694996615865 5.1045694996615865,5 4,5 C2.895430500338413,5 "
         "2,4.1045694996615865 2,3 C2,1.895430500338413 2.895430500338413,1 4,1 C5.1045694996615865,1 "
         "6,1.895430500338413 6,3 Z frame [2 1 4 4] style #3{fill (0 0 0 0) stroke (0 0 0 0) width 1 opacity "
         "1 open path nopath} shared initial #3 layer fill (0 0 0 0) stroke (0 0 0 0) width 1 opacity 1 "
         "transform '' segments\n"
         "polyline '' meta {} outline M1,1 L2,2 L3,3 L4,4  frame [1 1 3 3] style #4{fill (0 0 0 0) stroke (0 "
         "0 0 0) width 1 opacity 1 closed path nopath} shared initial #4 layer fill (0 0 0 0) stroke (0 0 0 "
         "0) width 1 opacity 1 transform '' segments\n"
         "rect 'Units' meta {} outline M1,2 L4,2 L4,6 L1,6 Z frame [-0.5 0.5 6 7] style #0 shared initial #0 "
         "layer fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform 'matrix(1 0 0 1 5 6)' segments "
         "6,8>9,8 9,8>9,12 9,12>6,12 6,12>6,8\n"
         "rect 'LBox' meta {} outline M1,2 L4,2 L4,6 L1,6 Z frame [1 2 3 4] style #5{fill (0 0 1 1) stroke "
         "(0 0 0 0) width 1 opacity 0.5 closed path nopath} shared initial #5 layer fill (0 0 1 1) stroke (0 "
         "0 0 0) width 1 opacity 0.5 transform 'rotate(45)' segments 1,2>4,2 4,2>4,6 4,6>1,6 1,6>1,2\n"},
        {"repeated classes share one style; case and spaces make other classes",
         "<svg viewBox=\"0 0 9 9\">" + kSheet +
             "<rect class=\"Units\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
             "<rect class=\"LBox\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
             "<rect class=\"Units\" x=\"1\" y=\"1\" width=\"1\" height=\"1\"/>"
             "<circle class=\"Units\" cx=\"1\" cy=\"1\" r=\"1\"/>"
             "<rect class=\"units\" x=\"2\" y=\"2\" width=\"1\" height=\"1\"/>"
             "<rect class=\"Units LBox\" x=\"3\" y=\"3\" width=\"1\" height=\"1\"/>"
             "<rect class=\"Missing\" x=\"4\" y=\"4\" width=\"1\" height=\"1\"/></svg>",
         "frame [0 0 9 9]\n"
         "styles "
         "{\"type\":\"text/"
         "css\",\"Units\":{\"stroke-width\":\"3\"},\"LBox\":{\"fill\":\"#0000FF\",\"opacity\":\"0.5\"}}\n"
         "rect 'Units' meta {} outline M0,0 L1,0 L1,1 L0,1 Z frame [-1.5 -1.5 4 4] style #0{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 closed path nopath} shared initial #0 layer fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 transform '' segments 0,0>1,0 1,0>1,1 1,1>0,1 0,1>0,0\n"
         "rect 'LBox' meta {} outline M0,0 L1,0 L1,1 L0,1 Z frame [0 0 1 1] style #1{fill (0 0 1 1) stroke "
         "(0 0 0 0) width 1 opacity 0.5 closed path nopath} shared initial #1 layer fill (0 0 1 1) stroke (0 "
         "0 0 0) width 1 opacity 0.5 transform '' segments 0,0>1,0 1,0>1,1 1,1>0,1 0,1>0,0\n"
         "rect 'Units' meta {} outline M1,1 L2,1 L2,2 L1,2 Z frame [-0.5 -0.5 4 4] style #0 shared initial "
         "#0 layer fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform '' segments 1,1>2,1 2,1>2,2 "
         "2,2>1,2 1,2>1,1\n"
         "circle 'Units' meta {} outline M2,1 C2,1.5522847498307935 1.5522847498307935,2 1,2 "
         "C0.44771525016920655,2 0,1.5522847498307935 0,1 C0,0.44771525016920655 0.44771525016920655,0 1,0 "
         "C1.5522847498307935,0 2,0.44771525016920655 2,1 Z frame [-1.5 -1.5 5 5] style #2{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 open path nopath} shared initial #2 layer fill (0 0 0 0) stroke "
         "(0 0 0 0) width 3 opacity 1 transform '' segments\n"
         "rect 'units' meta {} outline M2,2 L3,2 L3,3 L2,3 Z frame [2 2 1 1] style #3{fill (0 0 0 0) stroke "
         "(0 0 0 0) width 1 opacity 1 closed path nopath} shared initial #3 layer fill (0 0 0 0) stroke (0 0 "
         "0 0) width 1 opacity 1 transform '' segments 2,2>3,2 3,2>3,3 3,3>2,3 2,3>2,2\n"
         "rect 'Units LBox' meta {} outline M3,3 L4,3 L4,4 L3,4 Z frame [3 3 1 1] style #4{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 1 opacity 1 closed path nopath} shared initial #4 layer fill (0 0 0 0) "
         "stroke (0 0 0 0) width 1 opacity 1 transform '' segments 3,3>4,3 4,3>4,4 4,4>3,4 3,4>3,3\n"
         "rect 'Missing' meta {} outline M4,4 L5,4 L5,5 L4,5 Z frame [4 4 1 1] style #5{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 1 opacity 1 closed path nopath} shared initial #5 layer fill (0 0 0 0) "
         "stroke (0 0 0 0) width 1 opacity 1 transform '' segments 4,4>5,4 5,4>5,5 5,5>4,5 4,5>4,4\n"},
        {"defaulted attributes from the document type, normalized whitespace in values",
         "<!DOCTYPE svg [<!ATTLIST rect class CDATA \"Units\" height CDATA \"7\">]>"
         "<svg viewBox=\" 0 0\n 10 \t 10 \">" +
             kSheet +
             "<rect x=\"1\" y=\"1\" width=\"2\"/><rect class=\"LBox\" x=\"1\" y=\"1\" width=\"2\" "
             "height=\"3\"/>"
             "<polygon class=\"Units\" points=\"0,0\n5,0\t5,5\"/></svg>",
         "frame [0 0 10 10]\n"
         "styles "
         "{\"type\":\"text/"
         "css\",\"Units\":{\"stroke-width\":\"3\"},\"LBox\":{\"fill\":\"#0000FF\",\"opacity\":\"0.5\"}}\n"
         "rect 'Units' meta {} outline M1,1 L3,1 L3,8 L1,8 Z frame [-0.5 -0.5 5 10] style #0{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 closed path nopath} shared initial #0 layer fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 transform '' segments 1,1>3,1 3,1>3,8 3,8>1,8 1,8>1,1\n"
         "rect 'LBox' meta {} outline M1,1 L3,1 L3,4 L1,4 Z frame [1 1 2 3] style #1{fill (0 0 1 1) stroke "
         "(0 0 0 0) width 1 opacity 0.5 closed path nopath} shared initial #1 layer fill (0 0 1 1) stroke (0 "
         "0 0 0) width 1 opacity 0.5 transform '' segments 1,1>3,1 3,1>3,4 3,4>1,4 1,4>1,1\n"
         "polygon 'Units' meta {} outline M0,0 L5,0 L5,5 Z frame [-1.5 -1.5 8 8] style #0 shared initial #0 "
         "layer fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform '' segments 0,0>5,0 5,0>5,5 "
         "5,5>0,0\n"},
        {"style text inside shapes, a use transform, symbols and groups",
         "<svg viewBox=\"0 0 10 10\">" + kSheet +
             "<symbol id=\"s\"><style>.Sym{fill:#FFFFFF;}</style></symbol>"
             "<g id=\"g1\" class=\"Units\"><rect class=\"Units\" x=\"1\" y=\"1\" width=\"1\" height=\"1\">"
             ".Inner{fill:#010203;}</rect><rect class=\"Units\" x=\"2\" y=\"2\" width=\"1\" height=\"1\">  "
             "</rect>"
             "</g><use transform=\"MATRIX(2 0 0 2 1 1)\"/><polygon class=\"LBox\" points=\"1,1 3,1 3,3\"/>"
             "<text x=\"1\">label</text></svg>",
         "frame [0 0 10 10]\n"
         "styles "
         "{\"type\":\"text/"
         "css\",\"Units\":{\"stroke-width\":\"3\"},\"LBox\":{\"fill\":\"#0000FF\",\"opacity\":\"0.5\"},"
         "\"Sym\":{\"fill\":\"#FFFFFF\"}}\n"
         "rect 'Units' meta {} outline M1,1 L2,1 L2,2 L1,2 Z frame [-0.5 -0.5 4 4] style #0{fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 closed path nopath} shared initial #0 layer fill (0 0 0 0) "
         "stroke (0 0 0 0) width 3 opacity 1 transform '' segments 1,1>2,1 2,1>2,2 2,2>1,2 1,2>1,1\n"
         "rect 'Units' meta {} outline M2,2 L3,2 L3,3 L2,3 Z frame [0.5 0.5 4 4] style #0 shared initial #0 "
         "layer fill (0 0 0 0) stroke (0 0 0 0) width 3 opacity 1 transform '' segments 2,2>3,2 3,2>3,3 "
         "3,3>2,3 2,3>2,2\n"
         "polygon 'LBox' meta {} outline M1,1 L3,1 L3,3 Z frame [1 1 2 2] style #1{fill (0 0 1 1) stroke (0 "
         "0 0 0) width 1 opacity 0.5 closed path nopath} shared initial #1 layer fill (0 0 1 1) stroke (0 0 "
         "0 0) width 1 opacity 0.5 transform '' matrix 2 0 0 2 1 1 segments 1,1>3,1 3,1>3,3 3,3>1,1\n"},
        {"bad XML: mismatched tag", "<svg viewBox=\"0 0 1 1\"><rect class=\"Units\"></svg>",
         "frame [0 0 0 0]\n"
         "error XMLParserErrorDomain 7 line 1, column 46: mismatched tag\n"},
        {"bad XML: an attribute twice", "<svg><rect x=\"1\" x=\"2\"/></svg>",
         "frame [0 0 0 0]\n"
         "error XMLParserErrorDomain 8 line 1, column 18: duplicate attribute\n"},
        {"bad XML: an undefined entity", "<svg><rect class=\"&nope;\"/></svg>",
         "frame [0 0 0 0]\n"
         "error XMLParserErrorDomain 11 line 1, column 6: undefined entity\n"},
        {"bad XML: text after the root", "<svg/>trailing",
         "frame [0 0 0 0]\n"
         "error XMLParserErrorDomain 9 line 1, column 7: junk after document element\n"},
        {"bad XML: an external entity",
         "<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><svg>&e;</svg>",
         "frame [0 0 0 0]\n"
         "error XMLParserErrorDomain 21 line 1, column 64: external entity \"file:///etc/hostname\" is not "
         "loaded\n"},
    };
}

TEST(WyvoSVGParserDocuments, reads_awkward_map_documents_as_before) {
    auto parser = std::make_shared<WyvoSVGParser>();  // one reader for all: each read starts afresh
    // Rows run in table order, so the malformed rows follow successful reads on the same parser,
    // and their zeroed frames show that nothing from an earlier read carries over.
    for (const Case& c : mapCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describeMap(*parser, c.svg), c.expected);
    }
}

// In the expected texts, the classes foreground, Background and middleground, as well as shapes
// with no class, give shapes named SVGIcon, while OWN and Nothing give SVGIconCustom; the class is
// kept in meta as iconLayer, and style lookups ignore case here, unlike in the map rows, since
// foreground picks up the red fill of .Foreground.
TEST(WyvoSVGParserDocuments, reads_awkward_icon_documents_as_before) {
    const std::vector<Case> cases = {
        {"layer classes, own classes, no class; CDATA sheet; attributes in any order",
         "<svg viewBox=\"0 0 24 "
         "24\"><style><![CDATA[.Foreground{fill:#FF0000;}.Own{stroke:#00FF00;}]]></style>"
         "<rect height=\"4\" class=\"foreground\" width=\"4\" x=\"1\" y=\"1\"/>"
         "<circle r=\"2\" class=\"OWN\" cx=\"5\" cy=\"5\"/><path d=\"M0 0 L1 1\"/>"
         "<line x2=\"3\" y2=\"4\" x1=\"1\" y1=\"2\" class=\"Background\"/>"
         "<rect class=\"Nothing\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></svg>",
         "size 24 24\n"
         "styles {\"Foreground\":{\"fill\":\"#FF0000\"},\"Own\":{\"stroke\":\"#00FF00\"}}\n"
         "rect 'SVGIcon' meta {\"iconLayer\":\"foreground\"} outline M1,1 L5,1 L5,5 L1,5 Z frame [1 1 4 4] "
         "style #0{fill (1 0 0 1) stroke (0 0 0 0) width 1 opacity 1 closed path nopath} own initial #0 "
         "layer fill (0 0 0 1) stroke - width 1 opacity 1 transform '' segments 1,1>5,1 5,1>5,5 5,5>1,5 "
         "1,5>1,1\n"
         "circle 'SVGIconCustom' meta {\"iconLayer\":\"OWN\"} outline M7,5 C7,6.1045694996615865 "
         "6.1045694996615865,7 5,7 C3.895430500338413,7 3,6.1045694996615865 3,5 C3,3.895430500338413 "
         "3.895430500338413,3 5,3 C6.1045694996615865,3 7,3.895430500338413 7,5 Z frame [3 3 4 4] style "
         "#1{fill (0 0 0 0) stroke (0 1 0 1) width 1 opacity 1 open path nopath} own initial #1 layer fill "
         "(0 0 0 1) stroke - width 1 opacity 1 transform '' segments\n"
         "path 'SVGIcon' meta {} outline M0,0 L1,1  frame [0 0 1 1] style #2{fill (0 0 0 1) stroke (0 0 0 0) "
         "width 1 opacity  open path nopath} own initial #2 layer fill (0 0 0 1) stroke - width 1 opacity 1 "
         "transform '' segments 0,0>1,1\n"
         "polyline 'SVGIcon' meta {\"iconLayer\":\"Background\"} outline M1,2 L3,4  frame [1 2 2 2] style "
         "#3{fill - stroke - width  opacity  closed path nopath} own initial #3 layer fill (0 0 0 1) stroke "
         "- width 1 opacity 1 transform '' segments 1,2>3,4 3,4>1,2\n"
         "rect 'SVGIconCustom' meta {\"iconLayer\":\"Nothing\"} outline M0,0 L1,0 L1,1 L0,1 Z frame [0 0 1 "
         "1] style #4{fill (0 0 0 1) stroke - width  opacity  open path nopath} own initial #4 layer fill (0 "
         "0 0 1) stroke - width 1 opacity 1 transform '' segments 0,0>1,0 1,0>1,1 1,1>0,1 0,1>0,0\n"},
        {"an icon with a use transform and entities",
         "<!DOCTYPE svg [<!ENTITY r \"3\">]><svg viewBox=\"0 0 8 8\"><use transform=\"matrix(1 0 0 1 2 2)\"/>"
         "<ellipse class=\"middleground\" cx=\"&r;\" cy=\"&r;\" rx=\"1\" ry=\"2\"/>"
         "<polygon points=\"0,0 2,0 2,2 0,0\"/></svg>",
         "size 8 8\n"
         "styles {}\n"
         "ellipse 'SVGIcon' meta {\"iconLayer\":\"middleground\"} outline M4,3 C4,4.1045694996615865 "
         "3.5522847498307932,5 3,5 C2.4477152501692068,5 2,4.1045694996615865 2,3 C2,1.895430500338413 "
         "2.4477152501692068,1 3,1 C3.5522847498307932,1 4,1.895430500338413 4,3 Z frame [2 1 2 4] style "
         "#0{fill - stroke - width  opacity  closed path nopath} own initial #0 layer fill (0 0 0 1) stroke "
         "- width 1 opacity 1 transform '' matrix 1 0 0 1 2 2 segments\n"
         "polygon 'SVGIcon' meta {} outline M0,0 L2,0 L2,2 Z frame [0 0 2 2] style #1{fill (0 0 0 1) stroke "
         "(0 0 0 0) width 1 opacity  open path nopath} own initial #1 layer fill (0 0 0 1) stroke - width 1 "
         "opacity 1 transform '' matrix 1 0 0 1 2 2 segments 0,0>2,0 2,0>2,2 2,2>0,0\n"},
        {"a bad icon", "<svg><rect></svg>", "no icon: line 1, column 14: mismatched tag\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row passes the same type string, which appears in none of the expected texts.
        EXPECT_EQ(readIcon(c.svg, "amenity"), c.expected);
    }
}

// The sample floor map, whole: its description is long, so its fingerprint stands for it.
TEST(WyvoSVGParserDocuments, reads_the_sample_floor_map_as_before) {
    // WYVO_SOURCE_DIR is a macro that the build has to define, so the fixture is read from the
    // source tree whatever the working directory is.
    const std::string svg =
        readFile(std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/floor.svg");
    // Stops early when the fixture could not be read, so a missing file fails here and not as a
    // puzzling hash mismatch.
    ASSERT_FALSE(svg.empty());
    WyvoSVGParser parser;
    const std::string description = describeMap(parser, svg);
    // The hash cannot show where a difference lies, so on a mismatch the first 2000 characters of
    // the description are printed to compare by eye.
    EXPECT_EQ(fingerprint(description), 14254106540352962793u) << description.substr(0, 2000);
}

}  // namespace
}  // namespace wyvo
