// The map controller: choosing, showing and parsing maps, with optional background pictures.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

#include "map-engine/controller/WyvoController.hpp"
#include "platform/foundation/DataLoader.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/foundation/Text.hpp"
#include "platform/ui/ImageView.hpp"

namespace wyvo {

namespace {

constexpr const char* kMapViewError = "mapView cannot be nil";

// "1 (maps/level-0.svg)": the map's id and the file it was read from, when known.
std::string mapName(const WyvoMap& map) {
    std::string name = std::to_string(map.id);
    if (!map.svgFile.empty()) name += " (" + map.svgFile + ")";
    return name;
}

// Error type 3 with no reason and the fixed kMapViewError text. Every show and parse failure in
// this file reports it, so callers can't tell the causes apart by this error.
WyvoErrorPtr showError() {
    return WyvoError::initWithErrorType(3, std::nullopt, kMapViewError);
}

// The completion runs only when one was given, so every path here may be handed an empty handler.
void call(const WyvoController::CompletionHandler& completion, WyvoErrorPtr error) {
    if (completion) completion(std::move(error));
}

// Lowercases a copy, so "Plan.SVG" matches. The match may sit anywhere in the text, so "a.svg.png"
// also counts as SVG.
bool containsSVGExtension(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(".svg") != std::string::npos;
}

// Gives false when names is not an array, and entries that aren't strings never match. The
// comparison is exact, so finishShow lowercases layer names and the lists must hold lowercase
// names to match.
bool containsName(const ns::Value& names, const std::string& name) {
    const ns::Array* array = names.asArray();
    if (!array) return false;
    return std::any_of(array->begin(), array->end(),
                       [&](const ns::Value& v) { return v.asString() && *v.asString() == name; });
}

// The address documents made from SVG backgrounds resolve relative references against: the
// application's folder.
std::string applicationBaseURL() {
    // If the working folder can't be read, the root is used instead.
    std::error_code ec;
    std::string folder = std::filesystem::current_path(ec).string();
    if (ec) folder = "/";
    if (folder.empty() || folder.back() != '/') folder += '/';
    return "file://" + folder;
}

// Injected at document end into each SVG background page: adds a viewport meta tag so the page
// lays out at device width.
constexpr const char* kViewportScript =
    "var meta = document.createElement('meta'); meta.setAttribute('name', 'viewport'); "
    "meta.setAttribute('content', 'width=device-width'); "
    "document.getElementsByTagName('head')[0].appendChild(meta);";

}  // namespace

// Choosing the map ----------------------------------------------------------------------------------------

bool WyvoController::chooseMap(const WyvoMapPtr& map) {
    // Nothing changes on failure: no map, no venue, a venue without buildings, or no floor holding
    // the map. The show overloads then return without calling their completion.
    if (!map || !activeVenue_ || activeVenue_->buildings.empty()) return false;
    WyvoFloorPtr floor = activeVenue_->buildings.getFloorByMap(map);
    if (!floor) return false;
    currentBuilding_ = activeVenue_->buildings.getById(floor->buildingId);
    currentFloor_ = floor;
    currentMap_ = map;
    // Bumping the generation makes a raster background still loading for an earlier choice drop
    // its result.
    ++showGeneration_;
    return true;
}

void WyvoController::showMap(const WyvoMapPtr& map, CompletionHandler completionHandler) {
    // Zero bounds mean unrestricted; finishShow then centres on the map's own size.
    showMap(map, cg::Rect::zero(), std::move(completionHandler));
}

void WyvoController::showMap(const WyvoMapPtr& map, const cg::Rect& bounds, CompletionHandler completionHandler) {
    if (!chooseMap(map)) return;
    // Drops any earlier picture so it isn't laid over the new map.
    backgroundImageView_.reset();
    mapBounds_ = bounds;
    showMapInViewWithCompletionHandler(std::move(completionHandler));
}

void WyvoController::showMap(const WyvoMapPtr& map, const ns::Dict& options, CompletionHandler completionHandler) {
    if (!chooseMap(map)) return;
    mapBounds_ = cg::Rect::zero();
    const ns::Value* background = options.find("backgroundImage");
    // A missing or non-text backgroundImage shows the map bare.
    if (!background || !background->asString()) {
        backgroundImageView_.reset();
        showMapInViewWithCompletionHandler(std::move(completionHandler));
        return;
    }
    const std::string& source = *background->asString();
    // Only decoded raster pictures are cached, keyed by their exact source text. A source
    // containing ".svg" is never a key, so SVG backgrounds are always read again.
    if (auto kept = rasterImageDictionary_.find(source); kept != rasterImageDictionary_.end()) {
        backgroundImageView_ = kept->second;
        showMapInViewWithCompletionHandler(std::move(completionHandler));
    } else if (containsSVGExtension(source)) {
        showSVGBackground(source, std::move(completionHandler));
    } else {
        showRasterBackground(source, std::move(completionHandler));
    }
}

void WyvoController::showSVGBackground(const std::string& source, CompletionHandler completionHandler) {
    // The picture's frame is the map's own width and height, starting at the origin.
    const cg::Rect frame = cg::Rect::make(0, 0, static_cast<float>(currentMap_->width),
                                          static_cast<float>(currentMap_->height));
    // Read on the calling thread before showing, unlike the raster path, which loads through a
    // callback.
    std::optional<std::string> svg = ns::DataLoader::dataWithContentsOfURLOrFile(source);
    if (!svg) {
        // Shown without the picture; the caller learns that the picture is missing.
        ns::log("Background picture could not be read: " + source);
        backgroundImageView_.reset();
        // The map still shows. The wrapper passes on a show error if there is one, else the
        // generic error, so the caller learns the picture failed.
        showMapInViewWithCompletionHandler([completionHandler](WyvoErrorPtr error) {
            call(completionHandler, error ? error : showError());
        });
        return;
    }
    wk::WebViewConfiguration configuration;
    configuration.addUserScript({kViewportScript, wk::UserScriptInjectionTime::atDocumentEnd, true});
    auto webView = std::make_shared<wk::WebView>(frame, configuration);
    // The picture lies under the map: clear, not opaque, and not taking touches, so input reaches
    // the map's layers.
    webView->setBackgroundColor(ui::Color::clear());
    webView->setOpaque(false);
    webView->setUserInteractionEnabled(false);
    webView->setNavigationDelegate(weak_from_this());
    // The SVG is inlined in a full-height div and centred vertically with top:50% plus
    // translateY(-50%). The base URL resolves its relative references from the application's
    // folder.
    webView->loadHTMLString(
        "<html><body><div style='height:100%;'><div style='position:relative;top:50%;-webkit-transform: "
        "translateY(-50%);-ms-transform: translateY(-50%);transform: translateY(-50%);'>" +
            *svg + "</div></div></body></html>",
        applicationBaseURL());
    // Set as the background before its HTML finishes loading; the show goes on at once.
    backgroundImageView_ = webView;
    showMapInViewWithCompletionHandler(std::move(completionHandler));
}

void WyvoController::showRasterBackground(const std::string& source, CompletionHandler completionHandler) {
    // Captured so the callback can tell whether the map was chosen again while loading.
    const std::uint64_t generation = showGeneration_;
    const cg::Rect frame = cg::Rect::make(0, 0, static_cast<float>(currentMap_->width),
                                          static_cast<float>(currentMap_->height));
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    ns::DataLoader::loadURLOrFile(source, [weakSelf, generation, frame, source,
                                           completionHandler](std::optional<std::string> data) {
        auto self = weakSelf.lock();
        if (!self || self->showGeneration_ != generation) return;  // another map was chosen meanwhile
        std::optional<cg::Image> image;
        // An unreadable source and bytes that don't decode both end in the branch below.
        if (data) image = ui::imageWithData(*data);
        if (!image) {
            // Not kept, and the map is shown without a picture.
            ns::log("Background picture could not be loaded: " + source);
            self->backgroundImageView_.reset();
            self->showMapInViewWithCompletionHandler([completionHandler](WyvoErrorPtr error) {
                call(completionHandler, error ? error : showError());
            });
            return;
        }
        auto view = std::make_shared<ui::ImageView>(frame);
        view->setImage(std::make_shared<const cg::Image>(std::move(*image)));
        // Cached only after a successful decode, so a failing source is tried again next time.
        self->rasterImageDictionary_[source] = view;
        self->backgroundImageView_ = view;
        self->showMapInViewWithCompletionHandler(completionHandler);
    });
}

void WyvoController::showDefaultMapWithCompletionHandler(CompletionHandler completionHandler) {
    // With no venue or no default building, the generic show error is reported.
    WyvoBuildingPtr building = activeVenue_ ? activeVenue_->buildings.getDefault() : nullptr;
    if (!building) {
        call(completionHandler, showError());
        return;
    }
    WyvoFloorPtr floor = building->floors.getDefault();
    if (!floor) {
        call(completionHandler,
             WyvoError::initWithErrorType(6, std::nullopt,
                                          "No valid floor data for default building with ID: " +
                                              std::to_string(building->id)));
        return;
    }
    currentBuilding_ = building;
    currentFloor_ = floor;
    // Unlike chooseMap, the floor's map is not checked here; a null map reaches the show step,
    // which reports it.
    currentMap_ = floor->map;
    ++showGeneration_;
    // The default map always shows without a picture and without bounds.
    backgroundImageView_.reset();
    mapBounds_ = cg::Rect::zero();
    showMapInViewWithCompletionHandler(std::move(completionHandler));
}

// Showing ---------------------------------------------------------------------------------------------------

void WyvoController::showMapInViewWithCompletionHandler(CompletionHandler completionHandler) {
    // The merge starts from the host's own sheet every time, so repeating it changes nothing.
    if (activeVenue_ && activeVenue_->mapTemplateData.isDict())
        applyTemplateStyleSheet(*activeVenue_->mapTemplateData.asDict());
    // The current bounds restrict the stage before the deferred step runs.
    if (stage_) stage_->restrictBounds(mapBounds_);

    // A snapshot of the current choice: a later showMap that changes these members before the
    // queued block runs won't change what this show finishes with.
    const WyvoMapPtr map = currentMap_;
    const ui::ViewRef background = backgroundImageView_;
    const cg::Rect bounds = mapBounds_;
    std::weak_ptr<WyvoController> weakSelf = weak_from_this();
    // Runs later on the main queue. The controller is held weakly; if it is gone by then, the
    // completion is never called.
    ns::MainQueue::async([weakSelf, map, background, bounds, completionHandler = std::move(completionHandler)] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (!map) {
            ns::log("Map could not be shown: there is no current map");
            call(completionHandler, showError());
            return;
        }
        self->renderer()->showMapWithId(
            map->id, map->svg,
            [&](bool alreadyParsed, std::optional<ns::Dict> classStyles, std::optional<ns::Error> error) {
                // A renderer error reports the generic show error, and finishShow is skipped.
                if (error) {
                    ns::log("Map " + mapName(*map) + " could not be shown: " + error->localizedDescription());
                    call(completionHandler, showError());
                    return;
                }
                self->finishShow(map, background, bounds, alreadyParsed, classStyles, completionHandler);
            });
    });
}

