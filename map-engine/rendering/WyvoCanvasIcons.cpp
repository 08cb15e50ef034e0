// The canvas's amenity and path-type icons: placing the shown map's icons, showing, hiding, styling and
// resetting them by type and waypoint, and the pass that keeps them upright and sized as the map turns
// and zooms.
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Animation.hpp"

namespace wyvo {

namespace {

// Marks an icons layer with the icon set it was made from.
constexpr const char* kIconsGenerationKey = "wyvoIconsGeneration";

// Icon sets are numbered across canvases, so a cached map shown in another canvas is never mistaken
// for one made from that canvas's set.
std::uint64_t nextIconsGeneration() {
    // The counter is shared by all canvases. The first set gets 1, and each call adds one, also
    // across threads.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

bool hasId(const std::string& text) {
    return !text.empty();
}
// Ids are stored as text and compared as integers.
std::int64_t integerOf(const std::string& text) {
    return ns::longLongValue(text);
}

bool isAmenity(const WyvoIconView& icon) {
    return hasId(icon.amenityTypeId);
}
bool isPathType(const WyvoIconView& icon) {
    return hasId(icon.pathTypeId);
}
bool ofAmenity(const WyvoIconView& icon, std::int64_t id) {
    return isAmenity(icon) && integerOf(icon.amenityTypeId) == id;
}
bool ofPathType(const WyvoIconView& icon, std::int64_t id) {
    return isPathType(icon) && integerOf(icon.pathTypeId) == id;
}
bool atWaypoint(const WyvoIconView& icon, std::optional<std::int64_t> waypointId) {
    // A missing waypoint is compared as 0. For example, waypointId 12 matches an icon whose
    // waypoint reads "12", and nullopt matches icons whose waypoint reads as 0.
    return integerOf(icon.waypointId) == waypointId.value_or(0);
}

// The scale that shows the icon at its style's size against its natural size, divided by the zoom
// unless it scales with the map. Nothing when the style has no size, or when the natural size or the
// zoom is zero (no scale could be formed: the transform is left as it is).
struct Size {
    bool sized = false;  // the style has a width and a height
    bool valid = true;   // false: the scale cannot be formed
    double sx = 1, sy = 1;
};

// The scale is the style's size over the parent's size. For example, width 48 over a parent 24
// wide gives sx = 2, and at zoom 4 with division this becomes 0.5. With no style size, the result
// is sized = false with a scale of 1.
Size styleSize(const WyvoIconView& icon, double zoom, bool divideByZoom) {
    Size size;
    const auto& style = icon.customStyle;
    if (!style || !style->width || !style->height) return size;
    size.sized = true;
    const auto parent = icon.getParent();
    const float parentWidth = parent ? parent->width() : 0.0f;
    const float parentHeight = parent ? parent->height() : 0.0f;
    const float sx = static_cast<float>(*style->width) / parentWidth;
    const float sy = static_cast<float>(*style->height) / parentHeight;
    // A missing parent gives a size of 0, so the division is not finite and caught here. The zoom
    // is checked only when it is actually divided by.
    if (!std::isfinite(sx) || !std::isfinite(sy) || !(parentWidth != 0 && parentHeight != 0) ||
        (divideByZoom && !(zoom > 0 && std::isfinite(zoom)))) {
        size.valid = false;
        return size;
    }
    size.sx = divideByZoom ? sx / zoom : sx;
    size.sy = divideByZoom ? sy / zoom : sy;
    return size;
}

}  // namespace

// Placing ------------------------------------------------------------------------------------------

void WyvoCanvas::populateIconsArray(const std::vector<std::shared_ptr<WyvoIconView>>& icons) {
    iconsArray_ = icons;
    // The new generation is taken before the old layer goes, so icon placements still queued for
    // the old set find a different number and drop out.
    iconsGeneration_ = nextIconsGeneration();
    if (currentMap_)
        if (const MapLayerRef layer = currentMap_->getLayerWithName(kIconsLayerName))
            layer->removeFromSuperview();
    // The old icons layer was removed just above, so addIconsToMap builds a fresh one for the
    // shown map.
    addIconsToMap();
}

void WyvoCanvas::addIconsToMap() {
    if (!currentMap_) return;
    if (const MapLayerRef existing = currentMap_->getLayerWithName(kIconsLayerName)) {
        // A layer made from an earlier icon set (another venue) gives way; any other one stays.
        const auto* generation = existing->layer()->valueForKey<std::uint64_t>(kIconsGenerationKey);
        // Returning on a layer with no mark keeps layers not made by this code. A layer with the
        // current generation is already up to date.
        if (!generation || *generation == iconsGeneration_) return;
        existing->removeFromSuperview();
    }
    // If no layer can be made, no icons are placed.
    const MapLayerRef layer = currentMap_->generateNewMapLayerWithName(std::string(kIconsLayerName));
    if (!layer) return;
    // The mark lets a later call tell whether this layer came from the current icon set.
    layer->layer()->setValue(kIconsGenerationKey, iconsGeneration_);

    // Weak references let the queued work run safely after the canvas or the layer is gone; it
    // then does nothing.
    const std::weak_ptr<WyvoCanvas> weakCanvas = std::static_pointer_cast<WyvoCanvas>(shared_from_this());
    const std::weak_ptr<MapLayer> weakLayer = layer;
    const std::uint64_t generation = iconsGeneration_;
    const double zoom = zoomScale();
    for (const auto& icon : iconsArray_) {
        // Only icons of the shown map are placed, matched by integer map id.
        if (!icon || integerOf(icon->mapId) != currentMap_->mapId()) continue;
        // The style size is applied before the icon is added, so it appears at its size. The
        // rotation waits for the next icon pass.
        if (const Size size = styleSize(*icon, zoom, true); size.sized && size.valid)
            icon->setTransform(cg::AffineTransform::makeScale(size.sx, size.sy));
        // Each icon is added to the layer later, on the main queue, one block per icon.
        ns::MainQueue::async([weakCanvas, weakLayer, icon, generation] {
            const auto canvas = weakCanvas.lock();
            const auto target = weakLayer.lock();
            // Icons of a set that was replaced meanwhile are not placed.
            if (canvas && target && canvas->iconsGeneration_ == generation) target->addSubview(icon);
        });
    }
    // The layer joins the map at once, before its icons arrive from the queued blocks.
    currentMap_->addNewMapLayer(layer);
}

// Showing and hiding -------------------------------------------------------------------------------

void WyvoCanvas::applyOptions(const ns::Dict& options, const std::shared_ptr<WyvoIconView>& icon) {
    if (!icon) return;
    // Showing always unhides the icon and overwrites its flags from the options.
    icon->setHidden(false);
    icon->rotateWithMap = options.getBool("rotateWithMap");
    icon->scaleWithMap = options.getBool("scaleWithMap");
    icon->headsUp = options.getBool("flipWithRotation");
    // A missing "scale" key clears any earlier extra scale.
    icon->scale = options.contains("scale") ? std::optional<float>(options.getFloat("scale")) : std::nullopt;
    // Every icon is reposed with a 0.1 s animation after each change. The show methods then run
    // one more pass with no animation.
    handleSVGIconsRotationAndScaleWithSpeed(0.1);
}

namespace {

// The icons that match, taken before any of them is changed.
std::vector<std::shared_ptr<WyvoIconView>> matching(const std::vector<std::shared_ptr<WyvoIconView>>& icons,
                                                    const std::function<bool(const WyvoIconView&)>& test) {
    // The matches are collected first, so changing an icon cannot alter which icons the loop
    // visits.
    std::vector<std::shared_ptr<WyvoIconView>> found;
    for (const auto& icon : icons)
        if (icon && test(*icon)) found.push_back(icon);
    return found;
}

}  // namespace

void WyvoCanvas::showAllAmenities(const ns::Dict& options) {
    for (const auto& icon : matching(iconsArray_, isAmenity)) applyOptions(options, icon);
    handleSVGIconsRotationAndScaleWithSpeed(0);
}

void WyvoCanvas::showAllPathTypes(const ns::Dict& options) {
    for (const auto& icon : matching(iconsArray_, isPathType)) applyOptions(options, icon);
    handleSVGIconsRotationAndScaleWithSpeed(0);
}

void WyvoCanvas::showAmenity(std::int64_t amenityId, const ns::Dict& options,
                             std::optional<std::int64_t> waypointId) {
    // With no waypoint given, every icon of that amenity type is shown. The two-argument
    // hideAmenity instead treats a missing waypoint as 0.
    for (const auto& icon : matching(iconsArray_, [&](const WyvoIconView& i) {
             return ofAmenity(i, amenityId) && (!waypointId || atWaypoint(i, waypointId));
         }))
        applyOptions(options, icon);
    handleSVGIconsRotationAndScaleWithSpeed(0);
}

void WyvoCanvas::showPathType(std::int64_t pathTypeId, const ns::Dict& options,
                              std::optional<std::int64_t> waypointId) {
    // With no waypoint given, every icon of that path type is shown, whatever its waypoint.
    for (const auto& icon : matching(iconsArray_, [&](const WyvoIconView& i) {
             return ofPathType(i, pathTypeId) && (!waypointId || atWaypoint(i, waypointId));
         }))
        applyOptions(options, icon);
    handleSVGIconsRotationAndScaleWithSpeed(0);
}

void WyvoCanvas::hideAllAmenities() {
    for (const auto& icon : matching(iconsArray_, isAmenity)) icon->setHidden(true);
}

void WyvoCanvas::hideAllPathTypes() {
    for (const auto& icon : matching(iconsArray_, isPathType)) icon->setHidden(true);
}

void WyvoCanvas::hideAmenity(std::int64_t amenityId) {
    for (const auto& icon :
         matching(iconsArray_, [&](const WyvoIconView& i) { return ofAmenity(i, amenityId); }))
        icon->setHidden(true);
}

void WyvoCanvas::hidePathType(std::int64_t pathTypeId) {
    for (const auto& icon :
         matching(iconsArray_, [&](const WyvoIconView& i) { return ofPathType(i, pathTypeId); }))
        icon->setHidden(true);
}

void WyvoCanvas::hideAmenity(std::int64_t amenityId, std::optional<std::int64_t> waypointId) {
    for (const auto& icon : matching(iconsArray_, [&](const WyvoIconView& i) {
             // Here a missing waypoint matches only icons whose waypoint reads as 0.
             return ofAmenity(i, amenityId) && atWaypoint(i, waypointId);
         }))
        icon->setHidden(true);
}

void WyvoCanvas::hidePathType(std::int64_t pathTypeId, std::optional<std::int64_t> waypointId) {
    for (const auto& icon : matching(iconsArray_, [&](const WyvoIconView& i) {
             // As with hideAmenity, a missing waypoint matches only icons whose waypoint reads as
             // 0.
             return ofPathType(i, pathTypeId) && atWaypoint(i, waypointId);
         }))
        icon->setHidden(true);
}

// Styling ------------------------------------------------------------------------------------------

WyvoIconStyleRef WyvoCanvas::validateSVGStyle(const WyvoIconStyleRef& style) {
    // The style object is completed in place, so the caller's style also gains the clear layers.
    // Null is returned unchanged.
    if (!style) return style;
    for (WyvoStyleRef* layerStyle :
         {&style->foregroundStyle, &style->middlegroundStyle, &style->backgroundStyle}) {
        if (*layerStyle) continue;
        auto clear = std::make_shared<WyvoStyle>();
        // A missing foreground, middleground or background gets a clear fill, so every icon is
        // drawn with all three layers set.
        clear->setFillColor(ui::Color::clear());
        *layerStyle = std::move(clear);
    }
    return style;
}

namespace {

void drawAll(const std::vector<std::shared_ptr<WyvoIconView>>& icons, const WyvoIconStyleRef& style) {
    // The style is completed once, and the same object is drawn on every matched icon.
    const WyvoIconStyleRef complete = WyvoCanvas::validateSVGStyle(style);
    for (const auto& icon : icons) icon->drawIconWithStyle(complete);
}

void resetAll(const std::vector<std::shared_ptr<WyvoIconView>>& icons) {
    for (const auto& icon : icons) icon->resetIconStyle();
}

}  // namespace

void WyvoCanvas::styleAmenities(const WyvoIconStyleRef& style) {
    drawAll(matching(iconsArray_, isAmenity), style);
}

void WyvoCanvas::stylePathTypes(const WyvoIconStyleRef& style) {
    drawAll(matching(iconsArray_, isPathType), style);
}

void WyvoCanvas::styleAmenity(std::int64_t amenityId, const WyvoIconStyleRef& style) {
    drawAll(matching(iconsArray_, [&](const WyvoIconView& i) { return ofAmenity(i, amenityId); }), style);
}

void WyvoCanvas::stylePathType(std::int64_t pathTypeId, const WyvoIconStyleRef& style) {
    drawAll(matching(iconsArray_, [&](const WyvoIconView& i) { return ofPathType(i, pathTypeId); }), style);
}

void WyvoCanvas::styleAmenityWithDictionary(std::int64_t amenityId, std::optional<std::int64_t> waypointId,
                                            const WyvoIconStyleRef& style) {
    // Here a missing waypoint matches icons whose waypoint reads as 0.
    drawAll(
        matching(iconsArray_,
                 [&](const WyvoIconView& i) { return ofAmenity(i, amenityId) && atWaypoint(i, waypointId); }),
        style);
}

void WyvoCanvas::stylePathTypeWithDictionary(std::int64_t pathTypeId, std::optional<std::int64_t> waypointId,
                                             const WyvoIconStyleRef& style) {
    drawAll(matching(iconsArray_,
                     [&](const WyvoIconView& i) {
                         return ofPathType(i, pathTypeId) && atWaypoint(i, waypointId);
                     }),
            style);
}

void WyvoCanvas::resetAmenityStyle() {
    resetAll(matching(iconsArray_, isAmenity));
}

void WyvoCanvas::resetPathTypeStyle() {
    resetAll(matching(iconsArray_, isPathType));
}

void WyvoCanvas::resetAmenityStyle(std::int64_t amenityId) {
    resetAll(matching(iconsArray_, [&](const WyvoIconView& i) { return ofAmenity(i, amenityId); }));
}

void WyvoCanvas::resetPathTypeStyle(std::int64_t pathTypeId) {
    resetAll(matching(iconsArray_, [&](const WyvoIconView& i) { return ofPathType(i, pathTypeId); }));
}

void WyvoCanvas::resetAmenityStyle(std::int64_t amenityId, std::optional<std::int64_t> waypointId) {
    // As in the other waypoint overloads, a missing waypoint matches icons whose waypoint reads as
    // 0.
    resetAll(matching(iconsArray_, [&](const WyvoIconView& i) {
        return ofAmenity(i, amenityId) && atWaypoint(i, waypointId);
    }));
}

void WyvoCanvas::resetPathTypeStyle(std::int64_t pathTypeId, std::optional<std::int64_t> waypointId) {
    resetAll(matching(iconsArray_, [&](const WyvoIconView& i) {
        return ofPathType(i, pathTypeId) && atWaypoint(i, waypointId);
    }));
}

// Queries ------------------------------------------------------------------------------------------

std::vector<std::shared_ptr<WyvoIconView>> WyvoCanvas::getIconsWithData(
    std::int64_t mapId, const std::shared_ptr<WyvoBaseLayer>& baseLayer, std::string_view layerName) const {
    std::vector<std::shared_ptr<WyvoIconView>> icons;
    if (baseLayer) {
        // With a base layer given, the icons are read from that layer's subviews, and mapId is
        // ignored.
        if (const MapLayerRef layer = baseLayer->getLayerWithName(layerName))
            for (const ui::ViewRef& subview : layer->subviews())
                if (auto icon = std::dynamic_pointer_cast<WyvoIconView>(subview))
                    icons.push_back(std::move(icon));
        return icons;
    }
    // Without a base layer, the whole set is filtered by map id, hidden and unplaced icons
    // included.
    return matching(iconsArray_, [mapId](const WyvoIconView& i) { return integerOf(i.mapId) == mapId; });
}

std::vector<std::shared_ptr<WyvoIconView>> WyvoCanvas::getIconsArrayWithType(std::string_view type) const {
    // Any other type, including an empty one, returns every icon of every map.
    if (type != "amenity" && type != "pathType") return iconsArray_;
    if (!currentMap_) return {};
    const std::int64_t shown = currentMap_->mapId();
    const bool amenities = type == "amenity";
    return matching(iconsArray_, [&](const WyvoIconView& i) {
        // Amenity and path-type queries return only icons of the shown map.
        return (amenities ? isAmenity(i) : isPathType(i)) && integerOf(i.mapId) == shown;
    });
}

// Transforms ---------------------------------------------------------------------------------------

bool WyvoCanvas::isHeadsUpFlipped(double viewAngle, double mapAngle) {
    // The absolute sum of the angles is tested in degrees. For example, 0 + 2 rad ≈ 115° is
    // flipped, and so is −2 rad through the absolute value. A sum of 7 rad ≈ 401° is not flipped,
    // because it is not reduced to one turn.
    const double degrees = std::abs(viewAngle + mapAngle) * 180 / std::numbers::pi;
    return degrees > 90 && degrees < 270;
}

void WyvoCanvas::animateLayer(ui::View& view, const cg::AffineTransform& target, double duration) {
    auto animation = ca::BasicAnimation::animationWithKeyPath("transform");
    // The animation starts from the layer's current transform, so a change made mid-animation
    // continues from where the view is.
    animation->fromValue = view.layer()->transform();
    animation->toValue = ca::Transform3D::makeAffineTransform(target);
    animation->duration = duration;
    // The animation stays attached after it ends, and the model transform is set to the target
    // just below, so the end state holds. Each call reuses the same key on the view.
    animation->removedOnCompletion = false;
    view.layer()->addAnimation(animation, "animateLayer");
    view.setTransform(target);
}

void WyvoCanvas::handleSVGIconsRotationAndScaleWithSpeed(double speed) {
    const float seconds = static_cast<float>(speed);
    const cg::AffineTransform mapTransform =
        baseView_ ? baseView_->transform() : cg::AffineTransform::identity();
    const cg::AffineTransform upright = WyvoRenderingKitUtils::applyAngleTransFromUIView(&mapTransform);
    const double mapAngle = std::atan2(mapTransform.b, mapTransform.a);
    const double zoom = zoomScale();

    // The empty type makes this pass cover every icon of every map.
    for (const auto& icon : getIconsArrayWithType({})) {
        if (!icon) continue;
        // An icon that does not turn with the map gets the counter-rotation. One that turns stays
        // as it is, unless heads-up reading would flip it, in which case it is turned by π.
        cg::AffineTransform rotation = icon->rotateWithMap ? cg::AffineTransform::identity() : upright;
        if (icon->rotateWithMap && icon->headsUp) {
            const cg::AffineTransform& own = icon->originalTransform;
            const double angle = std::atan2(static_cast<float>(own.b), static_cast<float>(own.a));
            if (isHeadsUpFlipped(angle, mapAngle))
                rotation = cg::AffineTransform::makeRotation(std::numbers::pi);
        }
        // The zoom divides the size only for icons that do not scale with the map. Icons without a
        // style size get a scale of 1.
        const Size size = styleSize(*icon, zoom, !icon->scaleWithMap);
        if (!size.valid) continue;  // no size can be formed: the icon keeps its transform
        cg::AffineTransform scale = cg::AffineTransform::makeScale(size.sx, size.sy);
        // The extra scale from the show options multiplies the style scale. For example, a scale
        // of 2 on a style scale of 0.5 gives 1.
        if (icon->scale)
            scale = cg::AffineTransform::concat(cg::AffineTransform::makeScale(*icon->scale, *icon->scale),
                                                scale);
        const cg::AffineTransform target = cg::AffineTransform::concat(rotation, scale);
        // A speed of 0 or below sets the transform at once.
        if (seconds > 0)
            animateLayer(*icon, target, seconds);
        else
            icon->setTransform(target);
    }
}

}  // namespace wyvo
