/*
 * Tests how the controller handles map layers against a style venue. It covers hiding, showing and
 * interactivity switches remembered by lowercased name, shape lookups that parse a map before
 * answering, where host shapes are placed, gesture switches, and pulling unit shapes from a base
 * layer. The fixture builds one venue, a 320x480 canvas and a controller over both. Its helpers
 * show a map and drain queued work, fetch the base layer for a map id, and read names stored under
 * a key of the controller's states dictionary. Many checks run both before and after pump() to
 * tell which effects happen at once and which are queued.
 */
#include <gtest/gtest.h>

#include "StyleVenue.hpp"
#include "map-engine/rendering/Rectangle.hpp"

namespace wyvo {
namespace {

class WyvoControllerLayersTest : public testing::EngineTest {
  protected:
    // The showMap error is ignored. pump() drains the queued work so the renderer holds the map's
    // base layer before base() is called.
    void show(std::int64_t mapId) {
        controller->showMap(venue->maps.getById(mapId), [](WyvoErrorPtr) {});
        pump();
    }
    // The tests dereference this result directly, so they call it only for maps already shown, or
    // for 201 after a lookup has parsed it.
    WyvoBaseLayerRef base(std::int64_t mapId) { return controller->renderer()->searchForMapWithMapId(mapId); }
    // Converts each stored value to a string, keeping the stored order, so a test can compare the
    // whole list in one step.
    std::vector<std::string> remembered(const char* key) {
        std::vector<std::string> names;
        for (const auto& v : controller->statesDictionary().getArray(key)) names.push_back(v.stringValue());
        return names;
    }
    // Only pathFrame is set, which is all that getBoundsFromShapes reads in the bounds test.
    static ShapeRef shapeWithFrame(double x, double y, double w, double h) {
        auto shape = std::make_shared<Shape>();
        shape->pathFrame = cg::Rect::make(x, y, w, h);
        return shape;
    }

