// The map controller: amenity and path-type icons — reading the templates, placing the icons on every
// map, and the show, hide, style and reset operations sent to the canvas.
#include <cmath>
#include <utility>

#include "map-engine/controller/WyvoController.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

// Keys of pendingIconStyles_ and iconDefaultStyles_ that keep the amenity styles and the path-type
// styles in separate entries.
constexpr const char* kAmenityStyle = "amenityStyle";
constexpr const char* kPathTypeStyle = "pathTypeStyle";
// Path types with this id get no placed icons: placeIcons passes skipWalkway as true only for path
// types, so an amenity with the same id is still placed.
constexpr std::int64_t kWalkwayPathTypeId = 1;

// A null type compares as id 0 (matches no icon).
template <class T>
std::int64_t typeId(const std::shared_ptr<T>& type) {
    return type ? type->id : 0;
}

// A null waypoint and a waypoint whose id is unset both give nullopt, so the stage calls below get
// no waypoint id in either case.
std::optional<std::int64_t> waypointIdOf(const WyvoWaypointPtr& waypoint) {
    return waypoint ? waypoint->id : std::nullopt;
}

// Style size over natural size; an axis without natural size keeps scale 1.
float axisScale(const std::optional<double>& styled, float natural) {
    if (natural == 0 || !std::isfinite(natural)) return 1.0f;
    // An unset style size divides the natural size by itself, giving 1. For example, a style width
    // of 48 over a natural width of 24 gives an x scale of 2.
    const float scale = static_cast<float>(styled.value_or(natural)) / natural;
    // A non-finite styled value would make the quotient infinite or NaN. In that case the
    // transform keeps 1 on that axis.
    return std::isfinite(scale) ? scale : 1.0f;
}

}  // namespace

// Reading and placing ---------------------------------------------------------------------------------------

void WyvoController::parseIconsWithCompletion(const IconsCompletion& completion) {
    // Templates are read at most once per filled list. When either list already holds templates,
    // the completion hears false and nothing is re-read, and loadIconsOnMapWithCompletion then
    // skips placement. While both lists stay empty, every call reads again.
    if (!amenityTypeIcons_.empty() || !pathTypeIcons_.empty()) {
        if (completion) completion(false);
        return;
    }
    // This lambda serves both kinds. typeIdField is a pointer to the WyvoIconView string member
    // (amenityTypeId or pathTypeId) that tags each template with its type's id as text. placeIcons
    // later matches templates back to types through that same member.
    const auto readTemplates = [this](const auto& types, const char* kind, const char* styleKey, auto& templates,
                                      auto typeIdField) {
        std::map<std::string, WyvoIconStyleRef> defaults;
        for (const auto& type : types) {
            if (!type) continue;
            // Each type gets a fresh parser. placeIcons later reads the template's shapes and size
            // back through getParent.
            auto parser = std::make_shared<WyvoSVGParser>();
            if (customStyles_) parser->setCustomStyles(customStyles_);
            auto icon = parser->parseIconWithSVG(type->svg, kind);
            // A type whose SVG yields no icon gets no template, so no icons are placed for it. It
            // also gets no default-style entry.
            if (!icon) continue;
            const auto pending = pendingIconStyles_.find(styleKey);
            // The pending styles for this kind are handed to the parser after the parse, ahead of
            // the defaultStyles read at the end of this iteration.
            if (pending != pendingIconStyles_.end() && pending->second) parser->setDefaultStyles(pending->second);
            (*icon).*typeIdField = std::to_string(type->id);
            icon->setBackgroundColor(ui::Color::clear());
            templates.push_back(icon);
            // Entries are keyed by the type id as text. A repeated id overwrites the earlier
            // entry.
            defaults[std::to_string(type->id)] = parser->defaultStyles();
        }
        // This replaces the whole map for this kind, even with an empty map when no type parsed.
        iconDefaultStyles_[styleKey] = std::move(defaults);
    };
    // Without an active venue, no templates are read but the completion still hears true.
    // placeIcons then returns at once because activeVenue_ is null.
    if (activeVenue_) {
        readTemplates(activeVenue_->amenities.getAll(), "amenity", kAmenityStyle, amenityTypeIcons_,
                      &WyvoIconView::amenityTypeId);
        readTemplates(activeVenue_->pathTypes.getAll(), "pathType", kPathTypeStyle, pathTypeIcons_,
                      &WyvoIconView::pathTypeId);
    }
    if (completion) completion(true);
}

