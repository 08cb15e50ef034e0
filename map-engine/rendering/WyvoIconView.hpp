#pragma once
// One amenity or path-type icon, drawn from the shapes of its icon SVG. The icon reader makes one per
// icon SVG (the template); placed icons are copies that share the template's reader as parent, which
// supplies the icon's natural size and its default style.
//
// Restyling gives the shapes of the icon's three layers (their "iconLayer" meta: foreground,
// middleground, background) the matching layer style and scales the view to the style's size.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoItemView.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"

namespace wyvo {

class WyvoSVGParser;

class WyvoIconView : public WyvoItemView {
  public:
    // A view without parent or shapes.
    WyvoIconView() = default;
    // Keeps the parser as parent and the shapes as they are given (callers pass their own copy).
    WyvoIconView(const cg::Rect& frame, std::shared_ptr<WyvoSVGParser> parent,
                 std::vector<ShapeRef> arrayOfShapes);
    ~WyvoIconView() override;

    std::shared_ptr<WyvoSVGParser> getParent() const { return linkToParent_; }
    bool getIsAnimated() const { return animatedState_; }

    // The shapes drawn, in SVG order (a copy taken under the list's lock).
    std::vector<ShapeRef> arrayOfShapes() const;
    // Replaces the shape list with a copy of `shapes`.
    void setShapes(const std::vector<ShapeRef>& shapes);

    // Each shape with its style: stroked first (when the style has a stroke colour), then filled (when it
    // has a fill colour), with the style's line width, join and miter limit.
    void drawRect(const cg::Rect& rect) override;

    // Removes the layer's animations, makes `style` the custom style (when given), gives the three layers'
    // shapes its layer styles (none when `style` is null), and scales the view to the style's width and
    // height against the parent's size. A style without both is not changed: the icon keeps a copy of it
    // completed with the parent's size as its custom style. The redraw is asked for on the main queue.
    void drawIconWithStyle(const WyvoIconStyleRef& style);
    // drawIconWithStyle with the parent's default style.
    void resetIconStyle();
    // Starts (a "transform.scale" pulse from 1 to `scale` under the key "animateScale") or stops (every
    // animation of the layer removed) the pulse.
    void setIsAnimated(bool animated, float scale);

    // Drops the shapes, leaves the superview and drops the parent.
    void cleanUp();

    std::string amenityTypeId;     // the amenity shown (decimal id); empty on path-type icons
    std::string pathTypeId;        // the path type shown; empty on amenity icons
    std::string waypointId;        // where the icon stands; empty on a template
    std::string mapId;             // the map it stands on; empty on a template
    WyvoIconStyleRef customStyle;  // the style last drawn with, including the shown size

  private:
    std::shared_ptr<WyvoSVGParser> linkToParent_;
    bool animatedState_ = false;
    mutable std::mutex shapesMutex_;
    std::vector<ShapeRef> arrayOfShapes_;
};

using WyvoIconViewRef = std::shared_ptr<WyvoIconView>;

}  // namespace wyvo