void WyvoController::finishShow(const WyvoMapPtr& map, const ui::ViewRef& background, const cg::Rect& bounds,
                                bool alreadyParsed, const std::optional<ns::Dict>& classStyles,
                                const CompletionHandler& completionHandler) {
    // The renderer's class styles replace mapStyle in styles_; when there are none, a null value
    // is stored.
    styles_.set("mapStyle", classStyles ? ns::Value(*classStyles) : ns::Value());

    const auto baseLayer = renderer()->searchForMapWithMapId(map->id);
    // The background replaces everything in the map's first layer. Its subviews and sublayers are
    // removed from copies of the lists, since removing changes the live lists; then the picture is
    // added.
    if (baseLayer && background) {
        const auto layers = baseLayer->getAllLayers();
        if (!layers.empty()) {
            const auto& first = layers.front();
            for (const auto& subview : std::vector<ui::ViewRef>(first->subviews())) subview->removeFromSuperview();
            for (const auto& sublayer : std::vector<std::shared_ptr<ca::Layer>>(first->layer()->sublayers()))
                sublayer->removeFromSuperlayer();
            first->addSubview(background);
        }
    }
    if (baseLayer) {
        // Each layer's lowercased name is matched against the invisible and interactive lists of
        // statesDictionary_.
        const ns::Value& invisible = statesDictionary_.get("invisible");
        const ns::Value& interactive = statesDictionary_.get("interactive");
        for (const auto& layer : baseLayer->getAllLayers()) {
            const std::string name = ns::lowercase(layer->name());
            layer->setHidden(containsName(invisible, name));
            const bool isInteractive = containsName(interactive, name);
            layer->setInteractive(isInteractive);
            // Touch handling is only switched on here; a layer dropped from the list keeps
            // whatever setting it had.
            if (isInteractive) layer->setUserInteractionEnabled(true);
        }
    }

    // Only the first map shown sets the transform, centred on the bounds or, with zero bounds, on
    // the map. Sizes are cut to whole numbers and halved by integer division, so a width of 1001
    // gives 500.
    if (firstLoad_) {
        double x, y;
        if (bounds == cg::Rect::zero()) {
            x = static_cast<long long>(map->width) / 2;
            y = static_cast<long long>(map->height) / 2;
        } else {
            x = static_cast<long long>(bounds.size.width) / 2;
            y = static_cast<long long>(bounds.size.height) / 2;
        }
        setMapTransform(std::make_shared<WyvoTransform>(x, y, std::nullopt, std::nullopt, std::nullopt, 0));
        firstLoad_ = false;
    }

    // The second argument is true when the renderer had not parsed this map before.
    if (statesDictionary_.getBool("applyDisplayMode")) applyDisplayModeToShownMap(map, !alreadyParsed);

    const std::string mapKey = std::to_string(map->id);
    // Each rule that is set runs once per map. The map's id text in the rule's applied dictionary
    // marks it as done, so showing the map again skips it.
    for (const auto& [rule, applied] : {std::pair<const char*, ns::Dict*>{"EmptyUnitStyle", &emptyUnitStyledMaps_},
                                        {"DestinationUnitStyle", &destUnitStyledMaps_}}) {
        if (unitStyleRule(rule) && !applied->contains(mapKey)) runUnitStyleRule(rule, map);
    }

    if (statesDictionary_.getBool("showImageMapLabels")) parseAllMapLabelsByType("image", statesDictionary_);
    if (statesDictionary_.getBool("showTextMapLabels")) parseAllMapLabelsByType("text", statesDictionary_);

    // The notification carries the map id as text under "mapId"; success is reported last.
    ns::NotificationCenter::defaultCenter().post(kControllerMapShowNotification, ns::Dict{{"mapId", mapKey}});
    call(completionHandler, nullptr);
}

