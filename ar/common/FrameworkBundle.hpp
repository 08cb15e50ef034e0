#pragma once
// The framework's own resources: the images and interface names it loads by name, and the folder
// they are found in. The host application's resources are never searched.
//
// The folder is the framework's resources folder of the source tree unless the environment variable
// WYVO_RESOURCES_DIR names another one, or the host sets one with setResourceDirectory().
#include <optional>
#include <string>
#include <string_view>

namespace wyvo {

// Names of the framework's resources.
struct Resources {
    static inline const std::string iconDestinationNode = "icon_destination_node";
    static inline const std::string iconLocationArrow = "icon_location_arrow";
    static inline const std::string iconNavPath = "icon_nav_path";
    static inline const std::string iconUserMarker = "icon_user_marker";
    static inline const std::string arLocalizationViewControllerNib = "ARLocalizationViewController";
    static inline const std::string destinationListViewControllerNib = "DestinationListViewController";
};

class FrameworkBundle {
  public:
    static std::string resourceDirectory();
    // An empty path restores the default.
    static void setResourceDirectory(std::string path);

    // The path of "<name>.<type>" (or of "<name>" when the type is empty) in the resource folder, when
    // such a regular file exists. Names that would leave the folder ("..", "/") find nothing.
    static std::optional<std::string> pathForResource(std::string_view name, std::string_view type);
    // The path of the PNG image with this name.
    static std::optional<std::string> pathForImage(std::string_view name) {
        return pathForResource(name, "png");
    }
};

// A typed handle on one of the framework's images.
struct ImageResource {
    std::string name;

    std::optional<std::string> path() const { return FrameworkBundle::pathForImage(name); }

    static const ImageResource iconDestinationNode;
    static const ImageResource iconLocationArrow;
    static const ImageResource iconNavPath;
    static const ImageResource iconUserMarker;
};

}  // namespace wyvo
