/*
 * Drives taps, double taps, long presses and pans through a WyvoRendering kit that shows the
 * floor.svg fixture, and checks what the delegate hears: which element was hit and at which map
 * point. SetUp resets the main run loop, view animations, notifications and global states before
 * showing map 1 and draining the loop. TearDown resets them again so no state carries over to the
 * next test. A manual clock, starting at 10, makes gesture timing exact. Static hit-test helpers
 * for shapes, icons and components, and the queries for layer names, are checked too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "WyvoCanvasTestSupport.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {
using wyvo::testing::readFixture;
using wyvo::testing::WatchedCanvas;

namespace {

// One delegate call. The element is empty for pans, and time is the run loop's clock when the call
// came.
struct Report {
    std::string event;
    WyvoCanvasElement element;
    cg::Point point;
    double time = 0;
};

// Records every gesture callback in the order it arrives, so tests can check both the count and
// the sequence.
struct GestureDelegate : WyvoRenderingKitDelegate {
    std::vector<Report> reports;
    void add(const char* event, const WyvoCanvasElement& element, cg::Point point) {
        reports.push_back({event, element, point, ns::RunLoop::main().now()});
    }
    void canvasDetectedTapOnElement(WyvoCanvas&, const WyvoCanvasElement& e, cg::Point p) override {
        add("tap", e, p);
    }
    void canvasDetectedDoubleTapOnElement(WyvoCanvas&, const WyvoCanvasElement& e, cg::Point p) override {
        add("double", e, p);
    }
    void canvasDetectedLongPressOnElement(WyvoCanvas&, const WyvoCanvasElement& e, cg::Point p) override {
        add("press", e, p);
    }
    void canvasScrollViewDidPan(WyvoCanvas&, cg::Point p) override { add("pan", {}, p); }
    void canvasScrollViewDidEndPanning(WyvoCanvas&, cg::Point p) override { add("endPan", {}, p); }
};

// Null when the element holds a view or nothing.
ShapeRef shapeOf(const WyvoCanvasElement& element) {
    const ShapeRef* shape = std::get_if<ShapeRef>(&element);
    return shape ? *shape : nullptr;
}

ShapeRef makeRect(const std::string& className, double x, double y, double w, double h,
                  bool interactive = true) {
    auto rect = std::make_shared<Rectangle>(ns::Value(), "rect", className, ns::Dict{},
                                            std::make_shared<WyvoStyle>(), x, y, w, h, interactive);
    // createShape builds the outline that hit tests match the point against.
    rect->createShape();
    return rect;
}

class WyvoCanvasHitTestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        // The clock is set after the reset, so the loop and any timers run on manual time from 10.
        ns::RunLoop::main().setClock(clock);
        ui::ViewAnimation::resetForTesting();
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
        kit.showMapWithId(1, readFixture("floor.svg"), {});
        // The map is shown through the run loop, so currentMap is read only after the loop is
        // idle.
        ns::RunLoop::main().runUntilIdle();
        map = canvas->currentMap();
        ASSERT_NE(map, nullptr);
        units = map->getLayerWithName("Units");
        // Units must be interactive for taps to report a unit; the Background layer stays
        // non-interactive, so taps off a unit report nothing.
        units->setInteractive(true);
        const auto shapes = WyvoCanvas::getArrayOfShapesInView(units);
        // The fixture has exactly two units, and firstUnit is the one under map point (35, 25).
        ASSERT_EQ(shapes.size(), 2u);
        firstUnit = shapes[0];
        canvas->setMapDelegate(delegate);
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
        ns::NotificationCenter::defaultCenter().resetForTesting();
        WyvoRenderingKitGlobalStates::sharedInstance().resetForTesting();
    }

    // Where a map point is on the canvas, as the finger touches it.
    cg::Point onCanvas(cg::Point mapPoint) const { return map->convertPointToView(mapPoint, canvas.get()); }
    // A new interactive layer on top of the map.
    MapLayerRef addLayer(const std::string& name) {
        // Added through addNewMapLayer, so it stacks above all of the fixture's layers.
        auto layer = map->generateNewMapLayerWithName(name);
        layer->setInteractive(true);
        map->addNewMapLayer(layer);
        return layer;
    }
    // The one report expected from a tap at the map point.
    Report tapAt(cg::Point mapPoint) {
        // Cleared first so the size check counts this tap alone.
        delegate->reports.clear();
        ui::GestureDriver::tap(*canvas, onCanvas(mapPoint));
        EXPECT_EQ(delegate->reports.size(), 1u);
        // The empty Report keeps the test running after a failed count check.
        return delegate->reports.empty() ? Report{} : delegate->reports.front();
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(10);
    std::shared_ptr<WatchedCanvas> canvas = WatchedCanvas::make(cg::Rect::make(0, 0, 320, 480));
    WyvoRendering kit{canvas};
    std::shared_ptr<GestureDelegate> delegate = std::make_shared<GestureDelegate>();
    WyvoBaseLayerRef map;
    MapLayerRef units;
    ShapeRef firstUnit;
};

using wyvo::testing::expectNear;

TEST_F(WyvoCanvasHitTestTest, a_tap_reports_the_unit_and_the_map_point_under_any_zoom_and_rotation) {
    struct Case {
        double zoom;
        double degrees;
    } cases[] = {{0.5, 0}, {2, 90}, {1.5, -135}};
    for (const Case& c : cases) {
        canvas->setMapTransform(std::make_shared<WyvoTransform>(35, 25, c.zoom, c.degrees, std::nullopt, 0));
        ns::RunLoop::main().advance(1);
        SCOPED_TRACE(c.degrees);
        ASSERT_EQ(canvas->zoomScale(), c.zoom);
        // The rotation is read back from the view's matrix as atan2(b, a). For -135° both a and b
        // are scale × -0.707, and atan2 gives -135 up to rounding.
        ASSERT_NEAR(std::atan2(canvas->baseView()->transform().b, canvas->baseView()->transform().a) * 180 /
                        std::numbers::pi,
                    c.degrees, 1e-9);
        // The tap is aimed through the current zoom and rotation, so getting (35, 25) back shows
        // the canvas undoes that transform.
        const Report onUnit = tapAt({35, 25});
        EXPECT_EQ(onUnit.event, "tap");
        EXPECT_EQ(shapeOf(onUnit.element), firstUnit);
        expectNear(onUnit.point, {35, 25});

        const Report offUnit = tapAt({150, 80});  // the background's layer is not interactive
        EXPECT_TRUE(std::holds_alternative<std::monostate>(offUnit.element));
        expectNear(offUnit.point, {150, 80});
    }
}

TEST_F(WyvoCanvasHitTestTest, hidden_and_non_interactive_layers_are_skipped_and_icons_and_items_come_first) {
    // A cover shape over the units on a higher interactive layer wins; once hidden or
    // non-interactive, its layer is skipped and the unit shows through.
    const MapLayerRef cover = addLayer("shapesLayer");
    const ShapeRef coverShape = makeRect("shapesLayer", 0, 0, 200, 100);
    cover->addShapeLayer(coverShape);

    EXPECT_EQ(shapeOf(tapAt({35, 25}).element), coverShape);
    cover->setHidden(true);
    EXPECT_EQ(shapeOf(tapAt({35, 25}).element), firstUnit);
    cover->setHidden(false);
    cover->setInteractive(false);
    EXPECT_EQ(shapeOf(tapAt({35, 25}).element), firstUnit);

    // Icons: the earliest added visible icon whose frame holds the point; shapes are not looked at there.
    const MapLayerRef icons = addLayer("iconsLayer");
    // This icons-layer shape holds (35, 25) but is never reported. The hidden icon is skipped, and
    // "first" wins over "second" although both frames hold the point.
    icons->addShapeLayer(makeRect("iconsLayer", 0, 0, 200, 100));
    auto hiddenIcon = std::make_shared<ui::View>(cg::Rect::make(30, 20, 10, 10));
    hiddenIcon->setHidden(true);
    auto first = std::make_shared<ui::View>(cg::Rect::make(32, 22, 10, 10));
    auto second = std::make_shared<ui::View>(cg::Rect::make(30, 20, 10, 10));
    for (const auto& icon : {hiddenIcon, first, second}) icons->addSubview(icon);
    EXPECT_EQ(std::get<ui::ViewRef>(tapAt({35, 25}).element), first);
    EXPECT_EQ(shapeOf(tapAt({150, 80}).element), nullptr);  // icons layer: no shape, nothing below it

    // An item or component: its container's first subview, on any layer above.
    const MapLayerRef components = addLayer("componentsLayer");
    auto container = std::make_shared<ui::View>(cg::Rect::make(30, 20, 10, 10));
    auto item = std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10));
    container->addSubview(item);
    components->addSubview(container);
    EXPECT_EQ(std::get<ui::ViewRef>(tapAt({35, 25}).element), item);
}

TEST_F(WyvoCanvasHitTestTest, shapes_are_hit_where_drawn_by_the_even_odd_rule_the_latest_first) {
    // A 20 × 10 rectangle turned a quarter turn and moved: drawn over x 140..150, y 50..70.
    const ShapeRef turned = makeRect("x", 0, 0, 20, 10);
    // Matrix (0, 1, -1, 0, 150, 50) maps (x, y) to (150 - y, x + 50). For example, (145, 60) maps
    // back to (10, 5), which is inside the 20 × 10 rectangle.
    turned->setAffineTransform(cg::AffineTransform::make(0, 1, -1, 0, 150, 50));
    // A square with a square hole.
    const ShapeRef ring = makeRect("x", 0, 0, 1, 1);
    cg::Path outer, hole;
    outer.addRect(cg::Rect::make(0, 0, 40, 40));
    hole.addRect(cg::Rect::make(10, 10, 20, 20));
    // Even-odd: (15, 15) is in the hole and hits nothing, while (35, 35) lies between hole and
    // outer edge and hits the ring.
    ring->createMultiShapeWithPath(outer, {hole});
    const ShapeRef lower = makeRect("x", 100, 0, 20, 20);
    const ShapeRef upper = makeRect("x", 110, 0, 20, 20);
    // This shape covers (135, 30) but is not interactive, so it gives null. At (115, 5) both lower
    // and upper hold the point, and upper, later in the list, wins.
    const ShapeRef inert = makeRect("x", 100, 0, 40, 40, false);
    const std::vector<ShapeRef> shapes{turned, ring, lower, upper, inert};

    struct Case {
        cg::Point point;
        ShapeRef expected;
    } cases[] = {
        {{145, 60}, turned}, {{5, 5}, ring},    {{15, 15}, nullptr},  {{35, 35}, ring},
        {{105, 5}, lower},   {{115, 5}, upper}, {{135, 30}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WyvoCanvas::filterOutShapeByZIndexWithTouchLocation(c.point, shapes), c.expected)
            << c.point.x << ", " << c.point.y;
}

TEST_F(WyvoCanvasHitTestTest, double_taps_are_reported_only_while_enabled_and_only_on_the_named_layer) {
    const MapLayerRef cover = addLayer("shapesLayer");
    const ShapeRef coverShape = makeRect("shapesLayer", 0, 0, 200, 100);
    cover->addShapeLayer(coverShape);
    auto doubleTapAt = [&](cg::Point mapPoint) {
        delegate->reports.clear();
        ui::GestureDriver::doubleTap(*canvas, onCanvas(mapPoint));
        return delegate->reports;
    };
    // Double taps start disabled, and the gesture does not fall back to a single tap.
    EXPECT_TRUE(doubleTapAt({35, 25}).empty());  // off after set-up, and no single tap either

    // With empty options, every interactive layer is searched, and the cover on top is hit.
    canvas->enableDoubleTapGesturesWithOptions({});
    auto reports = doubleTapAt({35, 25});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, "double");
    EXPECT_EQ(shapeOf(reports[0].element), coverShape);

    struct Case {
        const char* layerName;
        bool hideUnits;
        ShapeRef expected;
    } cases[] = {{"units", false, firstUnit}, {"Units", true, nullptr}, {"noSuchLayer", false, nullptr}};
    for (const Case& c : cases) {
        canvas->enableDoubleTapGesturesWithOptions(ns::Dict{{"layerName", c.layerName}});
        units->setHidden(c.hideUnits);
        reports = doubleTapAt({35, 25});
        ASSERT_EQ(reports.size(), 1u) << c.layerName;
        EXPECT_EQ(shapeOf(reports[0].element), c.expected) << c.layerName;
        expectNear(reports[0].point, {35, 25});
    }
    canvas->disableDoubleTapGestures();
    EXPECT_TRUE(doubleTapAt({35, 25}).empty());
    // Disabling leaves the last options in place.
    EXPECT_EQ(canvas->doubleTapOptions().getString("layerName"), "noSuchLayer");
}

TEST_F(WyvoCanvasHitTestTest, a_long_press_is_reported_once_when_it_reaches_two_seconds) {
    // A press released at 1.9 s reports nothing; one held for 3 s reports once, at exactly 2 s
    // after its start.
    ui::GestureDriver::longPress(*canvas, onCanvas({35, 25}), 1.9);
    EXPECT_TRUE(delegate->reports.empty());
    const double start = clock->now();
    ui::GestureDriver::longPress(*canvas, onCanvas({35, 25}), 3);
    ASSERT_EQ(delegate->reports.size(), 1u);
    EXPECT_EQ(delegate->reports[0].event, "press");
    EXPECT_EQ(delegate->reports[0].time, start + 2);
    EXPECT_EQ(shapeOf(delegate->reports[0].element), firstUnit);
}

TEST_F(WyvoCanvasHitTestTest, a_pan_reports_every_step_and_its_end_in_map_coordinates) {
    canvas->setMapTransform(std::make_shared<WyvoTransform>(100, 50, 2, 90, std::nullopt, 0));
    ns::RunLoop::main().advance(1);
    // Three touches give four pan reports, the last point twice, then the end. All come back in
    // map coordinates under a zoom of 2 and a 90° turn.
    const std::vector<cg::Point> path{{20, 20}, {40, 20}, {60, 30}};
    std::vector<cg::Point> touches;
    for (cg::Point p : path) touches.push_back(onCanvas(p));

    struct Case {
        int labelType;
        bool clustering;
        bool gathers;
    } cases[] = {{0, false, false}, {1, false, true}, {1, true, false}};
    for (const Case& c : cases) {
        canvas->setCanvasLabelType(ns::Dict{{"labelType", c.labelType}, {"clustering", c.clustering}});
        delegate->reports.clear();
        canvas->passes.clear();
        ui::GestureDriver::pan(*canvas, touches);
        std::vector<std::string> events;
        for (const Report& r : delegate->reports) events.push_back(r.event);
        EXPECT_EQ(events, (std::vector<std::string>{"pan", "pan", "pan", "pan", "endPan"}));
        ASSERT_EQ(delegate->reports.size(), 5u);
        const cg::Point expected[] = {path[0], path[1], path[2], path[2], path[2]};
        for (std::size_t i = 0; i < 5; ++i) expectNear(delegate->reports[i].point, expected[i]);
        const bool gathered =
            std::find(canvas->passes.begin(), canvas->passes.end(), "gather") != canvas->passes.end();
        EXPECT_EQ(gathered, c.gathers) << c.labelType << c.clustering;
    }
}

TEST_F(WyvoCanvasHitTestTest, layer_names_and_look_ups_answer_for_base_layers_only) {
    // Eight layers come from the SVG, in document order, followed by the four fixed layers.
    const std::vector<std::string> all{
        "Background", "Units",     "LBox",         "Walls",      "Columns",           "Furniture",
        "Doors",      "Corridors", "wayfindLayer", "unitLabels", "mapTextLabelLayer", "mapImageLabelLayer"};
    EXPECT_EQ(canvas->getAllLayerNamesFromCurrentMap(), all);
    EXPECT_EQ(canvas->getMapLayers().size(), all.size());
    map->getLayerWithName("Walls")->setHidden(true);
    map->getLayerWithName("Doors")->setHidden(true);
    // Hidden names come in layer order, and look-up by name ignores letter case.
    EXPECT_EQ(WyvoCanvas::getAllHiddenLayerNamesInMap(map), (std::vector<std::string>{"Walls", "Doors"}));
    EXPECT_EQ(WyvoCanvas::getAllVisibleLayerNamesInMap(map).size(), all.size() - 2);
    EXPECT_EQ(WyvoCanvas::getMapLayerWithName("walls", map), map->getLayerWithName("Walls"));

    // A plain view, or null, is not a map: the name queries give empty lists and the look-ups give
    // null, even with a subview under the point.
    const auto notAMap = std::make_shared<ui::View>();
    EXPECT_TRUE(WyvoCanvas::getAllLayerNamesInMap(notAMap).empty());
    EXPECT_TRUE(WyvoCanvas::getAllVisibleLayerNamesInMap(nullptr).empty());
    EXPECT_EQ(WyvoCanvas::getMapLayerWithName("Units", notAMap), nullptr);
    notAMap->addSubview(std::make_shared<ui::View>(cg::Rect::make(0, 0, 10, 10)));
    EXPECT_EQ(WyvoCanvas::filterOutComponentByZIndexWithTouchLocation({1, 1}, notAMap), nullptr);
    EXPECT_EQ(WyvoCanvas::filterOutIconByZIndexWithTouchLocation({1, 1}, notAMap), nullptr);
}

}  // namespace

}  // namespace wyvo
