/*
 * Lets a tap choose among the drawn routes. The tap is tested against the tagged route layers of
 * the current map's wayfind layer. Tapping an alternative swaps the styles of that route and the
 * optimal one on every parsed map, then collects the newly chosen legs in leg order. Styles for
 * both kinds are read from existing layers, cached, and used for restyling. Layers carry the route
 * kind, route index, leg index and leg path as key-value tags.
 */
#include "map-engine/controller/WyvoChangeRoute.hpp"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "map-engine/controller/WyvoControllerPathHelpers.hpp"
#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "platform/graphics/StrokedOutline.hpp"
#include "platform/ui/GraphicsContext.hpp"

namespace wyvo {

namespace {

// How far beyond the drawn stroke a finger still hits the route, in all (half on either side).
constexpr cg::Float kTapAllowance = 5;

// "optimal" or "alternative" when the layer is a tagged route layer; null otherwise.
const std::string* routeKind(const ca::ShapeLayer& layer) {
    const std::string* kind = layer.valueForKey<std::string>(kRouteKey);
    // Any other value, or no tag, marks a layer that route selection ignores.
    if (!kind || (*kind != "optimal" && *kind != "alternative")) return nullptr;
    return kind;
}

std::optional<int> intTag(const ca::Layer& layer, const char* key) {
    if (const int* value = layer.valueForKey<int>(key)) return *value;
    return std::nullopt;
}

// The tagged route layers of the map's "wayfindLayer", back to front.
std::vector<ca::ShapeLayerRef> routeLayersOf(const std::shared_ptr<MapLayer>& wayfind) {
    std::vector<ca::ShapeLayerRef> layers;
    if (!wayfind) return layers;
    const auto sublayers = wayfind->layer()->sublayers();  // a snapshot: styling may reorder
    for (const auto& sublayer : sublayers) {
        auto shape = std::dynamic_pointer_cast<ca::ShapeLayer>(sublayer);
        if (shape && routeKind(*shape)) layers.push_back(std::move(shape));
    }
    return layers;
}

// The point of the superlayer's space in the layer's own space (position, inverse transform, anchor
// point and bounds origin), as the layer is drawn; false when the layer is drawn flat.
bool pointInLayer(const ca::Layer& layer, cg::Point point, cg::Point& local) {
    bool invertible = true;
    // A singular transform, such as a zero scale, draws the layer flat, and no tap hits it.
    const cg::AffineTransform inverse = layer.affineTransform().inverted(&invertible);
    if (!invertible) return false;
    const cg::Point position = layer.position(), anchor = layer.anchorPoint();
    const cg::Rect bounds = layer.bounds();
    // Worked example: with position (100, 50), an identity transform, anchor (0.5, 0.5) and bounds
    // at the origin sized 40 by 20, the point (110, 55) becomes (10, 5) and then (30, 15) in the
    // layer.
    const cg::Point p = inverse.apply(cg::Point{point.x - position.x, point.y - position.y});
    local = {p.x + bounds.origin.x + anchor.x * bounds.size.width,
             p.y + bounds.origin.y + anchor.y * bounds.size.height};
    return true;
}

bool hits(const ca::ShapeLayer& layer, cg::Point pointInWayfindLayer) {
    if (!layer.path()) return false;
    cg::Point local;
    if (!pointInLayer(layer, pointInWayfindLayer, local)) return false;
    // The allowance widens the stroke by 2.5 on each side: a route 4 wide is hit within 4.5 of its
    // centre line.
    return cg::strokedOutlineContains(*layer.path(), layer.lineWidth() + kTapAllowance, local);
}

}  // namespace

std::shared_ptr<WyvoChangeRoute> WyvoChangeRoute::initWithRendererObject(
    std::shared_ptr<WyvoRendering> renderer, WyvoMapPtr currentMap) {
    return std::shared_ptr<WyvoChangeRoute>(new WyvoChangeRoute(std::move(renderer), std::move(currentMap)));
}

WyvoChangeRoute::WyvoChangeRoute(std::shared_ptr<WyvoRendering> renderer, WyvoMapPtr currentMap)
    : renderer_(std::move(renderer)), currentMap_(std::move(currentMap)) {}

std::optional<WyvoRoute> WyvoChangeRoute::selectRoute(cg::Point point) {
    // Only a tapped alternative changes anything; a miss (empty kind) or no answer returns the
    // path held from earlier selections as it is.
    const auto kind = selectOptimalPath(point, currentMap_);
    if (kind && !kind->empty()) selectOptimalPathOnAllMaps(*kind);
    return optimalPath_;
}

std::optional<std::string> WyvoChangeRoute::selectOptimalPath(cg::Point point, const WyvoMapPtr& map) {
    if (!renderer_ || !map) return std::nullopt;
    const auto base = renderer_->searchForMapWithMapId(map->id);
    if (!base) return std::nullopt;
    const auto wayfind = base->getLayerWithName(kWayfindLayerName);
    // A missing or non-interactive wayfind layer ignores taps.
    if (!wayfind || !wayfind->interactive()) return std::nullopt;
    getCurrentOptimalPathStyle();
    // Selection stays off until an optimal route layer has been seen on some parsed map.
    if (!optimalPathStyle_) return std::nullopt;

    const cg::Point inWayfind = wayfind->convertPointFromView(point, base.get());
    ca::ShapeLayerRef top;
    for (const auto& layer : routeLayersOf(wayfind)) {
        if (!hits(*layer, inWayfind)) continue;
        // Hitting the optimal route anywhere in the stack wins over every alternative, even one
        // drawn above it.
        if (*routeKind(*layer) == "optimal") return std::string("optimal");
        // Equal z positions are drawn in order, so a later layer lies above an earlier one.
        if (!top || layer->zPosition() >= top->zPosition()) top = layer;
    }
    // An empty string means the tap missed every route.
    if (!top) return std::string();
    tappedAlternative_ = top;
    // Without a route index, the tapped layer object itself identifies the route, so it matches
    // only that one layer.
    tappedRouteIndex_ = intTag(*top, kRouteIndexKey);
    return std::string("alternative");
}

void WyvoChangeRoute::selectOptimalPathOnAllMaps(const std::string& kind) {
    const bool swap = kind == "alternative";
    // A swap needs a tapped alternative; any kind other than the two returns without change.
    if (!renderer_ || (!swap && kind != "optimal") || (swap && !tappedAlternative_)) return;
    getCurrentOptimalPathStyle();
    const auto isTapped = [&](const ca::ShapeLayerRef& layer) {
        return tappedRouteIndex_ ? intTag(*layer, kRouteIndexKey) == tappedRouteIndex_
                                 : layer == tappedAlternative_;
    };
    struct Leg {
        int order;
        WyvoPathPerFloorPtr leg;
    };
    std::vector<Leg> legs;
    for (const auto& map : renderer_->getParsedMaps()) {
        if (!map) continue;
        for (const auto& layer : routeLayersOf(map->getLayerWithName(kWayfindLayerName))) {
            bool chosen = false;
            if (swap) {
                // The tapped route's layers on every map become optimal and the old optimal layers
                // become alternatives, so each map's z order follows the new choice.
                chosen = isTapped(layer);
                if (chosen)
                    styleLayer(layer, true);
                else if (*routeKind(*layer) == "optimal")
                    styleLayer(layer, false);
            } else {
                chosen = *routeKind(*layer) == "optimal";
            }
            if (!chosen) continue;
            // Layers without a leg tag are restyled but add no leg.
            if (const auto* leg = layer->valueForKey<WyvoPathPerFloorPtr>(kPathPerFloorKey); leg && *leg)
                legs.push_back({intTag(*layer, kLegIndexKey).value_or(INT_MAX), *leg});
        }
    }
    if (legs.empty()) return;
    // Legs without an index sort last through INT_MAX; the stable sort keeps equal indexes in map
    // and layer order.
    std::stable_sort(legs.begin(), legs.end(), [](const Leg& a, const Leg& b) { return a.order < b.order; });
    if (!optimalPath_) optimalPath_.emplace();
    // The legs are appended to optimalPath_, which is created empty on first use.
    for (auto& leg : legs) optimalPath_->push_back(std::move(leg.leg));
}

void WyvoChangeRoute::getCurrentOptimalPathStyle() {
    if (!renderer_) return;
    for (const auto& map : renderer_->getParsedMaps()) {
        if (!map) continue;
        for (const auto& layer : routeLayersOf(map->getLayerWithName(kWayfindLayerName))) {
            // Stops once both styles are known; each is taken from the first layer of its kind
            // found, and a cached style is never replaced.
            if (optimalPathStyle_ && alternativePathStyle_) return;
            const bool optimal = *routeKind(*layer) == "optimal";
            WyvoStyleRef& style = optimal ? optimalPathStyle_ : alternativePathStyle_;
            if (!style) style = getStyleOf(*layer);
        }
    }
}

void WyvoChangeRoute::styleLayer(const ca::ShapeLayerRef& layer, bool isOptimal) {
    const WyvoStyleRef& style = isOptimal ? optimalPathStyle_ : alternativePathStyle_;
    if (!layer || !style) return;
    // Optimal layers at 2 lie above alternatives at 1, which the z-order comparison in
    // selectOptimalPath relies on.
    layer->setZPosition(isOptimal ? 2 : 1);
    layer->setValue(kRouteKey, std::string(isOptimal ? "optimal" : "alternative"));
    layer->setFillColor(ui::layerColor(style->getFillColor()));
    layer->setStrokeColor(ui::layerColor(style->getStrokeColor()));
    layer->setLineWidth(style->getLineWidth());
}

WyvoStyleRef WyvoChangeRoute::getStyleOf(const ca::ShapeLayer& layer) {
    auto style = std::make_shared<WyvoStyle>();
    // Absent colours stay absent in the style.
    style->setStrokeColor(layer.strokeColor() ? std::optional(ui::colorFromLayer(*layer.strokeColor()))
                                              : std::nullopt);
    style->setFillColor(layer.fillColor() ? std::optional(ui::colorFromLayer(*layer.fillColor()))
                                          : std::nullopt);
    style->setLineWidth(static_cast<float>(layer.lineWidth()));
    return style;
}

}  // namespace wyvo