void WyvoController::loadIconsOnMapWithCompletion(const IconsCompletion& completion) {
    parseIconsWithCompletion([this, completion](bool parsed) {
        if (!parsed) {
            // The templates already existed, so placement is skipped. Callers still hear true, so
            // queued show and style work goes ahead.
            if (completion) completion(true);
            return;
        }
        std::weak_ptr<WyvoController> weakSelf = weak_from_this();
        // Placement runs one main-queue turn later. If the controller is gone by then, the weak
        // pointer skips placement, but the completion still runs with true.
        ns::MainQueue::async([weakSelf, completion] {
            if (auto self = weakSelf.lock()) self->placeIcons();
            if (completion) completion(true);
        });
    });
}

// For every type, every location and every waypoint id, each template carrying the type's id
// yields a new icon. That icon holds copies of the template parser's shapes, starts hidden, is
// scaled to its style size and is centred on the waypoint. All icons go into iconsArray_ and reach
// the stage in one call.
void WyvoController::placeIcons() {
    if (!activeVenue_) return;
    const auto place = [this](const auto& types, const auto& templates, const char* kindName, auto typeIdField,
                              bool skipWalkway) {
        for (const auto& type : types) {
            // Null types are skipped, and so, on the path-type pass only, is the walkway id.
            if (!type || (skipWalkway && type->id == kWalkwayPathTypeId)) continue;
            for (const WyvoLocation& location : type->locations) {
                // When the location's map is not in the venue, map is null. Every waypoint id of
                // that location then logs and is skipped.
                const WyvoMapPtr map = activeVenue_->maps.getById(location.mapId);
                for (const std::int64_t waypointId : location.waypointIds) {
                    const WyvoWaypointPtr waypoint = map ? map->waypoints.getById(waypointId) : nullptr;
                    if (!waypoint) {
                        ns::log(std::string("Icons: no icon for ") + kindName + " " + std::to_string(type->id) +
                                ": waypoint " + std::to_string(waypointId) + " of map " +
                                std::to_string(location.mapId) + " is not in the venue.");
                        continue;
                    }
                    for (const auto& tmpl : templates) {
                        // Templates hold the type id as text, so it is read back as a number to
                        // compare. For example, a template tagged "12" matches only type id 12.
                        if (!tmpl || ns::Value((*tmpl).*typeIdField).longLongValue() != type->id) continue;
                        const auto parser = tmpl->getParent();
                        if (!parser) continue;
                        std::vector<ShapeRef> shapes;
                        // Each placed icon gets its own copies of the template's shapes rather
                        // than sharing them with the template or with other icons.
                        for (const ShapeRef& shape : parser->arrayOfShapes())
                            if (shape) shapes.push_back(shape->copy());
                        auto icon = std::make_shared<WyvoIconView>(
                            cg::Rect::make(0, 0, parser->width(), parser->height()), parser, std::move(shapes));
                        // The parser's default styles give this icon its style. The width and
                        // height read from them below set the scale.
                        icon->customStyle = parser->defaultStyles();
                        icon->setBackgroundColor(ui::Color::clear());
                        (*icon).*typeIdField = std::to_string(type->id);
                        icon->waypointId = std::to_string(waypointId);
                        icon->mapId = std::to_string(location.mapId);
                        // Icons start hidden, and nothing in this method unhides them.
                        icon->setHidden(true);
                        const auto& style = icon->customStyle;
                        // With no customStyle both axes scale by 1. For example, a style height of
                        // 40 on a 20-high SVG scales y by 2.
                        icon->setTransform(
                            cg::AffineTransform::makeScale(axisScale(style ? style->width : std::nullopt, parser->width()),
                                                           axisScale(style ? style->height : std::nullopt, parser->height())));
                        icon->setCenter({static_cast<float>(waypoint->x()), static_cast<float>(waypoint->y())});
                        // iconsArray_ is only appended to here and never cleared.
                        iconsArray_.push_back(std::move(icon));
                    }
                }
            }
        }
    };
    place(activeVenue_->amenities.getAll(), amenityTypeIcons_, "amenity", &WyvoIconView::amenityTypeId, false);
    place(activeVenue_->pathTypes.getAll(), pathTypeIcons_, "path type", &WyvoIconView::pathTypeId, true);
    // The stage receives the whole array, including icons from any earlier placement.
    if (stage_) stage_->populateIconsArray(iconsArray_);

    // The layer states of the shown map, so that a new icons layer gets its hidden and interactive state.
    if (!currentMap_) return;
    // Only the layers of the shown map are reset here; layers of other maps keep their states.
    const auto baseLayer = renderer()->searchForMapWithMapId(currentMap_->id);
    if (!baseLayer) return;
    // Each state is read as an array of layer names. A missing or non-array entry lists nothing,
    // so every layer of the map is then shown and set non-interactive.
    const ns::Value& invisible = statesDictionary_.get("invisible");
    const ns::Value& interactive = statesDictionary_.get("interactive");
    const auto listed = [](const ns::Value& names, const std::string& name) {
        const ns::Array* array = names.asArray();
        if (!array) return false;
        for (const ns::Value& v : *array)
            if (v.asString() && *v.asString() == name) return true;
        return false;
    };
    for (const auto& layer : baseLayer->getAllLayers()) {
        if (!layer) continue;
        // Only the layer name is lowercased, not the listed names. A listed "Walls" therefore
        // never matches a layer named "walls".
        const std::string name = ns::lowercase(layer->name());
        layer->setHidden(listed(invisible, name));
        layer->setInteractive(listed(interactive, name));
    }
}

