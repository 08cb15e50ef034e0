/*
 * Checks ImageView in three steps: decoding PNG bytes into a picture, placing the picture's rect
 * by content mode, and drawing it, once as rendered pixels and once as recorded paints.
 * halfRedPicture gives the drawing tests a picture whose halves differ, so the samples show where
 * each half lands and whether a tint replaced the colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graphics/CairoContext.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"
#include "platform/ui/ImageView.hpp"

namespace {

TEST(ImageViewTest, png_bytes_become_a_picture_and_anything_else_none) {
    cg::Image source(3, 2);
    std::string png = source.pngData();
    ASSERT_FALSE(png.empty());
    auto image = ui::imageWithData(png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->height(), 2);

    // Empty bytes, another format's signature, a truncated PNG and a PNG signature followed by
    // junk all fail to decode.
    for (const std::string& bad : {std::string(), std::string("GIF89a"), png.substr(0, png.size() / 2),
                                   std::string("\x89PNG\r\n\x1a\n garbage", 17)}) {
        EXPECT_FALSE(ui::imageWithData(bad).has_value());
    }

    auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, 30, 20));
    EXPECT_EQ(view->image(), nullptr);
    view->setImage(std::make_shared<const cg::Image>(*image));
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->width(), 3);
    // Setting a picture marks the view for redrawing.
    EXPECT_TRUE(view->needsDisplay());
}

}  // namespace

namespace {

TEST(ImageViewContentModeTest, the_picture_rect_follows_the_content_mode) {
    struct Case {
        ui::ContentMode mode;
        cg::Rect expected;
    };
    // A 40 × 20 picture in a 100 × 100 view.
    for (const Case& c : {Case{ui::ContentMode::scaleToFill, cg::Rect::make(0, 0, 100, 100)},
                          Case{ui::ContentMode::scaleAspectFit, cg::Rect::make(0, 25, 100, 50)},
                          Case{ui::ContentMode::scaleAspectFill, cg::Rect::make(-50, 0, 200, 100)},
                          Case{ui::ContentMode::center, cg::Rect::make(30, 40, 40, 20)}}) {
        // Fit scales by min(100/40, 100/20) = 2.5 to 100 × 50, centred at y = 25; fill scales by 5
        // to 200 × 100, centred at x = −50; center keeps 40 × 20 at ((100 − 40)/2, (100 − 20)/2) =
        // (30, 40).
        auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, 100, 100));
        view->setImage(std::make_shared<cg::Image>(40, 20));
        view->setContentMode(c.mode);
        EXPECT_EQ(view->imageRect(), c.expected) << static_cast<int>(c.mode);
    }
    ui::ImageView empty(cg::Rect::make(0, 0, 10, 10));
    EXPECT_EQ(empty.imageRect(), cg::Rect::zero());
}

}  // namespace

namespace {

// Two colours match when every channel, alpha included, differs by less than 0.02.
bool near(const ca::Color& a, const ca::Color& b) {
    return std::abs(a.red - b.red) < 0.02 && std::abs(a.green - b.green) < 0.02 &&
           std::abs(a.blue - b.blue) < 0.02 && std::abs(a.alpha - b.alpha) < 0.02;
}

// A 4 × 2 picture: its left half opaque red, its right half clear.
std::shared_ptr<const cg::Image> halfRedPicture() {
    auto image = std::make_shared<cg::Image>(4, 2);
    cg::CairoContext context(*image);
    context.setFillColor(ca::Color::make(1, 0, 0));
    // Fills columns 0 and 1 of both rows, leaving columns 2 and 3 clear.
    context.fillRect(cg::Rect::make(0, 0, 2, 2));
    return image;
}

TEST(ImageViewDrawingTest, the_picture_is_drawn_by_its_content_mode_and_tint) {
    constexpr ca::Color kRed = ca::Color::make(1, 0, 0), kClear = ca::Color::clear();
    constexpr ca::Color kGreen = ca::Color::make(0, 1, 0);
    struct Sample {
        int x, y;
        ca::Color color;
    };
    struct Case {
        ui::ContentMode mode;
        bool tint;
        std::vector<Sample> samples;
    };
    // A 40 × 40 view; the picture's opaque half is its left half.
    const std::vector<Case> cases = {
        // 40 × 20 between clear bands above and below.
        {ui::ContentMode::scaleAspectFit,
         false,
         {{10, 5, kClear}, {10, 20, kRed}, {30, 20, kClear}, {10, 35, kClear}}},
        {ui::ContentMode::scaleToFill, false, {{10, 5, kRed}, {10, 35, kRed}, {30, 20, kClear}}},
        // 80 × 40 from x = −20: its opaque half ends at x = 20.
        {ui::ContentMode::scaleAspectFill, false, {{5, 5, kRed}, {5, 35, kRed}, {35, 20, kClear}}},
        // 4 × 2 in the middle, unscaled.
        {ui::ContentMode::center,
         false,
         {{18, 19, kRed}, {19, 20, kRed}, {20, 19, kClear}, {17, 19, kClear}, {18, 21, kClear}}},
        {ui::ContentMode::scaleAspectFit, true, {{10, 5, kClear}, {10, 20, kGreen}, {30, 20, kClear}}},
    };
    // In center mode the 4 × 2 picture sits at ((40 − 4)/2, (40 − 2)/2) = (18, 19), so its opaque
    // pixels are columns 18–19 of rows 19–20, and each other center sample lies just outside them.
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + (c.tint ? " tinted" : ""));
        auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, 40, 40));
        view->setImage(halfRedPicture());
        view->setContentMode(c.mode);
        // With a tint the opaque pixels take the tint colour and the clear ones stay clear.
        if (c.tint) view->setTintColor(ui::Color::fromRGBA(0, 1, 0));
        // Renders the view's layer into a 40 × 40 image so the samples read real pixels.
        const cg::Image image = ca::Renderer::renderImage(*view->layer(), cg::Rect::make(0, 0, 40, 40));
        for (const Sample& s : c.samples) {
            const ca::Color p = image.pixel(s.x, s.y);
            EXPECT_TRUE(near(p, s.color)) << "pixel " << s.x << "," << s.y << ": " << p.red << " " << p.green
                                          << " " << p.blue << " " << p.alpha;
        }
    }
}

TEST(ImageViewDrawingTest, the_recorder_keeps_the_picture_its_rect_and_the_tint) {
    auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, 40, 40));
    const auto picture = halfRedPicture();
    view->setImage(picture);
    view->setContentMode(ui::ContentMode::scaleAspectFit);
    ui::GraphicsContextRecorder recorder;
    view->layer()->drawContent(recorder);
    ASSERT_EQ(recorder.paints().size(), 1u);
    EXPECT_EQ(recorder.paints()[0].kind, ui::GraphicsContextRecorder::Paint::Kind::image);
    // Fit scales the 4 × 2 picture by 10 to 40 × 20, centred at y = (40 − 20)/2 = 10.
    EXPECT_EQ(recorder.paints()[0].rect, cg::Rect::make(0, 10, 40, 20));
    // The paint shares the set picture's surface.
    EXPECT_EQ(recorder.paints()[0].image.surface(), picture->surface());

    view->setTintColor(ui::Color::fromRGBA(0, 0, 1));
    // Clearing the recorder keeps each draw's paints separate.
    recorder.clear();
    view->layer()->drawContent(recorder);
    ASSERT_EQ(recorder.paints().size(), 1u);
    // With a tint the picture is drawn as a mask filled with the tint colour.
    EXPECT_EQ(recorder.paints()[0].kind, ui::GraphicsContextRecorder::Paint::Kind::imageMask);
    EXPECT_EQ(recorder.paints()[0].state.fillColor, ca::Color::make(0, 0, 1));

    // Nothing to draw without a picture.
    view->setImage(nullptr);
    recorder.clear();
    view->layer()->drawContent(recorder);
    EXPECT_TRUE(recorder.paints().empty());
}

}  // namespace
