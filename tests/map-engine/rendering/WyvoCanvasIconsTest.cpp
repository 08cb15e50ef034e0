/*
 * Tests how the canvas orients, sizes, shows, hides, styles and places SVG icons cut from one
 * parsed template. The fixture puts the main run loop on a manual clock, parses icon.svg, shows
 * the lower map and drains the loop. Icons are cloned from the template by place and handed to
 * populateIconsArray, and they are reachable only after the run loop is drained. turnMap swaps the
 * map transform and advances the clock one second, so the map's own refresh runs before a test
 * reads icon transforms. TearDown resets the run loop and view animations so no queued work
 * reaches the next test.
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
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Animation.hpp"
#include "platform/ui/ViewAnimation.hpp"

namespace wyvo {
using wyvo::testing::makeMap;
using wyvo::testing::readFixture;

namespace {

// Compares all six affine components within 1e-6, because rotations built from degrees through pi
// never give exact sines and cosines; the translations are included, so a stray offset also fails.
void expectTransform(const cg::AffineTransform& actual, const cg::AffineTransform& expected) {
    for (auto [a, e] : {std::pair{actual.a, expected.a},
                        {actual.b, expected.b},
                        {actual.c, expected.c},
                        {actual.d, expected.d},
                        {actual.tx, expected.tx},
                        {actual.ty, expected.ty}})
        EXPECT_NEAR(a, e, 1e-6);
}

// Converts degrees to a rotation transform, e.g. turn(90) rotates by pi/2, with the sign
// makeRotation uses.
cg::AffineTransform turn(double degrees) {
    return cg::AffineTransform::makeRotation(degrees * std::numbers::pi / 180);
}

class WyvoCanvasIconsTest : public ::testing::Test {
  protected:
    // The manual clock must be set before anything is scheduled on the run loop. The ASSERTs end
    // the test early unless icon.svg parses into a template whose parent is 24 wide, the natural
    // size the sizing tests divide by.
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ui::ViewAnimation::resetForTesting();
        parser = std::make_shared<WyvoSVGParser>();
        iconTemplate = parser->parseIconWithSVG(readFixture("icon.svg"), "amenity");
        ASSERT_NE(iconTemplate, nullptr);
        ASSERT_EQ(iconTemplate->getParent()->width(), 24);
        // Showing a map posts work to the run loop; draining it here means each test starts with
        // the lower map fully set up.
        canvas->showMap(lower);
        ns::RunLoop::main().runUntilIdle();
    }
    void TearDown() override {
        ns::RunLoop::main().resetForTesting();
        ui::ViewAnimation::resetForTesting();
    }

    // A placed icon made from the template, as the controller makes them.
    std::shared_ptr<WyvoIconView> place(std::string amenity, std::string pathType, std::string waypoint,
                                        std::string mapId) {
        // Each placed icon gets copy() of every template shape rather than the template's own
        // references, while it shares the template's parent for its natural size; an empty
        // waypoint string is used later for waypoint 0.
        std::vector<ShapeRef> shapes;
        for (const ShapeRef& shape : iconTemplate->arrayOfShapes()) shapes.push_back(shape->copy());
        auto icon =
            std::make_shared<WyvoIconView>(cg::Rect::make(0, 0, 24, 24), iconTemplate->getParent(), shapes);
        icon->amenityTypeId = std::move(amenity);
        icon->pathTypeId = std::move(pathType);
        icon->waypointId = std::move(waypoint);
        icon->mapId = std::move(mapId);
        return icon;
    }
    void turnMap(double degrees, double zoom = 0.5) {
        // The map transform is replaced outright, and advancing one second lets the run loop apply
        // it and refresh the icons before the caller looks. The default zoom of 0.5 serves tests
        // that only care about rotation.
        canvas->setMapTransform(std::make_shared<WyvoTransform>(100, 50, zoom, degrees, std::nullopt, 0));
        ns::RunLoop::main().advance(1);
    }

    // Fields are built before SetUp runs, so the canvas and both maps exist when SetUp shows
    // lower; icons with map id "1" are expected on lower.
    std::shared_ptr<WyvoCanvas> canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480));
    WyvoBaseLayerRef lower = makeMap(1, 200, 100);
    WyvoBaseLayerRef upper = makeMap(2, 200, 100);
    std::shared_ptr<WyvoSVGParser> parser;
    std::shared_ptr<WyvoIconView> iconTemplate;
};

// The static check flips only for angles strictly past a quarter turn either way: 90, 270 and -90
// stay unflipped while 91, 269 and -91 flip, so the boundaries count as upright.
TEST_F(WyvoCanvasIconsTest, heads_up_icons_turn_a_half_turn_only_strictly_past_a_quarter_turn) {
    for (double degrees : {90.0, 270.0, -90.0, 0.0})
        EXPECT_FALSE(WyvoCanvas::isHeadsUpFlipped(0, degrees * std::numbers::pi / 180)) << degrees;
    for (double degrees : {91.0, 180.0, 269.0, -91.0})
        EXPECT_TRUE(WyvoCanvas::isHeadsUpFlipped(0, degrees * std::numbers::pi / 180)) << degrees;

    const auto icon = place("5", "", "100", "1");
    canvas->populateIconsArray({icon});
    ns::RunLoop::main().runUntilIdle();
    // With rotateWithMap and flipWithRotation both set, the icon has no rotation of its own and
    // gains a half turn only when the map angle counts as flipped, e.g. -120 degrees gives
    // turn(180).
    struct Case {
        double mapDegrees;
        bool flipped;
    } cases[] = {{0, false}, {90, false}, {91, true}, {-120, true}, {-90, false}};
    for (const Case& c : cases) {
        turnMap(c.mapDegrees);
        canvas->showAllAmenities(ns::Dict{{"rotateWithMap", true}, {"flipWithRotation", true}});
        expectTransform(icon->transform(), c.flipped ? turn(180) : cg::AffineTransform::identity());
    }
    // Without the heads-up option the icon just turns with the map; without either it stays upright.
    canvas->showAllAmenities(ns::Dict{{"rotateWithMap", true}});
    expectTransform(icon->transform(), cg::AffineTransform::identity());
    // The last case left the map at -90 degrees, which is the angle the icon now undoes.
    canvas->showAllAmenities({});
    expectTransform(icon->transform(), turn(90));  // counter-rotates the map's -90
}

// The map is turned 30 degrees at zoom 4. The sized icon's style is 48 wide against a natural 24,
// a factor of 2, and the test expects 2 / 4 = 0.5 on screen under turn(-30) to stay upright, while
// the unsized icon gets only the counter-rotation. The orphan has no parent and so no natural
// size; its preset scale of 3 must stay untouched and it must stay shown.
TEST_F(WyvoCanvasIconsTest, shown_icons_stay_upright_at_constant_screen_size_and_scale_on_request) {
    const auto sized = place("5", "", "100", "1");
    sized->customStyle = std::make_shared<WyvoIconStyle>();
    sized->customStyle->width = 48;  // twice the icon's natural 24
    sized->customStyle->height = 48;
    const auto unsized = place("5", "", "101", "1");
    auto orphan = std::make_shared<WyvoIconView>();  // no parent: no natural size
    orphan->amenityTypeId = "5";
    orphan->customStyle = sized->customStyle;
    orphan->setTransform(cg::AffineTransform::makeScale(3, 3));
    canvas->populateIconsArray({sized, unsized, orphan});
    ns::RunLoop::main().runUntilIdle();
    turnMap(30, 4);

    canvas->showAllAmenities({});
    expectTransform(sized->transform(),
                    cg::AffineTransform::concat(turn(-30), cg::AffineTransform::makeScale(0.5, 0.5)));
    expectTransform(unsized->transform(), turn(-30));
    expectTransform(orphan->transform(), cg::AffineTransform::makeScale(3, 3));  // left as it was
    EXPECT_FALSE(orphan->isHidden());

    // With scaleWithMap and a scale of 1.5 for waypoint 100, the expected factor is 2 * 1.5 = 3,
    // because the zoom is no longer divided out; the unsized icon on waypoint 101 must keep
    // scaleWithMap false.
    canvas->showAmenity(5, ns::Dict{{"scaleWithMap", true}, {"scale", 1.5}}, 100);
    expectTransform(sized->transform(),
                    cg::AffineTransform::concat(turn(-30), cg::AffineTransform::makeScale(3, 3)));
    EXPECT_FALSE(unsized->scaleWithMap);
}

// Each expected string has one character per icon in the order a1 a2 a3 a4 p1, x for shown and -
// for hidden, and the steps build on each other on one canvas.
TEST_F(WyvoCanvasIconsTest, show_hide_style_and_reset_by_type_and_waypoint) {
    const auto a1 = place("5", "", "100", "1");
    const auto a2 = place("5", "", "101", "2");
    const auto a3 = place("6", "", "100", "1");
    const auto a4 = place("5", "", "", "1");  // no waypoint: counts as waypoint 0
    const auto p1 = place("", "3", "100", "1");
    const std::vector<std::shared_ptr<WyvoIconView>> all{a1, a2, a3, a4, p1};
    canvas->populateIconsArray(all);
    ns::RunLoop::main().runUntilIdle();
    auto visible = [&] {
        std::string shown;
        for (std::size_t i = 0; i < all.size(); ++i) shown += all[i]->isHidden() ? '-' : 'x';
        return shown;
    };

    // Hiding everything first gives each step a known blank start to show its effect against.
    canvas->hideAllAmenities();
    canvas->hideAllPathTypes();
    // Notable expectations: an explicit nullopt waypoint reaches only a4, the icon with waypoint
    // 0; showing waypoint 999 of path type 3 leaves p1 as it was; and showAllAmenities leaves p1,
    // a path-type icon, hidden.
    struct Step {
        std::function<void()> run;
        const char* expected;  // a1 a2 a3 a4 p1
    } steps[] = {
        {[&] { canvas->showAmenity(5, {}, 101); }, "-x---"},
        {[&] { canvas->showAmenity(5, {}); }, "xx-x-"},
        {[&] { canvas->hideAmenity(5, 100); }, "-x-x-"},
        {[&] { canvas->hideAmenity(5, std::nullopt); }, "-x---"},
        {[&] { canvas->showAllPathTypes({}); }, "-x--x"},
        {[&] { canvas->showPathType(3, {}, 999); }, "-x--x"},
        {[&] { canvas->hidePathType(3); }, "-x---"},
        {[&] { canvas->showAllAmenities({}); }, "xxxx-"},
        {[&] { canvas->hideAmenity(6); }, "xx-x-"},
    };
    for (const Step& s : steps) {
        s.run();
        EXPECT_EQ(visible(), s.expected);
    }

    // A caller's style without a middleground: the middleground is drawn with a clear fill, and the
    // caller's style object holds that style now.
    auto style = std::make_shared<WyvoIconStyle>();
    style->foregroundStyle = std::make_shared<WyvoStyle>();
    style->backgroundStyle = std::make_shared<WyvoStyle>();
    // Only a4 is expected to take this style, which fits the waypoint-0 reach of nullopt seen in
    // the hide steps.
    canvas->styleAmenityWithDictionary(5, std::nullopt, style);
    // The style has no size: the icon keeps its own copy completed with its natural size.
    ASSERT_TRUE(a4->customStyle);
    EXPECT_EQ(a4->customStyle->foregroundStyle, style->foregroundStyle);
    EXPECT_EQ(a4->customStyle->width, 24.0);
    EXPECT_FALSE(style->width);
    for (const auto& other : {a1, a2, a3, p1})
        EXPECT_TRUE(!other->customStyle || other->customStyle->foregroundStyle != style->foregroundStyle);
    ASSERT_NE(style->middlegroundStyle, nullptr);
    EXPECT_TRUE(style->middlegroundStyle->hasFillColor());
    EXPECT_EQ(style->middlegroundStyle->getFillColor(), ui::Color::clear());
    // Counts the shapes in a4's copy that are tagged middleground; exactly one is expected, and it
    // must point at the style object the canvas filled into the caller's style.
    int middleground = 0;
    for (const ShapeRef& shape : a4->arrayOfShapes()) {
        if (shape->meta.getString("iconLayer") != "middleground") continue;
        ++middleground;
        EXPECT_EQ(shape->SVGstyle, style->middlegroundStyle);
    }
    EXPECT_EQ(middleground, 1);

    // styleAmenities reaches every amenity icon, a3 of type 6 included, but not the path-type icon
    // p1.
    canvas->styleAmenities(style);
    for (const auto& icon : {a1, a2, a3, a4}) EXPECT_EQ(icon->customStyle->foregroundStyle, style->foregroundStyle);
    EXPECT_TRUE(!p1->customStyle || p1->customStyle->foregroundStyle != style->foregroundStyle);
    // Resetting type 5 at waypoint 101 affects only a2; the later call with no arguments is
    // expected to reset a1, a3 and a4.
    canvas->resetAmenityStyle(5, 101);
    EXPECT_NE(a2->customStyle->foregroundStyle, style->foregroundStyle);
    EXPECT_EQ(a1->customStyle->foregroundStyle, style->foregroundStyle);
    canvas->resetAmenityStyle();
    for (const auto& icon : {a1, a3, a4}) EXPECT_NE(icon->customStyle->foregroundStyle, style->foregroundStyle);
    // A null style goes through as null.
    EXPECT_EQ(WyvoCanvas::validateSVGStyle(nullptr), nullptr);
}

// Icons are grouped by their mapId string: a1 and p1 belong to map 1 and a2 to map 2.
TEST_F(WyvoCanvasIconsTest, icons_are_placed_once_per_map_and_a_new_icon_set_replaces_old_layers) {
    const auto a1 = place("5", "", "100", "1");
    const auto a2 = place("5", "", "101", "2");
    const auto p1 = place("", "3", "100", "1");
    canvas->populateIconsArray({a1, a2, p1});
    EXPECT_TRUE(canvas->getIconsWithData(1, lower, "iconsLayer").empty());  // the icons arrive on the queue
    ns::RunLoop::main().runUntilIdle();
    using Icons = std::vector<std::shared_ptr<WyvoIconView>>;
    EXPECT_EQ(canvas->getIconsWithData(1, lower, "iconsLayer"), (Icons{a1, p1}));
    EXPECT_EQ(canvas->getIconsWithData(1), (Icons{a1, p1}));
    EXPECT_EQ(canvas->getIconsWithData(2), (Icons{a2}));
    EXPECT_TRUE(canvas->getIconsWithData(2, upper, "iconsLayer").empty());  // upper has no icons layer yet
    // Filtering by "amenity" or "pathType" picks icons by which id is set; any other type name is
    // expected to return every icon.
    EXPECT_EQ(canvas->getIconsArrayWithType("amenity"), (Icons{a1}));
    EXPECT_EQ(canvas->getIconsArrayWithType("pathType"), (Icons{p1}));
    EXPECT_EQ(canvas->getIconsArrayWithType("other"), (Icons{a1, a2, p1}));

    // Counts the layers named iconsLayer on a map, to show that populating again never stacks a
    // second one.
    auto iconLayers = [](const WyvoBaseLayerRef& map) {
        int count = 0;
        for (const auto& layer : map->getAllLayers()) count += layer->name() == "iconsLayer";
        return count;
    };
    // Adding icons to the map and then populating again with the same set must still leave a
    // single icons layer holding a1 and p1.
    canvas->addIconsToMap();
    canvas->populateIconsArray({a1, a2, p1});
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(iconLayers(lower), 1);
    EXPECT_EQ(canvas->getIconsWithData(1, lower, "iconsLayer"), (Icons{a1, p1}));

    canvas->showMap(upper);  // gets its icons layer
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(canvas->getIconsWithData(2, upper, "iconsLayer"), (Icons{a2}));

    // Another venue: its icons replace the old ones, also on the map that was shown before.
    const auto b1 = place("7", "", "200", "1");
    // populateIconsArray and showMap are both queued before the drain, and the lower map must end
    // with one icons layer holding only b1.
    canvas->populateIconsArray({b1});
    canvas->showMap(lower);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(iconLayers(lower), 1);
    EXPECT_EQ(canvas->getIconsWithData(1, lower, "iconsLayer"), (Icons{b1}));

    // Forgotten icons stay where they are but are no longer reached.
    canvas->removeIconsArray();
    canvas->hideAllAmenities();
    // hideAllAmenities no longer reaches b1, yet b1 stays on the lower map's icons layer.
    EXPECT_FALSE(b1->isHidden());
    EXPECT_EQ(canvas->getIconsWithData(1, lower, "iconsLayer"), (Icons{b1}));
}

// Animations left over from the map turn are removed before each call, so any animation found
// under animateLayer comes from handleSVGIconsRotationAndScaleWithSpeed.
TEST_F(WyvoCanvasIconsTest, a_zero_speed_sets_transforms_at_once_and_a_positive_one_records_the_animation) {
    const auto icon = place("5", "", "100", "1");
    canvas->populateIconsArray({icon});
    ns::RunLoop::main().runUntilIdle();
    turnMap(90);
    icon->layer()->removeAllAnimations();

    // Speed 0 sets the counter-rotation of the map's 90 degrees straight on the model and adds no
    // animation.
    canvas->handleSVGIconsRotationAndScaleWithSpeed(0);
    EXPECT_EQ(icon->layer()->animationForKey("animateLayer"), nullptr);
    expectTransform(icon->transform(), turn(-90));

    turnMap(0);  // the map's own refresh has put the icon upright again
    icon->layer()->removeAllAnimations();
    // With the map upright, a scale of 2 makes the expected end state a pure scale of 2.
    icon->scale = 2;
    canvas->handleSVGIconsRotationAndScaleWithSpeed(0.25);
    expectTransform(icon->transform(), cg::AffineTransform::makeScale(2, 2));  // the model is set at once
    const auto animation =
        std::dynamic_pointer_cast<ca::BasicAnimation>(icon->layer()->animationForKey("animateLayer"));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->keyPath, "transform");
    EXPECT_FLOAT_EQ(animation->duration, 0.25);
    // The animation is kept after it completes and runs from the identity the icon had to a scale
    // of 2, each stored as a Transform3D that holds an affine transform.
    EXPECT_FALSE(animation->removedOnCompletion);
    const auto* from = std::get_if<ca::Transform3D>(&animation->fromValue);
    const auto* to = std::get_if<ca::Transform3D>(&animation->toValue);
    ASSERT_TRUE(from && to);
    expectTransform(from->affineTransform(), cg::AffineTransform::identity());
    expectTransform(to->affineTransform(), cg::AffineTransform::makeScale(2, 2));
}

}  // namespace

}  // namespace wyvo
