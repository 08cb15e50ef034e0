#pragma once
// One named layer of a floor map: a view whose backing layer holds the layer's shapes (later shapes
// above earlier ones) and whose subviews are the icons, labels, items or components placed on it. The
// layer's name is the SVG class of its shapes, or one of the fixed names of WyvoBaseLayer.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "map-engine/rendering/Shape.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

class WyvoBaseLayer;

class MapLayer : public ui::View {
  public:
    // A layer with a clear background, no name and `interactive` off.
    MapLayer();
    // A layer of that frame, without background colour (the base layer makes its layers this way).
    explicit MapLayer(const cg::Rect& frame);
    // As MapLayer(), with the given fields.
    MapLayer(ns::Value id, ns::Dict options, std::string name, ns::Dict sequence);

    // Adds the shape as the top sublayer of the layer's backing layer. Null does nothing.
    void addShapeLayer(const ShapeRef& shape);
    // True when one of the backing layer's sublayers has that name, ignoring letter case (an empty name
    // names nothing).
    bool isLayerWithName(std::string_view name) const;

    // Taps look into this layer only while it is interactive. Changing it changes nothing else.
    bool interactive() const { return interactive_; }
    void setInteractive(bool interactive) { interactive_ = interactive; }

    const std::string& name() const { return name_; }
    // A layer already in a map tells the map about its new name (the map keeps its two top layers by name).
    void setName(std::string name);

    // The base layer holding the layer; set for layers made from the map's classes only.
    std::shared_ptr<WyvoBaseLayer> parentMap() const { return parentMap_.lock(); }
    void setParentMap(const std::shared_ptr<WyvoBaseLayer>& parentMap) { parentMap_ = parentMap; }

    // Kept for the host; the engine does not read them.
    ns::Value id;
    ns::Dict options;
    ns::Dict sequence;
    ns::Array subMaps;

    // The map holding the layer hears of every move in or out.
    void willMoveToSuperview(const std::shared_ptr<ui::View>& newSuperview) override;
    void didMoveToSuperview() override;

  private:
    bool interactive_ = false;
    std::string name_;
    std::weak_ptr<WyvoBaseLayer> parentMap_;
};

using MapLayerRef = std::shared_ptr<MapLayer>;

}  // namespace wyvo
