/*
 * Tests for WyvoLabels. createMapLabels turns each placement on the given map into one label, kept
 * by placement id. Each label is sized from its svg view box or from its name, takes its flags
 * from the options, and starts hidden. After drain() it sits in the canvas's text or image labels
 * and takes that layer's hidden switch. Unit labels are kept by unit id, can be replaced, and are
 * found by their map ids. The fixture shows a 400 x 400 map 1 before each test, and the font
 * setters are checked against labels already drawn.
 */
#include "map-engine/rendering/WyvoLabels.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "LabelTestSupport.hpp"
#include "WyvoCanvasTestSupport.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

using testing::LabelTest;

// A map label with one placement per (instance id, x, y) on map 1.
WyvoMapLabelPtr mapLabel(std::int64_t id, const std::string& name, std::optional<std::string> svg,
                         std::vector<std::tuple<std::int64_t, double, double>> placements,
                         std::vector<std::string> resourceTypes = {}) {
    // Each resource type becomes a uri to a file that does not exist, and each placement is on map
    // 1.
    auto label = std::make_shared<WyvoMapLabel>();
    label->id = id;
    label->name = name;
    label->svg = std::move(svg);
    for (const auto& type : resourceTypes)
        label->uris.add(std::make_shared<WyvoUri>(WyvoUri{std::nullopt, type, "/no/such/" + type + ".svg"}));
    for (const auto& [instance, x, y] : placements) {
        auto placement = std::make_shared<WyvoMapLabelInstance>();
        placement->id = instance;
        placement->mapId = 1;
        placement->position = {x, y};
        label->mapLabelInstances.add(placement);
    }
    return label;
}

class LabelsTest : public LabelTest {
  protected:
    void SetUp() override {
        LabelTest::SetUp();
        canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 400));
        // Drained so that the map is in place before any label is created.
        canvas->showMap(testing::makeMap(1, 400, 400));
        drain();
    }
    WyvoCanvasRef canvas;
    WyvoLabels labels;
};

TEST_F(LabelsTest, map_labels_are_sized_centred_and_flagged_by_kind) {
    // Label 1 has two placements, so four labels come from three map labels, and both instances of
    // label 1 carry its id.
    labels.createMapLabels({mapLabel(1, "Main Entrance", std::nullopt, {{11, 100, 100}, {12, 300, 300}}),
                            mapLabel(2, "A much longer name", std::string("<svg viewBox=\"0 0 120 40\"/>"),
                                     {{21, 200, 50}}),
                            mapLabel(3, "Cafe", std::string("<svg viewBox=\"0 0 120\"/>"), {{31, 50, 50}})},
                           1, canvas);
    ASSERT_EQ(labels.mapLabels.size(), 4u);
    const auto text = labels.getMapLabelById(11);
    EXPECT_EQ(labels.getMapLabelById(12)->id, 1);
    EXPECT_EQ(text->id, 1);
    // A valid view box gives 120 x 40. With only three numbers, the size falls back to the name's
    // text: "Cafe" at 17 points is 34 x 20.4, not the 50 x 50 a lone WyvoLabel takes.
    EXPECT_EQ(labels.getMapLabelById(21)->bounds().size, (cg::Size{120, 40}));
    EXPECT_EQ(labels.getMapLabelById(31)->bounds().size, (cg::Size{4 * 8.5, 20.4}));  // its name's size
    EXPECT_TRUE(text->rotateWithMap);
    EXPECT_TRUE(text->headsUp);
    EXPECT_FALSE(text->scaleWithMap);
    EXPECT_FALSE(labels.getMapLabelById(21)->rotateWithMap);
    EXPECT_FALSE(labels.getMapLabelById(21)->headsUp);
    // Both switches start on: everything starts hidden.
    for (const auto& [key, label] : labels.mapLabels) EXPECT_TRUE(label->isHidden()) << key;
    drain();
    // Both instances of label 1 go to the text labels, while the two svg labels go to the image
    // labels.
    EXPECT_EQ(canvas->getMapTextLabelsArrayOnFloor().size(), 2u);
    EXPECT_EQ(canvas->getMapImageLabelsArrayOnFloor().size(), 2u);
    EXPECT_EQ(text->center(), (cg::Point{100, 100}));
}

