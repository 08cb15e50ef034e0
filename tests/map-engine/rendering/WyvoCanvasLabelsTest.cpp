#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <set>

#include "LabelTestSupport.hpp"
#include "WyvoCanvasTestSupport.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"

namespace wyvo {
namespace {

using Key = WyvoCanvas::VisibleTextLabelKey;

// A 400 x 400 canvas showing a 400 x 400 map at zoom 1 in fixed-size label mode.
class CanvasLabelsTest : public testing::LabelTest {
  protected:
    void SetUp() override {
        LabelTest::SetUp();
        canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 400, 400));
        canvas->setCanvasLabelType(ns::Dict{{"labelType", 1}});
        map = testing::makeMap(1, 400, 400);
        canvas->showMap(map);
        canvas->setZoomScale(1);
        drain();
    }

    // A map text label of that id and text centred at the point, added through the canvas.
    WyvoLabelRef addText(std::int64_t id, const std::string& text, cg::Point centre) {
        auto label = WyvoLabel::initWithFrame(cg::Rect::zero(), id, {1}, text, nullptr, std::nullopt, std::nullopt,
                                              ui::Font::systemFontOfSize(17), std::nullopt, false);
        label->renderTextLabel();
        label->setCenter(centre);
        canvas->addMapLabel(label);
        drain();
        return label;
    }
    // A unit label of that id and text centred at the point, its text hidden as point placement leaves it
    // (or, `inBox`, as a label fitted into its unit's label box).
    WyvoLabelRef addUnit(std::int64_t id, const std::string& text, cg::Point centre, bool inBox = false) {
        auto label = WyvoLabel::initWithFrame(cg::Rect::zero(), id, {1}, text, nullptr, std::nullopt, std::nullopt,
                                              ui::Font::systemFontOfSize(17), std::nullopt, true);
        label->loadTextLabel();
        drain();
        label->fitsLabelBox = inBox;
        label->setCenter(centre);
        label->textLabel->setHidden(true);
        auto layer = map->getLayerWithName(kUnitLabelsLayerName);
        if (!layer) {
            layer = map->generateNewMapLayerWithName(std::string(kUnitLabelsLayerName));
            map->addNewMapLayer(layer);
        }
        layer->addSubview(label);
        return label;
    }
    std::set<Key> admitted() {
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        std::set<Key> keys;
        for (const auto& [key, label] : canvas->visibleTextLabels()) keys.insert(key);
        return keys;
    }
    // A pass that the throttle lets through.
    void pass() {
        clock->advance(1);
        canvas->gatherVisibleLabels();
    }
    static bool fadedWithin(const WyvoLabelRef& label, double duration) {
        for (const auto& record : ui::ViewTransition::history())
            if (record.view.lock() == label && record.duration == duration &&
                record.kind == ui::TransitionKind::crossDissolve)
                return true;
        return false;
    }

    WyvoCanvasRef canvas;
    std::shared_ptr<WyvoBaseLayer> map;
};

TEST_F(CanvasLabelsTest, the_longest_map_texts_are_admitted_first_up_to_the_limit) {
    // Lengths in layer order; the tie at 5 keeps layer order.
    const int lengths[] = {5, 9, 14, 3, 5, 12, 8, 13, 6, 11, 7, 10};
    std::vector<WyvoLabelRef> labels;
    for (int i = 0; i < 12; ++i)
        labels.push_back(addText(i + 1, std::string(lengths[i], 'W'), {200, 20.0 + 30 * i}));
    auto unit = addUnit(1, "Unit", {60, 380});
    pass();

    std::set<Key> expected;
    for (int i = 0; i < 12; ++i)
        if (i != 3 && i != 4) expected.insert({false, i + 1});
    EXPECT_EQ(admitted(), expected);
    for (const auto& label : labels) EXPECT_FALSE(label->textLabel->isHidden()) << label->id;
    EXPECT_TRUE(unit->textLabel->isHidden());
    EXPECT_TRUE(ui::ViewTransition::history().empty());
}

TEST_F(CanvasLabelsTest, a_unit_label_and_a_map_label_of_the_same_number_are_admitted_apart) {
    canvas->setVisibleLimit(5);
    addText(5, "Atrium", {100, 100});
    auto unit = addUnit(5, "Shop", {300, 300});
    pass();
    EXPECT_EQ(admitted(), (std::set<Key>{{false, 5}, {true, 5}}));
    EXPECT_FALSE(unit->textLabel->isHidden());
    EXPECT_TRUE(fadedWithin(unit, WyvoCanvas::kLabelFadeDuration));
}

