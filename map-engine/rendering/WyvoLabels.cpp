/*
 * Builds labels and keeps them in two string-keyed maps: unit labels from the caller's frame and
 * content, and map labels from each map label's placements on one map, sized from their text or
 * SVG view box, centred on the placement, hidden by the global flags and handed to the canvas.
 * Lookups turn an int64 id into its decimal text before searching, so they find only what was
 * stored under that same number. The font setters reach each held label's text view and, for map
 * labels, measure the text again.
 */
#include "map-engine/rendering/WyvoLabels.hpp"

#include <utility>

#include "map-engine/rendering/WyvoRenderingKitGlobalStates.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace wyvo {

// Both overloads build a label with no SVG and no rotation and differ only in the font passed on;
// nothing is added to a canvas.
WyvoLabelRef WyvoLabels::createLabelForUnitId(std::int64_t unitId, std::optional<std::string> content,
                                              const cg::Rect& frame, std::vector<std::int64_t> mapIds,
                                              std::shared_ptr<const cg::Image> image, std::optional<std::string> uri,
                                              std::optional<ui::Font> font, bool isUnitLabel) {
    auto label = WyvoLabel::initWithFrame(frame, unitId, std::move(mapIds), std::move(content), std::move(image),
                                          std::move(uri), std::nullopt, std::move(font), std::nullopt, isUnitLabel);
    // Keyed by the decimal text of the id, e.g. unit 42 under "42"; a second label for the same
    // unit overwrites the entry.
    unitLabels[std::to_string(unitId)] = label;
    return label;
}

WyvoLabelRef WyvoLabels::createLabelForUnitId(std::int64_t unitId, std::optional<std::string> content,
                                              const cg::Rect& frame, std::vector<std::int64_t> mapIds,
                                              std::shared_ptr<const cg::Image> image, std::optional<std::string> uri,
                                              WyvoFontRef wyvoFont, bool isUnitLabel) {
    auto label = WyvoLabel::initWithFrame(frame, unitId, std::move(mapIds), std::move(content), std::move(image),
                                          std::move(uri), std::nullopt, std::move(wyvoFont), std::nullopt,
                                          isUnitLabel);
    unitLabels[std::to_string(unitId)] = label;
    return label;
}

void WyvoLabels::createMapLabels(const std::vector<WyvoMapLabelPtr>& labels, std::int64_t mapId,
                                 const WyvoCanvasRef& canvas, const WyvoFontRef& textLabelFont,
                                 const ns::Dict& options) {
    const auto& states = WyvoRenderingKitGlobalStates::sharedInstance();
    for (const auto& d : labels) {
        if (!d) continue;
        // Only the placements belonging to mapId; one map label can yield several labels, one per
        // placement.
        for (const auto& instance : d->mapLabelInstances.getByMapId(mapId)) {
            if (!instance) continue;
            // A position needs an x and a y; entries past the second are ignored.
            if (instance->position.size() < 2) {
                ns::log("WyvoLabels: placement " + std::to_string(instance->id) + " of map label " +
                        std::to_string(d->id) + " has no position; skipped");
                continue;
            }
            // Measured in the font it will be drawn with, so that it stays centred once drawn.
            const ui::Font drawing = textLabelFont ? textLabelFont->fontOrSystemFont() : mapfont;
            cg::Size size = ui::sizeOfText(d->name, drawing);
            std::optional<std::string> uri;
            // The first resource of type "svg-image" gives the uri; later ones are ignored, and
            // with none the uri stays empty.
            for (const auto& resource : d->uris.getAll())
                if (resource && resource->resourceType == "svg-image") {
                    uri = resource->path;
                    break;
                }
            // An SVG view box, when it can be read, replaces the measured text size; otherwise the
            // text size stays.
            if (d->svg)
                if (auto box = WyvoLabel::viewBoxSize(*d->svg, false)) size = *box;

            const cg::Rect frame = cg::Rect::make(0, 0, size.width, size.height);
            const std::vector<std::int64_t> mapIds{instance->mapId};
            // The two calls differ only in the font argument: the given font reference, or the
            // registry's mapfont when none is given.
            WyvoLabelRef label =
                textLabelFont ? WyvoLabel::initWithFrame(frame, d->id, mapIds, d->name, nullptr, uri, d->svg,
                                                         textLabelFont, instance->rotation, false)
                              : WyvoLabel::initWithFrame(frame, d->id, mapIds, d->name, nullptr, uri, d->svg, mapfont,
                                                         instance->rotation, false);
            label->setCenter({static_cast<float>(instance->position[0]), static_cast<float>(instance->position[1])});

            const bool isSVG = d->svg.has_value();
            label->scaleWithMap = options.getBool("scaleWithMap");
            // Absent keys fall back to on for text labels and off for SVG labels; a present key
            // wins either way.
            label->rotateWithMap = options.contains("rotateWithMap") ? options.getBool("rotateWithMap") : !isSVG;
            label->headsUp = options.contains("flipWithRotation") ? options.getBool("flipWithRotation") : !isSVG;
            if (options.contains("scale")) label->scale = options.getFloat("scale");

            // Stored under the placement id, so getMapLabelById and removeMapLabelWithId take a
            // placement id, not the map label's id.
            mapLabels[std::to_string(instance->id)] = label;
            // SVG labels follow the image flag; a label with no uris follows the text flag; a
            // non-SVG label with uris follows the image flag as well.
            label->setHidden(isSVG                      ? states.hideMapImageLabels()
                             : d->uris.getCount() < 1 ? states.hideMapTextLabels()
                                                      : states.hideMapImageLabels());
            // With a null canvas the label is still registered but not shown.
            if (canvas) canvas->addMapLabel(label);
        }
    }
}

