/*
 * Checks how ARContentNode::make builds a destination pin from an id and a name. The fixture
 * installs a fixed-advance text measurer so that text sizes come out predictable. It also points
 * the framework bundle at a per-process temporary folder that either holds a generated destination
 * picture of a chosen size or holds none. The tests check three things: the card plane's size
 * against the picture's shape, the plate and text children laid out from the name, and the plain
 * cube used when the picture is absent. TearDown puts the measurer and resource directory back and
 * deletes the folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ar/common/FrameworkBundle.hpp"
#include "ar/presentation/ARContentNode.hpp"
#include "platform/scene/SCNText.hpp"
#include "platform/ui/Color.hpp"
#include "platform/ui/ImageNamed.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace {

using wyvo::ARContentNode;

class ARContentNodeTest : public ::testing::Test {
  protected:
    // 10 points per character at 12 points; lines 1.2 × the size.
    void SetUp() override {
        // The ratio scales with font size: the 36-point text font gets 30 per character and
        // 43.2-high lines, which the plate test below relies on.
        ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>(10.0 / 12.0));
    }
    void TearDown() override {
        ui::TextMeasurer::setDefaultMeasurer(nullptr);
        // Resets the resource directory before the folder is deleted, so no later test looks for
        // resources in a directory that no longer exists.
        wyvo::FrameworkBundle::setResourceDirectory("");
        std::filesystem::remove_all(folder);
    }
    // Points the bundle at a folder whose destination picture has this size (or none).
    void usePicture(int width, int height) {
        // Clearing first keeps a picture from an earlier call out of the new case, so a width of 0
        // really leaves the folder without a picture.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        if (width > 0) {
            ASSERT_TRUE(cg::Image(width, height).writePNG(folder + "/icon_destination_node.png"));
        }
        wyvo::FrameworkBundle::setResourceDirectory(folder);
    }
    // The process id in the name keeps test processes that run at the same time from sharing or
    // deleting each other's folder.
    const std::string folder = std::filesystem::temp_directory_path() / ("wyvo-content-node-" + std::to_string(::getpid()));
};

TEST_F(ARContentNodeTest, card_height_follows_the_picture) {
    struct Case {
        int width, height;
        double planeHeight;
    };
    // The plane keeps a width of 0.3 and takes its height from the picture's aspect: 0.3 × 100/100
    // = 0.3 and 0.3 × 200/100 = 0.6.
    for (const Case& c : {Case{100, 100, 0.3}, Case{100, 200, 0.6}}) {
        usePicture(c.width, c.height);
        const auto pin = ARContentNode::make(7, "Lobby");
        const auto plane = std::dynamic_pointer_cast<scn::SCNPlane>(pin->geometry());
        ASSERT_NE(plane, nullptr);
        EXPECT_DOUBLE_EQ(plane->width, 0.3);
        EXPECT_NEAR(plane->height, c.planeHeight, 1e-12);
        EXPECT_NE(plane->firstMaterial()->diffuse.contentsAs<ui::ImageRef>(), nullptr);
    }
    wyvo::FrameworkBundle::setResourceDirectory("");  // the shipped 96 × 128 picture
    const auto shipped = std::dynamic_pointer_cast<scn::SCNPlane>(ARContentNode::make(1, "x")->geometry());
    ASSERT_NE(shipped, nullptr);
    // 0.3 × 128/96 = 0.4 for the shipped picture.
    EXPECT_NEAR(shipped->height, 0.4, 1e-12);
}

TEST_F(ARContentNodeTest, plate_and_text_are_sized_and_placed_from_the_name) {
    usePicture(100, 100);
    struct Case {
        std::string name;
        double plateWidth;
    };
    // The three- and four-letter names and the empty name all get a plate 0.1 wide here; only the
    // ten-letter name widens it.
    for (const Case& c : {Case{"abcd", 0.1}, Case{"abc", 0.1}, Case{"abcdefghij", 0.22}, Case{"", 0.1}}) {
        const auto pin = ARContentNode::make(42, c.name);
        EXPECT_EQ(pin->id, 42);
        EXPECT_EQ(pin->name(), c.name);
        EXPECT_EQ(pin->categoryBitMask(), 1u);
        ASSERT_EQ(pin->constraints().size(), 1u);
        const auto billboard = std::dynamic_pointer_cast<scn::SCNBillboardConstraint>(pin->constraints()[0]);
        ASSERT_NE(billboard, nullptr);
        EXPECT_EQ(billboard->freeAxes, scn::SCNBillboardAxisY);

        ASSERT_EQ(pin->childNodes().size(), 1u);
        const auto plateNode = pin->childNodes()[0];
        const auto plate = std::dynamic_pointer_cast<scn::SCNBox>(plateNode->geometry());
        ASSERT_NE(plate, nullptr);
        EXPECT_NEAR(plate->width, c.plateWidth, 1e-12) << c.name;
        // 14.4 is one 12-point line (1.2 × 12), so the plate is 0.072 high.
        EXPECT_NEAR(plate->height, 14.4 * 0.005, 1e-12);
        EXPECT_EQ(plate->length, 0.01);
        EXPECT_EQ(plate->chamferRadius, 0.5);
        EXPECT_EQ(*plate->firstMaterial()->diffuse.contentsAs<ui::Color>(), ui::Color::white());
        EXPECT_NEAR(plateNode->position().y, 0.25, 1e-7);

        ASSERT_EQ(plateNode->childNodes().size(), 1u);
        const auto textNode = plateNode->childNodes()[0];
        const auto text = std::dynamic_pointer_cast<scn::SCNText>(textNode->geometry());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->string, c.name);
        EXPECT_EQ(text->extrusionDepth, 0);
        EXPECT_EQ(text->alignmentMode, "center");
        EXPECT_TRUE(text->firstMaterial()->isDoubleSided);
        EXPECT_TRUE(text->firstMaterial()->diffuse.contentsAs<ui::Color>()->nearlyEquals(
            ui::Color::fromRGBA(0.0196, 0.5478, 0.98), 1e-4));
        EXPECT_EQ(textNode->renderingOrder(), -100);
        EXPECT_NEAR(textNode->scale().x, 0.002, 1e-7);
        // The default text font (36 points): 30 points per character, lines 43.2 high.
        const double width = 30.0 * static_cast<double>(c.name.size());
        // The text is shifted left by half its scaled width to centre it, e.g. "abcd": 4 × 30 =
        // 120, giving −60 × 0.002 = −0.12.
        EXPECT_NEAR(textNode->position().x, -width / 2 * 0.002, 1e-6);
        EXPECT_NEAR(textNode->position().y, -43.2 / 2 * 0.004, 1e-6);
        // This matches the plate's length of 0.01.
        EXPECT_NEAR(textNode->position().z, 0.01, 1e-7);
        // Only the pin sets its category.
        EXPECT_EQ(plateNode->categoryBitMask(), scn::SCNNode::node()->categoryBitMask());
        EXPECT_EQ(textNode->categoryBitMask(), scn::SCNNode::node()->categoryBitMask());
    }
}

// Without the picture there is no plate, no text and no billboard, but the id, name and category
// are still set.
TEST_F(ARContentNodeTest, without_the_picture_the_pin_is_a_green_cube) {
    usePicture(0, 0);
    const auto pin = ARContentNode::make(9, "Gate");
    const auto cube = std::dynamic_pointer_cast<scn::SCNBox>(pin->geometry());
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->width, 0.3);
    EXPECT_EQ(cube->height, 0.3);
    EXPECT_EQ(cube->length, 0.3);
    EXPECT_EQ(cube->chamferRadius, 0);
    EXPECT_EQ(*cube->firstMaterial()->diffuse.contentsAs<ui::Color>(), ui::Color::greenColor());
    EXPECT_TRUE(pin->childNodes().empty());
    EXPECT_TRUE(pin->constraints().empty());
    EXPECT_EQ(pin->id, 9);
    EXPECT_EQ(pin->name(), "Gate");
    EXPECT_EQ(pin->categoryBitMask(), 1u);
}

}  // namespace