TEST_F(LabelsTest, a_label_drawn_in_the_options_font_stays_centred_on_its_position) {
    auto font = std::make_shared<WyvoFont>();
    font->fontSize = 30;
    // Options turn off map rotation and flipping and turn on scaling by 2. The 30-point
    // description makes "Hall" 60 x 36, still centred on (100, 100).
    labels.createMapLabels({mapLabel(1, "Hall", std::nullopt, {{11, 100, 100}})}, 1, canvas, font,
                           ns::Dict{{"rotateWithMap", false}, {"flipWithRotation", false}, {"scaleWithMap", true},
                                    {"scale", 2}});
    const auto label = labels.getMapLabelById(11);
    drain();
    EXPECT_EQ(label->bounds().size, (cg::Size{60, 36}));
    EXPECT_EQ(label->center(), (cg::Point{100, 100}));
    EXPECT_FALSE(label->rotateWithMap);
    EXPECT_FALSE(label->headsUp);
    EXPECT_TRUE(label->scaleWithMap);
    EXPECT_EQ(label->scale, 2.0f);
    EXPECT_EQ(label->textLabel->font().pointSize(), 30);
}

TEST_F(LabelsTest, the_final_hidden_state_follows_the_layer_a_label_lands_in) {
    // A shared global state: map texts shown and map images hidden.
    auto& states = WyvoRenderingKitGlobalStates::sharedInstance();
    states.setHideMapTextLabels(false);
    states.setHideMapImageLabels(true);
    labels.createMapLabels({mapLabel(1, "Logo only", std::nullopt, {{11, 100, 100}}, {"svg-logo"}),
                            mapLabel(2, "Picture", std::nullopt, {{21, 200, 200}}, {"svg-image"}),
                            mapLabel(3, "Drawn", std::string("<svg viewBox=\"0 0 10 10\"/>"), {{31, 300, 300}})},
                           1, canvas);
    drain();
    // A label whose only resource is an svg-logo counts as a text label. An svg-image resource or
    // a drawn svg makes it an image label, and the image uri is taken from that resource.
    EXPECT_FALSE(labels.getMapLabelById(11)->isHidden()) << "a text label: the text switch";
    EXPECT_TRUE(labels.getMapLabelById(21)->isHidden());
    EXPECT_TRUE(labels.getMapLabelById(31)->isHidden());
    EXPECT_EQ(labels.getMapLabelById(21)->uri, "/no/such/svg-image.svg");
}

TEST_F(LabelsTest, a_placement_without_a_position_is_skipped_and_logged) {
    auto label = mapLabel(1, "Hall", std::nullopt, {{11, 100, 100}});
    auto broken = std::make_shared<WyvoMapLabelInstance>();
    broken->id = 12;
    broken->mapId = 1;
    // A position with one coordinate. That placement is dropped with one log line, while the null
    // entry and the null canvas pass without error.
    broken->position = {5};
    label->mapLabelInstances.add(broken);
    ns::LogCapture log;
    labels.createMapLabels({label, nullptr}, 1, nullptr);
    EXPECT_EQ(labels.mapLabels.size(), 1u);
    EXPECT_EQ(log.lines().size(), 1u);
    labels.createMapLabels({label}, 2, nullptr);
    EXPECT_EQ(labels.mapLabels.size(), 1u) << "no placement on map 2";
}