// Parsing ---------------------------------------------------------------------------------------------------

void WyvoController::parseMap(const WyvoMapPtr& map, CompletionHandler completionHandler) {
    if (!map) {
        call(completionHandler, showError());
        return;
    }
    // Records whether the renderer answered during the call. If it did not, success is reported
    // right away.
    bool called = false;
    renderer()->parseMapWithId(map->id, map->svg, [&](std::optional<ns::Error> error) {
        called = true;
        if (error) {
            ns::log("Map " + mapName(*map) + " could not be parsed: " + error->localizedDescription());
            call(completionHandler, showError());
        } else {
            call(completionHandler, nullptr);
        }
    });
    if (!called) call(completionHandler, nullptr);
}

void WyvoController::parseAllMapsWithCompletionHandler(CompletionHandler completionHandler) {
    // Error type 5 for no venue or a venue without maps.
    if (!activeVenue_) {
        call(completionHandler, WyvoError::initWithErrorType(5, std::nullopt, "activeVenue cannot be nil"));
        return;
    }
    if (activeVenue_->maps.empty()) {
        call(completionHandler, WyvoError::initWithErrorType(5, std::nullopt, "activeVenue maps cannot be nil"));
        return;
    }
    const auto maps = activeVenue_->maps.getAll();
    // Each failed map reports its error as it happens, and a final nil call follows the loop. A
    // venue whose maps all parse gets exactly one call.
    for (const auto& map : maps) {
        parseMap(map, [&](WyvoErrorPtr error) {
            if (error) call(completionHandler, error);
        });
    }
    call(completionHandler, nullptr);
}

