// What the bridge relies on of the engine's rendering side, checked against the real engine.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "BridgeTestSupport.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "platform/ui/GestureDriver.hpp"

namespace wyvo {
namespace {

using testing::BridgeEngineTest;

class RenderingContract : public BridgeEngineTest {};

// The canvas starts with a zero frame, zoom limits 0.3 to 20, zoom 0.5 and a rotation recognizer.
// It gets its subviews only once a map is shown.
TEST_F(RenderingContract, a_canvas_made_without_a_frame_sets_itself_up_and_carries_the_maps_two_views_deep) {
    auto canvas = WyvoCanvas::create();
    EXPECT_EQ(canvas->frame(), cg::Rect::zero());
    EXPECT_FLOAT_EQ(canvas->minimumZoomScale(), 0.3f);
    EXPECT_FLOAT_EQ(canvas->maximumZoomScale(), 20);
    EXPECT_FLOAT_EQ(canvas->zoomScale(), 0.5f);
    EXPECT_NE(canvas->rotationGestureRecognizer(), nullptr);
    EXPECT_TRUE(canvas->subviews().empty());  // the two views come with the first map

    // Sized later by its owner; once a map is shown the bridge reaches the base view as the first
    // subview of the first subview, and the canvas's own rotation gesture turns that view.
    auto o = options();
    o->stage = canvas;
    // The frame is set before start, so the map is laid out at 320 by 480.
    canvas->setFrame(cg::Rect::make(0, 0, 320, 480));
    start(o);
    ASSERT_FALSE(canvas->subviews().empty());
    EXPECT_EQ(canvas->subviews().front(), canvas->rootView());
    ASSERT_FALSE(canvas->rootView()->subviews().empty());
    EXPECT_EQ(canvas->rootView()->subviews().front(), canvas->baseView());
    const auto before = canvas->baseView()->transform();
    // The rotation is centred on (160, 240), the middle of the frame.
    ui::GestureDriver::rotate(*canvas, {160, 240}, {0.2, 0.5});
    pump();
    EXPECT_NE(canvas->baseView()->transform(), before);
    // After the rotation the same base view is still reached by the subview path, so the bridge's
    // lookup survives gestures.
    EXPECT_EQ(canvas->subviews().front()->subviews().front(), canvas->baseView());
}

TEST_F(RenderingContract, a_fill_only_style_replaces_the_fill_and_keeps_stroke_and_width) {
    auto controller = start();
    auto empty = std::make_shared<WyvoStyle>();
    EXPECT_FALSE(empty->hasFillColor());
    EXPECT_FALSE(empty->hasStrokeColor());
    EXPECT_FALSE(empty->hasLineWidth());
    EXPECT_FALSE(empty->hasOpacity());

    auto style = std::make_shared<WyvoStyle>();
    // ui::Color (1, 0.69, 0, 1) should come back on the shape as the equal ca::Color.
    const auto orange = ui::Color::fromRGBA(1, 0.69, 0, 1);
    style->setFillColor(orange);
    EXPECT_TRUE(style->hasFillColor());
    EXPECT_FALSE(style->hasStrokeColor());

    const auto units =
        WyvoController::getShapesFromLayerName("Units", controller->renderer()->searchForMapWithMapId(101));
    ASSERT_FALSE(units.empty());
    const auto shape = units.front();
    const auto strokeBefore = shape->strokeColor();
    const auto widthBefore = shape->lineWidth();
    ASSERT_TRUE(strokeBefore.has_value());
    controller->styleShapes({shape}, style);
    pump();
    EXPECT_EQ(shape->fillColor(), std::optional<ca::Color>(ca::Color::make(1, 0.69, 0, 1)));
    // The style sets no stroke or width, so the shape's earlier values must stay as they were.
    EXPECT_EQ(shape->strokeColor(), strokeBefore);
    EXPECT_EQ(shape->lineWidth(), widthBefore);
}

TEST_F(RenderingContract, a_shape_hands_back_its_id_and_resolves_to_its_destinations) {
    auto controller = start();
    const auto units =
        WyvoController::getShapesFromLayerName("Units", controller->renderer()->searchForMapWithMapId(101));
    // Map 101 draws three units. The first resolves to exactly one destination, 501.
    ASSERT_EQ(units.size(), 3u);
    // Shapes read from a map carry no id of their own; the data-unit list names the destinations.
    EXPECT_TRUE(units.front()->id.isNull());
    const auto destinations = controller->getDestinationsFromShape(units.front());
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_EQ(destinations.front()->id, 501);

    // A shape built with an explicit value keeps it, readable as a long long.
    auto host = std::make_shared<Shape>(ns::Value(42), "host", "Units", ns::Dict{}, nullptr, false);
    EXPECT_EQ(host->id.longLongValue(), 42);
}

TEST_F(RenderingContract, icons_carry_the_id_of_their_kind_in_decimal_and_leave_the_other_empty) {
    auto controller = start();
    controller->showAllAmenities();
    controller->showAllPathTypes();
    pump();
    // std::nullopt is passed as the second argument, and the icons are read from map 101.
    const auto icons = controller->getIconsOnMap(map(101), std::nullopt);
    bool sawAmenity = false, sawPathType = false;
    for (const auto& icon : icons) {
        // An icon counts as an amenity icon when its amenity id is set; otherwise it is taken as a
        // path-type icon, and only its path-type id is checked.
        if (!icon->amenityTypeId.empty()) {
            sawAmenity = true;
            EXPECT_EQ(icon->amenityTypeId, "1");
            EXPECT_TRUE(icon->pathTypeId.empty());
        } else {
            sawPathType = true;
            EXPECT_EQ(icon->pathTypeId, "2");
        }
    }
    EXPECT_TRUE(sawAmenity);
    EXPECT_TRUE(sawPathType);
}

TEST_F(RenderingContract, one_user_marker_for_every_controller_at_the_origin_until_placed) {
    auto first = start();
    // A second controller on a fresh canvas still hands back the same shared marker.
    auto second = WyvoController::initWithCanvas(WyvoCanvas::create(), wyvo->activeVenue());
    const auto& marker = first->userLocation();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(second->userLocation(), marker);
    EXPECT_EQ(marker, WyvoUserLocation::sharedInstance());
    EXPECT_EQ(marker->position(), (cg::Point{0, 0}));

    // A moving object: the bridge reads its id, map id and position.
    first->updateUserLocation({120, 80}, map(101), std::nullopt, std::nullopt);
    pump();
    // The position is asserted only after the pump and five seconds of advance, so the test does
    // not depend on an immediate jump.
    advance(5);
    EXPECT_EQ(marker->position(), (cg::Point{120, 80}));
    EXPECT_EQ(marker->mapId(), 101);
    WyvoMovingObjectRef asObject = marker;
    asObject->setId(9);
    EXPECT_EQ(asObject->id(), 9);
}

TEST_F(RenderingContract, the_bounding_box_of_two_points_is_their_least_corner_and_extent) {
    // The box's origin is the smaller coordinate on each axis, (60.1, 20). Its size is 100 - 60.1
    // wide and 300 - 20 = 280 high.
    const cg::Rect box = WyvoRenderingKitUtils::getBoundingBoxFromPoints({{100, 300}, {60.1, 20}});
    EXPECT_FLOAT_EQ(box.origin.x, 60.1f);
    EXPECT_FLOAT_EQ(box.origin.y, 20);
    EXPECT_FLOAT_EQ(box.size.width, 100 - 60.1f);
    EXPECT_FLOAT_EQ(box.size.height, 280);
    // Computed in single precision.
    EXPECT_EQ(box.origin.x, static_cast<double>(60.1f));
}

}  // namespace
}  // namespace wyvo
