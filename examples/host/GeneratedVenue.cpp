#include "examples/host/GeneratedVenue.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "map-engine/controller/Wyvo.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/ui/Label.hpp"
#include "tools/VenueGenerator.hpp"

namespace wyvo::host {

namespace {

constexpr std::int64_t kGeneratedVenueId = 2;
constexpr int kVisibleLabelLimit = 40;
// The rooms are about 120 map pixels wide, and the names keep their size on screen: below the zoom at
// which names replace the markers, and a zoom above it that shows a dozen rooms and more.
constexpr double kClusteringZoomScale = 1;
constexpr double kNamesZoom = 1.5;
// Fewer shown names than this at kNamesZoom fail the run.
constexpr std::size_t kLeastNamesShown = 10;

struct Started : WyvoDelegate {
    bool done = false;
    WyvoErrorPtr failure;
    void wyvoInitialized(const WyvoErrorPtr& error) override {
        failure = error;
        done = true;
    }
};

// Lets the main queue run for that long, delayed work included.
void runFor(double seconds) {
    auto& loop = ns::RunLoop::main();
    const double end = loop.now() + seconds;
    while (loop.now() < end) loop.advance(0.01);
}

bool writeCanvas(const WyvoCanvas& canvas, const std::string& path) {
    const cg::Image image =
        ca::Renderer::renderImage(*canvas.layer(), canvas.frame(), 1, ca::Color::make(1, 1, 1));
    std::string error;
    if (image.isEmpty() || !image.writePNG(path, &error)) {
        std::fprintf(stderr, "generated venue: %s: %s\n", path.c_str(),
                     error.empty() ? "the canvas cannot be drawn" : error.c_str());
        return false;
    }
    return true;
}

// The host's own zoom ends here, as a pinch's would: the canvas's label passes, then the controller
// hides the names and refreshes the clusters of the new view (at most one refresh in 0.1 s, so it waits
// that long first).
void endZoom(WyvoCanvas& canvas) {
    runFor(WyvoRendering::kClusterRefreshInterval + 0.01);
    canvas.scrollViewDidEndZooming(canvas, nullptr, canvas.zoomScale());
    ns::RunLoop::main().runUntilIdle();
}

}  // namespace

int showGeneratedVenue(const std::string& outDir) {
    tools::VenueSettings settings;
    settings.venueId = kGeneratedVenueId;
    settings.name = "Generated Mall";
    settings.floors = 2;
    settings.roomsPerFloor = 300;
    settings.labelType = 1;
    settings.clustering = true;
    const std::string folder = outDir + "/generated";
    if (!tools::generateVenue(settings).writeTo(folder + "/" + std::to_string(settings.venueId))) {
        std::fprintf(stderr, "generated venue: cannot write %s\n", folder.c_str());
        return 1;
    }

    auto options = std::make_shared<WyvoOptions>();
    options->customerId = 1;
    options->host = folder;
    options->clientId = "example-host";
    options->clientSecret = "example-secret";
    options->venueId = static_cast<std::int32_t>(settings.venueId);
    options->autoReloadCache = false;
    options->applyDisplayMode = true;
    options->stage = WyvoCanvas::create(cg::Rect::make(0, 0, 1024, 700));
    options->stage->setBackgroundColor(ui::Color::white());
    auto delegate = std::make_shared<Started>();
    WyvoRef engine;
    {
        ns::LogCapture quiet;
        engine = Wyvo::initWithOptions(options);
        engine->setDelegate(delegate);
        auto& loop = ns::RunLoop::main();
        for (int i = 0; i < 3000 && !delegate->done; ++i) loop.advance(0.01);
    }
    if (!delegate->done || delegate->failure || !engine->controller() ||
        !engine->controller()->currentMap()) {
        std::fprintf(stderr, "generated venue: %s\n",
                     delegate->failure ? delegate->failure->text().c_str() : "not started in time");
        return 1;
    }
    WyvoController& controller = *engine->controller();
    const WyvoMapPtr map = controller.currentMap();
    const auto& canvas = controller.stage();
    controller.setVisiblePointLabelLimit(ns::Value(kVisibleLabelLimit));
    controller.setZoomScaleForLabelClustering(ns::Value(kClusteringZoomScale));
    const std::string stem = outDir + "/generated-map-" + std::to_string(map->id);
    std::printf(
        "Generated venue %lld (label type 1, clustering): map %lld (%.0f x %.0f), %zu unit labels -> %s\n",
        static_cast<long long>(settings.venueId), static_cast<long long>(map->id), map->width, map->height,
        canvas->getUnitLabelsArrayOnFloor().size(), folder.c_str());

    // The whole floor: counted markers in place of the names.
    controller.fitBoundsInView(cg::Rect::make(0, 0, map->width, map->height));
    ns::RunLoop::main().runUntilIdle();
    endZoom(*canvas);
    const auto clusters = controller.renderer()->annotations();
    int held = 0;
    for (const auto& cluster : clusters) held += cluster->count();
    std::printf("  whole floor at zoom %.2f: %zu clusters holding %d labels\n", canvas->zoomScale(),
                clusters.size(), held);
    // The names each marker stands for: the tree's labels in the marker's cell.
    const double f = canvas->zoomScale() / WyvoCellSizeForZoomScale(canvas->zoomScale(), map->width);
    const auto& tree = controller.renderer()->quadTree();
    for (const auto& cluster : clusters) {
        const double column = std::floor(cluster->coordinate().x * f),
                     row = std::floor(cluster->coordinate().y * f);
        std::vector<std::string> names;
        if (tree)
            WyvoQuadTreeGatherDataInRange(
                tree->rootNode(), WyvoBoundingBoxMake(column / f, row / f, (column + 1) / f, (row + 1) / f),
                [&](const WyvoQuadTreeNodeData& point) { names.push_back(point.labelInfo.labelText); });
        std::printf("    (%.0f, %.0f) %d:", cluster->coordinate().x, cluster->coordinate().y,
                    cluster->count());
        for (std::size_t i = 0; i < names.size() && i < 3; ++i)
            std::printf("%s \"%s\"", i ? "," : "", names[i].empty() ? "(logo)" : names[i].c_str());
        if (names.size() > 3) std::printf(" and %zu more", names.size() - 3);
        std::printf("\n");
    }
    if (clusters.empty() || !controller.renderer()->unitsHidden()) {
        std::fprintf(stderr, "generated venue: no clusters at the whole-floor zoom\n");
        return 1;
    }
    if (!writeCanvas(*canvas, stem + "-clusters.png")) return 1;
    std::printf("  -> %s\n", (stem + "-clusters.png").c_str());

    // kNamesZoom about the fullest cluster: the names come back, at most kVisibleLabelLimit of them shown.
    WyvoQuadTreeAnnotationRef fullest = clusters.front();
    for (const auto& cluster : clusters)
        if (cluster->count() > fullest->count()) fullest = cluster;
    // The name nearest to that cluster's middle is put in the middle of the screen.
    cg::Point focus = fullest->coordinate();
    double nearest = -1;
    for (const auto& label : canvas->getUnitLabelsArrayOnFloor()) {
        const cg::Point c = label->center();
        const double d = (c.x - fullest->coordinate().x) * (c.x - fullest->coordinate().x) +
                         (c.y - fullest->coordinate().y) * (c.y - fullest->coordinate().y);
        if (label->textLabel && (nearest < 0 || d < nearest)) {
            nearest = d;
            focus = c;
        }
    }
    controller.setMapTransform(
        std::make_shared<WyvoTransform>(focus.x, focus.y, kNamesZoom, 0.0, std::nullopt, 0));
    ns::RunLoop::main().runUntilIdle();
    endZoom(*canvas);
    runFor(1);
    // Each shown name twice: its text box as the label pass sees it, and its text as drawn (measured in
    // the font its text view draws with, centred in the view). Neither may overlap another name's.
    std::vector<cg::Rect> boxes, drawn;
    for (const auto& label : canvas->getUnitLabelsArrayOnFloor()) {
        if (!label->textLabel || label->isHidden() || label->textLabel->isHidden() || label->isEmptied())
            continue;
        const ui::Label& text = *label->textLabel;
        const cg::Size size = text.intrinsicContentSize();
        const cg::Rect own = text.bounds();
        boxes.push_back(canvas->textBoxOnCanvas(*label));
        drawn.push_back(
            text.convertRectToView(cg::Rect::make(own.midX() - size.width / 2, own.midY() - size.height / 2,
                                                  size.width, size.height),
                                   canvas.get()));
    }
    for (const auto* rects : {&boxes, &drawn})
        for (std::size_t i = 0; i < rects->size(); ++i)
            for (std::size_t j = i + 1; j < rects->size(); ++j)
                if ((*rects)[i].intersects((*rects)[j])) {
                    std::fprintf(stderr, "generated venue: two shown names overlap at zoom %.2f%s\n",
                                 kNamesZoom, rects == &drawn ? " as drawn" : "");
                    return 1;
                }
    std::printf(
        "  zoom %.2f (names above zoom %.2f): %zu names shown (limit %d), none overlapping, markers %s\n",
        canvas->zoomScale(), kClusteringZoomScale, boxes.size(), kVisibleLabelLimit,
        controller.renderer()->unitsHidden() ? "shown" : "hidden");
    if (boxes.size() < kLeastNamesShown || static_cast<int>(boxes.size()) > kVisibleLabelLimit) {
        std::fprintf(stderr, "generated venue: %zu names shown at zoom %.2f (at least %zu wanted)\n",
                     boxes.size(), kNamesZoom, kLeastNamesShown);
        return 1;
    }
    const std::string namesPng = stem + "-names.png";
    if (!writeCanvas(*canvas, namesPng)) return 1;
    std::printf("  -> %s\n", namesPng.c_str());
    return 0;
}

}  // namespace wyvo::host
