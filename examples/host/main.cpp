// The example host: what an application embedding the SDK does, run on the sample data.
//
//   wyvo-host [venue-folder [output-folder]]          the venue job (default: the sample venue, PNGs in ./out)
//   wyvo-host map FILE.svg [OUT.png [ZOOM [DEGREES]]]  shows one SVG floor map in a map canvas, as a PNG
//
// The venue job starts the map engine on the venue (Wyvo with WyvoOptions), waits until it reports
// that it is ready, lists the venue's buildings and floors, shows every floor map of the default
// building in the engine's canvas with the amenity and path-type icons at their waypoints and writes it as
// a PNG, prints the icons placed on each map, writes the ground floor once more with the first-aid icons
// restyled red (floor-<id>-first-aid.png), routes between the first and the last destination, and last
// restyles the ground floor from a style configuration with one destination's unit highlighted
// (floor-<id>-styled.png). The units show their destinations' names and logos, and the venue's map
// labels are on. It lists the ground floor's destinations as the AR screen's search does and draws the AR
// screen's banner, badge and search list (ar-views.png), has a finger choose an alternative route on the
// canvas (route-choice-<map id>.png), then the AR layer's route manager routes from a ground-floor shop to
// the top floor and the user's marker walks the route (navigation-step-1.png and -2.png), and the AR
// screen's map panel shows the ground floor upright and tilted (panel-upright.png and panel-tilted.png).
// Then the AR layer's map manager runs on the venue, and the AR run plays a user through UserSDK and the AR
// screen on the AR samples beside the venue folder (samples/ar for samples/venue) when they are of that
// venue: localized by the recorded opening, the user searches "Nor",
// walks the arrows to the shop and closes; it prints each state the host hears, the map position beside
// the truth, the banner, the distance, each alert and the close's clean-up, and writes ar-localized.png,
// panel-localized.png, ar-route.png, panel-route.png and ar-arrived.png (see ARRun.hpp).
// Last it generates a venue whose names sit at their waypoints and cluster at low zoom, starts it, and
// writes its first floor with counted markers and, zoomed in past the clustering threshold, with at least
// ten names shown and none overlapping.
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "examples/host/MainLoop.hpp"
#include "map-engine/controller/Wyvo.hpp"
#include "examples/host/ARViews.hpp"
#include "examples/host/CanvasToPng.hpp"
#include "examples/host/GeneratedVenue.hpp"
#include "examples/host/Labels.hpp"
#include "examples/host/ARRun.hpp"
#include "examples/host/MapPanel.hpp"
#include "examples/host/MapManager.hpp"
#include "examples/host/MovingObjects.hpp"
#include "examples/host/NavigationWalk.hpp"
#include "examples/host/PrintInstructions.hpp"
#include "examples/host/RouteChoiceByTap.hpp"
#include "examples/host/RouteToPng.hpp"
#include "examples/host/StepLabels.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/Image.hpp"
#include "platform/graphics/Renderer.hpp"

