#include "platform/ui/ImageView.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ImageViewTest, png_bytes_become_a_picture_and_anything_else_none) {
    cg::Image source(3, 2);
    std::string png = source.pngData();
    ASSERT_FALSE(png.empty());
    auto image = ui::imageWithData(png);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width(), 3);
    EXPECT_EQ(image->height(), 2);

    for (const std::string& bad : {std::string(), std::string("GIF89a"), png.substr(0, png.size() / 2),
                                   std::string("\x89PNG\r\n\x1a\n garbage", 17)}) {
        EXPECT_FALSE(ui::imageWithData(bad).has_value());
    }

    auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, 30, 20));
    EXPECT_EQ(view->image(), nullptr);
    view->setImage(std::make_shared<const cg::Image>(*image));
    ASSERT_NE(view->image(), nullptr);
    EXPECT_EQ(view->image()->width(), 3);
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
        auto view = std::make_shared<ui::ImageView>(cg::Rect::make(0, 0, 100, 100));
        view->setImage(std::make_shared<cg::Image>(40, 20));
        view->setContentMode(c.mode);
        EXPECT_EQ(view->imageRect(), c.expected) << static_cast<int>(c.mode);
    }
    ui::ImageView empty(cg::Rect::make(0, 0, 10, 10));
    EXPECT_EQ(empty.imageRect(), cg::Rect::zero());
}

}  // namespace