TEST_F(CanvasLabelsTest, of_two_overlapping_labels_the_first_stays_until_it_leaves_the_screen) {
    // Unit labels go nearest to the middle first.
    auto near = addUnit(1, "Bakery", {200, 200});
    auto far = addUnit(2, "Books", {215, 205});
    pass();
    EXPECT_EQ(admitted(), (std::set<Key>{{true, 1}}));
    EXPECT_FALSE(near->textLabel->isHidden());
    EXPECT_TRUE(far->textLabel->isHidden());
    EXPECT_TRUE(fadedWithin(far, 0.3));

    near->setCenter({-100, 200});  // off screen
    ui::ViewTransition::resetForTesting();
    pass();
    EXPECT_EQ(admitted(), (std::set<Key>{{true, 2}}));
    EXPECT_TRUE(near->textLabel->isHidden());
    EXPECT_FALSE(far->textLabel->isHidden());
    EXPECT_TRUE(fadedWithin(far, 0.3));
    EXPECT_FALSE(fadedWithin(near, 0.3)) << "off screen: hidden at once";
}

// A label made anew for its unit empties the old one, which stays in the layer: the old one is no
// candidate, and its place among the admitted goes to its successor instead of fading it out.
TEST_F(CanvasLabelsTest, an_emptied_label_neither_counts_nor_fades_its_successor) {
    auto old = addUnit(1, "Bakery", {200, 200});
    pass();
    ASSERT_EQ(admitted(), (std::set<Key>{{true, 1}}));

    auto successor = addUnit(1, "Bakery", {200, 200});
    old->remove();
    drain();
    ui::ViewTransition::resetForTesting();
    pass();
    EXPECT_FALSE(successor->textLabel->isHidden());
    {
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        ASSERT_EQ(canvas->visibleTextLabels().size(), 1u);
        EXPECT_EQ(canvas->visibleTextLabels().begin()->second, successor);
    }
    // A later pass leaves it shown; emptied in its turn, it leaves the admitted labels.
    pass();
    EXPECT_FALSE(successor->textLabel->isHidden());
    successor->remove();
    drain();
    pass();
    EXPECT_TRUE(admitted().empty());
}

// A logo (a unit label without a text view) has no name to show: it takes no place of the limit.
TEST_F(CanvasLabelsTest, logos_take_no_place_of_the_limit) {
    canvas->setVisibleLimit(2);
    auto layer = map->getLayerWithName(kUnitLabelsLayerName);
    if (!layer) {
        layer = map->generateNewMapLayerWithName(std::string(kUnitLabelsLayerName));
        map->addNewMapLayer(layer);
    }
    for (const std::int64_t id : {10, 11}) {
        auto logo = std::make_shared<WyvoLabel>(cg::Rect::make(180 + 20 * (id - 10), 190, 20, 20));
        logo->isUnitLabel = true;
        logo->id = id;
        logo->uri = "logo.svg";
        layer->addSubview(logo);
    }
    auto first = addUnit(1, "Bakery", {100, 100});
    auto second = addUnit(2, "Books", {300, 300});
    pass();
    EXPECT_EQ(admitted(), (std::set<Key>{{true, 1}, {true, 2}}));
    EXPECT_FALSE(first->textLabel->isHidden());
    EXPECT_FALSE(second->textLabel->isHidden());
}