namespace {

using wyvo::host::runMainLoopUntil;

constexpr std::int64_t kSampleVenueId = 1;
const std::string kSampleVenue = std::string(WYVO_SOURCE_DIR) + "/samples/venue";

const char* floorName(const wyvo::WyvoActiveVenue& venue, std::int64_t mapId) {
    for (const auto& building : venue.buildings.getAll())
        for (const auto& floor : building->floors.getAll())
            if (floor->map && floor->map->id == mapId) return floor->name.c_str();
    return "?";
}

int drawMap(const std::string& svgPath, const std::string& pngPath, double zoom = 0, double degrees = 0) {
    // The map reader's own lines (elements it does not draw, styles it cannot use) reach the console: they
    // tell the user of this tool why a map looks as it does.
    const wyvo::host::CanvasToPngResult r = wyvo::host::renderCanvasToPNG(svgPath, pngPath, {1024, 700, zoom, degrees});
    if (!r.ok) {
        std::fprintf(stderr, "map %s: %s\n", svgPath.c_str(), r.error.c_str());
        return 1;
    }
    std::printf("  %s: %zu layers, zoom %.2f, turned %.0f deg -> %s (%d x %d)\n", svgPath.c_str(), r.layers,
                r.zoomScale, r.canvasAngle, pngPath.c_str(), r.width, r.height);
    return 0;
}

struct HostDelegate : wyvo::WyvoDelegate {
    bool done = false;
    wyvo::WyvoErrorPtr failure;
    void wyvoInitialized(const wyvo::WyvoErrorPtr& error) override {
        failure = error;
        done = true;
    }
};

// Shows the map in the engine's canvas and writes what the canvas shows: the whole map in view, or
// zoomed in by `zoomIn` and turned by `degrees` about its middle.
bool writeFloorPNG(wyvo::WyvoController& controller, const wyvo::WyvoMapPtr& map, const std::string& pngPath,
                   double zoomIn = 1, double degrees = 0) {
    bool shown = false;
    wyvo::WyvoErrorPtr failure;
    controller.showMap(map, ns::Dict{}, [&](wyvo::WyvoErrorPtr error) {
        failure = error;
        shown = true;
    });
    if (!runMainLoopUntil(shown, 30) || failure) {
        std::fprintf(stderr, "map %lld: %s\n", static_cast<long long>(map->id),
                     failure ? failure->text().c_str() : "not shown in time");
        return false;
    }
    const auto& canvas = controller.stage();
    controller.fitBoundsInView(cg::Rect::make(0, 0, map->width, map->height));
    const std::optional<double> scale =
        zoomIn != 1 ? std::optional<double>(canvas->zoomScale() * zoomIn) : std::nullopt;
    controller.setMapTransform(
        std::make_shared<wyvo::WyvoTransform>(map->width / 2, map->height / 2, scale, degrees, std::nullopt, 0));
    ns::RunLoop::main().runUntilIdle();
    wyvo::host::prepareLabels(controller, map);
    const cg::Image image = ca::Renderer::renderImage(*canvas->layer(), canvas->frame(), 1, ca::Color::make(1, 1, 1));
    std::string error;
    if (image.isEmpty() || !image.writePNG(pngPath, &error)) {
        std::fprintf(stderr, "map %lld: %s\n", static_cast<long long>(map->id),
                     error.empty() ? "the canvas cannot be drawn" : error.c_str());
        return false;
    }
    std::printf("  map %lld: zoom %.2f, turned %.0f deg -> %s (%d x %d)\n", static_cast<long long>(map->id),
                canvas->zoomScale(), degrees, pngPath.c_str(), image.width(), image.height());
    return true;
}

// The host's own look: a style configuration gives every unit a new fill, then one destination's unit is
// highlighted as the AR bridge does it, the ground floor is drawn once more, and the styles are reset.
// The icons placed on the map (hidden ones included), by type name and waypoint.
void printIcons(wyvo::WyvoController& controller, const wyvo::WyvoActiveVenue& venue, const wyvo::WyvoMapPtr& map) {
    const auto icons = controller.getIconsOnMap(map, std::nullopt);
    std::printf("    icons on map %lld: %zu", static_cast<long long>(map->id), icons.size());
    const char* separator = " (";
    for (const auto& icon : icons) {
        std::string name = "?";
        if (!icon->amenityTypeId.empty()) {
            for (const auto& amenity : venue.amenities.getAll())
                if (std::to_string(amenity->id) == icon->amenityTypeId) name = amenity->name;
        } else {
            for (const auto& pathType : venue.pathTypes.getAll())
                if (std::to_string(pathType->id) == icon->pathTypeId) name = pathType->name;
        }
        std::printf("%s%s at %s", separator, name.c_str(), icon->waypointId.c_str());
        separator = ", ";
    }
    std::printf("%s\n", icons.empty() ? "" : ")");
}

// The first-aid icons restyled red (a white cross on red, drawn larger), the ground floor written once
// more, and the amenity's default style back.
bool styleFirstAid(wyvo::WyvoController& controller, const std::string& outDir) {
    const auto venue = controller.activeVenue();
    const auto building = venue ? venue->buildings.getDefault() : nullptr;
    const auto floor = building ? building->floors.getDefault() : nullptr;
    if (!floor || !floor->map) return true;
    wyvo::WyvoAmenityPtr firstAid;
    for (const auto& amenity : venue->amenities.getAll())
        if (amenity->name == "First Aid") firstAid = amenity;
    if (!firstAid) return true;
    auto red = std::make_shared<wyvo::WyvoStyle>();
    red->setFillColor(ui::Color::fromRGBA(0.9, 0.05, 0.05, 1));
    auto white = std::make_shared<wyvo::WyvoStyle>();
    white->setFillColor(ui::Color::white());
    auto styling = wyvo::WyvoIconStyle::initWithStyleForeground(white, nullptr, red);
    styling->width = 40;
    styling->height = 40;
    controller.styleAmenity(firstAid, styling);
    std::printf("Restyled \"%s\" icons red:\n", firstAid->name.c_str());
    const bool written =
        writeFloorPNG(controller, floor->map, outDir + "/floor-" + std::to_string(floor->id) + "-first-aid.png");
    controller.resetAmenityStyle(firstAid);
    ns::RunLoop::main().runUntilIdle();
    return written;
}

bool styleUnits(wyvo::WyvoController& controller, const std::string& outDir) {
    const auto venue = controller.activeVenue();
    const auto building = venue ? venue->buildings.getDefault() : nullptr;
    const auto floor = building ? building->floors.getDefault() : nullptr;
    if (!floor || !floor->map) return true;
    controller.loadJsonStyleConfiguration(
        R"({"mapStyle": [{"layerName": "Units", "fill": "#CFE3F5", "stroke": "#5A7EA6", "strokeWidth": 1}]})");

    wyvo::ShapeRef unit;
    for (const auto& destination : venue->destinations.getAll()) {
        for (const auto& waypoint : destination->waypoints) {
            if (!waypoint || waypoint->mapId != floor->map->id) continue;
            controller.getShapeInLayer("Units", waypoint, [&](wyvo::ShapeRef shape, wyvo::WyvoErrorPtr) { unit = shape; });
            if (unit) break;
        }
        if (unit) break;
    }
    if (!unit) {
        std::fprintf(stderr, "styling: no destination unit on the ground floor\n");
        return false;
    }
    auto highlight = std::make_shared<wyvo::WyvoStyle>();
    highlight->setFillColor(ui::Color::fromRGBA(0.96, 0.65, 0.14, 1));
    controller.styleShapes({unit}, highlight);
    std::printf("Styled units: the highlighted unit holds");
    for (const auto& destination : controller.getDestinationsFromShape(unit))
        std::printf(" \"%s\"", destination->name.value_or("?").c_str());
    std::printf("\n");
    const bool written =
        writeFloorPNG(controller, floor->map, outDir + "/floor-" + std::to_string(floor->id) + "-styled.png");
    controller.resetMapStyle();
    ns::RunLoop::main().runUntilIdle();
    return written;
}

// The ground floor with its labels at zoom 2, and in fixed-size label mode on a canvas of its own.
bool writeLabelPNGs(wyvo::WyvoController& controller, const wyvo::WyvoActiveVenue& venue,
                    const wyvo::WyvoFloorPtr& floor, const std::string& outDir) {
    const std::string stem = outDir + "/floor-" + std::to_string(floor->id);
    std::printf("Labels:\n");
    if (!wyvo::host::writeZoomedFloorPNG(controller, floor->map, stem + "-zoom2.png", 2)) {
        std::fprintf(stderr, "labels: the floor at zoom 2 was not written\n");
        return false;
    }
    const auto fixed = wyvo::host::writeFixedSizeLabelsPNG(venue, floor->map, stem + "-fixed-labels.png", 40);
    if (!fixed.ok) {
        std::fprintf(stderr, "labels: fixed-size floor: %s\n", fixed.error.c_str());
        return false;
    }
    std::printf("  fixed-size labels: %zu point labels, %zu admitted, %zu faded, no shown names overlap -> %s\n",
                fixed.labels, fixed.admitted, fixed.faded, (stem + "-fixed-labels.png").c_str());
    return true;
}

int showVenue(const std::string& host, const std::string& outDir) {
    auto options = std::make_shared<wyvo::WyvoOptions>();
    options->customerId = 1;
    options->host = host;
    options->clientId = "example-host";
    options->clientSecret = "example-secret";
    options->venueId = kSampleVenueId;
    options->autoReloadCache = false;
    options->showAllAmenities = true;  // toilets, information and first aid at their waypoints
    options->showAllPathTypes = true;  // stairs and elevators
    options->applyDisplayMode = true;       // each unit shows its destination's name or logo
    options->showAllTextMapLabels = true;   // the venue's map labels ("North Wing")
    options->showAllImageMapLabels = true;
    options->stage = wyvo::WyvoCanvas::create(cg::Rect::make(0, 0, 1024, 700));
    options->stage->setBackgroundColor(ui::Color::white());

    auto delegate = std::make_shared<HostDelegate>();
    wyvo::WyvoRef engine;
    std::vector<std::string> reasons;  // what the readers said about a map or bundle they could not use
    {
        ns::LogCapture quiet;  // editors' own elements are reported line by line; not of interest here
        engine = wyvo::Wyvo::initWithOptions(options);
        engine->setDelegate(delegate);
        const bool started = runMainLoopUntil(delegate->done, 30);
        for (const auto& line : quiet.lines()) {
            if (line.find("could not be") != std::string::npos) reasons.push_back(line);
        }
        if (!started) {
            for (const auto& line : reasons) std::fprintf(stderr, "%s\n", line.c_str());
            std::fprintf(stderr, "venue: timed out starting on %s\n", host.c_str());
            return 1;
        }
    }
    if (delegate->failure || !engine->controller()) {
        for (const auto& line : reasons) std::fprintf(stderr, "%s\n", line.c_str());
        std::fprintf(stderr, "venue: %s\n", delegate->failure ? delegate->failure->text().c_str() : "not loaded");
        return 1;
    }
    const auto controller = engine->controller();
    const auto venue = controller->activeVenue();

    std::printf("Venue %lld \"%s\"\n", static_cast<long long>(venue->id), venue->name.c_str());
    for (const auto& building : venue->buildings.getAll()) {
        std::printf("  building %lld \"%s\"\n", static_cast<long long>(building->id), building->name.c_str());
        for (const auto& floor : building->floors.getAll()) {
            std::printf("    floor %lld \"%s\" (level %lld): %zu waypoints\n", static_cast<long long>(floor->id),
                        floor->name.c_str(), static_cast<long long>(floor->level),
                        floor->map ? floor->map->waypoints.getAll().size() : std::size_t{0});
        }
    }
    std::filesystem::create_directories(outDir);
    std::printf("Floor maps of the default building (first shown: map %lld):\n",
                controller->currentMap() ? static_cast<long long>(controller->currentMap()->id) : -1LL);
    if (const auto building = venue->buildings.getDefault()) {
        ns::LogCapture quiet;
        for (const auto& floor : building->floors.getAll()) {
            if (!floor->map) continue;
            if (!writeFloorPNG(*controller, floor->map, outDir + "/floor-" + std::to_string(floor->id) + ".png"))
                return 1;
            printIcons(*controller, *venue, floor->map);
        }
        // The default floor once more, as a visitor holding the phone would see part of it.
        const auto floor = building->floors.getDefault();
        if (floor && floor->map &&
            !writeFloorPNG(*controller, floor->map, outDir + "/floor-" + std::to_string(floor->id) + "-turned.png",
                           1.1, 30))
            return 1;
        controller->setMapTransform(std::make_shared<wyvo::WyvoTransform>(std::nullopt, std::nullopt, std::nullopt,
                                                                          0.0, std::nullopt, 0));
        ns::RunLoop::main().runUntilIdle();
        if (floor && floor->map && !writeLabelPNGs(*controller, *venue, floor, outDir)) return 1;
        if (!styleFirstAid(*controller, outDir)) return 1;
    }

    // A route across floors through the controller: straightened around walls and units, drawn on each
    // floor it crosses.
    if (const auto [from, to] = wyvo::host::destinationsOnDifferentFloors(*venue); from && to) {
        wyvo::host::RouteToPngResult r;
        {
            ns::LogCapture quiet;
            r = wyvo::host::writeRoutePNGs(*controller, from, to, outDir);
        }
        if (!r.ok) {
            std::fprintf(stderr, "route: %s\n", r.error.c_str());
            return 1;
        }
        std::printf("Drawn route \"%s\" -> \"%s\": %zu legs, %.1f m\n", from->name.value_or("?").c_str(),
                    to->name.value_or("?").c_str(), r.legs, r.metres);
        for (const auto& file : r.files) std::printf("  %s\n", file.c_str());
        ns::LogCapture quiet;
        if (!wyvo::host::writeStepLabelPNGs(*controller, from, to, outDir, [&](const wyvo::WyvoMapPtr& map,
                                                                               const std::string& pngPath) {
                return writeFloorPNG(*controller, map, pngPath);
            }))
            return 1;
    }

    const auto& destinations = venue->destinations.getAll();
    std::printf("  %zu destinations, %zu amenities, %zu path types\n", destinations.size(),
                venue->amenities.getAll().size(), venue->pathTypes.getAll().size());

    // A route from the first destination to the last, as a visitor would ask for it.
    wyvo::WyvoDestinationPtr from, to;
    for (const auto& d : destinations) {
        if (d->waypoints.empty()) continue;
        if (!from) from = d;
        to = d;
    }
    for (std::int64_t accessibility : {100, 0}) {
        if (!from || from == to) break;
        const wyvo::WyvoRoute route = venue->wayfind(from->waypoints.front(), to->waypoints.front(), accessibility);
        std::printf("Route \"%s\" -> \"%s\"%s: %zu legs\n", from->name.value_or("?").c_str(),
                    to->name.value_or("?").c_str(), accessibility == 0 ? " (step-free)" : "", route.size());
        for (const auto& leg : route) {
            std::printf("  %-10s %3zu points, %7.1f m so far%s%s\n", floorName(*venue, leg->mapId),
                        leg->points.size(), leg->mmDistance / 1000.0, leg->mover ? ", then " : "",
                        leg->mover ? leg->mover->name.c_str() : "");
        }
        wyvo::host::printInstructions(route, controller);
    }

    // The AR screen's search list, instruction banner and tracking badge on the ground floor.
    if (!wyvo::host::showARViews(controller, outDir)) return 1;

    // The user's marker, a moving object and rerouting.
    ns::LogCapture quiet;
    const bool moved = wyvo::host::showMovingObjects(
        *controller, outDir,
        [&](const wyvo::WyvoMapPtr& map, const std::string& pngPath) { return writeFloorPNG(*controller, map, pngPath); });
    if (!moved) return 1;
    if (!styleUnits(*controller, outDir)) return 1;

    // A finger chooses an alternative route on the canvas.
    const auto [choiceFrom, choiceTo] = wyvo::host::destinationsOnDifferentFloors(*venue);
    if (choiceFrom && choiceTo &&
        !wyvo::host::chooseRouteByTap(*engine, choiceFrom, choiceTo, outDir,
                                      [&](const wyvo::WyvoMapPtr& map, const std::string& pngPath) {
                                          return writeFloorPNG(*controller, map, pngPath);
                                      }))
        return 1;

    // The AR layer's route manager, walked along a route to the top floor.
    if (!wyvo::host::walkRouteWithNavigationManager(controller, outDir)) return 1;
    // The map panel, upright and tilted (the canvas stays in the panel).
    if (!wyvo::host::showMapPanel(controller, outDir)) return 1;

    // The AR layer's indoor map: a map manager on the venue, driven as the AR screen drives it.
    if (!wyvo::host::runMapManager(host, outDir)) return 1;

    // The AR run, on the AR samples beside the venue folder when they are of this venue.
    const std::string arSamples = wyvo::host::arSamplesBeside(host);
    std::string why;
    const auto arMap = wyvo::host::arSamplesOfVenue(arSamples, venue->id, why);
    if (!arMap) {
        std::printf("AR run: skipped (%s)\n", why.c_str());
        return 0;
    }
    return wyvo::host::runARLocalization(host, arSamples, *arMap, outDir) ? 0 : 1;
}

// A command-line number: the whole text must be one finite number.
std::optional<double> numberArgument(const std::string& text) {
    double value = 0;
    const std::size_t used = ns::parseDoublePrefix(text, value);
    if (used == 0 || used != text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("WyvoARKit %s\n\n", WYVO_VERSION);
    if (argc > 1 && std::string(argv[1]) == "map") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: wyvo-host map FILE.svg [OUT.png [ZOOM [DEGREES]]]\n");
            return 2;
        }
        const auto zoom = argc > 4 ? numberArgument(argv[4]) : std::optional<double>(0);
        if (!zoom) {
            std::fprintf(stderr, "wyvo-host map: ZOOM must be a finite number (0 or less: the whole map), not \"%s\"\n",
                         argv[4]);
            return 2;
        }
        const auto degrees = argc > 5 ? numberArgument(argv[5]) : std::optional<double>(0);
        if (!degrees || std::fabs(*degrees) > std::numeric_limits<float>::max()) {
            std::fprintf(stderr, "wyvo-host map: DEGREES must be a finite number the canvas can turn by, not \"%s\"\n",
                         argv[5]);
            return 2;
        }
        return drawMap(argv[2], argc > 3 ? argv[3] : "map.png", *zoom, *degrees);
    }
    const std::string host = argc > 1 ? argv[1] : kSampleVenue;
    const std::string outDir = argc > 2 ? argv[2] : "out";
    if (const int failed = showVenue(host, outDir)) return failed;
    return wyvo::host::showGeneratedVenue(outDir);
}
