/*
 * Checks that category bit masks map to types and back, the alert button text, that the bundled
 * icons are PNG files, and how resource paths are found, including a folder set by the host.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ar/common/Alert.hpp"
#include "ar/common/CategoryBitMaskTypes.hpp"
#include "ar/common/FrameworkBundle.hpp"

using wyvo::CategoryBitMaskTypes;
using wyvo::FrameworkBundle;

TEST(Constants, CategoryBitMasks) {
    struct Case {
        int raw;
        std::optional<CategoryBitMaskTypes> type;
    };
    // Only single known bits map to a type; 0, the two-bit 3, the unused 32 and -1 give none, and
    // rawValue is checked only for known types.
    const Case cases[] = {
        {1, CategoryBitMaskTypes::arNodes},
        {2, CategoryBitMaskTypes::floor},
        {4, CategoryBitMaskTypes::trajectory},
        {8, CategoryBitMaskTypes::player},
        {16, CategoryBitMaskTypes::mapNode},
        {0, std::nullopt},
        {3, std::nullopt},
        {32, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(wyvo::categoryBitMaskType(c.raw), c.type);
        if (c.type) {
            EXPECT_EQ(wyvo::rawValue(*c.type), c.raw);
        }
    }
    EXPECT_EQ(wyvo::Alert::cancelbutton, "Cancel");
}

TEST(Constants, TheBundleHoldsTheFourImagesAsPNG) {
    for (const auto* image :
         {&wyvo::ImageResource::iconDestinationNode, &wyvo::ImageResource::iconLocationArrow,
          &wyvo::ImageResource::iconNavPath, &wyvo::ImageResource::iconUserMarker}) {
        SCOPED_TRACE(image->name);
        const auto path = image->path();
        ASSERT_TRUE(path.has_value());
        std::ifstream in(*path, std::ios::binary);
        char signature[8] = {};
        // Each icon file must start with the eight-byte PNG signature.
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    }
    EXPECT_EQ(wyvo::ImageResource::iconNavPath.name, "icon_nav_path");
    EXPECT_FALSE(FrameworkBundle::pathForImage("icon_missing").has_value());
    // A name that climbs out of the folder with ".." is refused, as are unknown and empty names.
    EXPECT_FALSE(FrameworkBundle::pathForImage("../resources/icon_nav_path").has_value());
    EXPECT_FALSE(FrameworkBundle::pathForImage("").has_value());
    // The nib names are names only: the screens are built in code.
    EXPECT_FALSE(
        FrameworkBundle::pathForResource(wyvo::Resources::arLocalizationViewControllerNib, "").has_value());
}

TEST(Constants, TheHostCanMoveTheResourceFolder) {
    // The process id keeps the folder apart from other test runs.
    const auto dir = std::filesystem::temp_directory_path() / ("wyvo_bundle_test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "icon_user_marker.png") << "x";
    FrameworkBundle::setResourceDirectory(dir.string());
    EXPECT_EQ(FrameworkBundle::pathForImage("icon_user_marker"), (dir / "icon_user_marker.png").string());
    // Once the host sets a folder, lookups use only it, so an icon absent there is not found.
    EXPECT_FALSE(FrameworkBundle::pathForImage("icon_nav_path").has_value());
    // An empty folder restores the default lookup.
    FrameworkBundle::setResourceDirectory("");
    EXPECT_TRUE(FrameworkBundle::pathForImage("icon_nav_path").has_value());
    std::filesystem::remove_all(dir);
}
