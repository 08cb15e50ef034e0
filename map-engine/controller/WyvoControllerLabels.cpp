// The map controller's labels: the venue's map labels per map and type, texts and logos in units, the
// unit look-ups, the unit display mode and the label settings of the canvas and the render kit.
#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoFont.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

namespace {

// These are keys of statesDictionary_: the show flag of each label kind, the options last stored
// for each kind, and a flag set whenever display mode is applied to all units.
constexpr const char* kShowImageMapLabels = "showImageMapLabels";
constexpr const char* kShowTextMapLabels = "showTextMapLabels";
constexpr const char* kImageMapLabelOptions = "imageMapLabelOptions";
constexpr const char* kTextMapLabelOptions = "textMapLabelOptions";
constexpr const char* kApplyDisplayMode = "applyDisplayMode";

// Throughout this file, image true selects the image-label variant and false selects text labels.
const char* optionsKey(bool image) {
    return image ? kImageMapLabelOptions : kTextMapLabelOptions;
}

// This names the render layer of each label kind. applyMapLabelOptions and setMapLabelsShown
// address the layer by this name.
std::string_view layerName(bool image) {
    return image ? kMapImageLabelLayerName : kMapTextLabelLayerName;
}

// The entries of a unit's meta list as integers; none when the key is missing or holds no list.
std::vector<std::int64_t> metaIds(const Shape& shape, std::string_view key) {
    std::vector<std::int64_t> ids;
    const ns::Value* list = shape.meta.find(key);
    if (!list || !list->asArray()) return ids;
    for (const ns::Value& entry : *list->asArray()) ids.push_back(entry.longLongValue());
    return ids;
}

// A unit's label is keyed by the first id in its waypoint-unit list. Later ids play no part in the
// label calls here.
std::optional<std::int64_t> firstWaypointId(const Shape& shape) {
    const auto ids = metaIds(shape, "waypoint-unit");
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

// This is declared ahead because sameDict and sameValue call each other on nested dictionaries and
// arrays.
bool sameValue(const ns::Value& a, const ns::Value& b);

// Equal dictionaries: the same keys with equal values, in any order.
bool sameDict(const ns::Dict& a, const ns::Dict& b) {
    // With unique keys, equal sizes plus every key of a being found in b with an equal value make
    // the two key sets equal.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        const ns::Value* other = b.find(key);
        if (!other || !sameValue(value, *other)) return false;
    }
    return true;
}

bool sameValue(const ns::Value& a, const ns::Value& b) {
    // Dictionaries and arrays compare by content, recursively. Any other pair, including a
    // dictionary against an array, falls to the value's own ==. For example, [1, {a: 2}] equals
    // [1, {a: 2}] even when the inner dictionaries are separate objects.
    if (a.asDict() && b.asDict()) return sameDict(*a.asDict(), *b.asDict());
    if (a.asArray() && b.asArray()) {
        const ns::Array &x = *a.asArray(), &y = *b.asArray();
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameValue(x[i], y[i])) return false;
        return true;
    }
    return a == b;
}

std::shared_ptr<WyvoBaseLayer> parentMapOf(const Shape& unit) {
    // A unit whose layer is gone, or whose layer has no parent map, gives null. placeUnitLabel
    // then places nothing.
    const auto layer = unit.parentLayer.lock();
    return layer ? layer->parentMap() : nullptr;
}

}  // namespace

// Display-mode font ----------------------------------------------------------------------------------------

bool WyvoDisplayModeFont::operator==(const WyvoDisplayModeFont& other) const {
    // Both fonts must be of the same kind. Plain fonts use their own ==, while description fonts
    // compare only family, fill and size.
    if (isWyvoFont() != other.isWyvoFont()) return false;
    if (!isWyvoFont()) return font_ == other.font_;
    const WyvoFont &a = *wyvoFont_, &b = *other.wyvoFont_;
    return a.fontFamily == b.fontFamily && a.fill == b.fill && a.fontSize == b.fontSize;
}

