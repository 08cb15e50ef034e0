// The style-sheet side of the SVG reader: sheet text, custom sheets, the property table and icon styles.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

// Turns a list of entries into a property dictionary for the tables.
ns::Dict props(std::initializer_list<ns::Dict::Entry> entries) {
    return ns::Dict(entries);
}

// Shorthand for ui::Color::fromRGBA with three components.
ui::Color rgb(double r, double g, double b) {
    return ui::Color::fromRGBA(r, g, b);
}

}  // namespace

TEST(WyvoSVGParser, styleTextBecomesClassStyles) {
    struct Case {
        std::string text;
        std::optional<ns::Dict> classes;
        std::vector<std::string> logged;  // fragments expected in the log
    };
    // Blank or empty text gives no dictionary at all. Text of punctuation only gives an empty
    // dictionary and a log line.
    const std::vector<Case> cases = {
        {".st0{fill:#FFFFFF;}.st1{fill:#000000;stroke:#FF0000;}",
         ns::Dict{{"st0", props({{"fill", "#FFFFFF"}})},
                  {"st1", props({{"fill", "#000000"}, {"stroke", "#FF0000"}})}},
         {}},
        {"   ", std::nullopt, {}},
        {"", std::nullopt, {}},
        {".a,.b{fill:#FFF;}", ns::Dict{{"a,.b", props({{"fill", "#FFF"}})}}, {}},
        {".a.b{fill:#FFF}", ns::Dict{{"a.b", props({{"fill", "#FFF"}})}}, {}},
        // rules indented with spaces stay one piece: the first selector is the only class
        {"  .st0{fill:#FFF;}  .st1{fill:#000;}",
         ns::Dict{{"  .st0", props({{"fill", "#000"}})}},
         {"Data issue stringToDictionary:", "contains a space"}},
        // an empty block keeps its name only until the next selector; loose declarations go to the next class
        {".a{}.b{fill:#F00;}", ns::Dict{{"b", props({{"fill", "#F00"}})}}, {}},
        {"{fill:#F00;}.b{stroke:#0F0;}", ns::Dict{{"b", props({{"fill", "#F00"}, {"stroke", "#0F0"}})}}, {}},
        // a later rule of the same name replaces the earlier one
        {".a{fill:#F00;}.a{stroke:#0F0;}", ns::Dict{{"a", props({{"stroke", "#0F0"}})}}, {}},
        // a value holding ":" is skipped
        {".a{background:url(http://x);fill:#FFF;}",
         ns::Dict{{"a", props({{"fill", "#FFF"}})}},
         {"Data issue stringToDictionary:"}},
        {"}}}{{{;;::", ns::Dict{}, {"Data issue stringToDictionary:"}},
    };
    // Each case gets a fresh log. The keys are compared apart from the whole dictionary, so a
    // mismatch in class names shows on its own.
    for (const Case& c : cases) {
        ns::LogCapture log;
        const std::optional<ns::Dict> result = WyvoSVGParser::stringToDictionary(c.text);
        EXPECT_EQ(result.has_value(), c.classes.has_value()) << c.text;
        if (result && c.classes) {
            EXPECT_EQ(result->keys(), c.classes->keys()) << c.text;
            EXPECT_EQ(*result, *c.classes) << c.text;
        }
        for (const std::string& fragment : c.logged)
            EXPECT_TRUE(log.contains(fragment)) << c.text << ": " << fragment;
        // A case that expects no log fragments must leave the log empty.
        if (c.logged.empty()) {
            EXPECT_TRUE(log.lines().empty()) << c.text;
        }
    }
}

