/*
 * Checks assorted UI pieces: hue, saturation and brightness converted to RGB, the bold system
 * font's name and lookup, PNG images loaded by name from a folder and built-in system images, the
 * impact feedback counters, a blur view's tint and content view, and that taps skip views that are
 * hidden, have interaction off or are fully transparent.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/File.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/Font.hpp"
#include "platform/ui/GestureDriver.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/ImageNamed.hpp"
#include "platform/ui/ImpactFeedbackGenerator.hpp"
#include "platform/ui/VisualEffectView.hpp"

namespace {

TEST(UiPartsTest, hsba_colours_match_their_rgb) {
    struct Case {
        double h, s, b;
        double r, g, bl;
    };
    // Hue 0 and hue 1 both give pure red, so hue wraps around; saturation 0 gives grey at the
    // brightness.
    for (const Case& c : {Case{0.575, 0.98, 0.98, 0.0196, 0.5478, 0.98}, Case{0, 1, 1, 1, 0, 0},
                          Case{1, 1, 1, 1, 0, 0}, Case{1.0 / 3, 1, 0.5, 0, 0.5, 0}, Case{0.5, 0, 0.4, 0.4, 0.4, 0.4}}) {
        const ui::Color color = ui::Color::fromHSBA(c.h, c.s, c.b, 0.5);
        EXPECT_NEAR(color.red(), c.r, 1e-4) << c.h;
        EXPECT_NEAR(color.green(), c.g, 1e-4) << c.h;
        EXPECT_NEAR(color.blue(), c.bl, 1e-4) << c.h;
        EXPECT_EQ(color.alpha(), 0.5);
    }
}

TEST(UiPartsTest, bold_system_font_is_the_system_family_bold) {
    const ui::Font bold = ui::Font::boldSystemFontOfSize(14);
    EXPECT_EQ(bold.fontName(), "DejaVu Sans-Bold");
    EXPECT_EQ(bold.pointSize(), 14);
    EXPECT_TRUE(ui::Font::fontWithName(bold.fontName(), 14).has_value());
}

TEST(UiPartsTest, pictures_by_name_come_from_their_folder_at_pixel_size) {
    // The process id keeps concurrent runs from sharing the folder.
    const std::string folder = std::filesystem::temp_directory_path() / ("wyvo-image-named-" + std::to_string(::getpid()));
    cg::Image image(12, 7);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(image.writePNG(folder + "/pin.png"));
    // A file named like a picture but without PNG data, so loading it must fail.
    ASSERT_TRUE(ns::writeFile(folder + "/broken.png", "not a png"));
    const auto pin = ui::imageNamed("pin", folder);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(ui::imageSize(*pin), (cg::Size{12, 7}));
    EXPECT_NE(ui::imageNamed("pin.png", folder), nullptr);
    // Empty, parent-directory, missing and undecodable names all give null.
    for (const char* bad : {"", "..", "../pin", "missing", "broken"}) EXPECT_EQ(ui::imageNamed(bad, folder), nullptr) << bad;
    std::filesystem::remove_all(folder);

    const auto scope = ui::systemImageNamed("scope");
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->width(), 24);
    EXPECT_GT(scope->pixel(12, 12).alpha, 0.5);  // the centre dot
    // The corner pixel is fully transparent.
    EXPECT_EQ(scope->pixel(1, 1).alpha, 0);
    EXPECT_EQ(ui::systemImageNamed("nope"), nullptr);
}

TEST(UiPartsTest, feedback_counts_and_blur_tints) {
    ui::ImpactFeedbackGenerator haptic(ui::ImpactFeedbackStyle::light);
    haptic.impactOccurred();
    haptic.impactOccurred();
    EXPECT_EQ(haptic.impactCount(), 2);
    // Only impacts were fired, so the prepare count stays 0.
    EXPECT_EQ(haptic.prepareCount(), 0);
    auto blur = std::make_shared<ui::VisualEffectView>(ui::BlurEffect::effectWithStyle(ui::BlurEffectStyle::dark));
    blur->setFrame(cg::Rect::make(0, 0, 10, 10));
    // The blur view's background takes the style's tint.
    EXPECT_EQ(blur->backgroundColor(), ui::BlurEffect(ui::BlurEffectStyle::dark).tint());
    EXPECT_EQ(blur->contentView()->superview(), blur);
}

TEST(UiPartsTest, gestures_skip_views_that_take_no_touches) {
    auto parent = std::make_shared<ui::View>(cg::Rect::make(0, 0, 100, 100));
    auto child = std::make_shared<ui::View>(cg::Rect::make(0, 0, 50, 50));
    parent->addSubview(child);
    int taps = 0;
    child->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    // Only this first tap counts: a hidden ancestor, interaction turned off and alpha 0 each stop
    // the later ones.
    ui::GestureDriver::tap(*child, {5, 5});
    parent->setHidden(true);
    ui::GestureDriver::tap(*child, {5, 5});
    parent->setHidden(false);
    child->setUserInteractionEnabled(false);
    ui::GestureDriver::tap(*child, {5, 5});
    child->setUserInteractionEnabled(true);
    child->setAlpha(0);
    ui::GestureDriver::tap(*child, {5, 5});
    EXPECT_EQ(taps, 1);
}

}  // namespace