// Runs the work after icon loading. On a first load, the work is queued from inside the placement
// turn, so it runs a turn after placeIcons. When templates exist, the work runs one main-queue
// turn later. Each call re-enters parseIconsWithCompletion, which is cheap only once templates
// exist.
void WyvoController::afterIconsLoaded(std::function<void(WyvoController& self)> work) {
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    // The load result is ignored, so the work runs whether or not placement happened this time.
    loadIconsOnMapWithCompletion([weakSelf, work = std::move(work)](bool) {
        ns::MainQueue::async([weakSelf, work] {
            if (auto self = weakSelf.lock()) work(*self);
        });
    });
}

std::vector<std::shared_ptr<WyvoIconView>> WyvoController::getIconsOnMap(const WyvoMapPtr& map,
                                                                         const std::optional<std::string>& layerName) {
    // With no stage or a null map, the result is an empty list.
    if (!stage_ || !map) return {};
    const auto baseLayer = renderer()->searchForMapWithMapId(map->id);
    // The layer name narrows the result only when the map's base layer is found. Otherwise all
    // icons of the map id are returned.
    if (layerName && baseLayer) return stage_->getIconsWithData(map->id, baseLayer, *layerName);
    return stage_->getIconsWithData(map->id);
}

// Showing ---------------------------------------------------------------------------------------------------

