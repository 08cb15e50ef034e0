/*
 * Tests WyvoVenueLoader, which turns a venue document and its bundle files into an active venue or
 * a bad-bundle error. A table of changes to the fixture document checks that each problem is
 * refused with a named message, or that the bundle loads with the bad item left out and a log
 * line. Further tests cover text that is not JSON, deep nesting in any member, ids beyond the
 * signed 64-bit range, the relative-path check, and the collection and record types. The
 * SampleVenue fixture loads samples/venue/1 once for its suite and checks its floors,
 * destinations, path types and cross-floor routes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "RouteFixture.hpp"
#include "corekit/WyvoRouteGraph.hpp"
#include "corekit/WyvoVenueLoader.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using BundleJson = nlohmann::ordered_json;

// The sample bundle folder that SampleVenue loads.
const std::string kSample = std::string(WYVO_SOURCE_DIR) + "/samples/venue/1";

// One change to the fixture document, with either the error it must cause or the log line it must
// leave when the bundle still loads.
struct BadBundle {
    const char* name;
    std::function<void(BundleJson&)> change;
    const char* error;  // a fragment of the error message; "" when the bundle loads with a log line
    const char* log;    // a fragment of the log line when it loads
};

class MalformedBundle : public ::testing::TestWithParam<BadBundle> {};

TEST_P(MalformedBundle, is_refused_with_a_named_problem_or_loaded_without_the_bad_item) {
    const auto& c = GetParam();
    // Each case starts from the fixture text kRouteVenue, changes it, and dumps it back to text
    // for the loader together with tinyFiles under "/b".
    BundleJson doc = BundleJson::parse(test::kRouteVenue);
    c.change(doc);
    ns::LogCapture log;
    auto result = WyvoVenueLoader::load(doc.dump(), test::tinyFiles(), "/b");
    // An empty error fragment means the bundle must load.
    if (*c.error) {
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(result.venue, nullptr);
        EXPECT_EQ(result.error->type(), kWyvoErrorBadBundle);
        ASSERT_TRUE(result.error->message());
        // The check is a substring match, so each fragment only needs the part of the message that
        // names the problem.
        EXPECT_NE(result.error->message()->find(c.error), std::string::npos) << *result.error->message();
    } else {
        ASSERT_FALSE(result.error) << result.error->text();
        ASSERT_TRUE(result.venue);
        EXPECT_TRUE(log.contains(c.log)) << c.name;
    }
}

// duplicate_waypoint gives a waypoint on map 2 the id 1 of one on map 1, so waypoint ids must be
// unique across the venue, not just per map. dangling_path joins waypoint 1 to 12, which is on map
// 2, and only that path is dropped. disconnected_graph changes nothing, because the fixture
// already has a lone waypoint 9.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedBundle,
    ::testing::Values(
        BadBundle{"missing_map_file", [](BundleJson& d) { d["maps"][0]["svg"] = "gone.svg"; }, "map 1: missing file gone.svg", ""},
        BadBundle{"path_leaving_the_bundle", [](BundleJson& d) { d["maps"][0]["svg"] = "../etc/passwd"; }, "leaves the bundle", ""},
        BadBundle{"duplicate_waypoint", [](BundleJson& d) { d["maps"][1]["waypoints"][0][0] = 1; }, "duplicate waypoint id 1", ""},
        BadBundle{"duplicate_map", [](BundleJson& d) { d["maps"][1]["id"] = 1; }, "duplicate map id 1", ""},
        BadBundle{"duplicate_floor", [](BundleJson& d) { d["buildings"][0]["floors"][1]["id"] = 100; }, "duplicate floor id 100", ""},
        BadBundle{"floor_with_unknown_map", [](BundleJson& d) { d["buildings"][0]["floors"][1]["mapId"] = 99; },
                  "floor 101 names unknown map 99", ""},
        BadBundle{"no_buildings", [](BundleJson& d) { d["buildings"] = BundleJson::array(); }, "venue has no buildings", ""},
        BadBundle{"id_of_wrong_kind", [](BundleJson& d) { d["id"] = "seven"; }, "venue: \"id\" must be an integer", ""},
        BadBundle{"bad_waypoint_shape", [](BundleJson& d) { d["maps"][0]["waypoints"][0] = BundleJson::array({1, 2}); },
                  "a waypoint must be [id, x, y]", ""},
        BadBundle{"negative_scale", [](BundleJson& d) { d["maps"][0]["mmPerPixel"] = -1; }, "\"mmPerPixel\" must be positive", ""},
        BadBundle{"newer_format", [](BundleJson& d) { d["version"] = 9; }, "unsupported format version 9", ""},
        BadBundle{"dangling_path", [](BundleJson& d) { d["maps"][0]["paths"].push_back(BundleJson::array({1, 12})); }, "",
                  "path names waypoint 12 that is not on the map, left out"},
        BadBundle{"dangling_connection", [](BundleJson& d) { d["connections"][0]["waypointIds"].push_back(777); }, "",
                  "names unknown waypoint 777, left out"},
        BadBundle{"dangling_destination_waypoint",
                  [](BundleJson& d) {
                      // A destination naming waypoint 3 and an unknown 404; the load succeeds and
                      // the log line reports 404 as left out.
                      d["destinations"] = BundleJson::array({{{"id", 5}, {"name", "X"}, {"waypointIds", BundleJson::array({3, 404})}}});
                  },
                  "", "destination 5 names unknown waypoint 404, left out"},
        BadBundle{"missing_icon", [](BundleJson& d) { d["pathTypes"][1]["icon"] = "icons/none.svg"; }, "",
                  "path type 2: missing file icons/none.svg, left out"},
        BadBundle{"disconnected_graph", [](BundleJson&) {}, "", "separate parts"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VenueLoader, refuses_text_that_is_not_json) {
    auto result = WyvoVenueLoader::load("{\"id\": 1,", test::tinyFiles(), "/b");
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->text().find("not valid JSON"), std::string::npos);
    // A top-level array is refused as well, so the document must be an object.
    EXPECT_TRUE(WyvoVenueLoader::load("[1, 2]", test::tinyFiles(), "/b").error);
    // A folder that does not exist gives an error, not an empty venue.
    EXPECT_TRUE(WyvoVenueLoader::loadFolder("/nonexistent/folder").error);
}

TEST(VenueLoader, refuses_deeply_nested_documents_in_any_member) {
    // About 100 KB of brackets: built and walked without a limit, this overflows a worker thread's stack.
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    // The nesting goes into two places, the map template and a destination's extensors, and both
    // must be refused.
    for (const char* member : {"mapTemplate", "extensors"}) {
        BundleJson doc = BundleJson::parse(test::kRouteVenue);
        if (std::string(member) == "mapTemplate") {
            doc["mapTemplate"] = {{"mapStyle", "DEEP"}};
        } else {
            doc["destinations"] = BundleJson::array(
                {{{"id", 5}, {"name", "X"}, {"waypointIds", BundleJson::array({3})}, {"extensors", {{"k", "DEEP"}}}}});
        }
        std::string text = doc.dump();
        // Replaces the 6-character placeholder, quotes included, with the raw brackets, so the
        // deep value exists only in the text the loader reads.
        text.replace(text.find("\"DEEP\""), 6, deep);
        auto result = WyvoVenueLoader::load(text, test::tinyFiles(), "/b");
        ASSERT_TRUE(result.error) << member;
        EXPECT_EQ(result.error->type(), kWyvoErrorBadBundle);
        EXPECT_NE(result.error->text().find("JSON nested deeper than 64 levels"), std::string::npos)
            << result.error->text();
        std::string error;
        // referencedFiles refuses the same text too: it returns no files and fills in the error.
        EXPECT_TRUE(WyvoVenueLoader::referencedFiles(text, &error).empty());
        EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    }
}

TEST(VenueLoader, ids_beyond_the_64_bit_range_are_refused_not_wrapped) {
    struct Case {
        const char* name;
        std::function<void(BundleJson&)> change;
        const char* error;
    };
    // The largest unsigned 64-bit value; the map id case uses one past the largest signed value.
    const std::uint64_t huge = 18446744073709551615ull;
    // Each case puts one id out of range, and the message must quote the number as written rather
    // than a wrapped value.
    const Case cases[] = {
        {"venue id", [&](BundleJson& d) { d["id"] = huge; }, "venue: \"id\" 18446744073709551615 is beyond the 64-bit integer range"},
        {"map id", [&](BundleJson& d) { d["maps"][0]["id"] = 9223372036854775808ull; }, "map: \"id\" 9223372036854775808 is beyond"},
        {"waypoint id", [&](BundleJson& d) { d["maps"][0]["waypoints"][0][0] = huge; }, "map 1: waypoint id 18446744073709551615 is beyond"},
        {"path end", [&](BundleJson& d) { d["maps"][0]["paths"][0][1] = huge; }, "map 1: path waypoint id 18446744073709551615 is beyond"},
        {"connection", [&](BundleJson& d) { d["connections"][0]["waypointIds"][0] = huge; }, "18446744073709551615 is beyond"},
    };
    for (const auto& c : cases) {
        BundleJson doc = BundleJson::parse(test::kRouteVenue);
        c.change(doc);
        auto result = WyvoVenueLoader::load(doc.dump(), test::tinyFiles(), "/b");
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_NE(result.error->text().find(c.error), std::string::npos) << result.error->text();
    }
    BundleJson doc = BundleJson::parse(test::kRouteVenue);
    doc["maps"][0]["waypoints"][0][0] = 9223372036854775807ull;  // the largest that fits still loads
    doc["maps"][0]["paths"][0][0] = 9223372036854775807ull;
    // The largest signed value as a waypoint id and as a path end still loads, so the bound
    // includes it.
    EXPECT_FALSE(WyvoVenueLoader::load(doc.dump(), test::tinyFiles(), "/b").error);
}

TEST(VenueLoader, maps_remember_the_file_they_were_read_from) {
    auto venue = test::loadRouteVenue();
    ASSERT_TRUE(venue);
    EXPECT_EQ(venue->maps.getById(1)->svgFile, "m.svg");
}

TEST(VenueLoader, safe_paths_stay_inside_the_bundle) {
    // Only plain relative names with forward slashes pass; any "..", empty or "." segment, a
    // leading or trailing slash, a backslash or a colon is refused.
    for (const char* good : {"maps/a.svg", "a.svg", "x/y/z.svg"}) EXPECT_TRUE(WyvoVenueLoader::isSafeRelativePath(good)) << good;
    for (const char* bad : {"", "/abs", "../up", "a/../b", "a//b", "./a", "a\\b", "c:x", "http://h/x", "a/"})
        EXPECT_FALSE(WyvoVenueLoader::isSafeRelativePath(bad)) << bad;
}

// Loads the sample folder once for the whole suite; the tests only read venue_ through const
// references, and TearDownTestSuite releases it.
class SampleVenue : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto result = WyvoVenueLoader::loadFolder(kSample);
        // If loading fails, venue_ stays null; the error text is only read when the assertion
        // fails.
        ASSERT_FALSE(result.error) << result.error->text();
        venue_ = result.venue;
    }
    static void TearDownTestSuite() { venue_ = nullptr; }
    static WyvoActiveVenuePtr venue_;
};
WyvoActiveVenuePtr SampleVenue::venue_;

TEST_F(SampleVenue, has_one_building_of_three_floors_with_units_and_destinations) {
    const auto& v = *venue_;
    EXPECT_EQ(v.id, 1);
    ASSERT_EQ(v.buildings.getCount(), 1u);
    auto building = v.buildings.getDefault();
    ASSERT_EQ(building->floors.getCount(), 3u);
    // The default floor is the one at level 0.
    EXPECT_EQ(building->floors.getDefault()->level, 0);
    for (const auto& floor : building->floors.getAll()) {
        ASSERT_TRUE(floor->map);
        const auto& svg = floor->map->svg;
        std::size_t units = 0;
        // Counts matches by searching again from one past each hit; each floor map must have
        // between 20 and 40 unit elements.
        for (auto at = svg.find("class=\"Units\""); at != std::string::npos; at = svg.find("class=\"Units\"", at + 1)) ++units;
        EXPECT_GE(units, 20u);
        EXPECT_LE(units, 40u);
        for (const char* layer : {"class=\"Background\"", "class=\"LBox\"", "class=\"Walls\"", "class=\"Corridors\"",
                                  "class=\"Stairs\"", "class=\"Elevator\"", "data-unit=", "waypoint-lbox="})
            EXPECT_NE(svg.find(layer), std::string::npos) << layer;
        EXPECT_GE(v.destinations.getByFloor(floor).size(), 20u);
        // A floor must be found again from its map, both through the buildings and through the
        // building's floors.
        EXPECT_EQ(v.buildings.getFloorByMap(floor->map), floor);
        EXPECT_EQ(building->floors.getByMap(floor->map).front(), floor);
        EXPECT_EQ(v.mapLabels.getByMap(floor->map).size(), 2u);
    }
    EXPECT_TRUE(v.mapTemplateData.isDict());
    EXPECT_EQ(v.labelType, 0);
    EXPECT_EQ(v.clustering, false);
    EXPECT_EQ(v.amenities.getCount(), 3u);
    for (const auto& a : v.amenities.getAll()) EXPECT_NE(a->svg.find("<svg"), std::string::npos);
    auto elevator = v.pathTypes.getById(3);
    ASSERT_TRUE(elevator);
    EXPECT_EQ(elevator->name, "Elevator");
    EXPECT_EQ(elevator->locations.size(), 3u);
    int logos = 0;
    for (const auto& d : v.destinations.getAll()) {
        if (d->displayMode == 2) {
            auto uris = d->uris.getByResourceType("svg-logo");
            ASSERT_EQ(uris.size(), 1u);
            // rfind with position 0 is a prefix test: logo paths are absolute paths inside the
            // sample folder.
            EXPECT_EQ(uris[0]->path.rfind(kSample, 0), 0u);
            ++logos;
        }
    }
    EXPECT_EQ(logos, 2);
}

TEST_F(SampleVenue, looks_up_waypoints_destinations_and_routes_between_floors) {
    const auto& v = *venue_;
    auto floors = v.buildings.getDefault()->floors.getAll();
    auto toilets = v.destinations.getByFloor(floors[2]);
    auto it = std::find_if(toilets.begin(), toilets.end(), [](const auto& d) { return d->name == "Toilets"; });
    ASSERT_NE(it, toilets.end());
    auto target = (*it)->waypoints.front();
    EXPECT_EQ(v.destinations.getByWaypoint(target).front(), *it);
    // The waypoint's mapId and id are optionals, so they are dereferenced here; the waypoint must
    // be the same object both through the maps and through its floor map.
    EXPECT_EQ(v.maps.getById(*target->mapId), floors[2]->map);
    EXPECT_EQ(floors[2]->map->waypoints.getById(*target->id), target);

    // The nearest waypoint to (600, 300) on the first floor's map; a null map or a blank map gives
    // nullptr.
    auto start = v.getClosestWaypointToCoordinateOnMap(floors[0]->map, {600, 300});
    ASSERT_TRUE(start);
    EXPECT_EQ(start->mapId, floors[0]->map->id);
    EXPECT_EQ(v.getClosestWaypointToCoordinateOnMap(nullptr, {0, 0}), nullptr);
    EXPECT_EQ(v.getClosestWaypointToCoordinateOnMap(std::make_shared<WyvoMap>(), {0, 0}), nullptr);

    // As in the fixture, accessibility 100 takes the stairs and 0 the elevator, each in two legs.
    auto walk = v.wayfind(start, target, 100);
    ASSERT_EQ(walk.size(), 2u);
    EXPECT_EQ(walk[0]->mover->name, "Stairs");
    auto wheel = v.wayfind(start, target, 0);
    ASSERT_EQ(wheel.size(), 2u);
    EXPECT_EQ(wheel[0]->mover->name, "Elevator");
    EXPECT_EQ(wheel.back()->points.back()->nodeId, *target->id);
    // The route graph has exactly one node per waypoint.
    EXPECT_EQ(v.getAllWaypoints().size(), v.routeGraph()->nodeCount());
}

TEST(Collections, look_up_by_id_default_and_map) {
    WyvoCollection<WyvoFloor> floors;
    auto a = std::make_shared<WyvoFloor>();
    a->id = 1;
    auto b = std::make_shared<WyvoFloor>();
    b->id = 2;
    EXPECT_EQ(floors.getDefault(), nullptr);
    EXPECT_TRUE(floors.add(a));
    EXPECT_TRUE(floors.add(b));
    // add refuses a second item with an id it already holds.
    EXPECT_FALSE(floors.add(a));  // same id again
    EXPECT_EQ(floors.getById(2), b);
    EXPECT_EQ(floors.getById(3), nullptr);
    // With no default id set, the default is the first item added, and an unknown default id falls
    // back to it too.
    EXPECT_EQ(floors.getDefault(), a);
    floors.setDefaultId(2);
    EXPECT_EQ(floors.getDefault(), b);
    floors.setDefaultId(9);  // unknown: the first
    EXPECT_EQ(floors.getDefault(), a);
    EXPECT_TRUE(floors.getByMap(std::shared_ptr<WyvoMap>()).empty());
}

TEST(WyvoErrorRecord, has_no_message_when_made_with_a_description_alone) {
    // Message and description are separate optionals, and each constructor argument fills only its
    // own.
    auto e = WyvoError::initWithErrorType(1, std::nullopt, "Invalid Map ID");
    EXPECT_EQ(e->type(), 1);
    EXPECT_FALSE(e->message());
    EXPECT_EQ(e->description(), "Invalid Map ID");
    auto m = WyvoError::initWithErrorType(3, "mapView cannot be nil", std::nullopt);
    EXPECT_EQ(m->message(), "mapView cannot be nil");
    EXPECT_FALSE(m->description());
}

TEST(WyvoPointRecord, keeps_large_map_ids_exact) {
    // 2^24 + 1 is the first integer a float cannot hold exactly, so the id must come back whole
    // from the double without passing through a float.
    const std::int64_t mapId = (1 << 24) + 1;
    WyvoPoint p(1.5, 2.5, static_cast<double>(mapId));
    EXPECT_EQ(p.mapId(), mapId);
}

}  // namespace
}  // namespace wyvo
