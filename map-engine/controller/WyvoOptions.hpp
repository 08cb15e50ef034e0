#pragma once
// What a host gives the engine at start-up: credentials, venue, the canvas to draw in, what to show
// first, zoom limits, label and icon switches, styles and gestures. Fields hold the values below until
// the host changes them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoMap.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"

namespace ui {
class Font;
}

namespace wyvo {

class WyvoFont;

// An initial user position.
struct WyvoUserLocationOptions {
    cg::Point point;                         // map pixels
    WyvoMapPtr floor;                        // the map of the position
    std::optional<double> orientation;       // degrees
    std::optional<double> confidenceRadius;
};

class WyvoOptions {
  public:
    std::string clientId;
    std::string clientSecret;
    std::string host;
    std::int32_t customerId = -1;  // -1: not set
    WyvoCanvasRef stage;
    std::int32_t venueId = -1;     // -1: not set
    std::int32_t buildingId = -1;  // -1: the venue's default building
    std::string locale = "en-US";  // empty: "en-US"
    bool showDefaultMap = true;    // the default map, when showMapWithId is -1
    std::int32_t showMapWithId = -1;
    std::optional<ns::Dict> mapOptions;  // for showing the first map ("backgroundImage")
    float minScale = 0.3f;
    float maxScale = 20;
    std::vector<std::string> hiddenLayers;
    bool showAllAmenities = false;
    bool showAllPathTypes = false;
    bool showAllImageMapLabels = false;
    ns::Dict amenityOptions;
    ns::Dict pathTypeOptions;
    ns::Dict imageMapLabelOptions;
    ns::Dict textMapLabelOptions;
    bool showAllTextMapLabels = false;
    bool applyDisplayMode = false;
    std::optional<std::string> jsonStyle;
    std::shared_ptr<ui::Font> displayModeFont;
    std::shared_ptr<ui::Font> mapLabelFont;
    std::shared_ptr<WyvoFont> displayModeWyvoFont;
    std::shared_ptr<WyvoFont> mapLabelWyvoFont;
    bool panGesture = true;
    bool scaleGesture = true;
    bool rotationGesture = true;
    std::optional<WyvoUserLocationOptions> userLocationOptions;
    bool parseAllMaps = false;           // read every map of the venue before showing the first
    std::optional<bool> autoReloadCache;  // none becomes true at start-up
    bool clearCacheData = false;         // drop the data service's cache before loading
};

using WyvoOptionsRef = std::shared_ptr<WyvoOptions>;

}  // namespace wyvo
