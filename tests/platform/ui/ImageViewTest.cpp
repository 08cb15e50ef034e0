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