// Map labels ---------------------------------------------------------------------------------------------

WyvoFontRef WyvoController::parseToWyvoFont(const ns::Dict& style) const {
    auto font = std::make_shared<WyvoFont>();
    font->fontFamily = style.getString("fontFamily");
    font->fill = style.getString("fill");
    const ns::Value* size = style.find("fontSize");
    // A missing or null fontSize gives 17.
    font->fontSize = size && !size->isNull() ? size->doubleValue() : 17;
    return font;
}

WyvoFontRef WyvoController::venueLabelStyleFont() const {
    // The result is null when the venue has no template data dictionary or no labelStyle
    // dictionary, and callers then fall back to other fonts.
    if (!activeVenue_ || !activeVenue_->mapTemplateData.asDict()) return nullptr;
    const ns::Value* style = activeVenue_->mapTemplateData.asDict()->find("labelStyle");
    if (!style || !style->asDict()) return nullptr;
    return parseToWyvoFont(*style->asDict());
}

// Makes labels of one kind for the current map only once. Each map id is recorded per kind, so
// repeat calls for the same map and kind return early even when the stored options have changed
// since. The options parameter is not read; options come from statesDictionary_.
void WyvoController::parseAllMapLabelsByType(const std::string& type, const ns::Dict& /*options*/) {
    if (!currentMap_) return;
    if (type != "image" && type != "text") {
        ns::log("Map labels of type \"" + type + "\" are not made: the types are \"image\" and \"text\"");
        return;
    }
    const bool image = type == "image";
    std::vector<std::int64_t>& plotted = image ? imageLabelPlottedMaps_ : textLabelPlottedMaps_;
    const std::int64_t mapId = currentMap_->id;
    if (std::find(plotted.begin(), plotted.end(), mapId) != plotted.end()) return;

    std::vector<WyvoMapLabelPtr> labels;
    if (activeVenue_) {
        std::set<const WyvoMapLabel*> seen;
        for (const auto& label : activeVenue_->mapLabels.getByMap(currentMap_)) {
            // A label listed twice for the map is taken once, judged by pointer identity. Labels
            // with an svg count as image labels and the rest as text labels.
            if (!label || !seen.insert(label.get()).second) continue;
            if (label->svg.has_value() == image) labels.push_back(label);
        }
    }
    // The map is marked before any labels are made, so it counts as plotted even when mapLabels_
    // is null.
    plotted.push_back(mapId);

    ns::Dict options;
    WyvoFontRef textFont;
    // Without stored options for this kind, no font is chosen, not even the venue's label style.
    // The options stay empty and textFont stays null.
    if (const ns::Value* stored = statesDictionary_.find(optionsKey(image)); stored && stored->asDict()) {
        options = *stored->asDict();
        // The venue's label style beats the mapTextLabelFont in the stored options. This applies
        // to image labels as well.
        if (WyvoFontRef style = venueLabelStyleFont()) {
            textFont = std::move(style);
        } else if (const ns::Value* own = options.find("mapTextLabelFont"); own && own->asDict()) {
            textFont = parseToWyvoFont(*own->asDict());
        }
    }
    if (mapLabels_) mapLabels_->createMapLabels(labels, mapId, stage_, textFont, options);
}