// Point labels whose font names a family that is not installed: placed at the size of the text as it is
// drawn (the 17-point system font), so the pass admits no two names whose drawn texts overlap. Checked
// against the glyph boxes of the texts in the fonts their text views draw with.
TEST_F(CanvasLabelsTest, point_labels_in_a_family_not_installed_are_placed_at_their_drawn_size) {
    auto font = std::make_shared<WyvoFont>();
    font->fontFamily = "No Such Family Anywhere";
    font->fontSize = 10;
    // Label boxes for waypoints 1 to 4; the waypoints lie 25 apart, between "Hall" at 10 points (20 wide)
    // and at 17 points (34 wide).
    auto boxed = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 400, 400), 2);
    std::vector<ShapeRef> boxes;
    for (int id = 1; id <= 4; ++id) {
        ns::Dict meta;
        meta.set("waypoint-lbox", ns::Value(ns::Array{ns::Value(id)}));
        boxes.push_back(std::make_shared<Rectangle>(
            ns::Value(), "", "LBox", meta, std::make_shared<WyvoStyle>(), 10.0 * id, 10, 5, 5, false));
    }
    boxed->applyArrayOfShapes(boxes, {});
    canvas->showMap(boxed);
    drain();
    WyvoRendering kit(canvas);
    for (int id = 1; id <= 4; ++id) {
        auto label = WyvoLabel::initWithFrame(cg::Rect::zero(), id, {2}, "Hall", nullptr, std::nullopt,
                                              std::nullopt, font, std::nullopt, true);
        label->loadTextLabel();
        kit.addPointLabelWithLabelDict({boxed, std::to_string(id), label, std::nullopt, font,
                                        std::make_shared<WyvoWaypoint>(id, 2, 125 + 25 * id, 200)});
    }
    drain();
    pass();

    std::vector<cg::Rect> drawn;
    {
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        for (const auto& [key, label] : canvas->visibleTextLabels()) {
            const ui::Label& text = *label->textLabel;
            const cg::Size size = text.intrinsicContentSize();  // in the font it draws with
            const cg::Point c = label->convertPointToView(text.center(), canvas.get());
            drawn.push_back(
                cg::Rect::make(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height));
        }
    }
    EXPECT_EQ(drawn.size(), 2u);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE(drawn[i].intersects(drawn[j])) << i << " " << j;
}

TEST_F(CanvasLabelsTest, touching_boxes_do_not_collide) {
    // "Abcd" at 17 points is 34 x 20.4: centres 34 apart touch.
    auto left = addUnit(1, "Abcd", {200, 200});
    auto right = addUnit(2, "Abcd", {234, 200});
    pass();
    EXPECT_EQ(admitted(), (std::set<Key>{{true, 1}, {true, 2}}));
}

TEST_F(CanvasLabelsTest, only_the_first_instance_of_a_map_label_counts) {
    auto first = addText(9, "Lobby", {100, 100});
    auto second = addText(9, "Lobby", {300, 300});
    second->textLabel->setHidden(true);
    pass();
    EXPECT_EQ(admitted(), (std::set<Key>{{false, 9}}));
    EXPECT_EQ(canvas->visibleTextLabels().at({false, 9}), first);
    EXPECT_TRUE(second->textLabel->isHidden()) << "neither shown nor hidden by the pass";
    EXPECT_FALSE(fadedWithin(second, 0.3));
}

TEST_F(CanvasLabelsTest, the_limit_bounds_admissions_and_a_negative_one_does_not) {
    for (const auto& [limit, count] : {std::pair{0, 0u}, std::pair{2, 2u}, std::pair{-1, 4u}}) {
        SCOPED_TRACE(limit);
        {
            std::lock_guard lock(canvas->visibleTextLabelsMutex());
            canvas->visibleTextLabels().clear();
        }
        if (auto layer = map->getLayerWithName(kUnitLabelsLayerName)) layer->removeFromSuperview();
        canvas->setVisibleLimit(limit);
        std::vector<WyvoLabelRef> units;
        for (int i = 0; i < 4; ++i) units.push_back(addUnit(i + 1, "Unit", {50.0 + 90 * i, 200}));
        pass();
        EXPECT_EQ(admitted().size(), count);
        std::size_t shown = 0;
        for (const auto& u : units) shown += u->textLabel->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, count);
    }
}

TEST_F(CanvasLabelsTest, a_pass_soon_after_a_label_update_does_nothing) {
    auto unit = addUnit(1, "Unit", {200, 200});
    clock->advance(1);
    canvas->executeRotationsScale();  // a throttled label update: it runs the pass and stamps the time
    ASSERT_TRUE(canvas->lastLabelChange());
    EXPECT_EQ(admitted().size(), 1u);
    {
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        canvas->visibleTextLabels().clear();
    }
    clock->advance(0.05);
    canvas->gatherVisibleLabels();
    EXPECT_TRUE(admitted().empty());
    clock->advance(0.05);
    canvas->gatherVisibleLabels();
    EXPECT_EQ(admitted().size(), 1u);
}