void WyvoController::showAmenity(const WyvoAmenityPtr& amenity) { showAmenity(amenity, ns::Dict{}); }
// The overloads without options pass an empty dictionary.
void WyvoController::showAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint) {
    showAmenity(amenity, waypoint, ns::Dict{});
}
void WyvoController::showAmenity(const WyvoAmenityPtr& amenity, const ns::Dict& options) {
    // Only the id is captured, so the deferred work holds no reference to the amenity object.
    const std::int64_t id = typeId(amenity);
    afterIconsLoaded([id, options](WyvoController& self) {
        if (self.stage_) self.stage_->showAmenity(id, options);
    });
}
void WyvoController::showAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint,
                                 const ns::Dict& options) {
    const std::int64_t id = typeId(amenity);
    const auto waypointId = waypointIdOf(waypoint);
    // The waypoint id travels as an optional, and a null waypoint reaches the stage as nullopt.
    afterIconsLoaded([id, waypointId, options](WyvoController& self) {
        if (self.stage_) self.stage_->showAmenity(id, options, waypointId);
    });
}
void WyvoController::showPathType(const WyvoPathTypePtr& pathType) { showPathType(pathType, ns::Dict{}); }
void WyvoController::showPathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint) {
    showPathType(pathType, waypoint, ns::Dict{});
}
void WyvoController::showPathType(const WyvoPathTypePtr& pathType, const ns::Dict& options) {
    const std::int64_t id = typeId(pathType);
    afterIconsLoaded([id, options](WyvoController& self) {
        if (self.stage_) self.stage_->showPathType(id, options);
    });
}
void WyvoController::showPathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint,
                                  const ns::Dict& options) {
    const std::int64_t id = typeId(pathType);
    const auto waypointId = waypointIdOf(waypoint);
    afterIconsLoaded([id, waypointId, options](WyvoController& self) {
        if (self.stage_) self.stage_->showPathType(id, options, waypointId);
    });
}
void WyvoController::showAllAmenities() { showAllAmenitiesWithOptions(ns::Dict{}); }
void WyvoController::showAllPathTypes() { showAllPathTypesWithOptions(ns::Dict{}); }
// Like the single-type shows, this waits for icons to be loaded and placed before calling the
// stage.
void WyvoController::showAllAmenitiesWithOptions(const ns::Dict& options) {
    afterIconsLoaded([options](WyvoController& self) {
        if (self.stage_) self.stage_->showAllAmenities(options);
    });
}
void WyvoController::showAllPathTypesWithOptions(const ns::Dict& options) {
    afterIconsLoaded([options](WyvoController& self) {
        if (self.stage_) self.stage_->showAllPathTypes(options);
    });
}

// Hiding: amenities at once, path types on the main queue ----------------------------------------------------

void WyvoController::hideAllAmenities() {
    // Amenity hides call the stage at once on the calling thread and start no icon loading.
    if (stage_) stage_->hideAllAmenities();
}
void WyvoController::hideAmenity(const WyvoAmenityPtr& amenity) {
    if (stage_) stage_->hideAmenity(typeId(amenity));
}
void WyvoController::hideAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint) {
    if (stage_) stage_->hideAmenity(typeId(amenity), waypointIdOf(waypoint));
}
// Path-type hides run one main-queue turn later through a weak stage pointer and start no icon
// loading. On a first load, a hide issued right after showPathType therefore still runs before the
// show's work, which waits for the placement turn and then another turn.
void WyvoController::hideAllPathTypes() {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage] {
        if (auto stage = weakStage.lock()) stage->hideAllPathTypes();
    });
}
void WyvoController::hidePathType(const WyvoPathTypePtr& pathType) {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage, id = typeId(pathType)] {
        if (auto stage = weakStage.lock()) stage->hidePathType(id);
    });
}
void WyvoController::hidePathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint) {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage, id = typeId(pathType), waypointId = waypointIdOf(waypoint)] {
        if (auto stage = weakStage.lock()) stage->hidePathType(id, waypointId);
    });
}

// Styling: behind the first placement, each followed by an icon update ---------------------------------------

namespace {
// Every style and reset call runs this on the stage right after its change, with speed 0.
void updateIcons(WyvoCanvas& stage) { stage.handleSVGIconsRotationAndScaleWithSpeed(0); }
}  // namespace

