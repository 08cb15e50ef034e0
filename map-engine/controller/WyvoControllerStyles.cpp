// The map controller: style sheets, style configurations, shape styling and the unit-style rules.
#include <utility>

#include "corekit/WyvoCoreUtils.hpp"
#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

// These names key unitStyleRules_ and choose the dictionary that marks the maps a rule has styled.
constexpr const char* kEmptyUnitStyle = "EmptyUnitStyle";
constexpr const char* kDestinationUnitStyle = "DestinationUnitStyle";

// A colour entry of a configuration: absent when missing; text that is no colour is logged and
// counts as absent.
std::optional<ui::Color> configurationColor(const ns::Dict& entry, const char* key, const std::string& layerName) {
    // A missing key gives nothing, silently. A value that isn't text, or text colorWithHexString
    // can't read, is logged and also gives nothing.
    const ns::Value* value = entry.find(key);
    if (!value) return std::nullopt;
    std::optional<ui::Color> color;
    if (const std::string* text = value->asString()) color = WyvoRenderingKitUtils::colorWithHexString(*text);
    if (!color)
        ns::log("Style configuration: \"" + std::string(key) + "\" of layer " + layerName +
                " is not a colour; ignored.");
    return color;
}

}  // namespace

// Sheets ----------------------------------------------------------------------------------------------------

void WyvoController::useCustomStyleSheet(const std::string& jsonStyle) {
    // A parse error leaves the current sheets unchanged and logs nothing, unlike
    // loadJsonStyleConfiguration.
    WyvoCoreUtils::parseJSONWithData(jsonStyle, [this](const std::string& error, const ns::Dict& dictionary) {
        if (error.empty()) useCustomStyleSheetDictionary(dictionary);
    });
}

void WyvoController::useCustomStyleSheetDictionary(const ns::Dict& styles) {
    // The host sheet is kept apart from customStyles_ so each template merge starts from it and
    // not from an earlier merge.
    hostStyles_ = styles;
    customStyles_ = styles;
    renderer()->setMapStyles(customStyles_);
}

void WyvoController::applyTemplateStyleSheet(const ns::Dict& templateStyle) {
    // For each of the three lists, the template's entries come first and the host's are appended:
    // template mapStyle [a,b] with host [c] gives [a,b,c]. When the template lacks a key or holds
    // no list there, the host's list for it is not added; all other keys come from the template
    // only.
    ns::Dict merged = templateStyle;
    for (const char* key : {"mapStyle", "pathTypeStyle", "amenityStyle"}) {
        const ns::Value* own = templateStyle.find(key);
        if (!own || !own->asArray()) continue;
        ns::Array entries = *own->asArray();
        if (hostStyles_) {
            const ns::Value* host = hostStyles_->find(key);
            if (host && host->asArray()) entries.insert(entries.end(), host->asArray()->begin(), host->asArray()->end());
        }
        merged.set(key, ns::Value(std::move(entries)));
    }
    customStyles_ = merged;
    renderer()->setMapStyles(std::move(merged));
}

// Configurations --------------------------------------------------------------------------------------------

void WyvoController::loadJsonStyleConfiguration(const std::string& jsonStyle) {
    // A parse error is logged and leaves the configuration untouched.
    WyvoCoreUtils::parseJSONWithData(jsonStyle, [this](const std::string& error, const ns::Dict& dictionary) {
        if (!error.empty()) {
            ns::log("Error loading style configuration.");
            return;
        }
        loadJsonStyleConfigurationDictionary(dictionary);
    });
}

void WyvoController::loadJsonStyleConfigurationDictionary(const ns::Dict& configuration) {
    // styles_ takes the whole configuration first. Shape and icon defaults are set next, and the
    // three resets run last, after those defaults exist.
    styles_ = configuration;
    setDefaultShapeStyles(configuration);
    setDefaultIconStyles(configuration, "amenityStyle");
    setDefaultIconStyles(configuration, "pathTypeStyle");
    resetMapStyle();
    resetAmenityStyle();
    resetPathTypeStyle();
}