void WyvoController::applyMapLabelOptions(bool image, const ns::Dict& options) {
    const ns::Value* stored = statesDictionary_.find(optionsKey(image));
    // Options equal to the stored ones are skipped, so repeating a show with the same options
    // leaves labels untouched. Otherwise every WyvoLabel on this kind's layer of every parsed map
    // takes the new settings.
    if (stored && stored->asDict() && sameDict(*stored->asDict(), options)) return;
    const ns::Value* flip = options.find("flipWithRotation");
    const ns::Value* scale = options.find("scale");
    for (const auto& map : renderer()->getParsedMaps()) {
        const auto layer = map ? map->getLayerWithName(layerName(image)) : nullptr;
        if (!layer) continue;
        for (const auto& view : layer->subviews()) {
            const auto label = std::dynamic_pointer_cast<WyvoLabel>(view);
            if (!label) continue;
            label->scaleWithMap = options.getBool("scaleWithMap");
            label->rotateWithMap = options.getBool("rotateWithMap");
            // When flipWithRotation is unset or null, heads-up defaults to on for text labels and
            // off for image labels.
            label->headsUp = flip && !flip->isNull() ? flip->boolValue() : !image;
            // A missing or non-numeric scale clears any earlier scale to nullopt.
            label->scale =
                scale && scale->isNumber() ? std::optional<float>(scale->floatValue()) : std::nullopt;
        }
    }
}

// On the options path, the options are applied to existing labels before they are stored, so
// applyMapLabelOptions compares against the previous options. Then new labels for the current map
// are made from what is stored. Without options, labels are made from whatever options an earlier
// show stored.
void WyvoController::setMapLabelsShown(bool image, bool shown, const std::optional<ns::Dict>& options) {
    const std::string_view layer = layerName(image);
    const char* showKey = image ? kShowImageMapLabels : kShowTextMapLabels;
    renderer()->setStates(!shown, layer);
    if (!shown) {
        // Hiding only clears the flag. Stored options and plotted maps remain, so a later show
        // does not remake labels for maps already plotted.
        statesDictionary_.set(showKey, false);
    } else if (options) {
        applyMapLabelOptions(image, *options);
        statesDictionary_.set(showKey, true);
        statesDictionary_.set(optionsKey(image), *options);
        parseAllMapLabelsByType(image ? "image" : "text", statesDictionary_);
    } else {
        parseAllMapLabelsByType(image ? "image" : "text", statesDictionary_);
        statesDictionary_.set(showKey, true);
    }
    renderer()->setHidden(!shown, layer);
}

// For these wrappers, the first flag picks image labels and the second shows or hides them.
void WyvoController::showAllImageMapLabels() {
    setMapLabelsShown(true, true, std::nullopt);
}

void WyvoController::showAllImageMapLabelsWithOptions(const ns::Dict& options) {
    setMapLabelsShown(true, true, options);
}

void WyvoController::hideAllImageMapLabels() {
    setMapLabelsShown(true, false, std::nullopt);
}

void WyvoController::showAllTextMapLabels() {
    setMapLabelsShown(false, true, std::nullopt);
}

void WyvoController::showAllTextMapLabelsWithOptions(const ns::Dict& options) {
    setMapLabelsShown(false, true, options);
}

void WyvoController::hideAllTextMapLabels() {
    setMapLabelsShown(false, false, std::nullopt);
}

void WyvoController::setMapLabelFont(const std::shared_ptr<ui::Font>& font) {
    // A null font or a missing label manager does nothing; the same holds for setMapLabelWyvoFont.
    if (font && mapLabels_) mapLabels_->setMapLabelsFont(*font);
}

void WyvoController::setMapLabelWyvoFont(const std::shared_ptr<WyvoFont>& font) {
    if (font && mapLabels_) mapLabels_->setMapLabelsWyvoFont(font);
}

// Unit contents
// ----------------------------------------------------------------------------------------------

WyvoLabelRef WyvoController::replaceUnitLabel(const ShapeRef& unit, std::int64_t& waypointId) {
    // Returns null when the unit has no waypoint-unit id. Otherwise it writes that id to
    // waypointId and removes the label already on that unit before returning.
    if (!unit || !mapLabels_) return nullptr;
    const auto first = firstWaypointId(*unit);
    if (!first) return nullptr;
    waypointId = *first;
    // Removing the old label first keeps one label per unit id, so a later addText or addImage
    // replaces an earlier text or logo.
    if (const auto old = mapLabels_->getLabelByUnitId(waypointId)) old->remove();
    // A non-null placeholder: the caller makes the label.
    return std::make_shared<WyvoLabel>();
}

