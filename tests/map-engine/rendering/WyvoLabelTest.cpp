/*
 * Tests for WyvoLabel: how fields are set, updated and copied; how a text label is measured in its
 * font; the quarter turn of tall boxed labels; refitting to the zoom; reading SVG view boxes;
 * loading web labels; removing; placement by WyvoRendering into label boxes or at waypoints; and
 * one real drawing. Most tests use the LabelTest fixture, and its drain() is called before
 * subviews are checked, because the inner views and frame changes only arrive after queued
 * main-queue work runs. In the expectations a text is 0.5 of the point size wide per character and
 * 1.2 times the size tall, so "Hall" at 17 points is 34 x 20.4.
 */
#include "map-engine/rendering/WyvoLabel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "LabelTestSupport.hpp"
#include "WyvoCanvasTestSupport.hpp"
#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/graphics/Renderer.hpp"

namespace wyvo {
namespace {

using testing::LabelTest;

// Compared only within a tolerance, because cos(pi/2) in doubles is about 6e-17 rather than zero.
const cg::AffineTransform kQuarterTurn = cg::AffineTransform::makeRotation(std::numbers::pi / 2);

// Checks all six components within 1e-9, so a quarter turn built from sin and cos still matches
// kQuarterTurn.
void expectTransformNear(const cg::AffineTransform& t, const cg::AffineTransform& expected) {
    EXPECT_NEAR(t.a, expected.a, 1e-9);
    EXPECT_NEAR(t.b, expected.b, 1e-9);
    EXPECT_NEAR(t.c, expected.c, 1e-9);
    EXPECT_NEAR(t.d, expected.d, 1e-9);
    EXPECT_NEAR(t.tx, expected.tx, 1e-9);
    EXPECT_NEAR(t.ty, expected.ty, 1e-9);
}

// Builds a label with id 7, no map ids, no uri, no svg and no rotation, drawn in the 17-point
// system font; it is a unit label unless false is passed.
WyvoLabelRef textLabel(const cg::Rect& frame, const std::string& text, bool unit = true) {
    return WyvoLabel::initWithFrame(frame, 7, {}, text, nullptr, std::nullopt, std::nullopt,
                                    ui::Font::systemFontOfSize(17), std::nullopt, unit);
}

// Writes the content in binary to that name in the temp directory, overwriting any earlier file.
// The stream is a temporary, so it is closed at the end of the statement and the file is complete
// before the path is returned.
std::string writeTemp(const std::string& name, const std::string& content) {
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

// Fields ---------------------------------------------------------------------------------------------

TEST_F(LabelTest, initialisers_updates_and_copies_keep_what_the_label_was_given) {
    auto font = std::make_shared<WyvoFont>();
    font->fontSize = 12;
    // Entities are decoded one level only: "&amp;" becomes "&", and "&amp;amp;" becomes "&amp;".
    auto label = WyvoLabel::initWithFrame(cg::Rect::make(1, 2, 30, 40), 5, {3}, "Tea &amp; Cake &amp;amp;", nullptr,
                                          std::string("file:///a.svg"), std::nullopt, font, 45.0, true);
    EXPECT_EQ(label->text, "Tea & Cake &amp;");
    EXPECT_EQ(label->id, 5);
    EXPECT_EQ(label->mapIds, (std::vector<std::int64_t>{3}));
    // Built this way, the label is heads-up, does not rotate or scale with the map, and shows no
    // ellipses.
    EXPECT_TRUE(label->headsUp);
    EXPECT_FALSE(label->rotateWithMap);
    EXPECT_FALSE(label->scaleWithMap);
    EXPECT_FALSE(label->showEllipses());

    // Missing values leave fields as they are.
    label->updateValuesWithText(std::nullopt, nullptr, std::nullopt, std::string("<svg/>"),
                                std::optional<ui::Font>{}, std::nullopt);
    EXPECT_EQ(label->text, "Tea & Cake &amp;");
    EXPECT_EQ(label->uri, "file:///a.svg");
    // Only the svg was given, so it is the one field that changes, and the font is still the same
    // shared object.
    EXPECT_EQ(label->svg, "<svg/>");
    EXPECT_EQ(label->wyvoFont, font);
    label->updateValuesWithText(std::string("A &amp; B"), nullptr, std::nullopt, std::nullopt,
                                std::optional<ui::Font>{}, std::nullopt);
    // New text is decoded the same way as text given at construction.
    EXPECT_EQ(label->text, "A & B");

    // Set after construction, so the test shows that clone() copies this flag while
    // initWithMapLabel() drops it.
    label->rotateWithMap = true;
    // The clone starts with a zero frame and is not a unit label, yet keeps the text, the rotation
    // of 45 and the rotation flag.
    const auto copy = label->clone();
    EXPECT_EQ(copy->frame(), cg::Rect::zero());
    EXPECT_FALSE(copy->isUnitLabel);
    EXPECT_EQ(copy->text, label->text);
    EXPECT_EQ(copy->rotation, 45.0);
    EXPECT_TRUE(copy->rotateWithMap);
    ASSERT_TRUE(copy->wyvoFont);
    // The clone holds its own copy of the font description (a different pointer with the same size
    // 12), so editing one does not reach the other.
    EXPECT_NE(copy->wyvoFont, font);
    EXPECT_EQ(copy->wyvoFont->fontSize, 12);

    // The opposite split: frame and unit flag are kept, while the font description and
    // rotateWithMap are not.
    const auto again = WyvoLabel::initWithMapLabel(*label);
    EXPECT_EQ(again->frame(), label->frame());
    EXPECT_TRUE(again->isUnitLabel);
    EXPECT_FALSE(again->wyvoFont);
    EXPECT_FALSE(again->rotateWithMap);
}

TEST_F(LabelTest, a_text_label_takes_its_measured_size_in_the_font_it_is_drawn_with) {
    struct Case {
        const char* what;
        WyvoFontRef wyvoFont;
        std::optional<ui::Font> font;
        double expectedSize;
    };
    auto unknown = std::make_shared<WyvoFont>();
    unknown->fontFamily = "No Such Family Anywhere";
    unknown->fontSize = 40;
    auto known = std::make_shared<WyvoFont>();
    known->fontSize = 10;
    known->fill = "#FF0000";
    // Order of precedence: a readable description wins over the platform font (10, not 30). A
    // description with an unknown family falls back to the 17-point system font, ignoring its own
    // size of 40. Without a description the platform font is used, and with nothing the 17-point
    // system font. At 30 points "Hall" gets a 60 x 36 frame, and the origin (5, 6) is kept.
    const Case cases[] = {
        {"description", known, ui::Font::systemFontOfSize(30), 10},
        {"unknown family: 17-point system font", unknown, std::nullopt, 17},
        {"platform font", nullptr, ui::Font::systemFontOfSize(30), 30},
        {"neither: 17-point system font", nullptr, std::nullopt, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto label = WyvoLabel::initWithFrame(cg::Rect::make(5, 6, 200, 200), 1, {}, "Hall", nullptr, std::nullopt,
                                              std::nullopt, c.font, std::nullopt, false);
        // The description is set after construction because the font argument here is the optional
        // platform font.
        if (c.wyvoFont) label->wyvoFont = c.wyvoFont;
        // Creates textLabel at once, but it only becomes a subview after drain().
        label->loadTextLabel();
        ASSERT_TRUE(label->textLabel);
        EXPECT_EQ(label->textLabel->font().pointSize(), c.expectedSize);
        EXPECT_EQ(label->frame(), cg::Rect::make(5, 6, 4 * 0.5 * c.expectedSize, 1.2 * c.expectedSize));
        EXPECT_EQ(label->textLabel->textAlignment(), ui::TextAlignment::center);
        EXPECT_TRUE(label->subviews().empty()) << "the inner view arrives on the main queue";
        drain();
        ASSERT_EQ(label->subviews().size(), 1u);
        EXPECT_EQ(label->subviews().front(), label->textLabel);
    }
    // Here the description is passed in the font position, and its fill "#FF0000" becomes the text
    // colour (1, 0, 0).
    auto red = WyvoLabel::initWithFrame(cg::Rect::zero(), 1, {}, "x", nullptr, std::nullopt, std::nullopt, known,
                                        std::nullopt, false);
    red->renderTextLabel();
    EXPECT_EQ(red->textLabel->textColor(), ui::Color::fromRGBA(1, 0, 0));
}

// Tall boxes ----------------------------------------------------------------------------------------

TEST_F(LabelTest, a_label_in_a_box_taller_than_wide_turns_its_inner_view_a_quarter_turn) {
    // A host view, so that each label has a superview when the checks run.
    auto layer = std::make_shared<ui::View>(cg::Rect::make(0, 0, 500, 500));
    struct Case {
        double width, height;
        bool unit;
        bool web;
        bool inBox;
        bool turned;
    };
    const std::string svg = writeTemp("wyvo-label-tall.svg", "<svg viewBox=\"0 0 10 10\"/>");
    // Across these rows, a label turns only when it fits a label box whose height exceeds its
    // width. That holds for a 40 x 100 text or web unit label, while 100 x 40, 50 x 50, a map
    // label and any label not in a box stay upright.
    const Case cases[] = {
        {40, 100, true, false, true, true},   {100, 40, true, false, true, false},
        {50, 50, true, false, true, false},   {40, 100, true, true, true, true},
        {40, 100, false, true, false, false}, {40, 100, true, false, false, false},
        {40, 100, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.unit ? " unit" : " map")
                                          << (c.web ? " web" : " text") << (c.inBox ? " in a box" : ""));
        auto label = WyvoLabel::initWithFrame(cg::Rect::make(0, 0, 10, 10), 1, {}, "Shop", nullptr,
                                              c.web ? std::optional<std::string>(svg) : std::nullopt, std::nullopt,
                                              ui::Font::systemFontOfSize(17), std::nullopt, c.unit);
        label->fitsLabelBox = c.inBox;
        // The web label is framed before it loads and the text label after it renders, and both
        // are expected to end turned.
        if (c.web) {
            label->setFrame(cg::Rect::make(0, 0, c.width, c.height));
            label->loadWebLabel({});
        } else {
            label->renderTextLabel();
            label->setFrame(cg::Rect::make(0, 0, c.width, c.height));
        }
        layer->addSubview(label);
        // The inner view to check is the web view or the text view, depending on the kind of
        // label.
        ui::View* inner = c.web ? static_cast<ui::View*>(label->webLabel.get()) : label->textLabel.get();
        ASSERT_TRUE(inner);
        EXPECT_EQ(label->isRotated, c.turned);
        // A turned inner view swaps the sides (100 x 40 inside a 40 x 100 box), and the quarter
        // turn brings its frame width back to the box's 40.
        if (c.turned) {
            EXPECT_EQ(inner->bounds().size, (cg::Size{c.height, c.width}));
            expectTransformNear(inner->transform(), kQuarterTurn);
            expectTransformNear(label->rotatedTransform, kQuarterTurn);
            EXPECT_NEAR(inner->frame().size.width, c.width, 1e-9);
        } else {
            EXPECT_TRUE(inner->transform().isIdentity());
        }
    }
}

// Refitting to the zoom ------------------------------------------------------------------------------

TEST_F(LabelTest, refitting_keeps_the_text_size_on_screen_and_hides_what_leaves_its_box) {
    // "Hall" at 17 points: 34 x 20.4; at zoom s: 34/s x 20.4/s. Each label fills a label box.
    auto make = [](double width, double height) {
        // Renders "Hall", frames it to fill a box, and returns its host layer with it, so that the
        // label still has a superview for the whole block.
        auto label = textLabel(cg::Rect::zero(), "Hall");
        label->fitsLabelBox = true;
        label->renderTextLabel();
        label->setFrame(cg::Rect::make(0, 0, width, height));
        auto layer = std::make_shared<ui::View>(cg::Rect::make(0, 0, 500, 500));
        layer->addSubview(label);
        return std::make_pair(label, layer);
    };
    {
        SCOPED_TRACE("zoom 2: 8.5 points, fits a 20 x 12 box");
        auto [label, layer] = make(20, 12);
        // At zoom 2 the font becomes 17 / 2 = 8.5, and the text at 17 x 10.2 fits 20 x 12. The
        // layer's contents scale is expected to be 3 times the zoom: 6.
        label->contentScaleFactorChanged(2, 20);
        EXPECT_FALSE(label->textLabel->isHidden());
        EXPECT_DOUBLE_EQ(label->textLabel->font().pointSize(), 8.5);
        EXPECT_DOUBLE_EQ(label->textLabel->layer()->contentsScale(), 3 * 2);
    }
    {
        SCOPED_TRACE("zoom 1 in a 20 x 12 box: hidden, font kept");
        auto [label, layer] = make(20, 12);
        // Back at zoom 1 the text would be 34 x 20.4 and overflow 20 x 12. It is hidden rather
        // than refitted, so it keeps 8.5.
        label->contentScaleFactorChanged(2, 20);
        label->contentScaleFactorChanged(1, 20);
        EXPECT_TRUE(label->textLabel->isHidden());
        EXPECT_DOUBLE_EQ(label->textLabel->font().pointSize(), 8.5);
    }
    {
        SCOPED_TRACE("at the maximum zoom the text shows even when it overflows");
        auto [label, layer] = make(2, 2);
        // The zoom equals the second argument of 4, so the 4.25-point text (8.5 x 5.1) is shown
        // even though it overflows the 2 x 2 box.
        label->contentScaleFactorChanged(4, 4);
        EXPECT_FALSE(label->textLabel->isHidden());
        EXPECT_DOUBLE_EQ(label->textLabel->font().pointSize(), 17.0 / 4);
    }
    {
        SCOPED_TRACE("a turned text compares its height with the box width");
        // Turned, the 17 x 10.2 text sets its height 10.2 against the width 11 and its width 17
        // against the height 18, so it fits.
        auto [label, layer] = make(11, 18);  // turned: text 17 x 10.2 at zoom 2
        ASSERT_TRUE(label->isRotated);
        label->contentScaleFactorChanged(2, 20);
        EXPECT_FALSE(label->textLabel->isHidden());
    }
    // A zero, negative, NaN or infinite zoom leaves the label untouched: still 17 points and
    // visible. The 200 x 200 box keeps size from hiding it.
    for (const double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        SCOPED_TRACE(bad);
        auto [label, layer] = make(200, 200);
        label->contentScaleFactorChanged(bad, 20);
        EXPECT_DOUBLE_EQ(label->textLabel->font().pointSize(), 17);
        EXPECT_FALSE(label->textLabel->isHidden());
    }
}

// View boxes ----------------------------------------------------------------------------------------

TEST_F(LabelTest, view_box_sizes) {
    struct Case {
        const char* svg;
        bool anyWhitespace;
        std::optional<cg::Size> size;
    };
    // viewBoxSize takes the third and fourth parts of a double-quoted viewBox. Three parts, single
    // quotes or no viewBox give nothing. Tabs and newlines split parts only when anyWhitespace is
    // true. With no closing quote, the value runs to the end of the string.
    const Case cases[] = {
        {"<svg viewBox=\"0 0 120 40\">", false, cg::Size{120, 40}},
        {"<svg viewBox=\"0 0 120\">", true, std::nullopt},
        {"<svg viewBox=\"0\t0\n120 40\">", true, cg::Size{120, 40}},
        {"<svg viewBox=\"0\t0\n120 40\">", false, std::nullopt},
        {"<svg viewBox=\"0  0 120 40\">", false, std::nullopt},  // an empty part counts
        {"<svg viewBox=\"0 0 7 9", false, cg::Size{7, 9}},         // no closing quote: to the end
        {"<svg viewBox='0 0 7 9'>", false, std::nullopt},
        {"<svg>", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(WyvoLabel::viewBoxSize(c.svg, c.anyWhitespace), c.size);
    }
    // In both rows the 1 x 1 box passed in does not reach the frame. The label's own svg gives 120
    // x 40, or 50 x 50 when its view box has only three numbers. The new size lands after drain()
    // and keeps the origin (3, 4).
    for (const auto& [svg, size] : {std::pair{"<svg viewBox=\"0 0 120 40\"/>", cg::Size{120, 40}},
                                    std::pair{"<svg viewBox=\"0 0 120\"/>", cg::Size{50, 50}}}) {
        auto label = WyvoLabel::initWithFrame(cg::Rect::make(3, 4, 1, 1), 1, {}, std::nullopt, nullptr, std::nullopt,
                                              std::string(svg), std::optional<ui::Font>{}, std::nullopt, false);
        label->extractViewBoxFromString("<svg viewBox=\"0 0 1 1\"/>");
        drain();
        EXPECT_EQ(label->frame(), cg::Rect::make(3, 4, size.width, size.height)) << svg;
    }
}

// Web labels ----------------------------------------------------------------------------------------

TEST_F(LabelTest, a_web_label_reads_its_document_into_the_centring_page) {
    // The document holds its own "%@", so the check also shows that only the page's placeholder is
    // replaced and the inserted document is left as it is.
    const std::string document = "<svg viewBox=\"0 0 10 10\"><text>100%@ sure</text></svg>";
    const std::string path = writeTemp("wyvo-label-logo.svg", document);
    // The same file is loaded both as a plain path and as a file URI.
    for (const std::string& uri : {path, "file://" + path}) {
        SCOPED_TRACE(uri);
        auto label = WyvoLabel::initWithFrame(cg::Rect::make(0, 0, 80, 20), 1, {}, std::nullopt, nullptr, uri,
                                              std::nullopt, std::optional<ui::Font>{}, std::nullopt, false);
        std::optional<bool> done;
        // The completion is checked with no drain() in between, so it must have been called
        // already with true.
        label->loadWebLabel([&](bool d) { done = d; });
        EXPECT_EQ(done, true);
        ASSERT_TRUE(label->webLabel);
        const std::string& page = label->webLabel->document().content;
        std::string expected(WyvoLabel::kCentringPage);
        expected.replace(expected.find("%@"), 2, document);
        EXPECT_EQ(page, expected);
        // The web view covers the label's 80 x 20 frame, is transparent and ignores touches, and
        // its only user script is the viewport script.
        EXPECT_EQ(label->webLabel->frame(), cg::Rect::make(0, 0, 80, 20));
        EXPECT_FALSE(label->webLabel->isOpaque());
        EXPECT_FALSE(label->webLabel->isUserInteractionEnabled());
        EXPECT_EQ(label->webLabel->executedUserScripts(), std::vector<std::string>{std::string(WyvoLabel::kViewportScript)});
        drain();
        ASSERT_EQ(label->subviews().size(), 1u);
        EXPECT_EQ(label->subviews().front(), label->webLabel);
    }

    // Captures log output. A missing file gives the completion false, no web view and exactly one
    // log line.
    ns::LogCapture log;
    auto missing = WyvoLabel::initWithFrame(cg::Rect::make(0, 0, 80, 20), 1, {}, std::nullopt, nullptr,
                                            std::string("/no/such/logo.svg"), std::nullopt, std::optional<ui::Font>{},
                                            std::nullopt, false);
    std::optional<bool> done;
    missing->loadWebLabel([&](bool d) { done = d; });
    EXPECT_EQ(done, false);
    EXPECT_FALSE(missing->webLabel);
    EXPECT_EQ(log.lines().size(), 1u);

    // With an svg but no uri, loading reports success but creates no web view.
    auto svgOnly = WyvoLabel::initWithFrame(cg::Rect::make(0, 0, 80, 20), 1, {}, std::nullopt, nullptr, std::nullopt,
                                            std::string("<svg/>"), std::optional<ui::Font>{}, std::nullopt, false);
    done.reset();
    svgOnly->loadWebLabel([&](bool d) { done = d; });
    EXPECT_EQ(done, true);
    EXPECT_FALSE(svgOnly->webLabel);
}

TEST_F(LabelTest, remove_empties_the_label_on_the_main_queue_and_leaves_it_in_place) {
    auto layer = std::make_shared<ui::View>(cg::Rect::make(0, 0, 100, 100));
    auto label = textLabel(cg::Rect::zero(), "Hall");
    label->loadTextLabel();
    layer->addSubview(label);
    drain();
    // remove() empties the label only once queued work runs, and the label itself stays in its
    // layer.
    label->remove();
    EXPECT_EQ(label->subviews().size(), 1u);
    drain();
    EXPECT_TRUE(label->subviews().empty());
    EXPECT_EQ(label->superview(), layer);
}

// Placing unit labels --------------------------------------------------------------------------------

// A map with a label box for waypoint 12 at (100, 50, 40, 100), with the given transform text.
std::shared_ptr<WyvoBaseLayer> mapWithBox(const std::string& transform) {
    // The first box has no waypoint metadata, so the box has to be found by its "waypoint-lbox"
    // list rather than by its place in the array.
    auto map = std::make_shared<WyvoBaseLayer>(cg::Rect::make(0, 0, 400, 400), 1);
    ns::Dict meta;
    meta.set("waypoint-lbox", ns::Value(ns::Array{ns::Value(12)}));
    auto box = std::make_shared<Rectangle>(ns::Value(), "", "LBox", meta, std::make_shared<WyvoStyle>(), 100, 50, 40,
                                           100, false);
    box->setTransformShapeStr(transform);
    auto other = std::make_shared<Rectangle>(ns::Value(), "", "LBox", ns::Dict{}, std::make_shared<WyvoStyle>(), 0, 0,
                                             10, 10, false);
    map->applyArrayOfShapes(std::vector<ShapeRef>{other, box}, {});
    return map;
}

TEST_F(LabelTest, box_placement_fits_the_label_into_the_unit_box) {
    auto canvas = testing::WatchedCanvas::make(cg::Rect::make(0, 0, 400, 400));
    WyvoRendering kit(canvas);
    // Only the linear part of the matrix reaches the label. The translation 250, 80 is dropped,
    // and the label keeps the untransformed box's 40 x 100 size and centre (120, 100).
    auto map = mapWithBox("matrix(0 1 -1 0 250 80)");
    auto label = textLabel(cg::Rect::zero(), "Hall");
    label->renderTextLabel();
    kit.addLabelToLBoxWithLabelDict({map, "12", label, std::nullopt, nullptr, nullptr});
    expectTransformNear(label->transform(), cg::AffineTransform::make(0, 1, -1, 0, 0, 0));
    EXPECT_EQ(label->bounds().size, (cg::Size{40, 100}));
    EXPECT_EQ(label->center(), (cg::Point{120, 100}));  // turned about its centre, not moved
    drain();
    // After drain() the label is the only view in the map's unit-labels layer, and it is turned
    // because the box is taller than wide.
    const auto layer = map->getLayerWithName(kUnitLabelsLayerName);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->subviews().size(), 1u);
    EXPECT_EQ(layer->subviews().front(), label);
    EXPECT_TRUE(label->isRotated);

    // Wrong waypoint or no "LBox" layer: nothing placed.
    auto stray = textLabel(cg::Rect::make(1, 1, 1, 1), "Stray");
    kit.addLabelToLBoxWithLabelDict({map, "13", stray, std::nullopt, nullptr, nullptr});
    kit.addLabelToLBoxWithLabelDict({testing::makeMap(2, 100, 100), "12", stray, std::nullopt, nullptr, nullptr});
    kit.addLabelToLBoxWithLabelDict({map, "12", nullptr, std::nullopt, nullptr, nullptr});
    drain();
    // The unchanged frame and the single subview show that none of the three calls placed
    // anything.
    EXPECT_EQ(stray->frame(), cg::Rect::make(1, 1, 1, 1));
    EXPECT_EQ(layer->subviews().size(), 1u);
}

TEST_F(LabelTest, point_placement_centres_the_label_on_the_waypoint_with_its_text_hidden) {
    auto canvas = testing::WatchedCanvas::make(cg::Rect::make(0, 0, 400, 400));
    WyvoRendering kit(canvas);
    auto map = mapWithBox("");
    auto label = textLabel(cg::Rect::zero(), "Hall");
    label->renderTextLabel();
    // The last two arguments are the position the label is centred on: (200, 300).
    auto waypoint = std::make_shared<WyvoWaypoint>(12, 1, 200, 300);
    auto font = std::make_shared<WyvoFont>();
    font->fontFamily = "No Such Family Anywhere";
    font->fontSize = 10;
    kit.addPointLabelWithLabelDict({map, "12", label, std::nullopt, font, waypoint});
    // Unknown family: measured as the label draws it, in the 17-point system font: 34 x 20.4.
    const cg::Rect f = label->frame();
    EXPECT_DOUBLE_EQ(f.size.width, 34);
    EXPECT_DOUBLE_EQ(f.size.height, 1.2 * 17);
    EXPECT_DOUBLE_EQ(f.midX(), 200);
    EXPECT_DOUBLE_EQ(f.midY(), 300);
    drain();
    ASSERT_TRUE(label->superview());
    // The text is hidden after placement, and the label is not turned even though the box is 40 x
    // 100.
    EXPECT_TRUE(label->textLabel->isHidden());
    EXPECT_FALSE(label->isRotated);

    auto boxless = textLabel(cg::Rect::zero(), "None");
    // No box exists for "99", so the label never gets a superview, even though a waypoint is
    // given.
    kit.addPointLabelWithLabelDict({map, "99", boxless, ui::Font::systemFontOfSize(10), nullptr, waypoint});
    drain();
    EXPECT_FALSE(boxless->superview());
}

// Only a label fitted into a label box turns: a point label or a map label sized to its own text stays
// upright, also when its text ("B": 8.5 x 20.4) is taller than wide.
TEST_F(LabelTest, only_labels_placed_in_a_label_box_turn) {
    auto canvas = testing::WatchedCanvas::make(cg::Rect::make(0, 0, 400, 400));
    WyvoRendering kit(canvas);
    auto map = mapWithBox("");  // a 40 x 100 box
    // The map is shown before the labels are added, so that the map label can land on it.
    canvas->showMap(map);
    drain();

    auto boxed = textLabel(cg::Rect::zero(), "B");
    boxed->renderTextLabel();
    kit.addLabelToLBoxWithLabelDict({map, "12", boxed, std::nullopt, nullptr, nullptr});
    auto point = textLabel(cg::Rect::zero(), "B");
    point->loadTextLabel();
    kit.addPointLabelWithLabelDict({map, "12", point, ui::Font::systemFontOfSize(17), nullptr,
                                    std::make_shared<WyvoWaypoint>(12, 1, 200, 300)});
    // A map label (unit flag false) placed at (300, 300) through the canvas rather than through a
    // label box.
    auto mapLabel = textLabel(cg::Rect::make(300, 300, 1, 1), "B", false);
    canvas->addMapLabel(mapLabel);
    drain();

    ASSERT_TRUE(boxed->superview() && point->superview() && mapLabel->superview());
    EXPECT_TRUE(boxed->isRotated);
    expectTransformNear(boxed->textLabel->transform(), kQuarterTurn);
    for (const auto& [name, label] : {std::pair{"point", point}, std::pair{"map", mapLabel}}) {
        SCOPED_TRACE(name);
        // The text is narrower than tall, so a turn here would mean the shape alone had decided
        // it.
        EXPECT_LT(label->bounds().size.width, label->bounds().size.height);
        EXPECT_FALSE(label->isRotated);
        // Not turned (a map label's text is already scaled to the zoom), also by the label passes.
        for (int run = 0; run < 2; ++run) {
            const cg::AffineTransform t = label->textLabel->transform();
            EXPECT_NEAR(t.b, 0, 1e-9);
            EXPECT_NEAR(t.c, 0, 1e-9);
            EXPECT_GT(t.a, 0);
            canvas->handleMapLabelScale(label->textLabel);
        }
    }
}

// Drawing ---------------------------------------------------------------------------------------------

TEST(LabelDrawing, the_measured_box_holds_the_text_the_renderer_draws) {
    // A plain TEST without the fixture, so it resets the main run loop itself, once before and
    // once after.
    ui::TextMeasurer::setDefaultMeasurer(nullptr);  // the cairo measurer
    ns::RunLoop::main().resetForTesting();
    auto label = WyvoLabel::initWithFrame(cg::Rect::make(10, 10, 1, 1), 1, {}, "Food Court", nullptr, std::nullopt,
                                          std::nullopt, ui::Font::systemFontOfSize(24), std::nullopt, true);
    label->loadTextLabel();
    // Runs the queued work so the text view is in the label before the layer is rendered.
    ns::RunLoop::main().runUntilIdle();
    auto layer = std::make_shared<ui::View>(cg::Rect::make(0, 0, 220, 60));
    layer->setBackgroundColor(ui::Color::white());
    layer->addSubview(label);
    const cg::Rect box = label->frame();
    const cg::Image image = ca::Renderer::renderImage(*layer->layer(), cg::Rect::make(0, 0, 220, 60));
    if (const char* out = std::getenv("WYVO_TEST_PNG_DIR")) image.writePNG(std::string(out) + "/label-box.png");
    // Collects the bounds of every pixel whose red is below 0.7, that is, the ink on the white
    // background.
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y).red < 0.7) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    // The ink must lie inside the measured frame, with one pixel of slack on each side. The two
    // empty horizontal margins together must be under 8 pixels, so the box is not much wider than
    // the text. Vertically, only containment is checked.
    EXPECT_GE(minX, box.origin.x - 1);
    EXPECT_LE(maxX, box.origin.x + box.size.width + 1);
    EXPECT_LT(minX - box.origin.x + (box.origin.x + box.size.width - maxX), 8);
    EXPECT_GE(minY, box.origin.y - 1);
    EXPECT_LE(maxY, box.origin.y + box.size.height + 1);
    ns::RunLoop::main().resetForTesting();
}

}  // namespace
}  // namespace wyvo