// Styles wait for icon loading like the shows do, then refresh the icons.
void WyvoController::styleAmenities(const WyvoIconStyleRef& style) {
    afterIconsLoaded([style](WyvoController& self) {
        if (!self.stage_) return;
        self.stage_->styleAmenities(style);
        updateIcons(*self.stage_);
    });
}
void WyvoController::stylePathTypes(const WyvoIconStyleRef& style) {
    afterIconsLoaded([style](WyvoController& self) {
        if (!self.stage_) return;
        self.stage_->stylePathTypes(style);
        updateIcons(*self.stage_);
    });
}
void WyvoController::styleAmenity(const WyvoAmenityPtr& amenity, const WyvoIconStyleRef& styling) {
    afterIconsLoaded([id = typeId(amenity), styling](WyvoController& self) {
        if (!self.stage_) return;
        self.stage_->styleAmenity(id, styling);
        updateIcons(*self.stage_);
    });
}
void WyvoController::styleAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint,
                                  const WyvoIconStyleRef& styling) {
    afterIconsLoaded([id = typeId(amenity), waypointId = waypointIdOf(waypoint), styling](WyvoController& self) {
        if (!self.stage_) return;
        // With a waypoint, the stage's dictionary variant receives the optional waypoint id.
        self.stage_->styleAmenityWithDictionary(id, waypointId, styling);
        updateIcons(*self.stage_);
    });
}
void WyvoController::stylePathType(const WyvoPathTypePtr& pathType, const WyvoIconStyleRef& styling) {
    afterIconsLoaded([id = typeId(pathType), styling](WyvoController& self) {
        if (!self.stage_) return;
        self.stage_->stylePathType(id, styling);
        updateIcons(*self.stage_);
    });
}
void WyvoController::stylePathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint,
                                   const WyvoIconStyleRef& styling) {
    afterIconsLoaded([id = typeId(pathType), waypointId = waypointIdOf(waypoint), styling](WyvoController& self) {
        if (!self.stage_) return;
        self.stage_->stylePathTypeWithDictionary(id, waypointId, styling);
        updateIcons(*self.stage_);
    });
}

// Resets: on the main queue, without loading icons ------------------------------------------------------------

void WyvoController::resetAmenityStyle() {
    // Resets start no icon loading and run one main-queue turn later. A reset issued right after a
    // style on a first load therefore runs before that style's work.
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage] {
        if (auto stage = weakStage.lock()) {
            stage->resetAmenityStyle();
            updateIcons(*stage);
        }
    });
}
void WyvoController::resetPathTypeStyle() {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage] {
        if (auto stage = weakStage.lock()) {
            stage->resetPathTypeStyle();
            updateIcons(*stage);
        }
    });
}
void WyvoController::resetAmenityStyle(const WyvoAmenityPtr& amenity) {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage, id = typeId(amenity)] {
        if (auto stage = weakStage.lock()) {
            stage->resetAmenityStyle(id);
            updateIcons(*stage);
        }
    });
}
void WyvoController::resetAmenityStyle(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint) {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage, id = typeId(amenity), waypointId = waypointIdOf(waypoint)] {
        if (auto stage = weakStage.lock()) {
            stage->resetAmenityStyle(id, waypointId);
            updateIcons(*stage);
        }
    });
}
void WyvoController::resetPathTypeStyle(const WyvoPathTypePtr& pathType) {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage, id = typeId(pathType)] {
        if (auto stage = weakStage.lock()) {
            stage->resetPathTypeStyle(id);
            updateIcons(*stage);
        }
    });
}
void WyvoController::resetPathTypeStyle(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint) {
    std::weak_ptr<WyvoCanvas> weakStage = stage_;
    ns::MainQueue::async([weakStage, id = typeId(pathType), waypointId = waypointIdOf(waypoint)] {
        if (auto stage = weakStage.lock()) {
            stage->resetPathTypeStyle(id, waypointId);
            updateIcons(*stage);
        }
    });
}

}  // namespace wyvo