WyvoWaypointPtr WyvoController::waypointForUnitLabel(std::int64_t waypointId,
                                                     const WyvoBaseLayerRef& map) const {
    // Searches the unit's own map first, then every venue map in order. With no match, or no
    // venue, a new default waypoint is returned instead of null.
    if (activeVenue_) {
        if (map)
            if (const auto own = activeVenue_->maps.getById(map->mapId()))
                if (auto waypoint = own->waypoints.getById(waypointId)) return waypoint;
        for (const auto& venueMap : activeVenue_->maps.getAll())
            if (venueMap)
                if (auto waypoint = venueMap->waypoints.getById(waypointId)) return waypoint;
    }
    return std::make_shared<WyvoWaypoint>();
}

void WyvoController::placeUnitLabel(const ShapeRef& unit, std::int64_t waypointId, const WyvoLabelRef& label,
                                    const std::shared_ptr<ui::Font>& font, const WyvoFontRef& wyvoFont,
                                    bool inBox) {
    const auto map = parentMapOf(*unit);
    if (!map) return;
    // labelType is 0 when unset or when there is no venue. Text labels go to the box for type 0
    // and to a point label for type 1. Any other type, for example 2, makes the label but places
    // nothing. Image labels (inBox true) always go to the box.
    const int labelType = activeVenue_ ? activeVenue_->labelType.value_or(0) : 0;
    if (!inBox && labelType != 0 && labelType != 1) return;  // made, not placed
    WyvoRendering::UnitLabelPlacement placement{
        map, std::to_string(waypointId), label, std::nullopt, nullptr, nullptr};
    // Text placements carry the fonts and the waypoint even when they go to the box, while image
    // placements leave these unset.
    if (!inBox) {
        if (font) placement.font = *font;
        placement.wyvoFont = wyvoFont;
        placement.waypoint = waypointForUnitLabel(waypointId, map);
    }
    const bool boxed = inBox || labelType == 0;
    const std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    // Placement runs one main-queue turn later and is dropped if the controller is gone by then.
    ns::MainQueue::async([weakSelf, placement = std::move(placement), boxed] {
        const auto self = weakSelf.lock();
        if (!self) return;
        if (boxed)
            self->renderer()->addLabelToLBoxWithLabelDict(placement);
        else
            self->renderer()->addPointLabelWithLabelDict(placement);
    });
}

void WyvoController::addText(const std::string& text, const ShapeRef& unit,
                             const std::shared_ptr<ui::Font>& font, const WyvoFontRef& wyvoFont) {
    std::int64_t waypointId = 0;
    if (!replaceUnitLabel(unit, waypointId)) return;
    const auto map = parentMapOf(*unit);
    std::vector<std::int64_t> mapIds;
    if (map) mapIds.push_back(map->mapId());
    WyvoLabelRef label;
    WyvoFontRef description;
    // A plain font selects the plain-font label. Otherwise the description font falls back first
    // to the venue label style and then to a default WyvoFont, so the label always has a font.
    if (font) {
        // The unit's pathFrame gives the label its frame. Only the unit's own map id is listed,
        // and none when the unit has no parent map.
        label = mapLabels_->createLabelForUnitId(waypointId, text, unit->pathFrame, mapIds, nullptr,
                                                 std::nullopt, std::optional<ui::Font>(*font), true);
    } else {
        description = wyvoFont;
        if (!description) description = venueLabelStyleFont();
        if (!description) description = std::make_shared<WyvoFont>();
        label = mapLabels_->createLabelForUnitId(waypointId, text, unit->pathFrame, mapIds, nullptr,
                                                 std::nullopt, description, true);
    }
    label->loadTextLabel();
    // On the plain-font path description stays null, so the placement carries only the plain font.
    placeUnitLabel(unit, waypointId, label, font, description, false);
}

