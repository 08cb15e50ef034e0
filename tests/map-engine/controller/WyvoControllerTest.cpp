/*
 * Tests how the controller shows maps and background images, parses maps, zooms, and tears down
 * its state, using the venue from testing::makeVenue(). Each test gets its own controller and a
 * temporary folder named by process id; the folder holds background files and is removed in
 * TearDown. show() runs showMap, drains the pending work, and returns each completion as "type
 * text" or "nil", so expectations compare plain strings. Raster backgrounds are read on the global
 * queue before pump() delivers them.
 */
#include "map-engine/controller/WyvoController.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ControllerTestSupport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/web/WebView.hpp"

namespace wyvo {
namespace {

using testing::EngineTest;

// The error type is written as a number followed by the error's text. A null error becomes "nil".
std::string describe(const WyvoErrorPtr& e) {
    return e ? std::to_string(e->type()) + " " + e->text() : "nil";
}

class WyvoControllerTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The process id in the folder name keeps concurrent test processes from sharing a folder.
        dir = std::filesystem::temp_directory_path() / ("wyvo-controller-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    // Shows and pumps; the completion's reports.
    std::vector<std::string> show(const WyvoMapPtr& map, const ns::Dict& options = {}) {
        std::vector<std::string> heard;
        // The completion appends into a local vector. pump() runs before returning, so every
        // report made during the drain is included.
        controller->showMap(map, options, [&heard](WyvoErrorPtr e) { heard.push_back(describe(e)); });
        pump();
        return heard;
    }
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const auto path = (dir / name).string();
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::shared_ptr<MapLayer> firstLayer(std::int64_t mapId) {
        // This assumes the map has already been parsed and has at least one layer.
        return controller->renderer()->searchForMapWithMapId(mapId)->getAllLayers().front();
    }

    std::filesystem::path dir;
    WyvoActiveVenuePtr venue = testing::makeVenue();
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
};

// Computes the midpoint of the canvas's visible rect, for example (500, 300) for map 101.
cg::Point visibleCentre(const WyvoCanvas& canvas) {
    const cg::Rect r = canvas.getVisibleRect();
    return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
}

TEST_F(WyvoControllerTest, shows_maps_centring_only_the_first_and_applying_kept_layer_states) {
    // These are the canvas defaults right after initWithCanvas.
    EXPECT_EQ(canvas->getCanvasLabelType(), 1);
    EXPECT_TRUE(canvas->clustering());
    EXPECT_TRUE(controller->firstLoad());
    // The states are set before any map is shown and apply to maps shown later. The lower-case
    // names match the Units and Background layers, as the checks at the end show.
    controller->statesDictionary().set("invisible", ns::Array{"units"});
    controller->statesDictionary().set("interactive", ns::Array{"background"});

    EXPECT_EQ(show(venue->maps.getById(101)), std::vector<std::string>{"nil"});
    EXPECT_EQ(canvas->mapDelegate(), controller);
    EXPECT_EQ(shownMaps, std::vector<std::string>{"101"});
    EXPECT_FALSE(controller->firstLoad());
    EXPECT_NEAR(visibleCentre(*canvas).x, 500, 0.5);  // 1001 wide: centred at 500
    EXPECT_NEAR(visibleCentre(*canvas).y, 300, 0.5);
    EXPECT_TRUE(controller->styles().get("mapStyle").isDict());

    EXPECT_EQ(show(venue->maps.getById(102)), std::vector<std::string>{"nil"});
    EXPECT_EQ(controller->currentFloor()->id, 12);
    EXPECT_EQ(controller->currentBuilding()->id, 1);
    EXPECT_EQ(canvas->currentMap()->mapId(), 102);
    // Map 102 is 400 by 300, so its own centre would be (200, 150). The view is not moved there.
    EXPECT_NE(visibleCentre(*canvas), (cg::Point{200, 150}));  // not centred again
    const auto map = controller->renderer()->searchForMapWithMapId(102);
    EXPECT_TRUE(map->getLayerWithName("Units")->isHidden());
    EXPECT_FALSE(map->getLayerWithName("Units")->interactive());
    EXPECT_FALSE(map->getLayerWithName("Background")->isHidden());
    EXPECT_TRUE(map->getLayerWithName("Background")->interactive());
}

TEST_F(WyvoControllerTest, show_failures_keep_their_errors_and_log_the_reason) {
    // A map of no floor, or none at all: ignored without a completion.
    EXPECT_TRUE(show(venue->maps.getById(103)).empty());
    EXPECT_TRUE(show(nullptr).empty());
    EXPECT_EQ(controller->currentMap(), nullptr);

    // The broken map gets floor 13 in building 1, so it passes the floor lookup and fails only
    // when parsed, with a type-3 error.
    auto broken = testing::makeMap(104, 100, 100, testing::kBrokenSVG);
    venue->maps.add(broken);
    auto floor = std::make_shared<WyvoFloor>();
    floor->id = 13;
    floor->buildingId = 1;
    floor->map = broken;
    venue->buildings.getById(1)->floors.add(floor);
    ns::LogCapture log;
    EXPECT_EQ(show(broken), std::vector<std::string>{"3 mapView cannot be nil"});
    EXPECT_TRUE(log.contains("Map 104 could not be shown: "));
    EXPECT_TRUE(shownMaps.empty());

    // The default map: no venue, a default building without floors.
    struct Case {
        WyvoActiveVenuePtr venue;
        std::string expected;
    };
    auto floorless = std::make_shared<WyvoActiveVenue>();
    auto building = std::make_shared<WyvoBuilding>();
    building->id = 3;
    floorless->buildings.add(building);
    for (const auto& c : std::vector<Case>{{nullptr, "3 mapView cannot be nil"},
                                           {floorless, "6 No valid floor data for default building with ID: 3"},
                                           {testing::makeVenue(), "nil"}}) {
        // Each case uses a separate controller on the same canvas.
        auto other = WyvoController::initWithCanvas(canvas, c.venue);
        std::vector<std::string> heard;
        other->showDefaultMapWithCompletionHandler([&](WyvoErrorPtr e) { heard.push_back(describe(e)); });
        pump();
        EXPECT_EQ(heard, std::vector<std::string>{c.expected});
    }
}

TEST_F(WyvoControllerTest, raster_backgrounds_are_read_once_in_the_background_and_failures_keep_the_map) {
    const std::string png = writeFile("floor.png", cg::Image(8, 8).pngData());
    const auto ground = venue->maps.getById(101);

    controller->showMap(ground, ns::Dict{{"backgroundImage", png}}, nullptr);
    // drain() reports one task run, which is the read of the picture.
    EXPECT_EQ(ns::GlobalQueue::shared().drain(), 1u);  // read on the global queue
    pump();
    // The decoded picture is kept, keyed by its path.
    ASSERT_EQ(controller->rasterImageDictionary().count(png), 1u);
    auto view = std::dynamic_pointer_cast<ui::ImageView>(controller->backgroundImageView());
    ASSERT_NE(view, nullptr);
    // The view is sized to map 101's 1001 by 600 extent and becomes the first layer's only
    // subview.
    EXPECT_EQ(view->frame(), cg::Rect::make(0, 0, 1001, 600));
    EXPECT_EQ(firstLayer(101)->subviews(), std::vector<ui::ViewRef>{view});
    EXPECT_EQ(firstLayer(101)->layer()->sublayers().size(), 1u);

    // Again: the kept view, at once.
    controller->showMap(ground, ns::Dict{{"backgroundImage", png}}, nullptr);
    // The second show finds the kept picture, so nothing goes to the global queue.
    EXPECT_EQ(ns::GlobalQueue::shared().drain(), 0u);
    pump();
    EXPECT_EQ(controller->backgroundImageView(), view);

    // A picture that cannot be loaded: not kept, the map's first layer untouched, a type-3 error.
    const std::string notAPicture = writeFile("floor.jpg", "not a picture");
    ns::LogCapture log;
    // A file with unreadable contents and a missing file each fail in the same way, and each logs
    // its own path.
    for (const std::string& source : {notAPicture, (dir / "missing.png").string()}) {
        EXPECT_EQ(show(venue->maps.getById(102), ns::Dict{{"backgroundImage", source}}),
                  std::vector<std::string>{"3 mapView cannot be nil"});
        EXPECT_EQ(controller->rasterImageDictionary().count(source), 0u);
        EXPECT_EQ(controller->backgroundImageView(), nullptr);
        EXPECT_TRUE(firstLayer(102)->subviews().empty());
        // The first layer keeps its existing sublayers; only the picture view is absent.
        EXPECT_FALSE(firstLayer(102)->layer()->sublayers().empty());
        EXPECT_TRUE(log.contains("Background picture could not be loaded: " + source));
    }

    // A picture arriving after another map was chosen is dropped.
    const std::string late = writeFile("late.png", cg::Image(4, 4).pngData());
    std::vector<std::string> heard;
    // Map 102 is chosen before the drain. When the read of the ground floor's picture finishes,
    // its map is no longer current, so the completion never runs and the picture is not kept.
    controller->showMap(ground, ns::Dict{{"backgroundImage", late}}, [&](WyvoErrorPtr e) { heard.push_back(describe(e)); });
    controller->showMap(venue->maps.getById(102), ns::Dict{}, nullptr);
    pump();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(controller->currentMap()->id, 102);
    EXPECT_EQ(canvas->currentMap()->mapId(), 102);
    EXPECT_EQ(controller->rasterImageDictionary().count(late), 0u);
}

TEST_F(WyvoControllerTest, svg_backgrounds_become_documents_from_paths_or_addresses) {
    const std::string path = writeFile("plan.SVG", "<svg id='plan'/>");
    for (const std::string& source : {path, "file://" + path}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(show(venue->maps.getById(102), ns::Dict{{"backgroundImage", source}}),
                  std::vector<std::string>{"nil"});
        auto web = std::dynamic_pointer_cast<wk::WebView>(controller->backgroundImageView());
        ASSERT_NE(web, nullptr);
        EXPECT_EQ(web->frame(), cg::Rect::make(0, 0, 400, 300));
        EXPECT_NE(web->document().content.find(
                      "<html><body><div style='height:100%;'><div style='position:relative;top:50%;"
                      "-webkit-transform: translateY(-50%);-ms-transform: translateY(-50%);transform: "
                      "translateY(-50%);'><svg id='plan'/></div></div></body></html>"),
                  std::string::npos);
        EXPECT_EQ(web->document().baseURL.rfind("file://", 0), 0u);
        // Exactly one script is injected, at document end and only in the main frame, and it adds
        // a viewport meta tag.
        ASSERT_EQ(web->configuration().userScripts.size(), 1u);
        const auto& script = web->configuration().userScripts[0];
        EXPECT_EQ(script.injectionTime, wk::UserScriptInjectionTime::atDocumentEnd);
        EXPECT_TRUE(script.forMainFrameOnly);
        EXPECT_EQ(script.source,
                  "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
                  "meta.setAttribute('content', 'width=device-width'); "
                  "document.getElementsByTagName('head')[0].appendChild(meta);");
        // The web view is transparent and ignores touches.
        EXPECT_FALSE(web->isOpaque());
        EXPECT_FALSE(web->isUserInteractionEnabled());
        EXPECT_EQ(firstLayer(102)->subviews(), std::vector<ui::ViewRef>{web});
        // SVG documents are never placed in the raster cache.
        EXPECT_TRUE(controller->rasterImageDictionary().empty());
    }
}

TEST_F(WyvoControllerTest, parse_operations_and_their_errors) {
    std::vector<std::string> heard;
    auto record = [&](WyvoErrorPtr e) { heard.push_back(describe(e)); };
    // The completion is called once with no error, and all three of the venue's maps are parsed.
    controller->parseAllMapsWithCompletionHandler(record);
    EXPECT_EQ(heard, std::vector<std::string>{"nil"});
    EXPECT_EQ(controller->renderer()->getParsedMaps().size(), 3u);

    venue->maps.add(testing::makeMap(105, 10, 10, testing::kBrokenSVG));
    heard.clear();
    controller->parseAllMapsWithCompletionHandler(record);
    // After the broken map 105 is added, two reports arrive: its parse error, then "nil".
    EXPECT_EQ(heard, (std::vector<std::string>{"3 mapView cannot be nil", "nil"}));

    // A null venue and a venue without maps each give a single type-5 error.
    for (const auto& [v, expected] : std::vector<std::pair<WyvoActiveVenuePtr, std::string>>{
             {nullptr, "5 activeVenue cannot be nil"},
             {std::make_shared<WyvoActiveVenue>(), "5 activeVenue maps cannot be nil"}}) {
        heard.clear();
        WyvoController::initWithCanvas(canvas, v)->parseAllMapsWithCompletionHandler(record);
        EXPECT_EQ(heard, std::vector<std::string>{expected});
    }

    // checkParseMapWithId: a parsed map is not read again; a missing or broken one fails.
    const int starts = parsingStarts;
    std::shared_ptr<WyvoBaseLayer> layer;
    controller->checkParseMapWithId(101, [&](std::shared_ptr<WyvoBaseLayer> l, WyvoErrorPtr e) {
        layer = l;
        EXPECT_EQ(e, nullptr);
    });
    EXPECT_EQ(layer, controller->renderer()->searchForMapWithMapId(101));
    EXPECT_EQ(parsingStarts, starts);
    // Map 105 is broken and 999 is not in the venue. Both give the same type-3 error, with a
    // message and no description.
    for (std::int64_t id : {105, 999}) {
        WyvoErrorPtr error;
        controller->checkParseMapWithId(id, [&](std::shared_ptr<WyvoBaseLayer> l, WyvoErrorPtr e) {
            EXPECT_EQ(l, nullptr);
            error = e;
        });
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type(), 3);
        EXPECT_EQ(error->message(), std::optional<std::string>("Parse map data unsuccessful."));
        EXPECT_EQ(error->description(), std::nullopt);
    }
}

TEST_F(WyvoControllerTest, scale_by_percent_zooms_out_at_half_the_rate) {
    show(venue->maps.getById(101));
    struct Case {
        double fraction, expected;
    };
    // Starting from zoom 2: a fraction of 0.5 gives 2 × 1.5 = 3, -0.5 gives 2 × (1 - 0.25) = 1.5,
    // and 0 leaves 2.
    for (const auto& c : std::vector<Case>{{0.5, 3}, {-0.5, 1.5}, {0, 2}}) {
        canvas->setZoomScale(2);
        controller->scaleMapByPercent(c.fraction, 0);
        pump();
        EXPECT_DOUBLE_EQ(canvas->zoomScale(), c.expected) << c.fraction;
    }
    // The two arguments set the minimum and maximum zoom, as the checks that follow confirm.
    controller->setMinScale(0.5, 4);
    pump();
    EXPECT_DOUBLE_EQ(canvas->minimumZoomScale(), 0.5);
    EXPECT_DOUBLE_EQ(canvas->maximumZoomScale(), 4);
}

// Each destroy call clears only its own level and leaves the level above it in place.
TEST_F(WyvoControllerTest, destroy_in_the_bridge_order_forgets_step_by_step) {
    show(venue->maps.getById(102));
    controller->statesDictionary().set("invisible", ns::Array{"units"});
    controller->destroyMap();
    EXPECT_EQ(controller->currentMap(), nullptr);
    EXPECT_NE(controller->currentFloor(), nullptr);
    controller->destroyFloor();
    EXPECT_EQ(controller->currentFloor(), nullptr);
    EXPECT_NE(controller->currentBuilding(), nullptr);
    controller->destroyBuilding();
    EXPECT_EQ(controller->currentBuilding(), nullptr);
    EXPECT_NE(controller->activeVenue(), nullptr);
    ASSERT_NE(controller->mapLabels(), nullptr);
    controller->destroyActiveVenue();
    EXPECT_EQ(controller->activeVenue(), nullptr);
    EXPECT_EQ(controller->mapLabels(), nullptr);
    // destroyActiveVenue also empties the layer states and drops the labels and the core.
    EXPECT_TRUE(controller->statesDictionary().empty());
    EXPECT_EQ(controller->core(), nullptr);
    EXPECT_EQ(controller->renderer()->getParsedMaps().size(), 1u);  // the render kit keeps its maps
    // With no venue left, the show produces no completion.
    EXPECT_TRUE(show(venue->maps.getById(101)).empty());            // nothing to show from any more
}

}  // namespace
}  // namespace wyvo
