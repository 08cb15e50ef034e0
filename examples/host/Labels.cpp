/*
 * Draws venue floors with their unit labels as PNG files on the main run loop, turning the loop
 * between steps so the queued label work lands before each render. writeZoomedFloorPNG shows a map
 * on the controller's own stage, centres it at a given zoom, refits its labels through
 * prepareLabels and renders the stage. writeFixedSizeLabelsPNG instead builds a separate canvas in
 * fixed-size label mode and adds one point label per destination waypoint that has a label box on
 * the map. It counts the labels added, admitted, faded and shown, and refuses to write the image
 * when any two shown name boxes intersect.
 */
#include "examples/host/Labels.hpp"

#include <set>

#include "map-engine/rendering/MapLayer.hpp"
#include "map-engine/rendering/WyvoLabels.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewTransition.hpp"

namespace wyvo::host {

namespace {

// The venue template's "labelStyle" as a font description; the defaults without one.
WyvoFontRef labelStyleFont(const WyvoActiveVenue& venue) {
    // Starts from the font's defaults; each of the three keys overrides its field only when
    // present, and a template that is not a dictionary leaves all of them.
    auto font = std::make_shared<WyvoFont>();
    if (!venue.mapTemplateData.isDict()) return font;
    const ns::Dict style = venue.mapTemplateData.asDict()->getDict("labelStyle");
    if (style.contains("fontFamily")) font->fontFamily = style.getString("fontFamily");
    if (style.contains("fontSize")) font->fontSize = style.getDouble("fontSize");
    if (style.contains("fill")) font->fill = style.getString("fill");
    return font;
}

// The waypoint ids of the map's label boxes, as decimal text.
std::set<std::string> labelBoxWaypoints(const WyvoBaseLayer& base) {
    std::set<std::string> ids;
    // Without an "LBox" layer the set stays empty, so no unit gets a label.
    const auto layer = base.getLayerWithName("LBox");
    if (!layer) return ids;
    for (const auto& sublayer : layer->layer()->sublayers()) {
        const auto shape = std::dynamic_pointer_cast<Shape>(sublayer);
        // Only Shape sublayers with a non-empty "waypoint-lbox" array count, and only its first
        // entry is used; its string form must match std::to_string of a waypoint id below.
        const ns::Value* list = shape ? shape->meta.find("waypoint-lbox") : nullptr;
        if (list && list->asArray() && !list->asArray()->empty())
            ids.insert(list->asArray()->front().stringValue());
    }
    return ids;
}

// One label per destination waypoint that has a label box on the map: (destination, waypoint).
template <typename Visit>
void forEachLabelledUnit(const WyvoActiveVenue& venue, const WyvoMapPtr& map, const WyvoBaseLayer& base,
                         Visit&& visit) {
    const std::set<std::string> boxes = labelBoxWaypoints(base);
    // Keeps a waypoint from being labelled twice when several destinations share it; the first
    // destination in getAll order wins.
    std::set<std::int64_t> done;
    for (const auto& destination : venue.destinations.getAll()) {
        for (const auto& waypoint : destination->waypoints) {
            // Skips waypoints without an id and those that belong to another map.
            if (!waypoint || !waypoint->id || waypoint->mapId != map->id) continue;
            if (!boxes.count(std::to_string(*waypoint->id)) || !done.insert(*waypoint->id).second) continue;
            visit(destination, waypoint);
        }
    }
}

}  // namespace

void prepareLabels(WyvoController& controller, const WyvoMapPtr& map) {
    const auto& canvas = controller.stage();
    if (!map || !canvas) return;
    // The engine placed the names, logos and map labels when the map was shown; they take the
    // canvas's zoom here.
    ns::RunLoop::main().runUntilIdle();
    canvas->handleLabelsRotationAndScale();
    ns::RunLoop::main().runUntilIdle();
}

bool writeZoomedFloorPNG(WyvoController& controller, const WyvoMapPtr& map, const std::string& pngPath,
                         double zoom) {
    bool shown = false;
    WyvoErrorPtr failure;
    controller.showMap(map, ns::Dict{}, [&](WyvoErrorPtr error) {
        failure = error;
        shown = true;
    });
    // At most 3000 steps of 10 ms, i.e. 30 s of loop time, waiting for the showMap callback.
    for (int i = 0; i < 3000 && !shown; ++i) ns::RunLoop::main().advance(0.01);
    if (!shown || failure) return false;
    controller.setMapTransform(
        std::make_shared<WyvoTransform>(map->width / 2, map->height / 2, zoom, 0.0, std::nullopt, 0));
    ns::RunLoop::main().runUntilIdle();
    prepareLabels(controller, map);
    const auto& canvas = controller.stage();
    // Rendered at scale 1 over a white background, so the PNG has the stage frame's size.
    const cg::Image image = ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
    if (image.isEmpty() || !image.writePNG(pngPath)) return false;
    std::printf("  map %lld: zoom %.2f -> %s (%d x %d)\n", static_cast<long long>(map->id), canvas->zoomScale(),
                pngPath.c_str(), image.width(), image.height());
    return true;
}

FixedLabelsResult writeFixedSizeLabelsPNG(const WyvoActiveVenue& venue, const WyvoMapPtr& map,
                                          const std::string& pngPath, int limit) {
    FixedLabelsResult result;
    // The canvas is private to this call, so the controller's stage is left as it was.
    auto canvas = WyvoCanvas::create(cg::Rect::make(0, 0, 1024, 700));
    canvas->setBackgroundColor(ui::Color::white());
    canvas->setCanvasLabelType(ns::Dict{{"labelType", 1}});
    canvas->setVisibleLimit(limit);
    WyvoRendering kit(canvas);
    std::optional<ns::Error> failure;
    kit.showMapWithId(map->id, map->svg, [&](bool, std::optional<ns::Dict>, std::optional<ns::Error> error) {
        failure = std::move(error);
    });
    const auto base = kit.currentMap();
    if (failure || !base) {
        result.error = failure ? failure->localizedDescription() : "the map was not shown";
        return result;
    }
    // Fits the whole floor, which is the zoom the visible limit and the overlap check apply to.
    canvas->fitBoundsInView(cg::Rect::make(0, 0, map->width, map->height));
    ns::RunLoop::main().runUntilIdle();

    WyvoLabels labels;
    const WyvoFontRef font = labelStyleFont(venue);
    forEachLabelledUnit(venue, map, *base, [&](const WyvoDestinationPtr& destination, const WyvoWaypointPtr& waypoint) {
        auto label = labels.createLabelForUnitId(*waypoint->id, destination->name, cg::Rect::zero(), {map->id}, nullptr,
                                                 std::nullopt, font, true);
        label->loadTextLabel();
        kit.addPointLabelWithLabelDict({base, std::to_string(*waypoint->id), label, std::nullopt, font, waypoint});
        ++result.labels;
    });
    ns::RunLoop::main().runUntilIdle();
    ui::ViewTransition::resetForTesting();
    // The end of a zoom: the texts take their screen size and the visible-label pass runs.
    canvas->scrollViewDidEndZooming(*canvas, nullptr, canvas->zoomScale());
    ns::RunLoop::main().runUntilIdle();

    {
        // The visible-label set is guarded by this mutex, so it is read only while the lock is
        // held.
        std::lock_guard lock(canvas->visibleTextLabelsMutex());
        result.admitted = canvas->visibleTextLabels().size();
    }
    std::vector<cg::Rect> shownBoxes;
    for (const auto& label : canvas->getUnitLabelsArrayOnFloor()) {
        // A label with no text label, or with a hidden one, counts as faded and adds no box.
        if (!label->textLabel || label->textLabel->isHidden()) {
            ++result.faded;
            continue;
        }
        shownBoxes.push_back(canvas->textBoxOnCanvas(*label));
    }
    result.shown = shownBoxes.size();
    // Compares every pair of shown boxes; the first overlap returns with ok still false and no PNG
    // written.
    for (std::size_t i = 0; i < shownBoxes.size(); ++i)
        for (std::size_t j = i + 1; j < shownBoxes.size(); ++j)
            if (shownBoxes[i].intersects(shownBoxes[j])) {
                result.error = "two shown names overlap";
                return result;
            }
    const cg::Image image = ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
    if (image.isEmpty() || !image.writePNG(pngPath, &result.error)) {
        // writePNG may already have filled in the error; this message covers the empty-image case
        // and a failure that gave no reason.
        if (result.error.empty()) result.error = "the canvas cannot be drawn";
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace wyvo::host