void WyvoController::setDefaultShapeStyles(const ns::Dict& configuration) {
    // Without a venue, shape defaults are skipped, though styles_ has already been replaced.
    if (!activeVenue_) return;
    for (const ns::Value& item : configuration.getArray("mapStyle")) {
        const ns::Dict* entry = item.asDict();
        if (!entry) continue;
        const ns::Value* nameValue = entry->find("layerName");
        // Entries without a non-empty text layerName are skipped.
        if (!nameValue || !nameValue->asString() || nameValue->asString()->empty()) continue;
        const std::string layerName = *nameValue->asString();
        const std::optional<ui::Color> fill = configurationColor(*entry, "fill", layerName);
        const std::optional<ui::Color> stroke = configurationColor(*entry, "stroke", layerName);
        // A strokeWidth of 0 is treated as unset below.
        const float strokeWidth = entry->getFloat("strokeWidth");
        std::optional<float> opacity;
        // When the opacity key is present, it wins even if it is 0. Otherwise a non-zero
        // strokeOpacity stands in: {strokeOpacity: 0.4} gives opacity 0.4.
        if (entry->contains("opacity"))
            opacity = entry->getFloat("opacity");
        else if (const float strokeOpacity = entry->getFloat("strokeOpacity"); strokeOpacity != 0)
            opacity = strokeOpacity;

        for (const auto& map : activeVenue_->maps.getAll()) {
            getShapesInLayerWithName(layerName, map, [&](std::vector<ShapeRef> shapes, WyvoErrorPtr error) {
                // A map whose layer lookup reports an error is left unstyled; the other maps still
                // get the style.
                if (error) return;
                // One style shared by the layer's shapes of this map.
                auto style = std::make_shared<WyvoStyle>();
                if (fill) style->setFillColor(fill);
                if (stroke) style->setStrokeColor(stroke);
                if (strokeWidth != 0) style->setLineWidth(strokeWidth);
                if (opacity) style->setOpacity(*opacity);
                // Only set as each shape's initial style; nothing is painted here.
                styleShapesWithDefaultStyling(shapes, style);
            });
        }
    }
}

void WyvoController::setDefaultIconStyles(const ns::Dict& configuration, const std::string& iconType) {
    // Anything but a list (null, an object, a text) counts as absent and keeps the defaults; an empty
    // list gives every icon of the kind a style without settings.
    const ns::Value* entries = configuration.find(iconType);
    const ns::Array* array = entries ? entries->asArray() : nullptr;
    if (!array) return;
    // One icon style collects every entry, and later entries overwrite earlier ones: width 20 in
    // one entry and 30 in a later one leaves 30.
    auto style = std::make_shared<WyvoIconStyle>();
    for (const ns::Value& item : *array) {
        const ns::Dict* entry = item.asDict();
        if (!entry) continue;
        // An entry lacking fill or layerName sets no layer style but may still set width and
        // height.
        if (entry->contains("fill") && entry->contains("layerName")) {
            const std::string layerName = ns::lowercase(entry->get("layerName").stringValue());
            WyvoStyleRef* target = layerName == "background"     ? &style->backgroundStyle
                                   : layerName == "middleground" ? &style->middlegroundStyle
                                   : layerName == "foreground"   ? &style->foregroundStyle
                                                                 : nullptr;
            if (!target) continue;  // no icon layer: the whole entry is skipped
            // A fill that isn't a colour leaves that icon layer's style as it was.
            if (const std::optional<ui::Color> fill = configurationColor(*entry, "fill", layerName)) {
                auto layerStyle = std::make_shared<WyvoStyle>();
                layerStyle->setFillColor(fill);
                *target = std::move(layerStyle);
            }
        }
        if (entry->contains("width")) style->width = entry->getInt("width");
        if (entry->contains("height")) style->height = entry->getInt("height");
    }
    // Every placed icon shares its template's reader, so the templates' readers carry the style; without
    // templates yet it waits for them.
    const bool amenities = iconType == "amenityStyle";
    const auto& templates = amenities ? amenityTypeIcons_ : pathTypeIcons_;
    pendingIconStyles_[iconType] = style;
    for (const auto& icon : templates)
        if (icon && icon->getParent()) icon->getParent()->setDefaultStyles(style);
    // Every per-type default already recorded for this kind now points at the new shared style.
    auto& defaults = iconDefaultStyles_[iconType];
    for (auto& [id, typeStyle] : defaults) typeStyle = style;
}

