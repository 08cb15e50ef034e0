/*
 * Tests how the controller merges style sheets and configurations and applies them to the Units
 * shapes of the style venue's maps 201 and 202. The fixture builds a fresh venue, canvas and
 * controller for each test. Its helpers show a map and drain the pending work, fetch a parsed
 * map's Units shapes from the renderer, make fill-only styles, and check a shape's fill colour.
 * Styling calls take effect only after pump(), so every test pumps between a call and the checks
 * that depend on it.
 */
#include <gtest/gtest.h>

#include "StyleVenue.hpp"
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

// This is opaque pure red, the same colour as the "#FF0000" written in the sheets below.
const ui::Color kRed = ui::Color::fromRGBA(1, 0, 0, 1);

class WyvoControllerStylesTest : public testing::EngineTest {
  protected:
    // Errors passed to the completion are ignored; these tests look only at the shapes.
    void show(std::int64_t mapId) {
        controller->showMap(venue->maps.getById(mapId), [](WyvoErrorPtr) {});
        pump();
    }
    std::vector<ShapeRef> units(std::int64_t mapId) {
        return WyvoController::getShapesFromLayerName("Units",
                                                      controller->renderer()->searchForMapWithMapId(mapId));
    }
    static WyvoStyleRef fillStyle(const ui::Color& color) {
        auto style = std::make_shared<WyvoStyle>();
        style->setFillColor(color);
        return style;
    }
    static bool paintedWith(const ShapeRef& shape, const ui::Color& color) {
        // A shape with no SVG style at all counts as not painted.
        return shape->SVGstyle && shape->SVGstyle->getFillColor() == color;
    }
    std::size_t mapStyleCount() {
        // Returns zero when the controller holds no custom styles yet.
        return controller->customStyles() ? controller->customStyles()->getArray("mapStyle").size() : 0;
    }

    WyvoActiveVenuePtr venue = testing::makeStyleVenue();
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
};