void WyvoController::addText(const std::string& text, const ShapeRef& unit,
                             const std::shared_ptr<ui::Font>& font) {
    addText(text, unit, font, nullptr);
}

void WyvoController::addText(const std::string& text, const ShapeRef& unit, const WyvoFontRef& wyvoFont) {
    addText(text, unit, nullptr, wyvoFont);
}

void WyvoController::addImage(const std::string& location, const ShapeRef& unit) {
    std::int64_t waypointId = 0;
    if (!replaceUnitLabel(unit, waypointId)) return;
    const auto map = parentMapOf(*unit);
    std::vector<std::int64_t> mapIds;
    if (map) mapIds.push_back(map->mapId());
    const auto label = mapLabels_->createLabelForUnitId(waypointId, std::nullopt, unit->pathFrame, mapIds,
                                                        nullptr, location, std::optional<ui::Font>(), true);
    // Image labels always take the box path, whatever the venue's labelType.
    placeUnitLabel(unit, waypointId, label, nullptr, nullptr, true);
}

void WyvoController::hideUnitContents(const ShapeRef& unit) {
    if (!unit || !mapLabels_) return;
    // Only the label of the unit's first waypoint-unit id is toggled. A unit with no such id, or
    // whose label is not found, is left alone.
    if (const auto id = firstWaypointId(*unit))
        if (const auto label = mapLabels_->getLabelByUnitId(*id)) label->setHidden(true);
}

void WyvoController::showUnitContents(const ShapeRef& unit) {
    if (!unit || !mapLabels_) return;
    if (const auto id = firstWaypointId(*unit))
        if (const auto label = mapLabels_->getLabelByUnitId(*id)) label->setHidden(false);
}

// Unit look-ups
// ----------------------------------------------------------------------------------------------

void WyvoController::getUnitFromWaypoint(const WyvoWaypointPtr& waypoint,
                                         const ShapeHandler& completionHandler) {
    if (!completionHandler) return;
    if (!waypoint) {
        completionHandler(nullptr, WyvoError::initWithErrorType(
                                       5, "Method must take WyvoWaypoint object input.", std::nullopt));
        return;
    }
    WyvoBaseLayerRef base;
    WyvoErrorPtr failure;
    // The handler captures by reference, so this relies on checkParseMapWithId calling it before
    // returning. A missing mapId is passed as 0.
    checkParseMapWithId(waypoint->mapId.value_or(0), [&](WyvoBaseLayerRef map, WyvoErrorPtr error) {
        base = std::move(map);
        failure = std::move(error);
    });
    if (failure) {
        completionHandler(nullptr, failure);
        return;
    }
    bool found = false;
    // With no unit list, or a waypoint with no id, found stays false.
    if (const auto units = getUnitShapesFromBaseLayer(base); units && waypoint->id) {
        for (const auto& unit : *units)
            for (const std::int64_t id : metaIds(*unit, "waypoint-unit"))
                if (id == *waypoint->id) {
                    found = true;
                    completionHandler(unit, nullptr);
                }
    }
    // No unit lists the waypoint: the caller still hears once.
    if (!found) completionHandler(nullptr, nullptr);
}

void WyvoController::getUnitsFromDestination(const WyvoDestinationPtr& destination,
                                             const UnitsListHandler& completionHandler) {
    if (!completionHandler) return;
    if (!destination) {
        completionHandler({}, WyvoError::initWithErrorType(
                                  5, "Method msut take WyvoDestination object input.", std::nullopt));
        return;
    }
    std::vector<ShapeRef> found;
    for (const WyvoLocation& location : destination->locations) {
        WyvoBaseLayerRef base;
        // On a parse error base stays null, and the location is skipped when no unit list comes
        // back for it.
        checkParseMapWithId(location.mapId, [&](WyvoBaseLayerRef map, WyvoErrorPtr error) {
            if (!error) base = std::move(map);
        });
        const auto units = getUnitShapesFromBaseLayer(base);
        if (!units) continue;
        for (const auto& unit : *units)
            for (const std::int64_t id : metaIds(*unit, "data-unit"))
                if (id == destination->id) found.push_back(unit);
    }
    // An empty result is reported with error type 6, whereas getUnitFromWaypoint reports a missing
    // unit with no error.
    if (found.empty()) {
        completionHandler(
            {}, WyvoError::initWithErrorType(6, "Units with given destination not found.", std::nullopt));
        return;
    }
    completionHandler(std::move(found), nullptr);
}