// Shape styling ---------------------------------------------------------------------------------------------

void WyvoController::resetMapStyle() {
    // The reset runs later on the main queue and is skipped if the renderer is gone by then.
    std::weak_ptr<WyvoRendering> weakKit = renderer();
    ns::MainQueue::async([weakKit] {
        if (auto kit = weakKit.lock()) kit->resetAllStyles();
    });
    // Rules set without overrideInitalStyle are removed and their map marks cleared, so later
    // shows don't run them again. Rules that override the initial style stay, together with their
    // marks.
    for (const auto& [rule, applied] : {std::pair<const char*, ns::Dict*>{kEmptyUnitStyle, &emptyUnitStyledMaps_},
                                        {kDestinationUnitStyle, &destUnitStyledMaps_}}) {
        const auto it = unitStyleRules_.find(rule);
        if (it == unitStyleRules_.end() || it->second.overrideInitalStyle) continue;
        unitStyleRules_.erase(it);
        applied->clear();
    }
}

void WyvoController::styleShapes(const std::vector<ShapeRef>& shapes, const WyvoStyleRef& styling) {
    if (!styling) return;
    // Runs later on the main queue with copies of the list. Each shape starts from a style made
    // from its SVG style, and only the fields styling sets are laid over it, so a styling with
    // just a fill keeps the shape's stroke.
    ns::MainQueue::async([shapes, styling] {
        for (const auto& shape : shapes) {
            if (!shape) continue;
            auto style = WyvoStyle::initWithStyle(shape->SVGstyle);
            if (styling->getFillColor()) style->setFillColor(styling->getFillColor());
            if (styling->getStrokeColor()) style->setStrokeColor(styling->getStrokeColor());
            if (styling->hasLineWidth()) style->setLineWidth(styling->getLineWidth());
            if (styling->hasOpacity()) style->setOpacity(styling->getOpacity());
            shape->setSVGStyle(std::move(style));
        }
    });
}

void WyvoController::styleShapesWithDefaultStyling(const std::vector<ShapeRef>& shapes, const WyvoStyleRef& styling) {
    // Runs now, not queued; every shape ends up pointing at the one shared style object.
    if (!styling) return;
    for (const auto& shape : shapes)
        if (shape) shape->initialStyle = styling;
}

void WyvoController::resetShapeStyles(const std::vector<ShapeRef>& shapes) {
    ns::MainQueue::async([shapes] {
        for (const auto& shape : shapes)
            if (shape) shape->resetShapeStyle();
    });
}

// Unit styling ----------------------------------------------------------------------------------------------

std::vector<std::int64_t> WyvoController::styleUnitsOnMaps(const WyvoStyleRef& style, const ShapePredicate& predicate,
                                                           const WyvoMapPtr& map, bool overrideInitalStyle) {
    // Collects the ids of the maps whose units were painted.
    std::vector<std::int64_t> styled;
    const auto paint = [&](const std::vector<ShapeRef>& units) {
        std::vector<ShapeRef> chosen;
        for (const auto& unit : units)
            if (unit && (!predicate || predicate(*unit))) chosen.push_back(unit);
        styleShapes(chosen, style);
        // The chosen units also take the style as their initial style, set at once, while the
        // paint itself is queued.
        if (overrideInitalStyle && style)
            for (const auto& unit : chosen) unit->initialStyle = style;
    };
    // With a map given, only that map is painted, and only if its units load without error; a
    // missing unit list paints nothing but still counts the map.
    if (map) {
        getUnitsFromMap(map, [&](std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr error) {
            if (error) return;
            paint(units.value_or(std::vector<ShapeRef>{}));
            styled.push_back(map->id);
        });
        return styled;
    }
    // Only the venue's maps: one the render kit read for another venue is not the host's to paint.
    for (const auto& base : renderer()->getParsedMaps()) {
        if (!base || !activeVenue_ || !activeVenue_->maps.getById(base->mapId())) continue;
        paint(getUnitShapesFromBaseLayer(base).value_or(std::vector<ShapeRef>{}));
        styled.push_back(base->mapId());
    }
    return styled;
}