// The pass against the plain rule: candidates nearest first, each tested against every label admitted
// before it through the platform's own conversion, on a turned and zoomed map.
TEST_F(CanvasLabelsTest, the_pass_gives_the_answers_of_testing_every_admitted_label_in_turn) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 400);
    std::uniform_int_distribution<int> length(1, 12);
    for (const auto& [zoom, degrees, limit] : {std::tuple{1.0, 0.0, -1}, std::tuple{1.7, 30.0, 25},
                                               std::tuple{0.6, 200.0, -1}}) {
        SCOPED_TRACE(::testing::Message() << "zoom " << zoom << " turned " << degrees);
        if (auto layer = map->getLayerWithName(kUnitLabelsLayerName)) layer->removeFromSuperview();
        {
            std::lock_guard lock(canvas->visibleTextLabelsMutex());
            canvas->visibleTextLabels().clear();
        }
        canvas->setZoomScale(zoom);
        canvas->setAnchorPoint({230, 170}, canvas->baseView(), static_cast<float>(degrees));
        canvas->setVisibleLimit(limit);
        std::vector<WyvoLabelRef> units;
        for (int i = 0; i < 300; ++i)
            units.push_back(addUnit(i, std::string(length(random), 'M'), {coordinate(random), coordinate(random)}));
        canvas->handleLabelsRotationAndScale();  // sizes the texts for the zoom, then runs the pass
        drain();
        clock->advance(1);
        canvas->gatherVisibleLabels();

        // The reference.
        const cg::Rect visible = canvas->convertRectToView(canvas->bounds(), units.front()->superview().get());
        const cg::Point middle{visible.midX(), visible.midY()};
        std::vector<std::pair<float, WyvoLabelRef>> order;
        for (const auto& u : units) {
            const cg::Point c{u->frame().midX(), u->frame().midY()};
            if (visible.contains(c))
                order.emplace_back(static_cast<float>(std::hypot(c.x - middle.x, c.y - middle.y)), u);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        WyvoCanvas::VisibleTextLabels reference;
        for (const auto& [distance, u] : order) {
            if (canvas->doesLabel(u, reference)) continue;
            if (limit < 0 || reference.size() < static_cast<std::size_t>(limit)) reference[{true, u->id}] = u;
        }
        std::set<Key> expected;
        for (const auto& [key, label] : reference) expected.insert(key);
        EXPECT_EQ(admitted(), expected);
        EXPECT_GT(expected.size(), 10u);
        EXPECT_LT(expected.size(), order.size());
    }
}

// The pass reads what a label keeps of its geometry: every kind of change made between two passes is
// seen by the next one. Two "Abcd" labels (34 x 20.4) stand apart; each change makes them overlap, so
// only one of them may be admitted.
TEST_F(CanvasLabelsTest, the_next_pass_sees_labels_changed_since_the_last_one) {
    using Change = std::function<void(WyvoLabel& a, WyvoLabel& b)>;
    const std::pair<const char*, Change> changes[] = {
        {"moved", [](WyvoLabel&, WyvoLabel& b) { b.setCenter({120, 200}); }},
        {"framed", [](WyvoLabel&, WyvoLabel& b) { b.setFrame(cg::Rect::make(100, 190, 34, 20.4)); }},
        {"transformed", [](WyvoLabel&, WyvoLabel& b) { b.setTransform(cg::AffineTransform::makeTranslation(-180, 0)); }},
        {"anchor moved", [](WyvoLabel&, WyvoLabel& b) { b.setAnchorPoint({5.5, 0.5}); }},
        {"text view framed", [](WyvoLabel&, WyvoLabel& b) { b.textLabel->setFrame(cg::Rect::make(-190, 0, 34, 20.4)); }},
        {"text view moved", [](WyvoLabel&, WyvoLabel& b) { b.textLabel->setCenter({-173, 10.2}); }},
        {"text view scaled", [](WyvoLabel&, WyvoLabel& b) { b.textLabel->setTransform(cg::AffineTransform::makeScale(12, 1)); }},
        {"longer text",
         [](WyvoLabel& a, WyvoLabel&) {
             a.text = "Abcd Abcd Abcd Abcd Abcd Abcd Abcd";
             a.renderTextLabel();
         }},
        {"text view of the host's own",
         [](WyvoLabel&, WyvoLabel& b) {
             b.textLabel = std::make_shared<ui::Label>(cg::Rect::make(0, 0, 34, 20.4));
             b.textLabel->setFrame(cg::Rect::make(-190, 0, 34, 20.4));  // told to no one
         }},
    };
    canvas->setVisibleLimit(-1);
    auto clear = [&] {
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        canvas->visibleTextLabels().clear();
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        if (auto layer = map->getLayerWithName(kUnitLabelsLayerName)) layer->removeFromSuperview();
        clear();
        auto a = addUnit(1, "Abcd", {100, 200});
        auto b = addUnit(2, "Abcd", {300, 200});
        pass();
        ASSERT_EQ(admitted().size(), 2u);

        change(*a, *b);
        clear();
        pass();
        EXPECT_EQ(admitted().size(), 1u);
        EXPECT_TRUE(canvas->textBoxOnCanvas(*a).intersects(canvas->textBoxOnCanvas(*b))) << "the change overlaps them";
    }
}

