/*
 * Tests how Wyvo starts from its options: it checks them, loads the venue from a local fixture
 * folder given as host, picks and shows the first map, and reports each stage to a recording
 * delegate. The start helper creates the engine, attaches the delegate only afterwards and then
 * pumps the run loop, so every report must arrive after creation. The delegate turns each callback
 * into a string, so whole call sequences can be compared, including the zoom produced by fitting
 * the first map. Later tests cover parse-all reports, styling and gesture options, and the
 * forwarding of canvas events.
 */
#include "map-engine/controller/Wyvo.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ControllerTestSupport.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using testing::EngineTest;

// The host option points at this directory of venue fixtures.
const std::string kVenues = std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/controller/fixtures/venues";

// Each callback becomes one string, with an error written as its type and text or as "nil", so a
// test can compare the whole sequence; init errors are also kept as objects so their fields can be
// read.
struct RecordingWyvoDelegate : WyvoDelegate {
    std::vector<std::string> calls;
    std::vector<WyvoErrorPtr> initErrors;
    static std::string describe(const WyvoErrorPtr& e) {
        return e ? std::to_string(e->type()) + " " + e->text() : "nil";
    }
    void wyvoInitialized(const WyvoErrorPtr& error) override {
        calls.push_back("initialized " + describe(error));
        initErrors.push_back(error);
    }
    void wyvoParsedAllMaps(const WyvoErrorPtr& error) override { calls.push_back("parsedAll " + describe(error)); }
    void wayfindDataLoaded() override { calls.push_back("wayfindDataLoaded"); }
    // Coordinates are cut to ints so the strings stay stable.
    void canvasScrollViewDidPan(WyvoCanvas&, cg::Point p) override {
        calls.push_back("pan " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    // std::to_string writes six decimals, hence "zoom 0.500000" in the expectations.
    void canvasScrollViewDidZoom(WyvoCanvas&, float s) override { calls.push_back("zoom " + std::to_string(s)); }
    void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>&) override { calls.push_back("moved"); }
    void canvasDetectedTapOnElement(WyvoCanvas&, const WyvoTapElement& e, cg::Point) override {
        // Only whether something was hit is recorded; a default WyvoTapElement holds monostate.
        calls.push_back(std::holds_alternative<std::monostate>(e) ? "tap nothing" : "tap element");
    }
};

// Every field the option checks look at is set; the error cases below each break one of them or
// reset them all.
WyvoOptionsRef validOptions() {
    auto o = std::make_shared<WyvoOptions>();
    o->customerId = 1;
    o->host = kVenues;
    o->clientId = "client";
    o->clientSecret = "secret";
    o->venueId = 5;
    o->stage = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    return o;
}

class WyvoStartTest : public EngineTest {
  protected:
    // Because the delegate is attached after creation and is checked to be still empty, any report
    // has to be deferred; the pump then delivers them.
    WyvoRef start(WyvoOptionsRef options) {
        auto wyvo = Wyvo::initWithOptions(std::move(options));
        wyvo->setDelegate(delegate);
        EXPECT_TRUE(delegate->calls.empty());  // nothing is reported inside initWithOptions
        pump();
        return wyvo;
    }
    // The looped tests replace the delegate per case, so each case starts with an empty record.
    std::shared_ptr<RecordingWyvoDelegate> delegate = std::make_shared<RecordingWyvoDelegate>();
};

TEST_F(WyvoStartTest, starts_on_the_venue_and_shows_the_centred_default_map) {
    auto options = validOptions();
    auto wyvo = start(options);

    // Fitting the map in the canvas is a zoom, and the host hears it.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"wayfindDataLoaded", "zoom 0.500000", "initialized nil"}));
    EXPECT_EQ(shownMaps, std::vector<std::string>{"101"});
    ASSERT_NE(wyvo->controller(), nullptr);
    ASSERT_NE(wyvo->core(), nullptr);
    EXPECT_EQ(wyvo->activeVenue()->id, 5);
    EXPECT_EQ(wyvo->controller()->stage(), options->stage);
    EXPECT_EQ(wyvo->controller()->currentMap()->id, 101);
    EXPECT_EQ(wyvo->controller()->currentBuilding()->id, 1);
    EXPECT_EQ(wyvo->controller()->currentFloor()->id, 11);
    EXPECT_EQ(options->autoReloadCache, std::optional<bool>(true));  // none became YES
    EXPECT_EQ(options->stage->getCanvasLabelType(), 1);

    // Map 101 is 1001 x 600: centred on (500, 300); zoom limits applied.
    const cg::Rect visible = options->stage->getVisibleRect();
    EXPECT_NEAR(visible.origin.x + visible.size.width / 2, 500, 0.5);
    EXPECT_NEAR(visible.origin.y + visible.size.height / 2, 300, 0.5);
    EXPECT_DOUBLE_EQ(options->stage->minimumZoomScale(), options->minScale);
    EXPECT_DOUBLE_EQ(options->stage->maximumZoomScale(), 20);
}

// After start, each option is checked on map 101: the fill from the style, the hidden layer and
// the three gesture recognizers.
TEST_F(WyvoStartTest, style_hidden_layer_and_gesture_options_act_on_the_first_map) {
    auto options = validOptions();
    options->jsonStyle = R"({"mapStyle": [{"layerName": "Units", "fill": "#FF0000"}]})";
    options->hiddenLayers = {"Background"};
    options->panGesture = false;
    options->scaleGesture = false;
    options->rotationGesture = false;
    auto wyvo = start(options);
    ASSERT_NE(wyvo->controller(), nullptr);
    const auto map = wyvo->controller()->renderer()->searchForMapWithMapId(101);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getLayerWithName("Background")->isHidden());
    const auto units = WyvoController::getShapesFromLayerName("Units", map);
    ASSERT_FALSE(units.empty());
    EXPECT_EQ(units.front()->SVGstyle->getFillColor(), ui::Color::fromRGBA(1, 0, 0, 1));
    EXPECT_FALSE(options->stage->panGestureRecognizer()->isEnabled());
    EXPECT_FALSE(options->stage->pinchGestureRecognizer()->isEnabled());
    EXPECT_FALSE(options->stage->rotationGestureRecognizer()->isEnabled());
}