TEST_F(LabelsTest, unit_labels_are_kept_by_waypoint_and_found_by_map) {
    // The map ids {1, 1} list map 1 twice. Below, map 1 yields this label twice and a null map
    // yields nothing.
    const auto first = labels.createLabelForUnitId(7, std::string("Shop"), cg::Rect::zero(), {1, 1}, nullptr,
                                                   std::nullopt, ui::Font::systemFontOfSize(12), true);
    labels.createLabelForUnitId(8, std::string("Other"), cg::Rect::zero(), {2}, nullptr, std::nullopt,
                                std::make_shared<WyvoFont>(), true);
    EXPECT_EQ(first->id, 7);
    EXPECT_FALSE(first->svg);
    EXPECT_EQ(labels.getLabelByUnitId(7), first);
    auto map = std::make_shared<WyvoMap>();
    map->id = 1;
    EXPECT_EQ(labels.getAllUnitLabelsForMap(map), (std::vector<WyvoLabelRef>{first, first}));
    EXPECT_TRUE(labels.getAllUnitLabelsForMap(nullptr).empty());
    // Creating again under unit 7 replaces the label. After removal, only unit 8's label is left.
    const auto replacement = labels.createLabelForUnitId(7, std::string("New"), cg::Rect::zero(), {}, nullptr,
                                                         std::nullopt, std::optional<ui::Font>{}, true);
    EXPECT_EQ(labels.getLabelByUnitId(7), replacement);
    labels.removeLabelWithUnitId(7);
    EXPECT_FALSE(labels.getLabelByUnitId(7));
    EXPECT_EQ(labels.getAllUnitLabels().size(), 1u);
}

TEST_F(LabelsTest, font_setters_change_the_texts_held_and_the_description_for_all_only_remembers) {
    canvas->setZoomScale(1);  // texts unscaled, so that frames read plainly
    labels.createMapLabels({mapLabel(1, "Hall", std::nullopt, {{11, 100, 100}})}, 1, canvas);
    auto unit = labels.createLabelForUnitId(7, std::string("Shop"), cg::Rect::zero(), {1}, nullptr, std::nullopt,
                                            ui::Font::systemFontOfSize(12), true);
    unit->renderTextLabel();
    drain();
    auto map = labels.getMapLabelById(11);

    auto description = std::make_shared<WyvoFont>();
    description->fontSize = 40;
    // The description is only stored for both kinds of label; texts already drawn keep 17 and 12
    // points.
    labels.setAllLabelsWyvoFont(description);
    EXPECT_EQ(labels.unitWyvoFont, description);
    EXPECT_EQ(labels.mapWyvoFont, description);
    EXPECT_EQ(map->textLabel->font().pointSize(), 17);
    EXPECT_EQ(unit->textLabel->font().pointSize(), 12);

    // A platform font is applied to the texts now: both become 20 points and the map text turns
    // left-aligned. After drain() its frame is 40 x 24 (4 x 0.5 x 20 by 1.2 x 20).
    labels.setAllLabelsFont(ui::Font::systemFontOfSize(20));
    EXPECT_EQ(map->textLabel->font().pointSize(), 20);
    EXPECT_EQ(unit->textLabel->font().pointSize(), 20);
    EXPECT_EQ(map->textLabel->textAlignment(), ui::TextAlignment::left);
    drain();
    EXPECT_EQ(map->textLabel->frame(), cg::Rect::make(0, 0, 40, 24));
    EXPECT_EQ(map->font->pointSize(), 17) << "the label's own font stays";

    auto unknown = std::make_shared<WyvoFont>();
    unknown->fontFamily = "No Such Family Anywhere";
    unknown->fontSize = 9;
    unknown->fill = "#0000FF";
    // An unknown family here falls back to the system font but keeps the description's size of 9
    // and its blue fill.
    labels.setUnitLabelsWyvoFont(unknown);
    EXPECT_EQ(unit->textLabel->font(), ui::Font::systemFontOfSize(9));
    EXPECT_EQ(unit->textLabel->textColor(), ui::Color::fromRGBA(0, 0, 1));
}

}  // namespace
}  // namespace wyvo
