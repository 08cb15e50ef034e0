/*
 * Tests two small AR views, with a fixed-advance text measurer installed before each test and
 * removed after it. The first test pins a status badge by constraints inside a phone-sized parent.
 * It checks the badge's frame, colours, label and subview order, then checks that it stays shown
 * after the parent is resized. The second test styles the navigation banner, lays out an
 * instruction in a 390x100 frame, and checks that empty strings clear every label.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ar/common/ThemeColors.hpp"
#include "ar/presentation/ARErrorView.hpp"
#include "ar/presentation/NavigationInstructionsView.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace {

class SmallViewsTest : public ::testing::Test {
  protected:
    void SetUp() override { ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>()); }
    // Clearing the measurer after each test stops later tests from inheriting this one.
    void TearDown() override { ui::TextMeasurer::setDefaultMeasurer(nullptr); }
};

TEST_F(SmallViewsTest, badge_sits_150_below_the_top_and_stays_shown_across_layouts) {
    auto arView = std::make_shared<ui::View>(cg::Rect::make(0, 0, 390, 844));
    auto badge = std::make_shared<wyvo::ARErrorView>();
    EXPECT_TRUE(badge->isHidden());
    arView->addSubview(badge);
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activateConstraints({
        badge->centerYAnchor().constraintEqualToAnchor(arView->topAnchor(), 150),
        badge->centerXAnchor().constraintEqualToAnchor(arView->centerXAnchor()),
        badge->widthAnchor().constraintEqualToConstant(300),
        badge->heightAnchor().constraintEqualToConstant(36),
    });
    arView->layoutIfNeeded();
    // The centre is 150 below the top, so y = 150 - 36/2 = 132; centred in a width of 390 gives x
    // = 195 - 300/2 = 45.
    EXPECT_EQ(badge->frame(), cg::Rect::make(45, 132, 300, 36));
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->colorView()->frame(), cg::Rect::make(12, 12, 12, 12));
    EXPECT_EQ(badge->colorView()->backgroundColor(), ui::Color::redColor());
    // A radius of 6 is half the 12-point side, so the colour dot draws as a circle.
    EXPECT_EQ(badge->colorView()->layer()->cornerRadius(), 6);
    EXPECT_EQ(badge->backgroundColor(), ui::Color::black().withAlpha(0.3));
    EXPECT_EQ(badge->statusLabel()->text(), "Limited");
    EXPECT_EQ(badge->statusLabel()->font(), ui::Font::boldSystemFontOfSize(14));
    // The label is centred in the badge's own 300x36 bounds, so its middle is at (150, 18).
    EXPECT_NEAR(badge->statusLabel()->frame().midX(), 150, 1e-9);
    EXPECT_NEAR(badge->statusLabel()->frame().midY(), 18, 1e-9);
    EXPECT_EQ(badge->subviews(), (std::vector<ui::ViewRef>{badge->colorView(), badge->statusLabel()}));

    badge->setHidden(false);  // limited tracking
    arView->setFrame(cg::Rect::make(0, 0, 400, 900));
    arView->layoutIfNeeded();
    badge->setNeedsLayout();
    badge->layoutIfNeeded();
    EXPECT_FALSE(badge->isHidden());
    // After the resize, x = 400/2 - 150 = 50, and y stays 132 because the top anchor has not
    // moved.
    EXPECT_EQ(badge->frame(), cg::Rect::make(50, 132, 300, 36));
}

TEST_F(SmallViewsTest, banner_places_the_flag_and_the_texts_beside_it) {
    auto banner = wyvo::NavigationInstructionsView::make();
    EXPECT_EQ(banner->subviews(), (std::vector<ui::ViewRef>{banner->flagLabel(), banner->titleLabel(),
                                                            banner->directionLabel()}));
    EXPECT_EQ(banner->backgroundColor(), wyvo::ThemeColors::navInstructionsBackgroundColor());
    EXPECT_EQ(banner->titleLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(banner->titleLabel()->font(), ui::Font::boldSystemFontOfSize(24));
    EXPECT_EQ(banner->flagLabel()->font(), ui::Font::boldSystemFontOfSize(30));
    EXPECT_EQ(banner->directionLabel()->textColor(), *wyvo::ThemeColors::navigationDirectionTextColor());
    EXPECT_EQ(banner->directionLabel()->minimumScaleFactor(), 0.75);
    EXPECT_TRUE(banner->directionLabel()->adjustsFontSizeToFitWidth());

    banner->updateNavigationInstruction({"\u2191", "Head toward 1", "Walk to the lift"});
    banner->setFrame(cg::Rect::make(0, 0, 390, 100));
    banner->layoutIfNeeded();
    // The 50-point flag is centred vertically in the 100-point banner at (100 - 50)/2 = 25, and
    // the texts start at 70 = 10 + 50 + 10.
    EXPECT_EQ(banner->flagLabel()->frame(), cg::Rect::make(10, 25, 50, 50));
    EXPECT_EQ(banner->titleLabel()->frame().minX(), 70);
    EXPECT_EQ(banner->directionLabel()->frame().minX(), 70);
    // The two texts sit 10 above and 10 below the banner's middle at 50.
    EXPECT_NEAR(banner->titleLabel()->frame().midY(), 40, 1e-9);
    EXPECT_NEAR(banner->directionLabel()->frame().midY(), 60, 1e-9);
    EXPECT_EQ(banner->titleLabel()->text(), "Head toward 1");
    EXPECT_EQ(banner->flagLabel()->text(), "\u2191");
    EXPECT_EQ(banner->directionLabel()->text(), "Walk to the lift");

    banner->updateNavigationInstruction({"", "", ""});
    // The static cast relies on the check at the start of this test that the subviews are exactly
    // the three labels.
    for (const auto& label : banner->subviews()) EXPECT_EQ(std::static_pointer_cast<ui::Label>(label)->text(), "");
}

}  // namespace