void WyvoController::checkParseMapWithId(std::int64_t mapId, const CheckParseCompletion& completion) {
    // Without a completion, nothing is looked up or parsed.
    if (!completion) return;
    auto& kit = renderer();
    const std::string key = std::to_string(mapId);
    // For a map already parsed, the renderer's maps entry under the id text is preferred, falling
    // back to the parsed base layer itself.
    for (const auto& parsed : kit->getParsedMaps()) {
        if (parsed && parsed->mapId() == mapId) {
            auto it = kit->maps().find(key);
            completion(it == kit->maps().end() ? parsed : it->second, nullptr);
            return;
        }
    }
    WyvoMapPtr map = activeVenue_ ? activeVenue_->maps.getById(mapId) : nullptr;
    WyvoErrorPtr failure;
    // An id the venue lacks gives error type 3 with the reason text and no description.
    if (!map) {
        ns::log("Map " + key + " could not be parsed: the venue has no such map");
        failure = WyvoError::initWithErrorType(3, "Parse map data unsuccessful.", std::nullopt);
    } else {
        parseMap(map, [&](WyvoErrorPtr error) {
            if (error) failure = WyvoError::initWithErrorType(3, "Parse map data unsuccessful.", std::nullopt);
        });
    }
    if (failure) {
        completion(nullptr, failure);
        return;
    }
    // After a successful parse, the map is looked up in the renderer's maps by id text; if it is
    // missing, the completion gets null with no error.
    auto it = kit->maps().find(key);
    completion(it == kit->maps().end() ? nullptr : it->second, nullptr);
}

}  // namespace wyvo