// The template's mapStyle entry comes first and the host's entry second. Showing three maps in
// turn leaves exactly two entries, so the merge is not repeated on every show.
TEST_F(WyvoControllerStylesTest, the_template_merge_keeps_the_hosts_sheet_apart_and_does_not_grow) {
    venue->mapTemplateData = ns::Value::fromJSON(nlohmann::ordered_json::parse(
        R"({"mapStyle": [{"layerName": "Units", "fill": "#111111"}], "labelStyle": {"fontSize": 12}})"));
    controller->useCustomStyleSheet(R"({"mapStyle": [{"layerName": "Units", "fill": "#FF0000"}],
                                        "amenityStyle": [{"layerName": "background", "fill": "#00FF00"}]})");
    show(201);
    show(202);
    show(201);
    // The copy is taken after the third show, so the count checked below reflects repeated shows.
    const ns::Dict merged = *controller->customStyles();
    const ns::Array mapStyle = merged.getArray("mapStyle");
    ASSERT_EQ(mapStyle.size(), 2u);  // [A, B], the same at every show
    EXPECT_EQ(mapStyle[0].asDict()->getString("fill"), "#111111");
    EXPECT_EQ(mapStyle[1].asDict()->getString("fill"), "#FF0000");
    EXPECT_FALSE(merged.contains("amenityStyle"));  // the template has none
    EXPECT_TRUE(merged.contains("labelStyle"));
    // The host's sheet wins on maps parsed afterwards.
    EXPECT_TRUE(paintedWith(units(202).front(), kRed));

    // A sheet given after the first show still merges with the template; a bad one is dropped in silence.
    controller->useCustomStyleSheet(R"({"mapStyle": [{"layerName": "A"}, {"layerName": "B"}]})");
    // The capture is set up before the malformed sheet, so any log line from that call would
    // appear in it.
    ns::LogCapture log;
    controller->useCustomStyleSheet("{not json");
    EXPECT_TRUE(log.lines().empty());
    // The count is the template's one entry plus the two from the later sheet. That gives 1 + 2 =
    // 3, which shows the malformed sheet replaced nothing.
    show(202);
    EXPECT_EQ(mapStyleCount(), 3u);
}

TEST_F(WyvoControllerStylesTest, a_configuration_sets_default_styles_of_every_map_and_shows_them) {
    // An empty optional means the initial style must not carry that property. In the fourth case a
    // zero strokeWidth and a zero strokeOpacity leave both properties unset, while the first
    // case's "opacity": 0 does set an opacity of 0.
    struct Case {
        const char* entry;
        std::optional<float> opacity;
        std::optional<float> width;
        bool fill;
    } cases[] = {
        {R"("fill": "#FF0000", "opacity": 0)", 0.0f, std::nullopt, true},
        {R"("fill": "#FF0000", "strokeOpacity": 0.5)", 0.5f, std::nullopt, true},
        {R"("fill": "#FF0000", "strokeWidth": 3)", std::nullopt, 3.0f, true},
        {R"("fill": "#FF0000", "strokeWidth": 0, "strokeOpacity": 0)", std::nullopt, std::nullopt, true},
        {R"("fill": "nonsense")", std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        ns::LogCapture log;
        // The first case builds {"mapStyle": [{"layerName": "Units", "fill": "#FF0000", "opacity":
        // 0}, {"fill": "#00FF00"}]}. The second entry names no layer.
        controller->loadJsonStyleConfiguration(std::string(R"({"mapStyle": [{"layerName": "Units", )") + c.entry +
                                               "}, {\"fill\": \"#00FF00\"}]}");
        const auto all = units(201);  // parsed by the configuration
        // Loading the configuration parses map 201 without it being shown, and that map has three
        // Units shapes.
        ASSERT_EQ(all.size(), 3u);
        ASSERT_FALSE(units(202).empty());
        const WyvoStyleRef initial = all[0]->initialStyle;
        // Both shapes share a single style object, compared by pointer.
        EXPECT_EQ(all[1]->initialStyle, initial);               // one style per layer and map
        EXPECT_NE(units(202).front()->initialStyle, initial);   // another for another map
        EXPECT_EQ(initial->hasOpacity(), c.opacity.has_value());
        if (c.opacity) {
            EXPECT_FLOAT_EQ(initial->getOpacity(), *c.opacity);
        }
        EXPECT_EQ(initial->hasLineWidth(), c.width.has_value());
        EXPECT_EQ(initial->hasFillColor(), c.fill);
        // The message is logged only when the fill was rejected.
        EXPECT_EQ(log.contains("\"fill\" of layer Units is not a colour"), !c.fill);
        pump();  // the reset shows the new default
        if (c.fill) {
            // The default is checked on the third shape, after the drain.
            EXPECT_TRUE(paintedWith(all[2], kRed));
        }
    }
    ns::LogCapture log;
    // Malformed JSON leaves exactly one error line and nothing else in the log.
    controller->loadJsonStyleConfiguration("[1, 2");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Error loading style configuration."});
}

// A fill-only style replaces the fill and keeps the shape's stroke colour, line width and initial
// style. A null style is ignored. resetShapeStyles brings the fill back.
TEST_F(WyvoControllerStylesTest, fill_only_styling_keeps_stroke_and_width_and_the_initial_style) {
    show(201);
    const auto all = units(201);
    const WyvoStyleRef initial = all[0]->initialStyle;
    const WyvoStyleRef before = all[0]->SVGstyle;
    const auto stroke = before->getStrokeColor();
    const float width = static_cast<float>(all[0]->lineWidth());
    // The call is queued, as the check before the drain shows.
    controller->styleShapes({all[0]}, fillStyle(kRed));
    controller->styleShapes({all[0]}, nullptr);  // not a style: nothing
    EXPECT_EQ(all[0]->SVGstyle, before);         // only after a drain
    pump();
    EXPECT_TRUE(paintedWith(all[0], kRed));
    EXPECT_EQ(all[0]->SVGstyle->getStrokeColor(), stroke);
    EXPECT_FLOAT_EQ(static_cast<float>(all[0]->lineWidth()), width);
    EXPECT_EQ(all[0]->initialStyle, initial);
    EXPECT_FALSE(paintedWith(all[1], kRed));  // a sibling sharing the class style is untouched
    EXPECT_FALSE(paintedWith(all[2], kRed));

    // The reset is also queued and applies on the next drain.
    controller->resetShapeStyles({all[0]});
    pump();
    EXPECT_FALSE(paintedWith(all[0], kRed));
}

// styleEmptyUnits paints B and C but not A. resetMapStyle keeps that empty-unit rule while
// dropping the destination rule together with its per-map record.
TEST_F(WyvoControllerStylesTest, overriding_rules_survive_a_reset_and_the_others_are_dropped) {
    show(201);
    const auto all = units(201);  // A [3, 99], B [999], C none
    controller->styleEmptyUnits(fillStyle(kRed));
    pump();
    EXPECT_FALSE(paintedWith(all[0], kRed));
    EXPECT_TRUE(paintedWith(all[1], kRed));
    EXPECT_TRUE(paintedWith(all[2], kRed));
    controller->resetMapStyle();
    pump();
    // The empty-unit rule is still applied after the reset.
    EXPECT_TRUE(paintedWith(all[1], kRed));
    EXPECT_NE(controller->unitStyleRule("EmptyUnitStyle"), nullptr);

    const ui::Color blue = ui::Color::fromRGBA(0, 0, 1, 1);
    controller->styleUnitsWithDestinations(fillStyle(blue), false);
    pump();
    EXPECT_TRUE(paintedWith(all[0], blue));
    controller->resetMapStyle();
    pump();
    EXPECT_FALSE(paintedWith(all[0], blue));
    EXPECT_EQ(controller->unitStyleRule("DestinationUnitStyle"), nullptr);
    EXPECT_TRUE(controller->destUnitStyledMaps().empty());
    EXPECT_NE(controller->unitStyleRule("EmptyUnitStyle"), nullptr);
}

// With an empty predicate, styleUnits paints every unit. No per-map record is kept for either
// rule.
TEST_F(WyvoControllerStylesTest, an_empty_predicate_paints_every_unit_and_records_nothing) {
    show(201);
    controller->styleUnits(fillStyle(kRed), {}, venue->maps.getById(201), false);
    pump();
    for (const auto& unit : units(201)) EXPECT_TRUE(paintedWith(unit, kRed));
    EXPECT_TRUE(controller->emptyUnitStyledMaps().empty());
    EXPECT_TRUE(controller->destUnitStyledMaps().empty());
}

// Map 777 is parsed straight into the renderer. Styling with a null map must reach only maps the
// venue owns.
TEST_F(WyvoControllerStylesTest, styling_without_a_map_paints_only_the_venues_parsed_maps) {
    show(201);
    // A map the render kit has read although the venue does not have it.
    const std::string lone = "<rect class=\"Units\" x=\"10\" y=\"10\" width=\"40\" height=\"30\"/>\n";
    // The parse result is not checked here; the size assertion below confirms the map was read.
    controller->renderer()->parseMapWithId(777, testing::styleMapSVG(lone), [](std::optional<ns::Error>) {});
    pump();
    ASSERT_EQ(units(777).size(), 1u);
    controller->styleUnits(fillStyle(kRed), {}, nullptr, false);
    controller->styleEmptyUnits(fillStyle(kRed), false);
    pump();
    for (const auto& unit : units(201)) EXPECT_TRUE(paintedWith(unit, kRed));
    EXPECT_FALSE(paintedWith(units(777).front(), kRed));
    // The records are keyed by map id written as a string.
    EXPECT_FALSE(controller->emptyUnitStyledMaps().contains("777"));
}

// Rules given false as their second argument are kept. They are recorded per map under the map id
// string and applied once to each map shown afterwards.
TEST_F(WyvoControllerStylesTest, kept_rules_run_once_on_maps_shown_later_each_in_its_own_record) {
    show(201);
    const ui::Color blue = ui::Color::fromRGBA(0, 0, 1, 1);
    controller->styleEmptyUnits(fillStyle(kRed), false);
    controller->styleUnitsWithDestinations(fillStyle(blue), false);
    pump();
    EXPECT_TRUE(controller->emptyUnitStyledMaps().contains("201"));
    EXPECT_TRUE(controller->destUnitStyledMaps().contains("201"));

    show(202);  // D [999] is the first empty unit; E [3] holds a destination
    const auto later = units(202);
    EXPECT_TRUE(paintedWith(later[0], kRed));
    EXPECT_TRUE(paintedWith(later[1], blue));
    EXPECT_TRUE(controller->emptyUnitStyledMaps().contains("202"));
    EXPECT_TRUE(controller->destUnitStyledMaps().contains("202"));

    // Once per map: showing it again does not repaint.
    controller->resetShapeStyles(later);
    pump();
    show(201);
    show(202);
    EXPECT_FALSE(paintedWith(later[0], kRed));
    EXPECT_FALSE(paintedWith(later[1], blue));
}

}  // namespace
}  // namespace wyvo
