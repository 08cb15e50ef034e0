/*
 * Tests how WyvoBaseLayer turns a flat list of shapes into map layers. Each run of neighbouring
 * shapes with the same class becomes one MapLayer, a shape without a class is left out and ends
 * the run, and four fixed layers follow once any array is applied. Further tests cover look-up by
 * name in any letter case, the error for a missing array, the log lines for odd shapes, and how
 * addNewMapLayer keeps "componentsLayer" and "userLocationLayer" on top through renames, removals
 * and moves between maps. The helpers build 10 × 10 rectangles and apply them, expecting the
 * callback exactly once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {

namespace {

// A styled, interactive 10 × 10 rectangle at (x, 0) with the given class; an empty class name
// gives a shape without a class.
std::shared_ptr<Rectangle> rect(const std::string& className, double x = 0) {
    return std::make_shared<Rectangle>(ns::Value(), "", className, ns::Dict{}, std::make_shared<WyvoStyle>(),
                                       x, 0, 10, 10, true);
}

std::vector<std::string> layerNames(const WyvoBaseLayer& map) {
    std::vector<std::string> names;
    // Names come in the order getAllLayers gives them, lowest first, so later additions appear
    // later.
    for (const auto& layer : map.getAllLayers()) names.push_back(layer->name());
    return names;
}

std::size_t shapeCount(const MapLayer& layer) {
    // A map layer's shapes are counted as the sublayers of its backing layer.
    return layer.layer()->sublayers().size();
}

// Returns the error the callback received. The count check assumes the callback has already run
// when applyArrayOfShapes returns, since the captured locals are read straight after it.
std::optional<ns::Error> fill(WyvoBaseLayer& map, const std::optional<std::vector<ShapeRef>>& shapes) {
    int calls = 0;
    std::optional<ns::Error> result;
    map.applyArrayOfShapes(shapes, [&](std::optional<ns::Error> error) {
        ++calls;
        result = std::move(error);
    });
    EXPECT_EQ(calls, 1);
    return result;
}

// The layers that follow the class layers after any array is applied, even an empty one, listed
// lowest first.
const std::vector<std::string> kFixedLayers{"wayfindLayer", "unitLabels", "mapTextLabelLayer",
                                            "mapImageLabelLayer"};

std::vector<std::string> withFixedLayers(std::vector<std::string> names) {
    names.insert(names.end(), kFixedLayers.begin(), kFixedLayers.end());
    return names;
}

// Shapes Units, Units, Walls, Units give the runs {Units ×2}, {Walls} and {Units}: a class that
// comes back after another starts a new layer rather than joining the first.
TEST(WyvoBaseLayerTest, runs_of_equal_class_become_layers_in_document_order_followed_by_the_fixed_layers) {
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 300, 200), 7);
    const std::vector<ShapeRef> shapes{rect("Units", 0), rect("Units", 20), rect("Walls"), rect("Units", 40)};
    EXPECT_EQ(fill(*map, shapes), std::nullopt);

    EXPECT_EQ(layerNames(*map), withFixedLayers({"Units", "Walls", "Units"}));
    const auto layers = map->getAllLayers();
    EXPECT_EQ(shapeCount(*layers[0]), 2u);
    EXPECT_EQ(shapeCount(*layers[1]), 1u);
    EXPECT_EQ(shapeCount(*layers[2]), 1u);
    EXPECT_EQ(layers[0]->frame(), cg::Rect::make(0, 0, 300, 200));

    // Look-up ignores letter case and finds the first layer of a name.
    EXPECT_EQ(map->getLayerWithName("units"), layers[0]);
    EXPECT_EQ(map->getLayerWithName("UNITS"), layers[0]);
    // Index 5 because three class layers come first, then wayfindLayer at 3 and unitLabels at 4.
    EXPECT_EQ(map->getLayerWithName("MapTextLabelLayer"), layers[5]);
    EXPECT_EQ(map->getLayerWithName("Doors"), nullptr);
    EXPECT_EQ(map->getLayerWithName(""), nullptr);

    // Indexes 0 to 2 are the class layers; 3 and up are the fixed layers, which have no parent
    // map.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        EXPECT_FALSE(layers[i]->interactive()) << layers[i]->name();
        // Only the class layers know their map.
        EXPECT_EQ(layers[i]->parentMap(), i < 3 ? map : nullptr) << layers[i]->name();
    }
    // Shape 1 belongs to the first Units run, and shape 3 to the second Units layer rather than
    // the first.
    EXPECT_EQ(shapes[1]->parentLayer.lock(), layers[0]);
    EXPECT_EQ(shapes[3]->parentLayer.lock(), layers[2]);
    for (const auto& shape : shapes) EXPECT_TRUE(shape->bezierPath.has_value());  // outlines were built
}

// A missing array gives error code 0 and leaves the map with no layers at all, not even the fixed
// ones, while an empty array succeeds.
TEST(WyvoBaseLayerTest, no_array_is_an_error_and_an_empty_array_gives_only_the_fixed_layers) {
    auto none = std::make_shared<WyvoBaseLayer>();
    const auto error = fill(*none, std::nullopt);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, 0);
    EXPECT_EQ(error->domain, "NSCocoaErrorDomain");
    EXPECT_TRUE(none->getAllLayers().empty());

    auto empty = std::make_shared<WyvoBaseLayer>();
    EXPECT_EQ(fill(*empty, std::vector<ShapeRef>{}), std::nullopt);
    EXPECT_EQ(layerNames(*empty), kFixedLayers);
}

TEST(WyvoBaseLayerTest, shapes_without_class_unknown_kind_or_style_are_logged) {
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 100, 100), 1);
    auto classless = rect("");
    // A plain Shape, not a Rectangle, with no style and not interactive: it logs "Unknown shape
    // element" and "no style" yet still joins a Walls layer.
    auto plain = std::make_shared<Shape>(ns::Value(), "", "Walls", ns::Dict{}, nullptr, false);
    ns::LogCapture log;
    // The order classless, A, classless, A, plain gives the layers A, A, Walls and two classless
    // log lines.
    fill(*map, std::vector<ShapeRef>{classless, rect("A"), rect(""), rect("A"), plain});

    // The classless shapes are in no layer, and each one ends the run before it.
    EXPECT_EQ(layerNames(*map), withFixedLayers({"A", "A", "Walls"}));
    EXPECT_TRUE(classless->parentLayer.expired());
    EXPECT_EQ(classless->superlayer(), nullptr);
    // A shape of no known kind is filed all the same.
    EXPECT_EQ(plain->parentLayer.lock(), map->getAllLayers()[2]);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Shape without a class is left out of the map layers",
                                                     "Shape without a class is left out of the map layers",
                                                     "Unknown shape element", "no style"}));
}

TEST(WyvoBaseLayerTest, layers_added_later_stay_below_the_components_and_the_user_location) {
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 100, 100), 1);
    fill(*map, std::vector<ShapeRef>{rect("Units")});
    // userLocationLayer is added first and componentsLayer next, yet each later layer is put below
    // both, and components stays below the user location.
    map->addNewMapLayer(map->generateNewMapLayerWithName("userLocationLayer"));
    map->addNewMapLayer(map->generateNewMapLayerWithName("componentsLayer"));
    map->addNewMapLayer(map->generateNewMapLayerWithName("iconsLayer"));
    // A null layer is passed to check that it adds nothing, and an empty name yields no layer.
    map->addNewMapLayer(nullptr);
    EXPECT_EQ(map->generateNewMapLayerWithName(""), nullptr);

    auto expected = withFixedLayers({"Units"});
    expected.insert(expected.end(), {"iconsLayer", "componentsLayer", "userLocationLayer"});
    EXPECT_EQ(layerNames(*map), expected);
    EXPECT_EQ(map->getLayerWithName("iconsLayer")->parentMap(), nullptr);
}

// The two top layers are found however they came in, whatever their letter case, and stop counting once
// renamed or taken out; a plain layer renamed into one counts from then on.
TEST(WyvoBaseLayerTest, the_top_layers_are_followed_through_renames_moves_and_plain_adds) {
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 100, 100), 1);
    fill(*map, std::vector<ShapeRef>{rect("Units")});
    auto user = map->generateNewMapLayerWithName("USERLOCATIONLAYER");
    // Added with plain addSubview and named in capitals, yet still kept on top by later additions.
    map->addSubview(user);  // not through addNewMapLayer
    auto components = map->generateNewMapLayerWithName("componentsLayer");
    map->addNewMapLayer(components);
    map->addNewMapLayer(map->generateNewMapLayerWithName("a"));
    auto expected = withFixedLayers({"Units"});
    expected.insert(expected.end(), {"a", "componentsLayer", "USERLOCATIONLAYER"});
    EXPECT_EQ(layerNames(*map), expected);

    // Renamed away: the old top layer stays where it is and new layers go above it.
    components->setName("oldComponents");
    map->addNewMapLayer(map->generateNewMapLayerWithName("b"));
    expected = withFixedLayers({"Units"});
    expected.insert(expected.end(), {"a", "oldComponents", "b", "USERLOCATIONLAYER"});
    EXPECT_EQ(layerNames(*map), expected);

    // Renamed into one: it is kept second from the top from the next addition on.
    map->getLayerWithName("a")->setName("componentslayer");
    map->addNewMapLayer(map->generateNewMapLayerWithName("c"));
    expected = withFixedLayers({"Units"});
    expected.insert(expected.end(), {"oldComponents", "b", "c", "componentslayer", "USERLOCATIONLAYER"});
    EXPECT_EQ(layerNames(*map), expected);

    // Taken out, or moved to another map: no longer brought forward here.
    user->removeFromSuperview();
    // After the user layer is removed and componentslayer moved to another map, "d" just goes on
    // top here.
    auto other = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 100, 100), 2);
    other->addNewMapLayer(map->getLayerWithName("componentsLayer"));
    map->addNewMapLayer(map->generateNewMapLayerWithName("d"));
    expected = withFixedLayers({"Units"});
    expected.insert(expected.end(), {"oldComponents", "b", "c", "d"});
    EXPECT_EQ(layerNames(*map), expected);
    // On the other map the moved componentslayer is still kept above, so "e" goes below it.
    other->addNewMapLayer(map->generateNewMapLayerWithName("e"));
    EXPECT_EQ(layerNames(*other), (std::vector<std::string>{"e", "componentslayer"}));
    // Two layers of one name: the first back to front is the one kept on top, as a look-up finds it.
    auto second = other->generateNewMapLayerWithName("componentsLayer");
    other->addNewMapLayer(second);
    other->addNewMapLayer(other->generateNewMapLayerWithName("f"));
    // "f" lands between the two layers of the same name, so only one of them is held above later
    // additions.
    EXPECT_EQ(layerNames(*other), (std::vector<std::string>{"e", "componentslayer", "f", "componentsLayer"}));
}

TEST(MapLayerTest, a_layer_holds_shapes_by_name_and_keeps_the_fields_it_is_given) {
    // Built from an id, a dictionary, a name and a second dictionary; by default it is clear and
    // not interactive.
    MapLayer layer(ns::Value(3), ns::Dict{{"k", 1}}, "Units", ns::Dict{{"s", 2}});
    EXPECT_EQ(layer.name(), "Units");
    EXPECT_EQ(layer.id, ns::Value(3));
    EXPECT_EQ(layer.backgroundColor(), ui::Color::clear());
    EXPECT_FALSE(layer.interactive());

    auto door = std::make_shared<Shape>(ns::Value(), "Door-1", "Doors", ns::Dict{}, nullptr, false);
    layer.addShapeLayer(door);
    // A null shape is passed to check that it is tolerated. The name look-up matches a whole shape
    // name in any letter case, never a prefix or an empty name.
    layer.addShapeLayer(nullptr);
    EXPECT_TRUE(layer.isLayerWithName("door-1"));
    EXPECT_FALSE(layer.isLayerWithName("door"));
    EXPECT_FALSE(layer.isLayerWithName(""));
    layer.setInteractive(true);
    EXPECT_TRUE(layer.interactive());
}

}  // namespace

}  // namespace wyvo