    // Members are initialised in declaration order, so venue and canvas exist before controller is
    // built from them. Reordering these fields would pass unset pointers.
    WyvoActiveVenuePtr venue = testing::makeStyleVenue();
    WyvoCanvasRef canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoControllerRef controller = WyvoController::initWithCanvas(canvas, venue);
};

TEST_F(WyvoControllerLayersTest, hiding_and_showing_match_names_in_any_case_and_remember_each_once) {
    show(201);
    // "Units" and "UNITS" collapse to one lowercased entry, and the empty name adds nothing, so
    // exactly one name is remembered.
    controller->hideLayer("Units");
    controller->hideLayer("UNITS");
    controller->hideLayer("");
    EXPECT_EQ(remembered("invisible"), std::vector<std::string>{"units"});  // at once
    EXPECT_FALSE(base(201)->getLayerWithName("Units")->isHidden());          // the view work is queued
    pump();
    EXPECT_TRUE(base(201)->getLayerWithName("Units")->isHidden());
    // The reported name keeps the layer's own casing, "Units", even though the remembered entry is
    // lowercased.
    EXPECT_EQ(controller->getAllHiddenLayerNamesInMap(venue->maps.getById(201)), std::vector<std::string>{"Units"});

    // Showing by the lowercase name undoes the hide and also removes the entry from the remembered
    // list.
    controller->showLayer("units");
    pump();
    EXPECT_FALSE(base(201)->getLayerWithName("Units")->isHidden());
    EXPECT_TRUE(remembered("invisible").empty());

    // Map 202 is not shown yet, so this only records "background". show(202) then applies it,
    // while Units stays visible because its entry was removed above.
    controller->hideLayer("Background");
    show(202);  // a map shown later is hidden as remembered
    EXPECT_TRUE(base(202)->getLayerWithName("Background")->isHidden());
    EXPECT_FALSE(base(202)->getLayerWithName("Units")->isHidden());
}

TEST_F(WyvoControllerLayersTest, interactivity_enabled_before_any_map_reaches_the_first_map_shown) {
    // Unlike hideLayer, the remembered "interactive" list is written only when the queue drains.
    // Duplicate casings and the empty name again leave a single entry.
    controller->enableLayerInteractivityForLayerName("Units");
    controller->enableLayerInteractivityForLayerName("units");
    controller->enableLayerInteractivityForLayerName("");
    EXPECT_TRUE(remembered("interactive").empty());  // recorded in the queued block
    pump();
    EXPECT_EQ(remembered("interactive"), std::vector<std::string>{"units"});

    // The map shown after the switch takes the remembered name. Units gets both the interactive
    // flag and user interaction, and Background gets neither.
    show(201);
    const auto units = base(201)->getLayerWithName("Units");
    EXPECT_TRUE(units->interactive());
    EXPECT_TRUE(units->isUserInteractionEnabled());
    EXPECT_FALSE(base(201)->getLayerWithName("Background")->interactive());

    // Matching ignores case, and disabling clears both flags on the same layer object captured
    // earlier.
    controller->disableLayerInteractivityForLayerName("UNITS");
    pump();
    EXPECT_FALSE(units->interactive());
    EXPECT_FALSE(units->isUserInteractionEnabled());
    EXPECT_TRUE(remembered("interactive").empty());
}

TEST_F(WyvoControllerLayersTest, bounds_enclose_every_path_frame) {
    struct Case {
        std::vector<ShapeRef> shapes;
        cg::Rect expected;
    } cases[] = {
        {{shapeWithFrame(-20, -10, 5, 5)}, cg::Rect::make(-20, -10, 5, 5)},
        {{shapeWithFrame(0, 0, 10, 10), shapeWithFrame(20, 5, 10, 10)}, cg::Rect::make(0, 0, 30, 15)},
        {{}, cg::Rect::zero()},
    };
    for (const auto& c : cases) EXPECT_EQ(WyvoController::getBoundsFromShapes(c.shapes), c.expected);
}

TEST_F(WyvoControllerLayersTest, lookups_parse_first_and_answer_before_returning) {
    bool answered = false;
    // The callback runs before the call returns, which the check on answered proves. Map 201 holds
    // three shapes in its Units layer.
    controller->getShapesInLayerWithName("units", venue->maps.getById(201),
                                         [&](std::vector<ShapeRef> shapes, WyvoErrorPtr error) {
                                             answered = true;
                                             EXPECT_EQ(shapes.size(), 3u);
                                             EXPECT_EQ(error, nullptr);
                                         });
    EXPECT_TRUE(answered);
    EXPECT_EQ(controller->getAllLayerNamesInMap(venue->maps.getById(201)).front(), "Background");
    // Looking up shapes in 201 did not parse 202, so it has no layer names yet.
    EXPECT_TRUE(controller->getAllLayerNamesInMap(venue->maps.getById(202)).empty());  // not parsed

    // Map 202 is parsed by the waypoint lookup; the lower of two units listing the waypoint wins.
    auto waypoint = venue->maps.getById(201)->waypoints.getById(7);
    ShapeRef found;
    controller->getShapeInLayer("Units", waypoint, [&](ShapeRef shape, WyvoErrorPtr) { found = shape; });
    ASSERT_NE(found, nullptr);
    // The shape found for waypoint 7 is the first of map 201's Units shapes.
    EXPECT_EQ(found, controller->getShapesFromLayerName("Units", base(201)).front());
    // A layer name with no match gives null rather than an error.
    EXPECT_EQ(WyvoController::getShapeFromLayerName("Nothing", waypoint, base(201)), nullptr);

    // A map that cannot be read gives ([], error) and (nil, error).
    std::vector<std::string> heard;
    // Map 203 cannot be read. Errors are encoded as their type and absence as 0, so "0 3" is an
    // empty list with error type 3.
    controller->getShapesInLayerWithName("Units", venue->maps.getById(203),
                                         [&](std::vector<ShapeRef> shapes, WyvoErrorPtr error) {
                                             heard.push_back(std::to_string(shapes.size()) + " " +
                                                             std::to_string(error ? error->type() : 0));
                                         });
    controller->getShapeInLayer("Units", std::make_shared<WyvoWaypoint>(1, 203, 0, 0),
                                [&](ShapeRef shape, WyvoErrorPtr error) {
                                    heard.push_back(std::string(shape ? "shape" : "nil") + " " +
                                                    std::to_string(error ? error->type() : 0));
                                });
    // 99 would mark a missing optional. Getting "0 3" shows that an unreadable map yields a
    // present but empty vector alongside the error.
    controller->getUnitsFromMap(venue->maps.getById(203),
                                [&](std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr error) {
                                    heard.push_back(std::to_string(units ? units->size() : 99) + " " +
                                                    std::to_string(error ? error->type() : 0));
                                });
    EXPECT_EQ(heard, (std::vector<std::string>{"0 3", "nil 3", "0 3"}));
}

TEST_F(WyvoControllerLayersTest, shapes_give_the_venue_objects_their_lists_name) {
    show(201);
    const auto units = controller->getShapesFromLayerName("Units", base(201));
    ASSERT_EQ(units.size(), 3u);
    // Unknown ids are dropped, not returned as null entries, so only id 3 remains.
    const auto destinations = controller->getDestinationsFromShape(units[0]);  // [3, 99]: 99 is unknown
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations[0]->id, 3);
    const auto waypoints = controller->getWaypointsFromShape(units[0]);
    ASSERT_EQ(waypoints.size(), 1u);
    EXPECT_EQ(waypoints[0]->id, 7);
    EXPECT_TRUE(controller->getDestinationsFromShape(units[1]).empty());  // [999]
    EXPECT_TRUE(controller->getDestinationsFromShape(units[2]).empty());  // no list
    // A null shape gives an empty list instead of failing.
    EXPECT_TRUE(controller->getDestinationsFromShape(nullptr).empty());