void WyvoController::styleUnits(const WyvoStyleRef& style, const ShapePredicate& predicate, const WyvoMapPtr& map,
                                bool overrideInitalStyle) {
    // The painted map ids are dropped, so no applied marks are recorded for this call.
    styleUnitsOnMaps(style, predicate, map, overrideInitalStyle);
}

const WyvoController::UnitStyleRule* WyvoController::unitStyleRule(const std::string& name) const {
    const auto it = unitStyleRules_.find(name);
    // The pointer refers into unitStyleRules_ and is only good while that map is unchanged.
    return it == unitStyleRules_.end() ? nullptr : &it->second;
}

void WyvoController::runUnitStyleRule(const std::string& name, const WyvoMapPtr& map) {
    const UnitStyleRule* rule = unitStyleRule(name);
    if (!rule) return;
    // Works on a copy, so later changes to unitStyleRules_ can't reach this run.
    const UnitStyleRule copy = *rule;
    // Any name other than EmptyUnitStyle records into destUnitStyledMaps_.
    ns::Dict& applied = name == kEmptyUnitStyle ? emptyUnitStyledMaps_ : destUnitStyledMaps_;
    for (const std::int64_t id : styleUnitsOnMaps(copy.style, copy.filter, map, copy.overrideInitalStyle))
        applied.set(std::to_string(id), "yes");
}

void WyvoController::setUnitStyleRule(const std::string& name, UnitStyleRule rule) {
    // Replaces any rule of the same name and paints at once across the parsed venue maps. Marks
    // already set are kept, so a map marked earlier is not repainted by finishShow.
    unitStyleRules_[name] = std::move(rule);
    runUnitStyleRule(name, nullptr);
}

namespace {
// Whether any number of the shape's "data-unit" list names a destination of the venue.
bool holdsDestination(const Shape& shape, const WyvoActiveVenuePtr& venue) {
    // Ids are read with longLongValue. A shape with no data-unit array, or a missing venue, holds
    // no destination.
    if (!venue) return false;
    const ns::Value* list = shape.meta.find("data-unit");
    if (!list || !list->asArray()) return false;
    for (const ns::Value& id : *list->asArray())
        if (venue->destinations.getById(id.longLongValue())) return true;
    return false;
}
}  // namespace

void WyvoController::styleEmptyUnits(const WyvoStyleRef& style, bool overrideInitialStyle) {
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    setUnitStyleRule(kEmptyUnitStyle, {style,
                                       [weakSelf](const Shape& shape) {
                                           auto self = weakSelf.lock();
                                           return !holdsDestination(shape, self ? self->activeVenue_ : nullptr);
                                       },
                                       overrideInitialStyle});
}

void WyvoController::styleUnitsWithDestinations(const WyvoStyleRef& style, bool overrideInitialStyle) {
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    setUnitStyleRule(kDestinationUnitStyle, {style,
                                             [weakSelf](const Shape& shape) {
                                                 auto self = weakSelf.lock();
                                                 // Once the controller is gone, no unit matches and
                                                 // nothing more is painted by this rule.
                                                 return holdsDestination(shape, self ? self->activeVenue_ : nullptr);
                                             },
                                             overrideInitialStyle});
}

}  // namespace wyvo
