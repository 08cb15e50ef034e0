#pragma once
// The label registry: makes the unit labels the controller asks for and the venue's map labels of a
// map (handing those to the canvas), finds them again by id or by map, and changes the fonts of the
// labels it holds. Unit labels are kept by their waypoint id, map labels by their placement (instance)
// id, both as decimal text; a new label under a key replaces the entry (the old view stays in its
// layer). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoMap.hpp"
#include "corekit/WyvoMapLabel.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoFont.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/ui/Font.hpp"

namespace wyvo {

class WyvoLabels {
  public:
    using Labels = std::map<std::string, WyvoLabelRef>;

    // The label of a unit, kept under its id; nothing is drawn or placed.
    WyvoLabelRef createLabelForUnitId(std::int64_t unitId, std::optional<std::string> content, const cg::Rect& frame,
                                      std::vector<std::int64_t> mapIds, std::shared_ptr<const cg::Image> image,
                                      std::optional<std::string> uri, std::optional<ui::Font> font,
                                      bool isUnitLabel);
    WyvoLabelRef createLabelForUnitId(std::int64_t unitId, std::optional<std::string> content, const cg::Rect& frame,
                                      std::vector<std::int64_t> mapIds, std::shared_ptr<const cg::Image> image,
                                      std::optional<std::string> uri, WyvoFontRef wyvoFont, bool isUnitLabel);

    // One label per placement of each map label on the map, centred on the placement and handed to the
    // canvas (which may be null). Text labels are drawn in `textLabelFont` when given, else in mapfont.
    // Options: "scaleWithMap" (off), "rotateWithMap" and "flipWithRotation" (on for text labels, off
    // for SVG labels), "scale" (none). A placement without two position numbers is skipped (logged).
    void createMapLabels(const std::vector<WyvoMapLabelPtr>& labels, std::int64_t mapId, const WyvoCanvasRef& canvas,
                         const WyvoFontRef& textLabelFont = nullptr, const ns::Dict& options = {});

    WyvoLabelRef getLabelByUnitId(std::int64_t unitId) const;
    WyvoLabelRef getMapLabelById(std::int64_t id) const;
    // Drop the entry; the view stays where it is.
    void removeLabelWithUnitId(std::int64_t unitId) { unitLabels.erase(std::to_string(unitId)); }
    void removeMapLabelWithId(std::int64_t id) { mapLabels.erase(std::to_string(id)); }
    Labels getAllUnitLabels() const { return unitLabels; }
    Labels getAllMapLabels() const { return mapLabels; }
    // The labels listing the map among their mapIds, once per listing; none for a null map.
    std::vector<WyvoLabelRef> getAllUnitLabelsForMap(const WyvoMapPtr& map) const;
    std::vector<WyvoLabelRef> getAllMapLabelsForMap(const WyvoMapPtr& map) const;

    // Font changes of the text views of the labels held (the labels' own font fields stay). A
    // description whose family is not installed gives the system font at its size. Map labels are
    // measured again (left-aligned, clipped), their frames set on the main queue.
    void setUnitLabelsFont(const ui::Font& font);
    void setUnitLabelsWyvoFont(const WyvoFontRef& font);
    void setMapLabelsFont(const ui::Font& font);
    void setMapLabelsWyvoFont(const WyvoFontRef& font);
    void setAllLabelsFont(const ui::Font& font);
    // Only remembered: no label changes.
    void setAllLabelsWyvoFont(const WyvoFontRef& font);

    Labels unitLabels;
    Labels mapLabels;
    ui::Font mapfont = ui::Font::systemFontOfSize(17);
    ui::Font unitfont = ui::Font::systemFontOfSize(17);
    WyvoFontRef mapWyvoFont;
    WyvoFontRef unitWyvoFont;
    std::optional<double> lastRotateDate;  // kept for callers; the engine does not use it

  private:
    static std::vector<WyvoLabelRef> labelsForMap(const Labels& labels, const WyvoMapPtr& map);
    void refitMapLabels(const ui::Font& font, const std::optional<ui::Color>& colour);
};

}  // namespace wyvo