// Adding map labels -----------------------------------------------------------------------------------

TEST_F(CanvasLabelsTest, added_map_labels_land_in_their_layer_turned_by_whole_degrees_and_hidden_by_its_switch) {
    auto& states = WyvoRenderingKitGlobalStates::sharedInstance();
    states.setHideMapTextLabels(false);
    auto text = WyvoLabel::initWithFrame(cg::Rect::make(10, 10, 1, 1), 1, {1}, "Gate", nullptr, std::nullopt,
                                         std::nullopt, ui::Font::systemFontOfSize(17), 45.7, false);
    canvas->addMapLabel(text);
    auto picture = WyvoLabel::initWithFrame(cg::Rect::make(10, 10, 120, 40), 2, {1}, "Logo", nullptr, std::nullopt,
                                            std::string("<svg viewBox=\"0 0 120 40\"/>"), std::optional<ui::Font>{},
                                            90.0, false);
    canvas->addMapLabel(picture);
    EXPECT_FALSE(text->isHidden());
    EXPECT_TRUE(picture->isHidden());
    EXPECT_NEAR(std::atan2(text->transform().b, text->transform().a), 45 * std::numbers::pi / 180, 1e-9);
    EXPECT_NEAR(std::atan2(picture->originalTransform.b, picture->originalTransform.a), 0, 1e-9)
        << "not added yet";
    drain();
    EXPECT_EQ(canvas->getMapTextLabelsArrayOnFloor(), std::vector<WyvoLabelRef>{text});
    EXPECT_EQ(canvas->getMapImageLabelsArrayOnFloor(), std::vector<WyvoLabelRef>{picture});
    EXPECT_TRUE(canvas->getUnitLabelsArrayOnFloor().empty());
    EXPECT_NEAR(std::atan2(picture->originalTransform.b, picture->originalTransform.a), std::numbers::pi / 2, 1e-9);
}

TEST_F(CanvasLabelsTest, label_passes_keep_texts_upright_at_screen_size_and_tall_texts_turned) {
    canvas->setZoomScale(2);
    canvas->baseView()->setTransform(cg::AffineTransform::makeRotation(std::numbers::pi));
    auto tall = addUnit(1, "I", {100, 100}, true);  // in a box of 8.5 x 20.4: turned
    ASSERT_TRUE(tall->isRotated);
    auto flat = addText(2, "Hall", {200, 200});
    flat->rotateWithMap = false;
    auto turning = addText(3, "Way", {300, 300});
    turning->rotateWithMap = true;
    turning->headsUp = true;
    canvas->handleLabelsRotationAndScale();

    const auto quarter = cg::AffineTransform::makeRotation(std::numbers::pi / 2);
    const auto t = tall->textLabel->transform();
    const auto e = cg::AffineTransform::concat(quarter, cg::AffineTransform::makeScale(0.5, 0.5));
    EXPECT_NEAR(t.a, e.a, 1e-9);
    EXPECT_NEAR(t.b, e.b, 1e-9);
    EXPECT_NEAR(t.c, e.c, 1e-9);
    EXPECT_NEAR(t.d, e.d, 1e-9);
    EXPECT_EQ(flat->textLabel->transform(), cg::AffineTransform::makeScale(0.5, 0.5));
    // The map is turned half a turn: the plain label is turned back, the heads-up one flipped.
    EXPECT_NEAR(std::abs(std::atan2(flat->transform().b, flat->transform().a)), std::numbers::pi, 1e-6);
    EXPECT_NEAR(std::abs(std::atan2(turning->transform().b, turning->transform().a)), std::numbers::pi, 1e-6);
}

}  // namespace
}  // namespace wyvo
