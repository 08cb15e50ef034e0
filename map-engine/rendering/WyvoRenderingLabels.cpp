// The render kit's placement of unit labels: in the unit's label boxes, or on the unit's waypoint.
#include <string>
#include <utility>
#include <vector>

#include "corekit/WyvoWaypoint.hpp"
#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/TextMeasurer.hpp"

namespace wyvo {

namespace {

constexpr std::string_view kLabelBoxLayerName = "LBox";

// The rectangles of the map's "LBox" layer that are label boxes of the waypoint, in layer order.
std::vector<std::shared_ptr<Rectangle>> labelBoxesOf(const WyvoBaseLayer& map, const std::string& waypointId) {
    std::vector<std::shared_ptr<Rectangle>> boxes;
    const auto layer = map.getLayerWithName(kLabelBoxLayerName);
    if (!layer) return boxes;
    for (const auto& sublayer : layer->layer()->sublayers()) {
        auto box = std::dynamic_pointer_cast<Rectangle>(sublayer);
        if (!box) continue;
        // A box belongs to the waypoint when the first entry of its "waypoint-lbox" list matches
        // waypointId; boxes without that list, or with an empty one, are passed over.
        const ns::Value* ids = box->meta.find("waypoint-lbox");
        if (!ids || !ids->asArray() || ids->asArray()->empty()) continue;
        if (ids->asArray()->front().stringValue() == waypointId) boxes.push_back(std::move(box));
    }
    return boxes;
}

// The turn and scale of a "matrix(a b c d e f)" text; its translation is not used. Nothing for any
// other text.
std::optional<cg::AffineTransform> boxTurn(const std::string& text) {
    if (text.empty() || text.find("matrix(") == std::string::npos) return std::nullopt;
    // Every "matrix(" and ")" is cut out and the rest split on whitespace only: "matrix(1 0 0 1 10
    // 20)" gives the transform (1, 0, 0, 1, 0, 0), while comma-separated numbers form one part and
    // give nothing.
    std::string numbers;
    for (std::size_t i = 0; i < text.size();) {
        if (text.compare(i, 7, "matrix(") == 0) {
            i += 7;
        } else if (text[i] == ')') {
            ++i;
        } else {
            numbers.push_back(text[i++]);
        }
    }
    std::vector<std::string> parts;
    std::string part;
    for (const char c : numbers + ' ') {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (parts.size() <= 5) return std::nullopt;
    return cg::AffineTransform::make(ns::floatValue(parts[0]), ns::floatValue(parts[1]), ns::floatValue(parts[2]),
                                     ns::floatValue(parts[3]), 0, 0);
}

}  // namespace

void WyvoRendering::addLabelToLBoxWithLabelDict(const UnitLabelPlacement& placement) {
    const auto& label = placement.label;
    const auto& map = placement.map;
    if (!label || !map) return;
    // The label is framed and queued once for each matching box; with no matching box it is not
    // placed.
    for (const auto& box : labelBoxesOf(*map, placement.waypointId)) {
        label->fitsLabelBox = true;
        // The box's position and size become the frame, rounded to float; the box transform then
        // adds only its turn and scale.
        label->setFrame(cg::Rect::make(static_cast<float>(box->x), static_cast<float>(box->y),
                                       static_cast<float>(box->width), static_cast<float>(box->height)));
        // A label with a uri or an svg loads its web content; the completion result is ignored.
        if (label->uri || label->svg) label->loadWebLabel([](bool) {});
        if (auto turn = boxTurn(box->transformShapeStr)) label->setTransform(*turn);

        const std::weak_ptr<WyvoCanvas> weakCanvas = canvas_;
        // The label and map are held strongly until the queued work runs; the unit label layer is
        // made by the first label that needs it.
        ns::MainQueue::async([label, map, weakCanvas] {
            MapLayerRef layer = map->getLayerWithName(kUnitLabelsLayerName);
            if (!layer) {
                layer = map->generateNewMapLayerWithName(std::string(kUnitLabelsLayerName));
                map->addNewMapLayer(layer);
            }
            layer->addSubview(label);
            auto canvas = weakCanvas.lock();
            if (!canvas) return;
            // With the canvas gone, the label stays in its layer without a zoom scale or a
            // rotation pass.
            label->contentScaleFactorChanged(static_cast<float>(canvas->zoomScale()),
                                             static_cast<float>(canvas->maximumZoomScale()));
            // after(0) runs the rotation pass in a later main-queue turn, once the label is in its
            // layer.
            ns::MainQueue::after(0, [weakCanvas, label] {
                if (auto c = weakCanvas.lock()) c->handleMapLabelRotation(label);
            });
        });
    }
}

void WyvoRendering::addPointLabelWithLabelDict(const UnitLabelPlacement& placement) {
    const auto& label = placement.label;
    const auto& map = placement.map;
    if (!label || !map || !placement.waypoint) return;
    // Measured as the label draws its text: a description whose family is not installed falls back to
    // the 17-point system font here too.
    const ui::Font font = placement.wyvoFont ? placement.wyvoFont->fontOrSystemFont()
                          : placement.font   ? *placement.font
                                             : ui::Font::systemFontOfSize(17);
    const auto& coordinates = placement.waypoint->coordinates;
    // x is the waypoint's first coordinate and y its last: [120, 45] gives (120, 45), a single
    // [120] gives (120, 120) and none gives (0, 0).
    const float x = coordinates.empty() ? 0 : static_cast<float>(coordinates.front());
    const float y = coordinates.empty() ? 0 : static_cast<float>(coordinates.back());
    // The boxes are only counted: the label is centred on the waypoint once per matching box, and
    // not placed when there is none.
    for (const auto& box : labelBoxesOf(*map, placement.waypointId)) {
        (void)box;
        label->fitsLabelBox = false;  // sized to its text: it stays upright
        const cg::Size size =
            label->textLabel ? ui::TextMeasurer::defaultMeasurer()->sizeOfText(label->textLabel->text(),
                                                                               font.fontName(), font.pointSize())
                             : cg::Size{0, 0};
        // A text of 80 × 20 at (120, 45) gets the origin (80, 35); with no text label the frame
        // has zero size at the point.
        label->setFrame(cg::Rect::make(x - size.width / 2, y - size.height / 2, size.width, size.height));

        const std::weak_ptr<WyvoCanvas> weakCanvas = canvas_;
        ns::MainQueue::async([label, map, weakCanvas] {
            MapLayerRef layer = map->getLayerWithName(kUnitLabelsLayerName);
            if (!layer) {
                layer = map->generateNewMapLayerWithName(std::string(kUnitLabelsLayerName));
                map->addNewMapLayer(layer);
            }
            // Unlike box labels, no web content is loaded and no zoom scale is set here.
            if (label->textLabel) label->textLabel->setHidden(true);
            layer->addSubview(label);
            ns::MainQueue::after(0, [weakCanvas, label] {
                if (auto c = weakCanvas.lock()) c->handleMapLabelRotation(label);
            });
        });
    }
}

}  // namespace wyvo