TEST_F(WyvoStartTest, option_errors_are_reported_after_creation_and_start_nothing) {
    struct Case {
        std::function<void(WyvoOptions&)> change;
        std::string expected;
    };
    // Resetting to defaults breaks every field, yet only the customer ID error is expected, so
    // that report comes first when all fields are bad.
    const std::vector<Case> cases{
        {[](WyvoOptions& o) { o = WyvoOptions(); }, "Invalid Customer ID"},
        {[](WyvoOptions& o) { o.host.clear(); }, "Invalid Host"},
        {[](WyvoOptions& o) { o.clientId.clear(); }, "Invalid Client ID"},
        {[](WyvoOptions& o) { o.clientSecret.clear(); }, "Invalid Clientsecret"},
        {[](WyvoOptions& o) { o.venueId = -1; }, "Invalid venue ID"},
        {[](WyvoOptions& o) { o.showMapWithId = 999; }, "Invalid Map ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        delegate = std::make_shared<RecordingWyvoDelegate>();
        shownMaps.clear();
        auto options = validOptions();
        c.change(*options);
        // Captured so the venue ID case can check that its error text was logged and the other
        // cases that it was not.
        ns::LogCapture log;
        auto wyvo = start(options);
        ASSERT_EQ(delegate->initErrors.size(), 1u);
        const auto& error = delegate->initErrors[0];
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->type(), 1);
        EXPECT_EQ(error->message(), std::nullopt);
        EXPECT_EQ(error->description(), c.expected);
        EXPECT_TRUE(shownMaps.empty());
        // A bad map ID still leaves a data service in place; every other bad option leaves core
        // null.
        const bool credentialError = c.expected != "Invalid Map ID";
        EXPECT_EQ(wyvo->core() == nullptr, credentialError);  // no service for bad options
        EXPECT_EQ(log.contains("Invalid venue ID"), c.expected == "Invalid venue ID");
    }
    // Without the delegate's methods nothing happens; with no delegate at all, nothing either.
    auto lonely = Wyvo::initWithOptions(nullptr);
    pump();
    // Null options still yield an options object, whose customer ID is -1.
    EXPECT_EQ(lonely->options()->customerId, -1);
}

TEST_F(WyvoStartTest, building_and_first_map_choices) {
    struct Case {
        int buildingId;
        bool showDefaultMap;
        int showMapWithId;
        std::vector<std::string> shown;
    };
    // -1 means none for both the building and the map id; an explicit map id takes precedence over
    // the default map, even one from a chosen building.
    const std::vector<Case> cases{
        {-1, true, -1, {"101"}},
        {7, true, -1, {"701"}},    // the default floor map of the building asked for
        {7, true, 102, {"102"}},
        {-1, false, 102, {"102"}},
        {-1, false, -1, {}},       // no first map: success without a map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.buildingId) + " " + std::to_string(c.showDefaultMap) + " " +
                     std::to_string(c.showMapWithId));
        delegate = std::make_shared<RecordingWyvoDelegate>();
        shownMaps.clear();
        auto options = validOptions();
        options->buildingId = c.buildingId;
        options->showDefaultMap = c.showDefaultMap;
        options->showMapWithId = c.showMapWithId;
        auto wyvo = start(options);
        EXPECT_EQ(delegate->calls.back(), "initialized nil");
        EXPECT_EQ(delegate->initErrors.size(), 1u);
        EXPECT_EQ(shownMaps, c.shown);
        ASSERT_NE(wyvo->controller(), nullptr);
        // The canvas holds a current map exactly when one was shown.
        EXPECT_EQ(options->stage->currentMap() == nullptr, c.shown.empty());
    }
}

