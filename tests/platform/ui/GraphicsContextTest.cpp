/*
 * Checks the stack of current graphics contexts that GraphicsContextScope pushes and pops, the
 * recorder that keeps each stroke, fill and text with a snapshot of the graphics state at that
 * moment, and the conversion between ui and layer colours.
 */
#include <gtest/gtest.h>

#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"

namespace {

TEST(GraphicsContext, the_innermost_pushed_context_is_current) {
    EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), nullptr);
    ui::GraphicsContextRecorder a, b;
    {
        // Each scope pushes its context when constructed and pops it when it ends, so the
        // innermost live scope is current.
        ui::GraphicsContextScope outer(a);
        EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), &a);
        {
            ui::GraphicsContextScope inner(b);
            EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), &b);
        }
        EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), &a);
    }
    EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), nullptr);
    ui::UIGraphicsPopContext();  // nothing pushed: nothing happens
    EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), nullptr);
}

TEST(GraphicsContext, the_recorder_keeps_each_paint_with_its_state) {
    // The recorder starts from a base transform of scale 2, which every later CTM change is
    // combined with.
    ui::GraphicsContextRecorder recorder(cg::AffineTransform::makeScale(2, 2));
    cg::Path square;
    square.addRect(cg::Rect::make(0, 0, 1, 1));

    recorder.saveGState();
    recorder.concatCTM(cg::AffineTransform::makeTranslation(10, 0));
    recorder.setStrokeColor(ca::Color::make(0, 0, 1));
    recorder.setLineWidth(3);
    recorder.setLineJoin(ca::LineJoin::round);
    recorder.setLineDash(1, {4, 2});
    recorder.strokePath(square);
    recorder.restoreGState();
    recorder.restoreGState();  // unbalanced: nothing
    recorder.fillPath(square, cg::FillRule::evenOdd);
    recorder.showText("Hall", {1, 2}, "DejaVu Sans", 12);

    const auto& paints = recorder.paints();
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[0].kind, ui::GraphicsContextRecorder::Paint::Kind::stroke);
    // Translation first, then the base scale.
    EXPECT_EQ(paints[0].state.ctm.apply(cg::Point{0, 0}), (cg::Point{20, 0}));
    EXPECT_EQ(paints[0].state.lineWidth, 3);
    EXPECT_EQ(paints[0].state.lineJoin, ca::LineJoin::round);
    EXPECT_EQ(paints[0].state.dashLengths, (std::vector<cg::Float>{4, 2}));
    EXPECT_EQ(paints[1].rule, cg::FillRule::evenOdd);
    // The restore undid the colour, width, join, dash and translation, and the extra restore
    // changed nothing, so the fill sees the recorder's starting state.
    EXPECT_EQ(paints[1].state, ui::GraphicsContextRecorder(cg::AffineTransform::makeScale(2, 2)).state());
    EXPECT_EQ(paints[2].text, "Hall");
    EXPECT_EQ(paints[2].pointSize, 12);
}

TEST(GraphicsContext, colours_convert_to_layer_colours_and_back) {
    const ui::Color c = ui::Color::fromRGBA(0.25, 0.5, 0.75, 0.5);
    const ca::Color l = ui::layerColor(c);
    EXPECT_EQ(l, ca::Color::make(0.25, 0.5, 0.75, 0.5));
    EXPECT_EQ(ui::colorFromLayer(l), c);
}

}  // namespace
