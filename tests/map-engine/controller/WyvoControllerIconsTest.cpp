/*
 * Drives a controller over a small three-map venue of amenities and path types to pin down how
 * icons are placed, sized, styled, shown and hidden. Each test gets its venue from makeIconVenue
 * and a fixture canvas and controller over it. It calls controller methods, then pump() so that
 * queued work runs before the assertions. Several tests check the state before and after a drain,
 * so where pump() is called is part of what is tested. The fixture's icons() helper picks placed
 * icons out of controller->iconsArray() by amenity or path type id, given as strings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ControllerTestSupport.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

// Builds a square icon of the given side: its view box is side by side and one Foreground
// rectangle fills it, so the icon's natural size equals side; iconSVG(0) gives a zero view box.
std::string iconSVG(int side) {
    const std::string s = std::to_string(side);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s +
           "\"><style type=\"text/css\">.Foreground{fill:#000000;}</style>"
           "<rect class=\"Foreground\" x=\"0\" y=\"0\" width=\"" + s + "\" height=\"" + s + "\"/></svg>";
}

// Maps 1 (shown by default) and 2 on floors of building 1, map 3 on a floor too. Amenity 5 (24 box) at
// waypoints 10 and 11 of map 1 and 20 of map 2; amenity 6 (48 box) at 10 and at the unknown 99; amenity 7
// with a zero view box; path type 1 (the walkway) at 10; path type 2 at 20.
WyvoActiveVenuePtr makeIconVenue() {
    auto venue = std::make_shared<WyvoActiveVenue>();
    venue->id = 4;
    auto building = std::make_shared<WyvoBuilding>();
    building->id = 1;
    testing::addFloors(*venue, *building, 1,
                       {testing::makeMap(1, 200, 100), testing::makeMap(2, 200, 100), testing::makeMap(3, 200, 100)});
    venue->buildings.add(building);
    // Waypoints are given as id, map id, x and y; these x and y become the icon centres checked in
    // the placement test.
    venue->maps.getById(1)->waypoints.add(std::make_shared<WyvoWaypoint>(10, 1, 30, 40));
    venue->maps.getById(1)->waypoints.add(std::make_shared<WyvoWaypoint>(11, 1, 60, 70));
    venue->maps.getById(2)->waypoints.add(std::make_shared<WyvoWaypoint>(20, 2, 5, 6));
    // Adds an amenity with the given icon and locations; each location pairs a map id with
    // waypoint ids on that map.
    const auto amenity = [&](std::int64_t id, std::string svg, std::vector<WyvoLocation> locations) {
        auto a = std::make_shared<WyvoAmenity>();
        a->id = id;
        a->svg = std::move(svg);
        a->locations = std::move(locations);
        venue->amenities.add(a);
    };
    amenity(5, iconSVG(24), {{1, {10, 11}}, {2, {20}}});
    // Waypoint 99 exists on no map, so only one icon of amenity 6 is placed and one log line is
    // written.
    amenity(6, iconSVG(48), {{1, {10, 99}}});
    amenity(7, iconSVG(0), {{1, {11}}});
    // Path type 1 sits at waypoint 10 of map 1 and path type 2 at waypoint 20 of map 2, both with
    // a 24 box.
    for (std::int64_t id : {1, 2}) {
        auto p = std::make_shared<WyvoPathType>();
        p->id = id;
        p->svg = iconSVG(24);
        p->locations = {{id == 1 ? 1 : 2, {id == 1 ? 10 : 20}}};
        venue->pathTypes.add(p);
    }
    return venue;
}

// Fixture with one venue, canvas and controller per test; the test base's pump() runs the queued
// work.
class WyvoControllerIconsTest : public testing::EngineTest {
  protected:
    // Shows a map, ignoring its error, and drains the queue so the map is in place for the next
    // step.
    void show(std::int64_t mapId) {
        controller->showMap(venue->maps.getById(mapId), [](WyvoErrorPtr) {});
        pump();
    }
    // Places every icon of the venue and drains the queue; the completion flag is ignored.
    void load() {
        controller->loadIconsOnMapWithCompletion([](bool) {});
        pump();
    }
    // Collects placed icons whose amenity type id or path type id matches; an empty argument
    // matches nothing, so icons("5") finds no path type icons and icons("", "2") no amenity icons.
    std::vector<WyvoIconViewRef> icons(const std::string& amenity, const std::string& pathType = "") {
        std::vector<WyvoIconViewRef> found;
        for (const auto& icon : controller->iconsArray())
            if ((!amenity.empty() && icon->amenityTypeId == amenity) ||
                (!pathType.empty() && icon->pathTypeId == pathType))
                found.push_back(icon);
        return found;
    }
    // Builds an icon style with a red foreground and no other layer styles; a nullopt side leaves
    // width and height unset, which the tests call a sizeless style.
    static WyvoIconStyleRef redStyle(std::optional<double> side) {
        auto fill = std::make_shared<WyvoStyle>();
        fill->setFillColor(ui::Color::fromRGBA(1, 0, 0, 1));
        auto style = WyvoIconStyle::initWithStyleForeground(fill, nullptr, nullptr);
        style->width = side;
        style->height = side;
        return style;
    }
    WyvoAmenityPtr amenity(std::int64_t id) { return venue->amenities.getById(id); }

    // Members are made in declaration order, so the controller is created over the venue and
    // canvas declared above it.
    WyvoActiveVenuePtr venue = makeIconVenue();
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
};

TEST_F(WyvoControllerIconsTest, placement_puts_one_hidden_icon_per_known_waypoint_and_skips_the_walkway) {
    ns::LogCapture log;
    load();
    const auto five = icons("5");
    // Amenity 5 lists waypoints 10 and 11 on map 1 and 20 on map 2, and its icons come in that
    // order.
    ASSERT_EQ(five.size(), 3u);
    const std::vector<std::tuple<std::string, std::string, double, double>> expected = {
        {"10", "1", 30, 40}, {"11", "1", 60, 70}, {"20", "2", 5, 6}};
    for (std::size_t i = 0; i < five.size(); ++i) {
        const auto& [waypoint, map, x, y] = expected[i];
        EXPECT_EQ(five[i]->waypointId, waypoint);
        EXPECT_EQ(five[i]->mapId, map);
        EXPECT_TRUE(five[i]->isHidden());
        EXPECT_EQ(five[i]->center(), (cg::Point{x, y}));
        EXPECT_EQ(five[i]->transform(), cg::AffineTransform::makeScale(1, 1));  // no sheet: natural size
    }
    // Waypoint 99 is unknown: no icon, one log line naming the type and the waypoint.
    ASSERT_EQ(icons("6").size(), 1u);
    // The unknown waypoint is the only cause of a log line during this placement.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("amenity 6"));
    EXPECT_TRUE(log.contains("waypoint 99"));
    // The walkway gets none; another path type does.
    EXPECT_TRUE(icons("", "1").empty());
    EXPECT_EQ(icons("", "2").size(), 1u);
    // A zero view box gives scale 1, never an endless or undefined transform.
    for (const auto& icon : icons("7")) {
        const auto t = icon->transform();
        EXPECT_TRUE(std::isfinite(t.a) && std::isfinite(t.d));
        EXPECT_EQ(t.a, 1);
        EXPECT_EQ(t.d, 1);
    }
    // The canvas holds as many icons as the controller.
    EXPECT_EQ(canvas->iconsArray().size(), controller->iconsArray().size());
}

TEST_F(WyvoControllerIconsTest, showing_twice_reads_each_icon_once) {
    show(1);
    controller->showAllAmenities();
    pump();
    // The count after the first showing; showing again must neither add icons nor read the SVG
    // again.
    const std::size_t placed = controller->iconsArray().size();
    const auto parser = controller->amenityTypeIcons().front()->getParent();
    // The reader's reference count is compared after the second showing: an extra reader, or an
    // extra holder of this one, would change it.
    const long uses = parser.use_count();
    controller->showAllAmenities();
    pump();
    EXPECT_EQ(controller->iconsArray().size(), placed);
    // Three amenity templates, one each for amenities 5, 6 and 7.
    EXPECT_EQ(controller->amenityTypeIcons().size(), 3u);
    EXPECT_EQ(controller->amenityTypeIcons().front()->getParent(), parser);
    EXPECT_EQ(parser.use_count(), uses);
    for (const auto& icon : icons("5")) EXPECT_EQ(icon->getParent(), parser);
    EXPECT_FALSE(icons("5").front()->isHidden());
}

TEST_F(WyvoControllerIconsTest, icon_sizes_follow_the_sheet_and_a_shared_sizeless_style_keeps_each_size) {
    // A width of 48 on the 24 box of amenity 5 gives a scale of 48 / 24 = 2.
    controller->useCustomStyleSheet(R"({"amenityStyle": [{"width": 48}, {"height": 48}]})");
    load();
    EXPECT_EQ(icons("5").front()->transform(), cg::AffineTransform::makeScale(2, 2));

    auto sizeless = redStyle(std::nullopt);
    controller->styleAmenities(sizeless);
    pump();
    // The style handed in stays sizeless; the controller sizes a copy for each icon.
    EXPECT_FALSE(sizeless->width);
    // A sizeless style completes each icon's copy with its own natural size.
    EXPECT_EQ(icons("5").front()->customStyle->width, 24.0);
    EXPECT_EQ(icons("6").front()->customStyle->width, 48.0);
}

// Without a sheet as well, amenity 5 keeps 24 and amenity 6 keeps 48 under one sizeless style.
TEST_F(WyvoControllerIconsTest, two_view_boxes_styled_by_one_sizeless_style_keep_their_sizes) {
    load();
    controller->styleAmenities(redStyle(std::nullopt));
    pump();
    EXPECT_EQ(icons("5").front()->customStyle->width, 24.0);
    EXPECT_EQ(icons("6").front()->customStyle->width, 48.0);
}

TEST_F(WyvoControllerIconsTest, icons_on_a_map_depend_on_whether_it_was_parsed_and_shown) {
    show(1);
    // Map 3 is parsed but never shown, and map 2 is neither parsed nor shown.
    controller->parseMap(venue->maps.getById(3), [](WyvoErrorPtr) {});
    load();
    // Map 2 holds amenity 5 and path type 2, both at waypoint 20.
    EXPECT_EQ(controller->getIconsOnMap(venue->maps.getById(2), "iconsLayer").size(), 2u);  // never parsed
    // On map 1, amenity 5 at 10 and 11, amenity 6 at 10 and amenity 7 at 11 give 4; the walkway at
    // 10 adds none.
    EXPECT_EQ(controller->getIconsOnMap(venue->maps.getById(1), "iconsLayer").size(), 4u);  // shown
    EXPECT_TRUE(controller->getIconsOnMap(venue->maps.getById(3), "iconsLayer").empty());   // parsed only
    // No layer name gives the same icons as the icons layer.
    EXPECT_EQ(controller->getIconsOnMap(venue->maps.getById(1), std::nullopt).size(), 4u);
}

TEST_F(WyvoControllerIconsTest, style_and_reset_order_depends_on_the_first_placement) {
    // A width of 30, so the custom style is told apart from the default 24.
    const auto custom = redStyle(30);
    // Before the first placement: the reset runs first, the style after it.
    controller->styleAmenities(custom);
    // Both calls are queued before any icon is placed.
    controller->resetAmenityStyle();
    pump();
    EXPECT_EQ(icons("5").front()->customStyle, custom);
    // After it: the reset wins and brings back the default style and size.
    controller->styleAmenities(custom);
    controller->resetAmenityStyle();
    EXPECT_EQ(icons("5").front()->customStyle, custom);  // the reset returned at once
    pump();
    const auto parser = icons("5").front()->getParent();
    // The reset gives back the reader's own default style object, with the natural width 24.
    EXPECT_EQ(icons("5").front()->customStyle, parser->defaultStyles());
    EXPECT_EQ(icons("5").front()->customStyle->width, 24.0);
}

TEST_F(WyvoControllerIconsTest, amenity_hides_act_at_once_path_type_hides_after_a_drain) {
    show(1);
    controller->showAllAmenities();
    controller->showAllPathTypes();
    pump();
    // Both hides are called with no drain between them and the checks.
    controller->hideAmenity(amenity(5));
    controller->hidePathType(venue->pathTypes.getById(2));
    EXPECT_TRUE(icons("5").front()->isHidden());
    EXPECT_FALSE(icons("", "2").front()->isHidden());
    pump();
    EXPECT_TRUE(icons("", "2").front()->isHidden());
}

TEST_F(WyvoControllerIconsTest, a_hidden_icons_layer_stays_hidden_when_the_icons_arrive) {
    show(1);
    // The layer is hidden before any icon exists; the showAllAmenities that adds the icons must
    // not show it again.
    controller->hideLayer("iconsLayer");
    pump();
    controller->showAllAmenities();
    pump();
    const auto layer = controller->renderer()->searchForMapWithMapId(1)->getLayerWithName("iconsLayer");
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isHidden());
}

TEST_F(WyvoControllerIconsTest, a_null_waypoint_shows_every_icon_with_the_given_options) {
    show(1);
    // With no waypoint given, the icon is shown and the options reach every icon of amenity 5 on
    // the shown map.
    controller->showAmenity(amenity(5), WyvoWaypointPtr{}, ns::Dict{{"rotateWithMap", true}});
    pump();
    for (const auto& icon : icons("5")) {
        EXPECT_FALSE(icon->isHidden());
        EXPECT_TRUE(icon->rotateWithMap);
    }
    // A null amenity matches nothing.
    controller->showAmenity(WyvoAmenityPtr{});
    pump();
    EXPECT_TRUE(icons("6").front()->isHidden());
}

TEST_F(WyvoControllerIconsTest, configuration_icon_entries) {
    // A configuration entry list, the width expected on the reader's default style, and whether
    // its foreground is red.
    struct Case {
        const char* entries;
        std::optional<double> width;
        bool redForeground;
    };
    // An entry naming an unknown layer is dropped whole, width included; 40.9 is cut to 40; a fill
    // that is no colour leaves the foreground as it was.
    const Case cases[] = {
        {R"([{"fill": "#FF0000", "width": 40, "layerName": "bogus"}])", 24, false},
        {R"([{"width": 40}])", 40, false},
        {R"([{"width": 40.9}])", 40, false},
        {R"([{"layerName": "Foreground", "fill": "#FF0000"}])", 24, true},
        {R"([{"layerName": "Foreground", "fill": "nonsense"}])", 24, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        // Each case starts from an empty run loop with its own venue and controller, so no style
        // carries over from the case before.
        ns::RunLoop::main().resetForTesting();
        auto v = makeIconVenue();
        auto ctl = WyvoController::initWithCanvas(WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480)), v);
        // Icons are placed first, so the configuration reaches icons that already exist.
        ctl->loadIconsOnMapWithCompletion([](bool) {});
        pump();
        ctl->loadJsonStyleConfiguration(std::string(R"({"amenityStyle": )") + c.entries + "}");
        pump();
        // The placed icons share the template's reader, whose default style the configuration set.
        const auto style = ctl->iconsArray().front()->getParent()->defaultStyles();
        // An unset width reads as the natural 24 of amenity 5.
        EXPECT_EQ(style->width.value_or(24), *c.width);
        const auto& shown = ctl->iconsArray().front()->customStyle;
        // The reader's default style and the style the icon shows must agree on the foreground.
        for (const auto& s : {style, shown}) {
            const bool red =
                s->foregroundStyle && s->foregroundStyle->getFillColor() == ui::Color::fromRGBA(1, 0, 0, 1);
            EXPECT_EQ(red, c.redForeground);
        }
    }
}

TEST_F(WyvoControllerIconsTest, icon_styles_that_are_no_list_count_as_absent) {
    load();
    ASSERT_FALSE(controller->amenityTypeIcons().empty());
    ASSERT_FALSE(controller->pathTypeIcons().empty());
    // Whether every template of both kinds draws red and 40 wide.
    const auto styled = [&] {
        bool all = true;
        for (auto* templates : {&controller->amenityTypeIcons(), &controller->pathTypeIcons()})
            for (const auto& icon : *templates) {
                // The reader's default style is what a configuration sets.
                const auto style = icon->getParent()->defaultStyles();
                all = all && style && style->width == 40.0 && style->foregroundStyle &&
                      style->foregroundStyle->getFillColor() == ui::Color::fromRGBA(1, 0, 0, 1);
            }
        return all;
    };
    // Red foreground and width 40 for both kinds; the lowercase layer name still reaches the
    // Foreground class, as the first assertion of each case shows.
    const std::string red = R"([{"layerName": "foreground", "fill": "#FF0000"}, {"width": 40}])";
    struct Case {
        const char* value;
        bool kept;
    };
    for (const Case& c :
         {Case{"null", true}, Case{"{\"width\": 10}", true}, Case{"\"[]\"", true}, Case{"[]", false}}) {
        SCOPED_TRACE(c.value);
        // Each case first sets the red style again, so the case before cannot decide its outcome.
        controller->loadJsonStyleConfiguration(R"({"amenityStyle": )" + red + R"(, "pathTypeStyle": )" + red +
                                               "}");
        pump();
        ASSERT_TRUE(styled());
        controller->loadJsonStyleConfiguration(std::string(R"({"amenityStyle": )") + c.value +
                                               R"(, "pathTypeStyle": )" + c.value + "}");
        pump();
        EXPECT_EQ(styled(), c.kept);
    }
}

TEST_F(WyvoControllerIconsTest, a_configuration_loaded_before_any_map_reaches_icons_placed_later) {
    // Loaded before any map is shown, while no icon exists yet.
    controller->loadJsonStyleConfiguration(R"({"amenityStyle": [{"width": 48}, {"height": 48}]})");
    pump();
    show(1);
    controller->showAllAmenities();
    pump();
    EXPECT_EQ(icons("5").front()->customStyle->width, 48.0);
    EXPECT_EQ(icons("6").front()->customStyle->width, 48.0);
    // The configured size is the default, so a reset keeps 48.
    controller->resetAmenityStyle();
    pump();
    EXPECT_EQ(icons("5").front()->customStyle->width, 48.0);
}

TEST_F(WyvoControllerIconsTest, forgetting_the_venue_empties_the_canvas_icon_list) {
    load();
    ASSERT_FALSE(canvas->iconsArray().empty());
    // The venue is dropped at once; no drain is needed before the checks.
    controller->destroyActiveVenue();
    EXPECT_TRUE(canvas->iconsArray().empty());
    EXPECT_TRUE(controller->iconsArray().empty());
    EXPECT_TRUE(controller->amenityTypeIcons().empty());
}

}  // namespace
}  // namespace wyvo