// Display mode ---------------------------------------------------------------------------------------------

void WyvoController::applyDisplayModeToUnits(const std::vector<ShapeRef>& units,
                                             const std::shared_ptr<ui::Font>& font,
                                             const WyvoFontRef& wyvoFont, bool loadImage) {
    // For each unit, the destination with the highest displayMode among its data-unit ids decides;
    // on a tie the first found wins. Mode 1 shows the name. Mode 2 shows the first svg-logo, or
    // the name when there is no logo path. Any other mode adds nothing. For example, ids whose
    // destinations have modes 1 and 2 pick the mode-2 one.
    for (const auto& unit : units) {
        if (!unit || !activeVenue_) continue;
        WyvoDestinationPtr shown;
        for (const std::int64_t id : metaIds(*unit, "data-unit")) {
            const auto destination = activeVenue_->destinations.getById(id);
            if (destination && (!shown || destination->displayMode > shown->displayMode)) shown = destination;
        }
        if (!shown) continue;
        auto showName = [&] {
            if (!shown->name) return;
            // A plain font wins over a description font. With neither, addText falls back to the
            // venue style or a default font.
            if (font)
                addText(*shown->name, unit, font);
            else
                addText(*shown->name, unit, wyvoFont);
        };
        if (shown->displayMode == 1) {
            showName();
        } else if (shown->displayMode == 2 && loadImage) {
            const auto logos = shown->uris.getByResourceType("svg-logo");
            if (!logos.empty() && logos.front() && !logos.front()->path.empty())
                addImage(logos.front()->path, unit);
            else
                showName();
        }
    }
    // With clustering on, clustering is enabled and refreshed after kClusteringDelay, once per
    // call, even when no unit got a label.
    if (activeVenue_ && activeVenue_->clustering.value_or(false)) {
        const std::weak_ptr<WyvoController> weakSelf = weak_from_this();
        ns::MainQueue::after(kClusteringDelay, [weakSelf] {
            const auto self = weakSelf.lock();
            if (!self) return;
            self->renderer()->enableLabelsClustering();
            self->renderer()->updateClusterWithAnimation(true);
        });
    }
}

void WyvoController::applyDisplayModeToUnits(const std::vector<ShapeRef>& units) {
    applyDisplayModeToUnits(units, nullptr, nullptr, true);
}

void WyvoController::applyDisplayModeToUnits(const std::vector<ShapeRef>& units,
                                             const std::shared_ptr<ui::Font>& font) {
    applyDisplayModeToUnits(units, font, nullptr, true);
}

void WyvoController::applyDisplayModeToUnits(const std::vector<ShapeRef>& units,
                                             const WyvoFontRef& wyvoFont) {
    applyDisplayModeToUnits(units, nullptr, wyvoFont, true);
}

void WyvoController::applyDisplayModeToAllUnitsWithFont(const std::shared_ptr<ui::Font>& font) {
    // The flag is set before the map check, so it stays set even when there is no current map.
    statesDictionary_.set(kApplyDisplayMode, true);
    const auto chosen = font ? font : std::make_shared<ui::Font>(ui::Font::systemFontOfSize(17));
    displayModeFont_ = WyvoDisplayModeFont(*chosen);
    if (!currentMap_) return;
    const WyvoMapPtr map = currentMap_;
    // Recording the font for this map lets applyDisplayModeToShownMap skip a redraw when the same
    // font is still current.
    mapFontDictionary_.insert_or_assign(std::to_string(map->id), *displayModeFont_);
    getUnitsFromMap(map, [&](std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr) {
        applyDisplayModeToUnits(units.value_or(std::vector<ShapeRef>{}), chosen);
    });
}

