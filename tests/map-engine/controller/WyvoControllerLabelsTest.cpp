/*
 * Exercises the controller's label handling on a two-map venue: text and picture map labels, unit
 * labels chosen by each destination's display mode, unit lookups, fonts, options and clustering.
 * LabelVenue builds the venue and writes a logo SVG into the temp directory for the one logo
 * destination. make() copies the venue into the fixture and creates a controller over the shared
 * canvas. Each test installs a fixed-advance text measurer and resets view transitions, so label
 * sizes and fades are the same from run to run. Placement is checked by the centres of label
 * frames, since a unit's label box and its waypoint lie at known, different points.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ControllerTestSupport.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/ViewTransition.hpp"

namespace wyvo {
namespace {

using testing::addFloors;
using testing::EngineTest;
using testing::makeMap;

// A unit with its ids and, inside it, its label box (the upper part of the unit); its waypoint lies
// lower in the unit, so that a box placement and a point placement are told apart.
struct Unit {
    // Top-left corner of the 100 by 80 unit; destinations is written to data-unit and waypoint to
    // waypoint-unit, each left out when empty or 0.
    int x, y;
    std::string destinations;
    int waypoint;
};

// The units' layer, then their label boxes' layer.
std::string unitsSvg(const std::vector<Unit>& units) {
    // Units and boxes are built in separate strings, so every unit comes before every box in the
    // SVG.
    std::string svg, boxes;
    for (const Unit& u : units) {
        const std::string x = std::to_string(u.x), y = std::to_string(u.y);
        svg += "<rect class=\"Units\" x=\"" + x + "\" y=\"" + y + "\" width=\"100\" height=\"80\"";
        // An empty destination list with a zero waypoint leaves both attributes out, which makes
        // the unit without ids.
        if (!u.destinations.empty()) svg += " data-unit=\"" + u.destinations + "\"";
        if (u.waypoint) svg += " waypoint-unit=\"" + std::to_string(u.waypoint) + "\"";
        svg += "/>\n";
        // The label box sits 10 in from the unit's corner, 80 by 30, tagged with the same waypoint
        // id.
        if (u.waypoint)
            boxes += "<rect class=\"LBox\" x=\"" + std::to_string(u.x + 10) + "\" y=\"" +
                     std::to_string(u.y + 10) + "\" width=\"80\" height=\"30\" waypoint-lbox=\"" +
                     std::to_string(u.waypoint) + "\"/>\n";
    }
    return svg + boxes;
}

std::string floorSvg(int width, int height, const std::string& units) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    // A Background rectangle covering the whole view box comes before the units.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + w + " " + h +
           "\">\n<rect class=\"Background\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\"/>\n" +
           units + "</svg>\n";
}

// The centre of a unit's label box and its waypoint.
cg::Point boxCentre(int x, int y) {
    // The box starts at (x + 10, y + 10) and is 80 by 30, so its centre is (x + 50, y + 25).
    return {x + 50.0, y + 25.0};
}
cg::Point waypointAt(int x, int y) {
    // In the unit's lower part, below the box's bottom edge at y + 40.
    return {x + 50.0, y + 70.0};
}

const char* const kLogo =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" "
    "height=\"10\"/></svg>";

// Map A (201): units for destinations 1 (name), 2 and 3 (name and logo), 4 (logo without a picture:
// name), 5 (mode 3: nothing), 6 (also on map B), and a unit without ids. Map B (202): destination 6.
// Map labels: "North Wing" (text) and a picture, both on map A, the text also on B.
struct LabelVenue {
    WyvoActiveVenuePtr venue = std::make_shared<WyvoActiveVenue>();
    WyvoMapPtr a, b;
    std::string logoPath;

    // labelType and clustering go onto the venue; labelStyle adds a template label style with
    // family, size and fill.
    explicit LabelVenue(int labelType = 0, bool clustering = false, bool labelStyle = false) {
        // The logo must exist on disk, since the logo destination's uri is this path.
        logoPath = ::testing::TempDir() + "wyvo-label-logo.svg";
        FILE* f = std::fopen(logoPath.c_str(), "w");
        std::fputs(kLogo, f);
        std::fclose(f);

        venue->id = 9;
        venue->labelType = labelType;
        venue->clustering = clustering;
        if (labelStyle)
            venue->mapTemplateData =
                ns::Dict{{"labelStyle",
                          ns::Dict{{"fontFamily", "DejaVu Serif"}, {"fontSize", 12}, {"fill", "#336699"}}}};
        // Map A, 600 by 400, with six units; their order here is the index unitShape uses.
        a = makeMap(201, 600, 400,
                    floorSvg(600, 400,
                             unitsSvg({{10, 10, "1", 11},
                                       {150, 10, "2, 3", 12},
                                       {300, 10, "4", 13},
                                       {10, 200, "5", 14},
                                       {150, 200, "6", 15},
                                       {300, 200, "", 0}})));
        b = makeMap(202, 400, 300, floorSvg(400, 300, unitsSvg({{10, 10, "6", 21}})));
        int i = 0;
        // Each waypoint sits at waypointAt of its unit's corner, so a point placement is told
        // apart from a box placement.
        for (auto [id, x, y] : std::vector<std::tuple<int, int, int>>{
                 {11, 10, 10}, {12, 150, 10}, {13, 300, 10}, {14, 10, 200}, {15, 150, 200}}) {
            const cg::Point p = waypointAt(x, y);
            a->waypoints.add(std::make_shared<WyvoWaypoint>(id, 201, p.x, p.y));
            ++i;
        }
        // Waypoint 21 of map B, at the same spot in its unit.
        b->waypoints.add(std::make_shared<WyvoWaypoint>(21, 202, waypointAt(10, 10).x, waypointAt(10, 10).y));
        auto building = std::make_shared<WyvoBuilding>();
        building->id = 1;
        addFloors(*venue, *building, 1, {a, b});
        venue->buildings.add(building);

        // Arguments are id, name, display mode and locations as map id with waypoint ids; Gamma
        // alone has a logo.
        destination(1, "Alpha", 1, {{201, {11}}});
        destination(2, "Beta", 1, {{201, {12}}});
        destination(3, "Gamma", 2, {{201, {12}}}, logoPath);
        destination(4, "Delta", 2, {{201, {13}}});
        destination(5, "Epsilon", 3, {{201, {14}}});
        // Zeta has units on both maps, which the destination lookup test relies on.
        destination(6, "Zeta", 1, {{201, {15}}, {202, {21}}});

        auto text = std::make_shared<WyvoMapLabel>();
        text->id = 1;
        text->name = "North Wing";
        text->mapLabelInstances.add(
            std::make_shared<WyvoMapLabelInstance>(WyvoMapLabelInstance{10, 201, {300, 150}, 0}));
        text->mapLabelInstances.add(
            std::make_shared<WyvoMapLabelInstance>(WyvoMapLabelInstance{11, 202, {200, 150}, 0}));
        venue->mapLabels.add(text);
        auto picture = std::make_shared<WyvoMapLabel>();
        picture->id = 2;
        picture->name = "Fountain";
        // A label with an SVG is of the picture kind: it goes to the image layer, not the text
        // one.
        picture->svg = kLogo;
        picture->mapLabelInstances.add(
            std::make_shared<WyvoMapLabelInstance>(WyvoMapLabelInstance{20, 201, {100, 350}, 0}));
        venue->mapLabels.add(picture);
    }
    // Builds and adds a destination; a logo path adds an svg-logo uri holding that path.
    void destination(std::int64_t id, const std::string& name, int mode,
                     std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> locations,
                     const std::string& logo = {}) {
        auto d = std::make_shared<WyvoDestination>();
        d->id = id;
        d->name = name;
        d->displayMode = mode;
        for (auto& [mapId, waypoints] : locations) d->locations.push_back({mapId, waypoints});
        if (!logo.empty()) d->uris.add(std::make_shared<WyvoUri>(WyvoUri{std::nullopt, "svg-logo", logo}));
        venue->destinations.add(d);
    }
};

class WyvoControllerLabelsTest : public EngineTest {
  protected:
    // A fixed-advance measurer makes label sizes the same everywhere; resetting transitions keeps
    // a fade from carrying over from another test.
    void SetUp() override {
        EngineTest::SetUp();
        ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
        ui::ViewTransition::resetForTesting();
    }
    void TearDown() override {
        // Undoes the global measurer and transition state for the next test.
        ui::TextMeasurer::setDefaultMeasurer(nullptr);
        ui::ViewTransition::resetForTesting();
        EngineTest::TearDown();
    }
    void make(const LabelVenue& v) {
        // The copy shares the venue with v, so the controller works on the maps the fixture holds.
        fixture = std::make_unique<LabelVenue>(v);
        controller = WyvoController::initWithCanvas(canvas, v.venue);
    }
    // Fails the test if the completion does not run during the drain or reports an error.
    void show(const WyvoMapPtr& map) {
        bool shown = false;
        controller->showMap(map, [&](WyvoErrorPtr error) {
            EXPECT_EQ(error, nullptr);
            shown = true;
        });
        pump();
        ASSERT_TRUE(shown);
    }
    // Labels in a named layer of a rendered map; empty when the map is not rendered or lacks the
    // layer, and subviews that are not labels are skipped.
    std::vector<WyvoLabelRef> labelsIn(const WyvoMapPtr& map, std::string_view layerName) {
        std::vector<WyvoLabelRef> labels;
        const auto base = controller->renderer()->searchForMapWithMapId(map->id);
        const auto layer = base ? base->getLayerWithName(layerName) : nullptr;
        if (!layer) return labels;
        for (const auto& view : layer->subviews())
            if (auto label = std::dynamic_pointer_cast<WyvoLabel>(view)) labels.push_back(label);
        return labels;
    }
    // The unit labels of the map: their texts ("" for a logo) with the centres of their frames.
    std::map<std::string, cg::Point> unitLabels(const WyvoMapPtr& map) {
        std::map<std::string, cg::Point> out;
        for (const auto& label : labelsIn(map, kUnitLabelsLayerName)) {
            const cg::Rect f = label->frame();
            // A logo label has no text and is keyed "logo"; labels with the same key overwrite
            // each other.
            out[label->text.value_or(label->uri ? "logo" : "")] = {f.origin.x + f.size.width / 2,
                                                                   f.origin.y + f.size.height / 2};
        }
        return out;
    }
    // A unit shape by its order in the map's SVG, or null when the map is not rendered or the
    // index is out of range.
    ShapeRef unitShape(const WyvoMapPtr& map, std::size_t index) {
        const auto units = WyvoController::getUnitShapesFromBaseLayer(
            controller->renderer()->searchForMapWithMapId(map->id));
        return units && index < units->size() ? (*units)[index] : nullptr;
    }

    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    std::unique_ptr<LabelVenue> fixture;
    WyvoControllerRef controller;
};

TEST_F(WyvoControllerLabelsTest, text_map_labels_are_made_once_per_map_also_after_another_floor_and_back) {
    make(LabelVenue());
    show(fixture->a);
    // Called twice: the second call must not add a label.
    controller->showAllTextMapLabels();
    controller->showAllTextMapLabels();
    pump();
    ASSERT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName).size(), 1u);
    EXPECT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName)[0]->text, "North Wing");
    EXPECT_FALSE(labelsIn(fixture->a, kMapTextLabelLayerName)[0]->isHidden());
    EXPECT_TRUE(labelsIn(fixture->a, kMapImageLabelLayerName).empty());  // the picture is of the other type

    show(fixture->b);  // the show step makes B's labels
    EXPECT_EQ(labelsIn(fixture->b, kMapTextLabelLayerName).size(), 1u);
    // Back on A, its label is not made again.
    show(fixture->a);
    pump();
    EXPECT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName).size(), 1u);
    EXPECT_EQ(controller->textLabelPlottedMaps(), (std::vector<std::int64_t>{201, 202}));
    EXPECT_TRUE(controller->statesDictionary().getBool("showTextMapLabels"));

    // Hidden: the layers hide, and labels made afterwards start hidden.
    controller->hideAllTextMapLabels();
    controller->showAllImageMapLabels();
    controller->hideAllImageMapLabels();
    pump();
    EXPECT_TRUE(controller->renderer()
                    ->searchForMapWithMapId(201)
                    ->getLayerWithName(kMapTextLabelLayerName)
                    ->isHidden());
    EXPECT_FALSE(controller->statesDictionary().getBool("showTextMapLabels"));
    // The picture label is still made, though hidden.
    ASSERT_EQ(labelsIn(fixture->a, kMapImageLabelLayerName).size(), 1u);
    // The hiding is also kept in the global rendering states.
    EXPECT_TRUE(WyvoRenderingKitGlobalStates::sharedInstance().hideMapTextLabels());
    EXPECT_TRUE(WyvoRenderingKitGlobalStates::sharedInstance().hideMapImageLabels());
}

TEST_F(WyvoControllerLabelsTest,
       the_label_style_applies_only_with_stored_options_and_an_empty_dictionary_counts) {
    make(LabelVenue(0, false, true));
    show(fixture->a);
    controller->showAllTextMapLabels();  // no stored options: the registry's map font
    pump();
    ASSERT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName).size(), 1u);
    // Null means the registry's map font, not the venue's label style.
    EXPECT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName)[0]->wyvoFont, nullptr);

    // An empty options dictionary counts as stored options, so B's label, made on showing it,
    // takes the venue's label style.
    controller->showAllTextMapLabelsWithOptions(ns::Dict{});
    show(fixture->b);
    ASSERT_EQ(labelsIn(fixture->b, kMapTextLabelLayerName).size(), 1u);
    const auto font = labelsIn(fixture->b, kMapTextLabelLayerName)[0]->wyvoFont;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontFamily, "DejaVu Serif");
    EXPECT_EQ(font->fontSize, 12);
    EXPECT_EQ(font->fill, "#336699");
}

TEST_F(WyvoControllerLabelsTest, a_hosts_own_text_label_font_is_a_label_style_dictionary) {
    make(LabelVenue());
    show(fixture->a);
    // The font key holds a dictionary, read like the venue's label style.
    controller->showAllTextMapLabelsWithOptions(
        ns::Dict{{"mapTextLabelFont", ns::Dict{{"fontFamily", "DejaVu Sans Mono"}, {"fontSize", 9}}}});
    pump();
    ASSERT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName).size(), 1u);
    const auto font = labelsIn(fixture->a, kMapTextLabelLayerName)[0]->wyvoFont;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontFamily, "DejaVu Sans Mono");
    EXPECT_EQ(font->fontSize, 9);
}

TEST_F(WyvoControllerLabelsTest, new_options_reach_existing_labels_and_the_same_options_leave_them) {
    make(LabelVenue());
    show(fixture->a);
    // flipWithRotation sets headsUp, shown here for both kinds.
    controller->showAllImageMapLabelsWithOptions(ns::Dict{{"flipWithRotation", true}, {"scale", 2}});
    controller->showAllTextMapLabelsWithOptions(ns::Dict{{"flipWithRotation", false}});
    pump();
    const auto image = labelsIn(fixture->a, kMapImageLabelLayerName).at(0);
    const auto text = labelsIn(fixture->a, kMapTextLabelLayerName).at(0);
    EXPECT_TRUE(image->headsUp);
    EXPECT_FALSE(text->headsUp);

    // The options already stored, in another key order: nothing changes.
    image->rotateWithMap = true;
    controller->showAllImageMapLabelsWithOptions(ns::Dict{{"scale", 2}, {"flipWithRotation", true}});
    EXPECT_TRUE(image->rotateWithMap);
    EXPECT_EQ(image->scale, std::optional<float>(2));

    // Other options: absent keys give their defaults, headsUp off for pictures and on for texts.
    controller->showAllImageMapLabelsWithOptions(ns::Dict{{"scaleWithMap", true}});
    controller->showAllTextMapLabelsWithOptions(ns::Dict{{"scaleWithMap", true}});
    EXPECT_FALSE(image->headsUp);
    EXPECT_FALSE(image->rotateWithMap);
    EXPECT_TRUE(image->scaleWithMap);
    EXPECT_EQ(image->scale, std::nullopt);
    EXPECT_TRUE(text->headsUp);
    EXPECT_TRUE(text->scaleWithMap);
    // The stored options are exactly the last dictionary passed.
    EXPECT_EQ(controller->statesDictionary().getDict("textMapLabelOptions"),
              (ns::Dict{{"scaleWithMap", true}}));
}

TEST_F(WyvoControllerLabelsTest, an_unknown_map_label_type_makes_nothing_and_blocks_nothing) {
    make(LabelVenue());
    show(fixture->a);
    ns::LogCapture log;
    // An unknown type writes one log line and plots no map.
    controller->parseAllMapLabelsByType("both", ns::Dict{});
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(controller->textLabelPlottedMaps().empty());
    // Text labels can still be made afterwards.
    controller->showAllTextMapLabels();
    pump();
    EXPECT_EQ(labelsIn(fixture->a, kMapTextLabelLayerName).size(), 1u);
}

TEST_F(WyvoControllerLabelsTest, display_mode_chooses_name_logo_or_nothing_per_unit) {
    make(LabelVenue());
    show(fixture->a);
    controller->applyDisplayModeToAllUnits();
    pump();
    // Alpha: name; Beta+Gamma: Gamma's logo; Delta (mode 2, no logo): name; Epsilon (mode 3): nothing;
    // Zeta: name; the unit without ids: nothing. All in their label boxes (label type 0).
    const auto labels = unitLabels(fixture->a);
    EXPECT_EQ(labels, (std::map<std::string, cg::Point>{{"Alpha", boxCentre(10, 10)},
                                                        {"logo", boxCentre(150, 10)},
                                                        {"Delta", boxCentre(300, 10)},
                                                        {"Zeta", boxCentre(150, 200)}}));
    // Unit labels are looked up by the unit's waypoint id; 12 is the Beta and Gamma unit.
    const auto logo = controller->mapLabels()->getLabelByUnitId(12);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->uri, fixture->logoPath);
    // The 17-point system font (the venue has no label style).
    EXPECT_EQ(controller->mapLabels()->getLabelByUnitId(11)->font, ui::Font::systemFontOfSize(17));

    // Without loading images the logo unit is left as it is, and names take the new font.
    const auto serif = std::make_shared<ui::Font>("DejaVu Serif", 11);
    // Units 0 and 1 of map A, Alpha's and the logo's.
    controller->applyDisplayModeToUnits({unitShape(fixture->a, 0), unitShape(fixture->a, 1)}, serif, nullptr,
                                        false);
    pump();
    // The same logo label object, left untouched.
    EXPECT_EQ(controller->mapLabels()->getLabelByUnitId(12), logo);
    EXPECT_EQ(controller->mapLabels()->getLabelByUnitId(11)->font, *serif);
}

TEST_F(WyvoControllerLabelsTest, label_type_decides_box_point_or_no_placement_and_logos_are_always_boxed) {
    // Label type with the expected labels of the first two units: 0 boxes the name, 1 puts it at
    // the waypoint, 2 places none, and the logo is boxed in all three.
    struct Case {
        int labelType;
        std::map<std::string, cg::Point> expected;
    };
    const std::vector<Case> cases{
        {0, {{"Alpha", boxCentre(10, 10)}, {"logo", boxCentre(150, 10)}}},
        {1, {{"Alpha", waypointAt(10, 10)}, {"logo", boxCentre(150, 10)}}},
        {2, {{"logo", boxCentre(150, 10)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labelType);
        // Each case starts from a fresh engine, measurer and transitions.
        EngineTest::TearDown();
        SetUp();
        make(LabelVenue(c.labelType));
        show(fixture->a);
        controller->applyDisplayModeToUnits({unitShape(fixture->a, 0), unitShape(fixture->a, 1)});
        pump();
        EXPECT_EQ(unitLabels(fixture->a), c.expected);
        // The label is made even when it is not placed.
        EXPECT_NE(controller->mapLabels()->getLabelByUnitId(11), nullptr);
    }
}

TEST_F(WyvoControllerLabelsTest, a_point_label_takes_its_waypoint_from_its_own_map_first) {
    LabelVenue v(1);
    // Map A, first in the venue, lists a waypoint 21 too, elsewhere.
    v.a->waypoints.add(std::make_shared<WyvoWaypoint>(21, 201, 5, 5));
    make(v);
    show(fixture->b);
    controller->applyDisplayModeToUnits({unitShape(fixture->b, 0)});
    pump();
    EXPECT_EQ(unitLabels(fixture->b), (std::map<std::string, cg::Point>{{"Zeta", waypointAt(10, 10)}}));
}

TEST_F(WyvoControllerLabelsTest, unit_contents_replace_hide_and_show) {
    make(LabelVenue());
    show(fixture->a);
    // Unit 0 of map A, Alpha's, with waypoint 11.
    const auto u = unitShape(fixture->a, 0);
    // A null ui font here; the next call passes a WyvoFont instead.
    controller->addText("First", u, std::shared_ptr<ui::Font>());
    pump();
    const auto first = controller->mapLabels()->getLabelByUnitId(11);
    controller->addText("Second", u, std::make_shared<WyvoFont>());
    pump();
    const auto second = controller->mapLabels()->getLabelByUnitId(11);
    // A new label replaces the old one in the lookup by unit.
    ASSERT_NE(second, first);
    EXPECT_TRUE(first->subviews().empty());  // emptied, left in its layer
    EXPECT_EQ(second->text, "Second");
    // Hiding and showing act without a drain.
    controller->hideUnitContents(u);
    EXPECT_TRUE(second->isHidden());
    controller->showUnitContents(u);
    EXPECT_FALSE(second->isHidden());

    // A unit without a waypoint id and a null unit: nothing.
    const std::size_t before = controller->mapLabels()->getAllUnitLabels().size();
    // Index 5 is the unit without ids.
    controller->addText("None", unitShape(fixture->a, 5), std::shared_ptr<ui::Font>());
    controller->addImage(fixture->logoPath, nullptr);
    controller->hideUnitContents(nullptr);
    EXPECT_EQ(controller->mapLabels()->getAllUnitLabels().size(), before);
}

TEST_F(WyvoControllerLabelsTest, units_of_a_destination_come_in_one_answer_in_location_order) {
    make(LabelVenue());
    std::vector<std::pair<std::vector<ShapeRef>, WyvoErrorPtr>> answers;
    // Keeps every answer, so each call can be checked to answer exactly once.
    auto record = [&](std::vector<ShapeRef> units, WyvoErrorPtr error) {
        answers.emplace_back(units, error);
    };

    controller->getUnitsFromDestination(fixture->venue->destinations.getById(6), record);  // parses A and B
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].first.size(), 2u);
    // Index 4 of map A is Zeta's unit; A's unit comes first, as in Zeta's locations.
    EXPECT_EQ(answers[0].first[0], unitShape(fixture->a, 4));
    EXPECT_EQ(answers[0].first[1], unitShape(fixture->b, 0));
    EXPECT_EQ(answers[0].second, nullptr);

    struct Case {
        WyvoDestinationPtr destination;
        int type;
        std::string message;
    };
    // A destination whose locations name no waypoint on a known map, plus an unknown map.
    auto nowhere = std::make_shared<WyvoDestination>();
    nowhere->id = 99;
    nowhere->locations = {{201, {}}, {777, {}}};  // a map the venue does not have adds nothing
    // Each failure answers once, with no units and an error of the given type and message.
    for (const Case& c : {Case{nullptr, 5, "Method msut take WyvoDestination object input."},
                          Case{nowhere, 6, "Units with given destination not found."}}) {
        answers.clear();
        controller->getUnitsFromDestination(c.destination, record);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0].first.empty());
        ASSERT_NE(answers[0].second, nullptr);
        EXPECT_EQ(answers[0].second->type(), c.type);
        EXPECT_EQ(answers[0].second->message(), c.message);
    }
}

TEST_F(WyvoControllerLabelsTest, the_unit_of_a_waypoint_is_answered_also_when_there_is_none) {
    make(LabelVenue());
    std::vector<std::pair<ShapeRef, WyvoErrorPtr>> answers;
    auto record = [&](ShapeRef unit, WyvoErrorPtr error) { answers.emplace_back(unit, error); };

    // Waypoint 13 is Delta's, in the third unit of map A.
    controller->getUnitFromWaypoint(fixture->a->waypoints.getById(13), record);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, unitShape(fixture->a, 2));

    answers.clear();
    // A waypoint id that no unit carries gives a null unit and no error.
    controller->getUnitFromWaypoint(std::make_shared<WyvoWaypoint>(999, 201, 0, 0), record);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, nullptr);
    EXPECT_EQ(answers[0].second, nullptr);

    answers.clear();
    controller->getUnitFromWaypoint(nullptr, record);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_NE(answers[0].second, nullptr);
    EXPECT_EQ(answers[0].second->type(), 5);
    EXPECT_EQ(answers[0].second->message(), "Method must take WyvoWaypoint object input.");

    answers.clear();
    // A map id the venue lacks gives error type 3.
    controller->getUnitFromWaypoint(std::make_shared<WyvoWaypoint>(1, 777, 0, 0), record);
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_NE(answers[0].second, nullptr);
    EXPECT_EQ(answers[0].second->type(), 3);
}

TEST_F(WyvoControllerLabelsTest, clustering_starts_a_tenth_of_a_second_after_the_display_mode) {
    make(LabelVenue(1, true));
    show(fixture->a);
    controller->fitBoundsInView(cg::Rect::make(0, 0, 600, 400));  // the whole floor, under the threshold
    pump();
    // Label type 1 with clustering on.
    controller->applyDisplayModeToAllUnits();
    pump();
    EXPECT_EQ(controller->renderer()->quadTree(), nullptr);
    // 0.09 s is under the tenth of a second, so there is no tree yet; 0.11 s in all is past it.
    ns::RunLoop::main().advance(0.09);
    pump();
    EXPECT_EQ(controller->renderer()->quadTree(), nullptr);
    ns::RunLoop::main().advance(0.02);
    pump();
    ASSERT_NE(controller->renderer()->quadTree(), nullptr);
    ASSERT_NE(controller->renderer()->quadTree()->rootNode(), nullptr);
    // The unit labels hide and the markers count them.
    EXPECT_TRUE(controller->renderer()->unitsHidden());
    int counted = 0;
    for (const auto& cluster : controller->renderer()->annotations()) counted += cluster->count();
    EXPECT_EQ(counted, 4);  // Alpha, the logo, Delta and Zeta
}

TEST_F(WyvoControllerLabelsTest, a_cached_map_shown_again_in_the_same_font_gets_no_new_label_views) {
    make(LabelVenue());
    // Set before any map is shown, so A's labels are made when it is shown.
    controller->applyDisplayModeToAllUnitsWithFont(nullptr);
    show(fixture->a);
    const std::size_t views = labelsIn(fixture->a, kUnitLabelsLayerName).size();
    // Alpha, the logo, Delta and Zeta; Epsilon and the unit without ids get none.
    EXPECT_EQ(views, 4u);
    // The font used for each map is kept under the map id as a string.
    EXPECT_EQ(controller->mapFontDictionary().at("201"), WyvoDisplayModeFont(ui::Font::systemFontOfSize(17)));
    show(fixture->b);
    // Same font on A again, so its existing labels are kept.
    show(fixture->a);
    EXPECT_EQ(labelsIn(fixture->a, kUnitLabelsLayerName).size(), views);

    // Another font given while B is shown: back on A the mode-1 names are made again (the old views
    // stay, emptied); the mode-2 units (the logo, and Delta's name standing for its missing logo) are not.
    show(fixture->b);
    controller->applyDisplayModeToAllUnitsWithWyvoFont(std::make_shared<WyvoFont>());
    pump();
    show(fixture->a);
    EXPECT_EQ(labelsIn(fixture->a, kUnitLabelsLayerName).size(), views + 2);
    // The display mode font now holds a WyvoFont.
    EXPECT_TRUE(controller->displayModeFont()->isWyvoFont());
}

// Names made anew in another font replace the old ones in the visible-label pass: none is faded out by
// the emptied label it replaces.
TEST_F(WyvoControllerLabelsTest, names_made_again_in_another_font_are_not_faded_by_their_predecessors) {
    make(LabelVenue(1));
    show(fixture->a);
    // Zoom 1 at offset 0, so the 320 by 480 view shows map A from its top-left corner.
    canvas->setZoomScale(1);
    canvas->setContentOffset({0, 0});
    // One visible-label pass: drain, let a second go by so fades end, drain again, then gather.
    auto pass = [this] {
        pump();
        ns::RunLoop::main().advance(1);
        pump();
        canvas->gatherVisibleLabels();
    };
    controller->applyDisplayModeToAllUnitsWithFont(nullptr);
    pass();
    // On screen (320 x 480 from the top-left corner): Alpha and Zeta.
    for (const std::int64_t unit : {11, 15})
        ASSERT_FALSE(controller->mapLabels()->getLabelByUnitId(unit)->textLabel->isHidden()) << unit;

    controller->applyDisplayModeToAllUnitsWithFont(std::make_shared<ui::Font>("DejaVu Serif", 11));
    pass();
    std::set<WyvoLabel*> admitted;
    {
        // The visible text labels are read under the canvas's mutex.
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        for (const auto& [key, label] : canvas->visibleTextLabels()) admitted.insert(label.get());
    }
    for (const std::int64_t unit : {11, 15}) {
        SCOPED_TRACE(unit);
        const auto label = controller->mapLabels()->getLabelByUnitId(unit);
        EXPECT_EQ(label->font, ui::Font("DejaVu Serif", 11));
        EXPECT_FALSE(label->textLabel->isHidden());
        EXPECT_TRUE(admitted.contains(label.get()));
    }
    EXPECT_EQ(admitted.size(), 2u);  // the logo takes no place
}

// The label tree holds each unit's label once: after another font while a floor was away, the floor's
// markers count its names as before.
TEST_F(WyvoControllerLabelsTest, markers_count_each_unit_once_after_its_names_are_made_again) {
    make(LabelVenue(1, true));
    show(fixture->a);
    // Marker counts after fitting the whole floor and letting the delayed clustering run; the same
    // multiset before and after means no unit is counted twice.
    auto counts = [this] {
        controller->fitBoundsInView(cg::Rect::make(0, 0, 600, 400));  // the whole floor, under the threshold
        pump();
        ns::RunLoop::main().advance(0.2);  // the clustering a tenth of a second after the display mode
        pump();
        controller->renderer()->updateClusterWithAnimation(true);
        pump();
        std::multiset<int> found;
        for (const auto& cluster : controller->renderer()->annotations()) found.insert(cluster->count());
        return found;
    };
    controller->applyDisplayModeToAllUnitsWithFont(nullptr);
    const std::multiset<int> before = counts();
    ASSERT_EQ(before, (std::multiset<int>{1, 1, 1, 1}));  // Alpha, the logo, Delta and Zeta, each alone

    show(fixture->b);
    controller->applyDisplayModeToAllUnitsWithWyvoFont(std::make_shared<WyvoFont>());
    pump();
    show(fixture->a);  // Alpha's and Zeta's names made again
    EXPECT_EQ(counts(), before);
}

// Of a unit's destinations the one with the highest display mode is shown; on equal modes the earlier
// one in the unit's list.
TEST_F(WyvoControllerLabelsTest, on_equal_display_modes_the_earlier_destination_stays) {
    LabelVenue v;
    // Gamma's mode is lowered to 1, equal to Beta's.
    v.venue->destinations.getById(3)->displayMode = 1;  // the unit lists "2, 3": Beta and Gamma, both names
    make(v);
    show(fixture->a);
    controller->applyDisplayModeToUnits({unitShape(fixture->a, 1)});
    pump();
    EXPECT_EQ(controller->mapLabels()->getLabelByUnitId(12)->text, "Beta");
}

TEST_F(WyvoControllerLabelsTest, label_settings_take_numbers_only) {
    make(LabelVenue());
    // A string is not taken: the limit reads 10.
    controller->setVisiblePointLabelLimit(ns::Value("12"));
    EXPECT_EQ(canvas->visibleLabelLimit(), 10);
    // Zero is a number and is taken.
    controller->setVisiblePointLabelLimit(ns::Value(0));
    EXPECT_EQ(canvas->visibleLabelLimit(), 0);
    // Likewise the string "3" leaves the clustering zoom at 5, while the number 2.5 is taken.
    controller->setZoomScaleForLabelClustering(ns::Value("3"));
    EXPECT_EQ(controller->renderer()->clusteringZoomScale(), 5);
    controller->setZoomScaleForLabelClustering(ns::Value(2.5));
    EXPECT_EQ(controller->renderer()->clusteringZoomScale(), 2.5);
}

TEST_F(WyvoControllerLabelsTest, a_label_style_is_read_with_its_defaults) {
    make(LabelVenue());
    struct Case {
        ns::Dict style;
        std::string family, fill;
        double size;
    };
    // An empty style gives an empty family and fill and the size 17.
    for (const Case& c :
         {Case{ns::Dict{{"fontFamily", "DejaVu Serif"}, {"fontSize", 20}, {"fill", "#FF0000"}},
               "DejaVu Serif", "#FF0000", 20},
          Case{ns::Dict{}, "", "", 17}}) {
        const auto font = controller->parseToWyvoFont(c.style);
        EXPECT_EQ(font->fontFamily, c.family);
        EXPECT_EQ(font->fill, c.fill);
        EXPECT_EQ(font->fontSize, c.size);
    }
}

}  // namespace
}  // namespace wyvo
