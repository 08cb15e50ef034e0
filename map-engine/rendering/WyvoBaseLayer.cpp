/*
 * Builds the map's layers as subviews: applyArrayOfShapes files shapes into layers from
 * generateNewMapLayerWithName and stacks them with addNewMapLayer, then the fixed layers.
 * addNewMapLayer relies on the lists that noteLayer and forgetLayer keep, called by MapLayer, to
 * find the components and user-location layers without scanning every subview. Name matches ignore
 * ASCII case throughout.
 */
#include "map-engine/rendering/WyvoBaseLayer.hpp"

#include <string_view>
#include <utility>

#include "platform/foundation/Log.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

namespace {

// Equal when ASCII letter case is ignored (the rule of ns::lowercase), without copying either text.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // Folding changes no lengths, so texts of different length never match; only A to Z are
    // folded, other bytes must match exactly.
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

WyvoBaseLayer::WyvoBaseLayer() {
    setBackgroundColor(ui::Color::clear());
}

WyvoBaseLayer::WyvoBaseLayer(const cg::Rect& frame, std::int64_t mapId) : ui::View(frame), mapId_(mapId) {
    setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<MapLayer> WyvoBaseLayer::generateNewMapLayerWithName(const std::string& name) const {
    if (name.empty()) return nullptr;
    const cg::Size size = bounds().size;
    // The frame is this map's bounds size at origin zero, whatever this view's own frame origin
    // is.
    auto layer = std::make_shared<MapLayer>(cg::Rect::make(0, 0, size.width, size.height));
    layer->setName(name);
    return layer;
}

void WyvoBaseLayer::addNewMapLayer(const std::shared_ptr<MapLayer>& layer) {
    if (!layer) return;
    addSubview(layer);
    // Components comes forward first and user location after it, so user location ends on top with
    // components just below.
    if (auto components = frontmostCandidate(componentsLayers_)) bringSubviewToFront(components);
    if (auto userLocation = frontmostCandidate(userLocationLayers_)) bringSubviewToFront(userLocation);
}

void WyvoBaseLayer::noteLayer(MapLayer& layer) {
    // Forgetting first lets a rename move the layer between lists, or out of both, without leaving
    // a duplicate.
    forgetLayer(layer);
    auto* list = equalIgnoringCase(layer.name(), kComponentsLayerName)     ? &componentsLayers_
                 : equalIgnoringCase(layer.name(), kUserLocationLayerName) ? &userLocationLayers_
                                                                           : nullptr;
    if (!list) return;
    // Only a layer already owned by a shared_ptr can be listed; otherwise the lock is empty and it
    // stays untracked.
    if (const auto self = std::static_pointer_cast<MapLayer>(layer.weak_from_this().lock()))
        list->push_back(self);
}

void WyvoBaseLayer::forgetLayer(const MapLayer& layer) {
    for (auto* list : {&componentsLayers_, &userLocationLayers_})
        std::erase_if(*list, [&](const std::weak_ptr<MapLayer>& w) {
            const auto held = w.lock();
            // Expired entries are pruned as well, so the lists do not keep layers that were
            // destroyed.
            return !held || held.get() == &layer;
        });
}

std::shared_ptr<MapLayer> WyvoBaseLayer::frontmostCandidate(
    const std::vector<std::weak_ptr<MapLayer>>& layers) const {
    if (layers.empty()) return nullptr;
    // One entry skips the subview scan; if that layer has expired the lock is empty and nothing is
    // brought forward.
    if (layers.size() == 1) return layers.front().lock();
    // Several layers share the name (rare): the first of them back to front, as getLayerWithName finds it.
    for (const auto& subview : subviews())
        for (const auto& w : layers)
            if (auto held = w.lock(); held && held == subview) return held;
    return nullptr;
}

void WyvoBaseLayer::applyArrayOfShapes(const std::optional<std::vector<ShapeRef>>& shapes,
                                       const CompletionHandler& completionHandler) {
    if (!shapes) {
        if (completionHandler)
            completionHandler(ns::Error{"NSCocoaErrorDomain", 0, "No shapes were given for the map."});
        return;
    }
    // Null when this view is not owned by a shared_ptr; the layers then get an empty parent map.
    const auto self = std::static_pointer_cast<WyvoBaseLayer>(weak_from_this().lock());

    // The layer being filled and its class; no layer while the current shapes have no class.
    std::shared_ptr<MapLayer> current;
    std::optional<std::string> currentName;
    auto startLayer = [&](const std::string& className) {
        current = generateNewMapLayerWithName(className);
        currentName = current ? std::optional<std::string>(className) : std::nullopt;
        if (current) current->setInteractive(false);
    };
    auto closeLayer = [&] {
        if (!current) return;
        current->setName(*currentName);
        addNewMapLayer(current);
    };

    // Shapes lie apart on the heap and are touched here for the first time since reading: ask for the
    // class name and the outline of a shape a few places ahead while this one is filed.
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < shapes->size(); ++i) {
        if (i + kAhead < shapes->size()) {
            if (const Shape* ahead = (*shapes)[i + kAhead].get()) {
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->className);
                __builtin_prefetch(&ahead->bezierPath);
            }
        }
        const ShapeRef& shape = (*shapes)[i];
        // A null entry is skipped without ending the run, so shapes of one class on both sides of
        // it share a layer.
        if (!shape) continue;
        if (i == 0) {
            startLayer(shape->className);
        } else if (!currentName || shape->className != *currentName) {
            closeLayer();
            startLayer(shape->className);
        }
        if (!current) {
            ns::log("Shape without a class is left out of the map layers");
            continue;
        }
        shape->parentLayer = current;
        current->setParentMap(self);
        if (shape->buildsOwnOutline()) {
            if (!shape->bezierPath) shape->createShape();
        } else {
            ns::log("Unknown shape element");
        }
        if (!shape->SVGstyle) ns::log("no style");
        current->addShapeLayer(shape);
    }
    closeLayer();

    // Added after every class layer, in this order, so they sit above the shapes; addNewMapLayer
    // still keeps components and user location above them.
    for (std::string_view name :
         {kWayfindLayerName, kUnitLabelsLayerName, kMapTextLabelLayerName, kMapImageLabelLayerName})
        addNewMapLayer(generateNewMapLayerWithName(std::string(name)));

    // Reached only after every layer is added; shapes skipped above do not turn this into an
    // error.
    if (completionHandler) completionHandler(std::nullopt);
}

std::shared_ptr<MapLayer> WyvoBaseLayer::getLayerWithName(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const auto& subview : subviews()) {
        // Subviews that are not MapLayers are passed over; the first match back to front wins, as
        // frontmostCandidate also chooses.
        const auto* layer = dynamic_cast<const MapLayer*>(subview.get());
        if (layer && equalIgnoringCase(layer->name(), name))
            return std::static_pointer_cast<MapLayer>(subview);
    }
    return nullptr;
}

std::vector<std::shared_ptr<MapLayer>> WyvoBaseLayer::getAllLayers() const {
    std::vector<std::shared_ptr<MapLayer>> layers;
    for (const auto& subview : subviews())
        if (auto layer = std::dynamic_pointer_cast<MapLayer>(subview)) layers.push_back(std::move(layer));
    return layers;
}

}  // namespace wyvo
