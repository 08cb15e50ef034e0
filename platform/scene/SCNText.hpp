#pragma once
// Text as geometry: the string laid out in a font, starting at the origin and growing along +x
// (width) and +y (height), extruded along +z. One unit of the geometry is one point of the font.
#include <memory>
#include <string>

#include "platform/scene/SCNGeometry.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace scn {

class SCNText : public SCNGeometry {
  public:
    // The font a text geometry uses until one is set.
    static constexpr const char* kDefaultFontName = "Helvetica";
    static constexpr double kDefaultFontSize = 36;

    SCNText(std::string string, double extrusionDepth)
        : string(std::move(string)), extrusionDepth(extrusionDepth) {}
    static std::shared_ptr<SCNText> text(std::string string, double extrusionDepth) {
        return std::make_shared<SCNText>(std::move(string), extrusionDepth);
    }

    std::string string;
    double extrusionDepth;
    std::string fontName = kDefaultFontName;
    double fontSize = kDefaultFontSize;
    // Alignment of the lines ("natural", "left", "right", "center", "justified"). A text without a
    // container frame is laid out the same whatever the alignment.
    std::string alignmentMode = "natural";
    // Measures the text; null uses ui::TextMeasurer::defaultMeasurer().
    std::shared_ptr<const ui::TextMeasurer> measurer;

    // (0, 0, 0) to (text width, text height, extrusion depth).
    SCNBoundingBox boundingBox() const override;
};

}  // namespace scn