    // A host shape with the same lists gives nothing: it is filed in no map layer.
    auto host = std::make_shared<Shape>();
    host->meta = units[0]->meta;
    // With no layer name, addShape places the shape in the shapes layer once the queue drains.
    controller->addShape(host, base(201), std::nullopt);
    pump();
    EXPECT_TRUE(controller->getDestinationsFromShape(host).empty());
    EXPECT_TRUE(controller->getWaypointsFromShape(host).empty());

    // A controller built without a venue has nothing to resolve ids against, so even a mapped
    // shape gives nothing.
    auto other = WyvoController::initWithCanvas(canvas, nullptr);
    EXPECT_TRUE(other->getDestinationsFromShape(units[0]).empty());
}

TEST_F(WyvoControllerLayersTest, host_shapes_go_to_a_shapes_layer_below_components_and_the_user_marker) {
    show(201);
    const auto map = base(201);
    for (const char* name : {"componentsLayer", "userLocationLayer"})
        map->addNewMapLayer(map->generateNewMapLayerWithName(name));
    auto shape = std::make_shared<Rectangle>();
    controller->addShape(shape, map, std::nullopt);
    // The shapes layer is created lazily inside the queued work.
    EXPECT_EQ(map->getLayerWithName("shapesLayer"), nullptr);  // queued
    pump();
    const auto layer = map->getLayerWithName("shapesLayer");
    ASSERT_NE(layer, nullptr);
    // The shapes layer is not interactive, so host shapes take no taps.
    EXPECT_FALSE(layer->interactive());
    EXPECT_EQ(shape->superlayer(), layer->layer());
    const auto names = controller->getAllLayerNamesInMap(venue->maps.getById(201));
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"shapesLayer", "componentsLayer", "userLocationLayer"}));

    // drawShape with a style paints and adds to the named layer; removeShape takes it out.
    auto drawn = std::make_shared<Rectangle>();
    auto style = std::make_shared<WyvoStyle>();
    style->setFillColor(ui::Color::fromRGBA(1, 0, 0, 1));
    // This form takes the venue map and a layer name, and creates the "mine" layer in map 202's
    // base layer.
    controller->drawShape(drawn, venue->maps.getById(202), style, std::string("mine"));
    pump();
    EXPECT_EQ(drawn->SVGstyle, style);
    EXPECT_EQ(drawn->superlayer(), base(202)->getLayerWithName("mine")->layer());
    // removeShape takes effect at once with no pump().
    controller->removeShape(drawn);
    EXPECT_EQ(drawn->superlayer(), nullptr);
}

TEST_F(WyvoControllerLayersTest, pan_and_scale_switches_act_after_a_drain_and_rotation_at_once) {
    show(201);
    // A 0.1 to 10 zoom range lets scale * 2 fall within bounds, so a later unchanged scale can
    // only come from the disabled pinch.
    canvas->setZoomScaleMin(0.1, 10);
    const cg::Point before = canvas->contentOffset();
    const double scale = canvas->zoomScale();
    controller->disablePanGestures();
    controller->disableScaleGestures();
    controller->disableRotationGestures();
    // Rotation switches at once, while pan and pinch stay enabled until the queue drains.
    EXPECT_FALSE(canvas->rotationGestureRecognizer()->isEnabled());
    EXPECT_TRUE(canvas->panGestureRecognizer()->isEnabled());
    EXPECT_TRUE(canvas->pinchGestureRecognizer()->isEnabled());
    pump();
    canvas->dragBy({-30, -30});
    canvas->pinch(scale * 2, {10, 10});
    EXPECT_EQ(canvas->contentOffset(), before);
    EXPECT_EQ(canvas->zoomScale(), scale);

    controller->enablePanGestures();
    controller->enableScaleGestures();
    controller->enableRotationGestures();
    EXPECT_TRUE(canvas->rotationGestureRecognizer()->isEnabled());
    pump();
    // After the pinch is re-enabled the same gesture changes the scale. Pan is not re-checked
    // here.
    canvas->pinch(scale * 2, {10, 10});
    EXPECT_NE(canvas->zoomScale(), scale);

    // Double-tap switches take effect without a pump().
    controller->enableDoubleTapGesturesWithOptions(ns::Dict{{"layerName", "Units"}});
    EXPECT_TRUE(canvas->isDoubleTapEnabled());
    controller->disableDoubleTapGestures();
    EXPECT_FALSE(canvas->isDoubleTapEnabled());
}

TEST_F(WyvoControllerLayersTest, unit_shapes_are_the_units_layer_or_nothing) {
    show(201);
    EXPECT_EQ(WyvoController::getUnitShapesFromBaseLayer(base(201))->size(), 3u);
    // A null base layer gives an empty result.
    EXPECT_FALSE(WyvoController::getUnitShapesFromBaseLayer(nullptr));
    auto empty = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 10, 10), 5);
    // A new base layer with no Units layer also gives an empty result, not an empty list.
    EXPECT_FALSE(WyvoController::getUnitShapesFromBaseLayer(empty));
}

}  // namespace
}  // namespace wyvo