TEST(WyvoSVGParser, propertyTableMakesTheStyle) {
    struct Case {
        std::string what;
        ns::Dict properties;
        std::optional<std::optional<ui::Color>> fill;  // outer: flag set; inner: the colour (none for nil)
        std::optional<ui::Color> stroke;
        float lineWidth;
        std::optional<int> join;
        std::optional<float> miter;
        float opacity;
        std::vector<double> dashes;
    };
    const auto clear = ui::Color::clear();
    // Expected values per property: a round join gives 1 and bevel gives 2, while miter leaves the
    // join unset. A miter limit of 0 becomes 1, and a negative width keeps the default 1. Empty or
    // negative opacity gives 0, while 2 passes through as it is. Dashes "5 3" separated by blanks
    // give only 5.
    const std::vector<Case> cases = {
        {"defaults", {}, clear, clear, 1, {}, {}, 1, {}},
        {"display none wins", {{"display", "NONE"}, {"fill", "#FF0000"}}, clear, clear, 1, {}, {}, 1, {}},
        {"colours", {{"fill", "none"}, {"stroke", "#00FF00"}}, clear, rgb(0, 1, 0), 1, {}, {}, 1, {}},
        {"unreadable colour", {{"fill", "zzz"}}, std::optional<ui::Color>{}, clear, 1, {}, {}, 1, {}},
        {"width", {{"stroke-width", "2.5"}}, clear, clear, 2.5f, {}, {}, 1, {}},
        {"negative width", {{"stroke-width", "-3"}}, clear, clear, 1, {}, {}, 1, {}},
        {"round join", {{"stroke-linejoin", "ROUND"}}, clear, clear, 1, 1, {}, 1, {}},
        {"bevel join", {{"stroke-linejoin", "bevel"}}, clear, clear, 1, 2, {}, 1, {}},
        {"miter join", {{"stroke-linejoin", "miter"}}, clear, clear, 1, {}, {}, 1, {}},
        {"miter limit", {{"stroke-miterlimit", "4"}}, clear, clear, 1, {}, 4, 1, {}},
        {"zero miter limit", {{"stroke-miterlimit", "0"}}, clear, clear, 1, {}, 1, 1, {}},
        {"opacity", {{"opacity", "0.5"}}, clear, clear, 1, {}, {}, 0.5f, {}},
        {"empty opacity", {{"opacity", ""}}, clear, clear, 1, {}, {}, 0, {}},
        {"negative opacity", {{"opacity", "-1"}}, clear, clear, 1, {}, {}, 0, {}},
        {"opacity above 1", {{"opacity", 2}}, clear, clear, 1, {}, {}, 2, {}},
        {"dashes", {{"stroke-dasharray", "5,3"}}, clear, clear, 1, {}, {}, 1, {5, 3}},
        {"dashes with blanks", {{"stroke-dasharray", "5 3"}}, clear, clear, 1, {}, {}, 1, {5}},
    };
    for (const Case& c : cases) {
        // Each case runs twice. As a map style, the properties sit under class "st0" of a sheet.
        // As an icon style, the property dictionary itself is the source. Both must give the same
        // style.
        for (bool isIcon : {false, true}) {
            const std::string where = c.what + (isIcon ? " (icon)" : " (map)");
            const ns::Dict source = isIcon ? c.properties : ns::Dict{{"st0", ns::Value(c.properties)}};
            const WyvoStyleRef s = Shape::makeStyleFrom(source, isIcon, "st0", nullptr);
            ASSERT_TRUE(s) << where;
            EXPECT_EQ(s->hasFillColor(), c.fill.has_value()) << where;
            if (c.fill) {
                EXPECT_EQ(s->getFillColor(), *c.fill) << where;
            }
            EXPECT_EQ(s->getStrokeColor(), c.stroke) << where;
            EXPECT_EQ(s->getLineWidth(), c.lineWidth) << where;
            EXPECT_EQ(s->hasLineJoin(), c.join.has_value()) << where;
            if (c.join) {
                EXPECT_EQ(s->getLineJoin(), *c.join) << where;
            }
            EXPECT_EQ(s->hasMiterLimit(), c.miter.has_value()) << where;
            if (c.miter) {
                EXPECT_EQ(s->getMiterLimit(), *c.miter) << where;
            }
            // Opacity is always marked as set, whatever the properties.
            EXPECT_TRUE(s->hasOpacity()) << where;
            EXPECT_EQ(s->getOpacity(), c.opacity) << where;
            EXPECT_EQ(s->getStrokeDashArray(), c.dashes) << where;
        }
    }

    // Map shapes look in their own class only: another class, a class entry that is no property
    // dictionary and a shape without class all find nothing.
    const ns::Dict styles{{"st0", props({{"fill", "#FF0000"}})}, {"type", "text/css"}};
    // "type" holds a string rather than a property dictionary, so it yields the clear default just
    // like a missing class.
    for (const std::string className : {"st1", "type", ""})
        EXPECT_EQ(Shape::makeStyleFrom(styles, false, className, nullptr)->getFillColor(), clear)
            << className;

    ns::LogCapture log;
    // An unknown join value is logged by name and leaves the join unset.
    Shape::makeStyleFrom(props({{"stroke-linejoin", "arcs"}}), true, "", nullptr);
    EXPECT_TRUE(log.contains("linejoin not set because: arcs"));
}

