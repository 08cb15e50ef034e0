/*
 * A map layer view that keeps its owning WyvoBaseLayer up to date. On a rename, and on every move
 * into or out of a superview, it calls noteLayer or forgetLayer when the parent is a base layer.
 * It holds its shapes as sublayers of its backing layer.
 */
#include "map-engine/rendering/MapLayer.hpp"

#include <utility>

#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "platform/foundation/Text.hpp"

namespace wyvo {

MapLayer::MapLayer() {
    setBackgroundColor(ui::Color::clear());
}

MapLayer::MapLayer(const cg::Rect& frame) : ui::View(frame) {}

MapLayer::MapLayer(ns::Value id, ns::Dict options, std::string name, ns::Dict sequence) : MapLayer() {
    this->id = std::move(id);
    this->options = std::move(options);
    this->sequence = std::move(sequence);
    name_ = std::move(name);
}

void MapLayer::setName(std::string name) {
    name_ = std::move(name);
    const auto parent = superview();
    if (auto* map = dynamic_cast<WyvoBaseLayer*>(parent.get())) map->noteLayer(*this);
}

void MapLayer::willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) {
    ui::View::willMoveToSuperview(newSuperview);
    // Here the superview is still the old parent, so the map being left forgets the layer before
    // the move happens.
    const auto parent = superview();
    if (auto* map = dynamic_cast<WyvoBaseLayer*>(parent.get())) map->forgetLayer(*this);
}

void MapLayer::didMoveToSuperview() {
    ui::View::didMoveToSuperview();
    const auto parent = superview();
    if (auto* map = dynamic_cast<WyvoBaseLayer*>(parent.get())) map->noteLayer(*this);
}

void MapLayer::addShapeLayer(const ShapeRef& shape) {
    if (!shape) return;
    layer()->addSublayer(shape);
}

bool MapLayer::isLayerWithName(std::string_view name) const {
    if (name.empty()) return false;
    // Both sides are lowercased, so a sublayer named "Walls" matches a search for "walls".
    const std::string wanted = ns::lowercase(name);
    for (const auto& sublayer : layer()->sublayers())
        if (ns::lowercase(sublayer->name()) == wanted) return true;
    return false;
}

}  // namespace wyvo
