/*
 * Drives WyvoRendering against a real WyvoCanvas: showing and parsing floor maps by id, the
 * parsing notifications it posts, its cache of parsed maps, background colouring, label switches,
 * hiding and restyling, and construction without a canvas. The fixture resets the main run loop,
 * the notification centre and the global rendering states before and after each test, because
 * these are shared instances reached through static accessors and would otherwise carry observers
 * and flags across tests. Observers added in SetUp record each notification as "name mapId", any
 * error text, and the map the canvas held at success, while show() collects what a completion
 * receives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "WyvoCanvasTestSupport.hpp"

namespace wyvo {
using wyvo::testing::readFixture;

namespace {

// A second floor: units and a coloured background.
const char* const kUpperFloor = R"(<svg viewBox="0 0 100 50">
<style>.Background{fill:#336699;}.Units{fill:#00FF00;}</style>
<rect class="Background" x="0" y="0" width="100" height="50"/>
<rect class="Units" x="10" y="10" width="20" height="20"/>
</svg>)";

// A floor without a background class.
const char* const kPlainFloor = R"(<svg viewBox="0 0 80 40"><style>.Units{fill:#00FF00;}</style>
<rect class="Units" x="1" y="1" width="5" height="5"/></svg>)";

// What one completion reported: how often it ran, whether the map came from the cache, and the
// style dictionary or error it passed.
struct Shown {
    int calls = 0;
    bool alreadyParsed = false;
    std::optional<ns::Dict> styles;
    std::optional<ns::Error> error;
};

class WyvoRenderingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        // Added after the resets above, so these observers are the only ones for the three parsing
        // notifications during the test.
        for (const char* name :
             {kParsingStartNotification, kParsingSuccessNotification, kParsingFailedNotification}) {
            ns::NotificationCenter::defaultCenter().addObserver(name, [this](const ns::Notification& n) {
                posted.push_back(n.name + " " + n.userInfo.getString("mapId"));
                if (n.userInfo.contains("error")) errorTexts.push_back(n.userInfo.getString("error"));
                // Recording the canvas map at the moment success is posted lets a test check that
                // the map was placed before the announcement.
                if (n.name == kParsingSuccessNotification) shownAtSuccess = canvas->currentMap();
            });
        }
    }
    void TearDown() override {
        // Cleared first because the observers capture this and must not be called once the fixture
        // is gone.
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }

    // The completion writes into a local captured by reference, so the returned Shown holds only
    // calls made before showMapWithId returns; every test expects exactly one such call.
    Shown show(std::int64_t id, const std::string& svg) {
        Shown shown;
        kit.showMapWithId(id, svg,
                          [&](bool parsed, std::optional<ns::Dict> styles, std::optional<ns::Error> error) {
                              ++shown.calls;
                              shown.alreadyParsed = parsed;
                              shown.styles = std::move(styles);
                              shown.error = std::move(error);
                          });
        return shown;
    }

    // Declared before kit on purpose: members are built in declaration order and kit is
    // constructed from this canvas.
    std::shared_ptr<WyvoCanvas> canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoRendering kit{canvas};
    std::vector<std::string> posted;
    std::vector<std::string> errorTexts;
    std::shared_ptr<WyvoBaseLayer> shownAtSuccess;
};

// Showing id 12 parses it, posts start then success, and caches it under the string key "12";
// showing 12 again later reuses the cached map even for unreadable text, posts nothing and reports
// alreadyParsed.
TEST_F(WyvoRenderingTest, a_map_is_parsed_and_announced_once_and_later_shown_from_the_cache) {
    const std::string floor = readFixture("floor.svg");
    const Shown first = show(12, floor);
    EXPECT_EQ(first.calls, 1);
    EXPECT_FALSE(first.alreadyParsed);
    EXPECT_EQ(first.error, std::nullopt);
    ASSERT_TRUE(first.styles.has_value());
    EXPECT_TRUE(first.styles->contains("Units"));
    EXPECT_EQ(posted,
              (std::vector<std::string>{"WYVO_ENGINE_PARSING_START 12", "WYVO_ENGINE_PARSING_SUCCESS 12"}));

    const auto map = kit.searchForMapWithMapId(12);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mapId(), 12);
    EXPECT_EQ(kit.maps().count("12"), 1u);
    EXPECT_EQ(shownAtSuccess, map);  // in the canvas before success is announced
    EXPECT_EQ(kit.currentMap(), map);
    EXPECT_EQ(map->frame().size, (cg::Size{200, 100}));
    EXPECT_NE(map->getLayerWithName("Units"), nullptr);

    // Showing another id moves the canvas to that map, so the cached re-show of 12 below has to
    // switch it back.
    show(13, kUpperFloor);
    EXPECT_EQ(canvas->currentMap(), kit.searchForMapWithMapId(13));
    posted.clear();

    const Shown again = show(12, "not even XML");  // cached: the text is not read
    EXPECT_EQ(again.calls, 1);
    EXPECT_TRUE(again.alreadyParsed);
    EXPECT_EQ(again.styles, first.styles);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(canvas->currentMap(), map);
    EXPECT_EQ(kit.currentMap(), map);
    // Two distinct ids have been parsed, so two maps are held.
    EXPECT_EQ(kit.getParsedMaps().size(), 2u);

    // Parsing a cached id reports no error and leaves the cache alone.
    int parses = 0;
    // Parsing an id that is already cached still calls the completion once, with no error, and
    // keeps the existing map object rather than reading kPlainFloor.
    kit.parseMapWithId(12, kPlainFloor, [&](std::optional<ns::Error> error) {
        ++parses;
        EXPECT_EQ(error, std::nullopt);
    });
    EXPECT_EQ(parses, 1);
    EXPECT_EQ(kit.searchForMapWithMapId(12), map);
    EXPECT_EQ(kit.searchForMapWithMapId(99), nullptr);
}

TEST_F(WyvoRenderingTest, a_map_that_cannot_be_read_is_announced_as_failed_and_not_cached) {
    // The rect is still open when </svg> closes the document, so the XML reader fails.
    const Shown failed = show(5, "<svg><rect class='Units'></svg>");
    EXPECT_EQ(failed.calls, 1);
    EXPECT_FALSE(failed.alreadyParsed);
    EXPECT_EQ(failed.styles, std::nullopt);
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(posted,
              (std::vector<std::string>{"WYVO_ENGINE_PARSING_START 5", "WYVO_ENGINE_PARSING_FAILED 5"}));
    ASSERT_EQ(errorTexts.size(), 1u);
    EXPECT_EQ(errorTexts[0], failed.error->localizedDescription());
    // The notification's error text, the completion's error and the parser's own description are
    // one and the same string.
    EXPECT_EQ(errorTexts[0], kit.parser()->parserError()->description);  // the reader's own message
    EXPECT_EQ(kit.searchForMapWithMapId(5), nullptr);
    // A failed read leaves no stored styles and no map on the canvas.
    EXPECT_TRUE(kit.basemapsStyle().empty());
    EXPECT_EQ(canvas->currentMap(), nullptr);

    // A later show parses again.
    posted.clear();
    // Failures are not cached, so the same id is read afresh and this time succeeds.
    const Shown later = show(5, kUpperFloor);
    EXPECT_EQ(later.error, std::nullopt);
    EXPECT_EQ(posted,
              (std::vector<std::string>{"WYVO_ENGINE_PARSING_START 5", "WYVO_ENGINE_PARSING_SUCCESS 5"}));
    EXPECT_NE(kit.searchForMapWithMapId(5), nullptr);

    // Empty completions are not called.
    kit.showMapWithId(6, "<broken", nullptr);
    kit.parseMapWithId(7, kPlainFloor, nullptr);
    EXPECT_NE(kit.searchForMapWithMapId(7), nullptr);
}

// kUpperFloor's Background fill #336699 gives 0x33/255 = 0.2, 0x66/255 = 0.4 and 0x99/255 = 0.6; a
// floor without that class keeps the previous colour, while a Background with fill none clears it.
TEST_F(WyvoRenderingTest, the_background_class_colours_the_canvas) {
    show(1, kPlainFloor);
    EXPECT_EQ(canvas->backgroundColor(), std::nullopt);
    show(2, kUpperFloor);
    ASSERT_TRUE(canvas->backgroundColor().has_value());
    EXPECT_TRUE(canvas->backgroundColor()->nearlyEquals(
        ui::Color::fromRGBA(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0)));
    show(3, kPlainFloor);  // no Background: the colour stays
    EXPECT_TRUE(canvas->backgroundColor()->nearlyEquals(
        ui::Color::fromRGBA(0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0)));

    // A Background whose fill gives no colour clears the canvas: the previous floor's colour must not stay.
    show(4, R"(<svg viewBox="0 0 80 40"><style>.Background{fill:none;}</style>
<rect class="Background" x="0" y="0" width="80" height="40"/></svg>)");
    EXPECT_EQ(canvas->backgroundColor(), std::nullopt);
}

// Rows run in order and build on one another: only the exact name "mapTextLabelLayer" changes the
// text flag and only "mapImageLabelLayer" the image flag, so the first row shows the image flag is
// true after the reset and the case-changed and unrelated names leave both flags untouched.
TEST_F(WyvoRenderingTest, label_switches_are_set_only_for_their_exact_layer_names) {
    auto& states = WyvoRenderingKitGlobalStates::sharedInstance();
    struct Case {
        const char* name;
        bool state;
        bool text;
        bool image;
    };
    const Case cases[] = {
        {"mapTextLabelLayer", false, false, true}, {"mapImageLabelLayer", false, false, false},
        {"MapTextLabelLayer", true, false, false}, {"unitLabels", true, false, false},
        {"mapTextLabelLayer", true, true, false},
    };
    for (const Case& c : cases) {
        kit.setStates(c.state, c.name);
        EXPECT_EQ(states.hideMapTextLabels(), c.text) << c.name;
        EXPECT_EQ(states.hideMapImageLabels(), c.image) << c.name;
    }
}

TEST_F(WyvoRenderingTest, hiding_and_restyling_reach_every_cached_map) {
    show(1, readFixture("floor.svg"));
    show(2, kUpperFloor);
    const auto lower = kit.searchForMapWithMapId(1);
    const auto upper = kit.searchForMapWithMapId(2);
    auto label = std::make_shared<ui::View>();
    upper->getLayerWithName("Units")->addSubview(label);
    auto unitLabel = std::make_shared<ui::View>();
    lower->getLayerWithName("unitLabels")->addSubview(unitLabel);

    // The upper-case name still hides the Units layer of both cached maps, and the views added
    // inside that layer are hidden with it.
    kit.setHidden(true, "UNITS");
    for (const auto& map : {lower, upper}) EXPECT_TRUE(map->getLayerWithName("Units")->isHidden());
    EXPECT_TRUE(label->isHidden());
    // The list keeps layer order and leaves out only the hidden Units layer; a plain view that is
    // not a map yields no names.
    const auto visible = kit.getAllVisibleLayerNamesOnMap(upper);
    EXPECT_EQ(visible, (std::vector<std::string>{"Background", "wayfindLayer", "unitLabels",
                                                 "mapTextLabelLayer", "mapImageLabelLayer"}));
    EXPECT_TRUE(kit.getAllVisibleLayerNamesOnMap(std::make_shared<ui::View>()).empty());
    kit.setHidden(false, "Units");
    EXPECT_FALSE(upper->getLayerWithName("Units")->isHidden());
    EXPECT_FALSE(label->isHidden());

    // Hiding all units hides the views added inside unitLabels but leaves the unitLabels layer
    // itself visible.
    kit.shouldHideAllUnits(true);
    EXPECT_TRUE(kit.unitsHidden());
    EXPECT_TRUE(unitLabel->isHidden());
    EXPECT_FALSE(lower->getLayerWithName("unitLabels")->isHidden());

    // Restyled shapes on both maps go back to their initial fills.
    const auto lowerUnit =
        std::dynamic_pointer_cast<Shape>(lower->getLayerWithName("Units")->layer()->sublayers()[0]);
    const auto upperUnit =
        std::dynamic_pointer_cast<Shape>(upper->getLayerWithName("Units")->layer()->sublayers()[0]);
    ASSERT_TRUE(lowerUnit && upperUnit);
    const auto lowerFill = lowerUnit->fillColor();
    const auto upperFill = upperUnit->fillColor();
    // Both maps are restyled, so resetAllStyles has to restore every cached map and not only the
    // one on the canvas; the upper fill goes back to #00FF00, that is (0, 1, 0).
    for (const auto& shape : {lowerUnit, upperUnit}) shape->setFillColor(ca::Color::make(0, 0, 0.5));
    kit.resetAllStyles();
    EXPECT_EQ(lowerUnit->fillColor(), lowerFill);
    EXPECT_EQ(upperUnit->fillColor(), upperFill);
    EXPECT_EQ(upperFill, ca::Color::make(0, 1, 0));
}

// Default construction logs exactly one warning line and leaves the canvas null, and lookups on
// this kit return empty results rather than failing.
TEST(WyvoRenderingWithoutCanvas, a_render_kit_without_canvas_says_so_and_shows_nothing) {
    ns::LogCapture log;
    WyvoRendering kit;
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "WyvoRenderingKit Warning: WyvoRenderKit init method will not work. Please a MapView "
                  "instance and pass it to initRenderKitForMapView:andDelegate:"}));
    EXPECT_EQ(kit.canvas(), nullptr);
    EXPECT_TRUE(kit.getParsedMaps().empty());
    EXPECT_EQ(kit.searchForMapWithMapId(1), nullptr);
}

}  // namespace

}  // namespace wyvo