WyvoLabelRef WyvoLabels::getLabelByUnitId(std::int64_t unitId) const {
    const auto it = unitLabels.find(std::to_string(unitId));
    return it == unitLabels.end() ? nullptr : it->second;
}

WyvoLabelRef WyvoLabels::getMapLabelById(std::int64_t id) const {
    const auto it = mapLabels.find(std::to_string(id));
    return it == mapLabels.end() ? nullptr : it->second;
}

std::vector<WyvoLabelRef> WyvoLabels::labelsForMap(const Labels& labels, const WyvoMapPtr& map) {
    std::vector<WyvoLabelRef> found;
    if (!map) return found;
    // Walks the map in key order, which is string order, so label "10" comes before "9"; a label
    // listing the map id twice is returned twice.
    for (const auto& [key, label] : labels) {
        if (!label) continue;
        for (const std::int64_t id : label->mapIds)
            if (id == map->id) found.push_back(label);
    }
    return found;
}

std::vector<WyvoLabelRef> WyvoLabels::getAllUnitLabelsForMap(const WyvoMapPtr& map) const {
    return labelsForMap(unitLabels, map);
}

std::vector<WyvoLabelRef> WyvoLabels::getAllMapLabelsForMap(const WyvoMapPtr& map) const {
    return labelsForMap(mapLabels, map);
}

// Fonts ---------------------------------------------------------------------------------------------------

void WyvoLabels::refitMapLabels(const ui::Font& font, const std::optional<ui::Color>& colour) {
    for (const auto& [key, label] : mapLabels) {
        if (!label || !label->textLabel) continue;
        const ui::LabelRef text = label->textLabel;
        text->setTextAlignment(ui::TextAlignment::left);
        text->setLineBreakMode(ui::LineBreakMode::clip);
        const cg::Size size = ui::sizeOfText(text->text(), font);
        const std::weak_ptr<ui::Label> weakText = text;
        // The new frame is set later on the main queue, and the weak reference lets a text view
        // released meanwhile be skipped; font and colour below are set at once.
        ns::MainQueue::async([weakText, size] {
            if (auto t = weakText.lock()) t->setFrame(cg::Rect::make(0, 0, size.width, size.height));
        });
        text->setFont(font);
        if (colour) text->setTextColor(*colour);
    }
}

void WyvoLabels::setMapLabelsFont(const ui::Font& font) {
    // Stored so that later createMapLabels calls without a text font measure and draw in it.
    mapfont = font;
    refitMapLabels(font, std::nullopt);
}

void WyvoLabels::setMapLabelsWyvoFont(const WyvoFontRef& font) {
    // Stored even when null; a null font leaves the views as they are.
    mapWyvoFont = font;
    if (!font) return;
    refitMapLabels(font->fontOrSystemFontOfSize(), font->fillColor());
}

void WyvoLabels::setUnitLabelsFont(const ui::Font& font) {
    unitfont = font;
    for (const auto& [key, label] : unitLabels)
        if (label && label->textLabel) label->textLabel->setFont(font);
}

void WyvoLabels::setUnitLabelsWyvoFont(const WyvoFontRef& font) {
    unitWyvoFont = font;
    if (!font) return;
    const ui::Font f = font->fontOrSystemFontOfSize();
    // The colour is optional; without one the views keep their text colour.
    const auto colour = font->fillColor();
    for (const auto& [key, label] : unitLabels) {
        if (!label || !label->textLabel) continue;
        label->textLabel->setFont(f);
        if (colour) label->textLabel->setTextColor(*colour);
    }
}

void WyvoLabels::setAllLabelsFont(const ui::Font& font) {
    // Unit labels first, then map labels, each through its own setter so both stored fonts change.
    setUnitLabelsFont(font);
    setMapLabelsFont(font);
}

void WyvoLabels::setAllLabelsWyvoFont(const WyvoFontRef& font) {
    unitWyvoFont = font;
    mapWyvoFont = font;
}

}  // namespace wyvo