TEST_F(WyvoStartTest, data_service_errors_are_logged_and_reported) {
    struct Case {
        int venueId, buildingId;
        std::string logPrefix;
    };
    // Venue 6 makes venue loading fail, and building 99 on venue 5 makes building loading fail; in
    // both cases no controller is created.
    for (const auto& c : std::vector<Case>{{6, -1, "Error Populating Venue "}, {5, 99, "Error Populating Building "}}) {
        SCOPED_TRACE(c.logPrefix);
        delegate = std::make_shared<RecordingWyvoDelegate>();
        auto options = validOptions();
        options->venueId = c.venueId;
        options->buildingId = c.buildingId;
        ns::LogCapture log;
        auto wyvo = start(options);
        ASSERT_EQ(delegate->initErrors.size(), 1u);
        ASSERT_NE(delegate->initErrors[0], nullptr);
        // The logged line is the prefix followed by the same text the delegate received.
        EXPECT_TRUE(log.contains(c.logPrefix + delegate->initErrors[0]->text()));
        EXPECT_EQ(wyvo->controller(), nullptr);
    }
}

TEST_F(WyvoStartTest, parse_all_reports_each_failing_map_then_shows_the_first_map_once) {
    auto options = validOptions();
    options->parseAllMaps = true;
    ns::LogCapture log;
    auto wyvo = start(options);
    // Each failing map gets its own type-3 report before the final success report, and all of them
    // come before the first map is fitted and reported as initialized.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"wayfindDataLoaded", "parsedAll 3 mapView cannot be nil",
                                        "parsedAll 3 mapView cannot be nil", "parsedAll nil", "zoom 0.500000",
                                        "initialized nil"}));
    EXPECT_EQ(shownMaps, std::vector<std::string>{"101"});
    // The reader's reason is kept, with the file it read.
    EXPECT_TRUE(log.contains("Map 901 (maps/broken.svg) could not be parsed: line "));
    // Only maps that parsed are kept, and three remain.
    EXPECT_EQ(wyvo->controller()->renderer()->getParsedMaps().size(), 3u);
}

TEST_F(WyvoStartTest, map_events_are_passed_on_to_the_delegate) {
    auto options = validOptions();
    auto wyvo = start(options);
    delegate->calls.clear();
    WyvoCanvas& canvas = *options->stage;
    wyvo->canvasScrollViewDidPan(canvas, {12, 34});
    wyvo->canvasScrollViewDidZoom(canvas, 2);
    wyvo->canvasDetectedTapOnElement(canvas, WyvoTapElement{}, {1, 1});
    wyvo->canvasScrollViewDidEndZoom(canvas, 2);  // not passed on
    // A finished move reaches the host through the controller.
    wyvo->controller()->movingObjectAnimationComplete(std::make_shared<WyvoMovingObject>());
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"pan 12,34", "zoom 2.000000", "tap nothing", "moved"}));
    // The engine registers itself as the controller's delegate, which is how the finished move
    // reached the recording delegate.
    EXPECT_EQ(wyvo->controller()->delegate(), wyvo);
}

TEST_F(WyvoStartTest, the_display_mode_option_alone_names_the_first_maps_units_in_the_system_font) {
    auto options = validOptions();
    // Venue 16 is the fixture whose first map, 601, has the named units.
    options->venueId = 16;
    options->applyDisplayMode = true;  // as the indoor-map bridge starts the engine: no font
    auto wyvo = start(options);
    ASSERT_NE(wyvo->controller(), nullptr);
    const auto& labels = wyvo->controller()->mapLabels();
    ASSERT_NE(labels, nullptr);
    std::vector<std::string> names;
    for (const auto& label : options->stage->getUnitLabelsArrayOnFloor()) {
        names.push_back(label->text.value_or(""));
        EXPECT_EQ(label->font, ui::Font::systemFontOfSize(17));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bakery", "Books"}));
    // The font dictionary is keyed by the map id written as a string.
    EXPECT_EQ(wyvo->controller()->mapFontDictionary().at("601"), WyvoDisplayModeFont(ui::Font::systemFontOfSize(17)));
}

}  // namespace
}  // namespace wyvo