void WyvoController::applyDisplayModeToAllUnitsWithWyvoFont(const std::shared_ptr<WyvoFont>& font) {
    statesDictionary_.set(kApplyDisplayMode, true);
    // The fallbacks run from the given font to the venue label style and then to a default
    // WyvoFont.
    WyvoFontRef chosen = font ? font : venueLabelStyleFont();
    if (!chosen) chosen = std::make_shared<WyvoFont>();
    displayModeFont_ = WyvoDisplayModeFont(chosen);
    if (!currentMap_) return;
    const WyvoMapPtr map = currentMap_;
    mapFontDictionary_.insert_or_assign(std::to_string(map->id), *displayModeFont_);
    getUnitsFromMap(map, [&](std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr) {
        applyDisplayModeToUnits(units.value_or(std::vector<ShapeRef>{}), chosen);
    });
}

void WyvoController::applyDisplayModeToAllUnits() {
    // A venue label style sends this down the description-font path; otherwise the system font of
    // size 17 is used.
    if (venueLabelStyleFont())
        applyDisplayModeToAllUnitsWithWyvoFont(nullptr);
    else
        applyDisplayModeToAllUnitsWithFont(nullptr);
}

// A map parsed just now gets the full pass, logos included. Otherwise a pass runs only when the
// display-mode font differs from the one recorded for this map, and that pass skips logos.
void WyvoController::applyDisplayModeToShownMap(const WyvoMapPtr& map, bool parsedNow) {
    if (!map) return;
    const std::string key = std::to_string(map->id);
    // With no display-mode font both fonts are null, and addText then falls back to the venue
    // style or a default font.
    const std::shared_ptr<ui::Font> font = displayModeFont_ ? displayModeFont_->font() : nullptr;
    const WyvoFontRef wyvoFont = displayModeFont_ ? displayModeFont_->wyvoFont() : nullptr;
    if (parsedNow) {
        getUnitsFromMap(map, [&](std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr) {
            const auto list = units.value_or(std::vector<ShapeRef>{});
            if (wyvoFont)
                applyDisplayModeToUnits(list, wyvoFont);
            else
                applyDisplayModeToUnits(list, font);
        });
    } else {
        const auto last = mapFontDictionary_.find(key);
        // No recorded font, or no current display-mode font, counts as different, so a pass runs.
        const bool same =
            last != mapFontDictionary_.end() && displayModeFont_ && last->second == *displayModeFont_;
        if (same) return;
        // Names are redrawn in the new font; logos already shown stay.
        getUnitsFromMap(map, [&](std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr) {
            applyDisplayModeToUnits(units.value_or(std::vector<ShapeRef>{}), font, wyvoFont, false);
        });
    }
    // Without a display-mode font the record is erased, so the next visit runs a pass again.
    if (displayModeFont_)
        mapFontDictionary_.insert_or_assign(key, *displayModeFont_);
    else
        mapFontDictionary_.erase(key);
}

// Label settings
// ---------------------------------------------------------------------------------------------

void WyvoController::setVisiblePointLabelLimit(const ns::Value& limit) {
    // Non-numeric limits, or a missing stage, are ignored.
    if (limit.isNumber() && stage_) stage_->setVisibleLimit(limit.intValue());
}

void WyvoController::setZoomScaleForLabelClustering(const ns::Value& zoomScale) {
    // Non-numeric zoom scales are ignored.
    if (zoomScale.isNumber()) renderer()->setLabelClusteringZoomScale(zoomScale.doubleValue());
}

}  // namespace wyvo