TEST(WyvoSVGParser, customMapStylesMergeIntoEveryMatchingClass) {
    ns::Dict styles{{"Units", props({{"fill", "#000000"}, {"stroke-width", "2"}})},
                    {"units", props({{"fill", "#111111"}})},
                    {"Walls", props({{"fill", "#222222"}})},
                    {"type", "text/css"}};
    const ns::Dict custom{
        {"mapStyle", ns::Array{props({{"layerName", "UNITS"}, {"fill", "#FF0000"}, {"strokeWidth", 4}}),
                               props({{"layerName", "nothing"}, {"fill", "#00FF00"}}),
                               props({{"fill", "#0000FF"}}),  // no layerName: matches nothing
                               props({{"layerName", "type"}, {"fill", "#FFFFFF"}})}},
        {"amenityStyle", ns::Array{props({{"layerName", "walls"}, {"fill", "#FFFFFF"}})}}};
    // "UNITS" matches both "Units" and "units", ignoring case. Each entry is merged key by key, so
    // the sheet's stroke-width stays beside the added strokeWidth. Entries without a matching
    // layerName, the non-dictionary "type" entry and the amenityStyle list leave the sheet as it
    // was.
    WyvoSVGParser::mergeCustomMapStyles(styles, custom);

    const ns::Dict expected{
        {"Units", props({{"fill", "#FF0000"}, {"stroke-width", "2"}, {"strokeWidth", 4}})},
        {"units", props({{"fill", "#FF0000"}, {"strokeWidth", 4}})},
        {"Walls", props({{"fill", "#222222"}})},
        {"type", "text/css"}};
    EXPECT_EQ(styles, expected);

    // The custom width wins over the sheet's when the style is made.
    EXPECT_EQ(Shape::makeStyleFrom(styles, false, "Units", nullptr)->getLineWidth(), 4);
}

TEST(WyvoSVGParser, customIconStylesMergeCreateClassesAndSetTheSize) {
    ns::Dict styles{{"background", props({{"fill", "#000000"}})},
                    {"Background", props({{"fill", "#111111"}})}};
    const ns::Dict custom{
        {"amenityStyle",
         ns::Array{props({{"layerName", "foreground"}, {"fill", "#FF0000"}}),
                   props({{"layerName", "BACKGROUND"}, {"stroke", "#00FF00"}}), props({{"width", 30}}),
                   props({{"height", "12.5"}, {"width", 99}}), props({{"opacity", 1}, {"width", 50}})}},
        {"pathTypeStyle", ns::Array{props({{"layerName", "middle ground"}, {"fill", "#0000FF"}})}}};
    WyvoIconStyle defaults;
    // "foreground" matches no class, so a new class "Foreground" is made. "BACKGROUND" merges into
    // "background" alone. Entries without layerName set the size: of the widths 30, 99 and 50 the
    // result is 30, and the height is read from the text "12.5".
    WyvoSVGParser::mergeCustomIconStyles(styles, defaults, custom, "amenity");

    const ns::Dict expected{
        {"background", props({{"fill", "#000000"}, {"stroke", "#00FF00"}})},  // first match only
        {"Background", props({{"fill", "#111111"}})},
        {"Foreground", props({{"fill", "#FF0000"}})}};
    EXPECT_EQ(styles, expected);
    EXPECT_EQ(defaults.width, 30);
    EXPECT_EQ(defaults.height, 12.5);

    // With "pathType" the pathTypeStyle list is read. "middle ground" becomes the class "Middle
    // Ground", with each word capitalised.
    WyvoSVGParser::mergeCustomIconStyles(styles, defaults, custom, "pathType");
    EXPECT_EQ(styles.getDict("Middle Ground"), props({{"fill", "#0000FF"}}));
}

TEST(WyvoSVGParser, defaultStylesAreMadeOnFirstUseWithTheDocumentSize) {
    WyvoSVGParser parser;
    parser.setWidth(24);
    parser.setHeight(12);
    // The first call makes the styles with the reader's current size. Later size changes return
    // the same object unchanged.
    const WyvoIconStyleRef styles = parser.defaultStyles();
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->width, 24);
    EXPECT_EQ(styles->height, 12);
    parser.setWidth(50);
    EXPECT_EQ(parser.defaultStyles(), styles);  // kept
}

TEST(WyvoSVGParser, iconLayerStylesAreSharedByTheirShapes) {
    const ns::Dict styles{{"Foreground", props({{"fill", "#FF0000"}})},
                          {"foreground", props({{"fill", "#0000FF"}})},
                          {"ST9", props({{"fill", "#00FF00"}, {"stroke-width", "3"}})},
                          {"type", "text/css"}};
    WyvoIconStyle defaults;
    ns::Dict allStyles;

    // An exact "Foreground" entry is looked up before the lower-case one. The result becomes the
    // layer's foregroundStyle and uses the plain SVGIcon class.
    const auto first = WyvoSVGParser::deriveIconElementStyle("Foreground", styles, defaults, allStyles);
    ASSERT_TRUE(defaults.foregroundStyle);
    EXPECT_EQ(first.style, defaults.foregroundStyle);  // the layer's own style object
    EXPECT_EQ(first.elementClassName, "SVGIcon");
    EXPECT_EQ(first.style->getFillColor(), rgb(1, 0, 0));  // "Foreground" is asked before "foreground"
    EXPECT_TRUE(first.style->getClosePath());
    // After the first call allStyles already holds the key "st9" for the sheet's "ST9".
    EXPECT_TRUE(allStyles.contains("st9"));

    const auto second = WyvoSVGParser::deriveIconElementStyle("FOREGROUND", styles, defaults, allStyles);
    EXPECT_EQ(second.style, first.style);  // a layer style with a colour stays: one object for all its shapes

    // Without a rule the layer style is empty and made anew for every element.
    const auto middle1 = WyvoSVGParser::deriveIconElementStyle("middleground", styles, defaults, allStyles);
    const auto middle2 = WyvoSVGParser::deriveIconElementStyle("middleground", styles, defaults, allStyles);
    EXPECT_NE(middle1.style, middle2.style);
    EXPECT_FALSE(middle2.style->hasFillColor());

    // A sheet class that is not a layer gets the custom element class and its own colour and
    // width.
    const auto custom = WyvoSVGParser::deriveIconElementStyle("st9", styles, defaults, allStyles);
    EXPECT_EQ(custom.elementClassName, "SVGIconCustom");
    EXPECT_EQ(custom.style->getFillColor(), rgb(0, 1, 0));
    EXPECT_EQ(custom.style->getLineWidth(), 3);

    // An unknown name, or an entry that is no property dictionary, gives the custom element class
    // with a black fill and no stroke.
    for (const std::string unknown : {"nothing", "type"}) {
        const auto other = WyvoSVGParser::deriveIconElementStyle(unknown, styles, defaults, allStyles);
        EXPECT_EQ(other.elementClassName, "SVGIconCustom") << unknown;
        EXPECT_EQ(other.style->getFillColor(), ui::Color::black()) << unknown;
        EXPECT_FALSE(other.style->hasStrokeColor()) << unknown;
    }

    // An empty class keeps the plain SVGIcon class, with a black fill, a clear stroke and width 1.
    const auto none = WyvoSVGParser::deriveIconElementStyle("", styles, defaults, allStyles);
    EXPECT_EQ(none.elementClassName, "SVGIcon");
    EXPECT_EQ(none.style->getFillColor(), ui::Color::black());
    EXPECT_EQ(none.style->getStrokeColor(), ui::Color::clear());
    EXPECT_EQ(none.style->getLineWidth(), 1);

    // A layer style the controller already gave (with a colour) is kept as it is.
    WyvoIconStyle given;
    auto preset = std::make_shared<WyvoStyle>();
    preset->setStrokeColor(rgb(0, 0, 0));
    given.backgroundStyle = preset;
    // The preset has a colour, so it is returned as is rather than replaced by the sheet's rule.
    const auto bg = WyvoSVGParser::deriveIconElementStyle("background", styles, given, allStyles);
    EXPECT_EQ(bg.style, preset);
}

}  // namespace wyvo
