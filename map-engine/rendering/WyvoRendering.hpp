#pragma once
// The render kit: reads each floor map's SVG once into a WyvoBaseLayer, keeps the parsed maps by map id,
// puts a map into the canvas, announces parsing, and acts on all parsed maps at once (label-layer
// switches, hiding layers and unit labels, resetting shape styles).
//
// Notifications, on the default centre without sender:
//   "WYVO_ENGINE_PARSING_START"    {"mapId": id}          before a map is parsed
//   "WYVO_ENGINE_PARSING_SUCCESS"  {"mapId": id}          after it was parsed and shown
//   "WYVO_ENGINE_PARSING_FAILED"   {"mapId": id, "error": text}
// with the id as decimal text. A map shown from the cache posts nothing.
//
// Main thread only. Reading and layer building are synchronous: every completion has run when the call
// that started it returns. Completions that are empty are not called.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoFont.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoQuadTreeAnnotation.hpp"
#include "map-engine/rendering/WyvoQuadTreeInterface.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wyvo {

struct WyvoWaypoint;

inline constexpr const char* kParsingStartNotification = "WYVO_ENGINE_PARSING_START";
inline constexpr const char* kParsingSuccessNotification = "WYVO_ENGINE_PARSING_SUCCESS";
inline constexpr const char* kParsingFailedNotification = "WYVO_ENGINE_PARSING_FAILED";

class WyvoRendering : public std::enable_shared_from_this<WyvoRendering> {
  public:
    // (already parsed, the map's class styles, error).
    using ShowCompletionHandler = std::function<void(bool alreadyParsed, std::optional<ns::Dict> styles,
                                                     std::optional<ns::Error> error)>;
    using ParseCompletionHandler = std::function<void(std::optional<ns::Error> error)>;
    using CreateCompletionHandler =
        std::function<void(std::shared_ptr<WyvoBaseLayer> map, std::optional<ns::Error> error)>;

    // A render kit without canvas; logs that it will not show anything.
    WyvoRendering();
    // The render kit of that canvas, with an empty cache.
    explicit WyvoRendering(std::shared_ptr<WyvoCanvas> canvas);

    // Puts the map into the canvas, parsing (and caching) it first when it is not cached.
    void showMapWithId(std::int64_t mapId, std::string_view svg,
                       const ShowCompletionHandler& completionHandler);
    // Parses and caches without showing; a cached id is not parsed again.
    void parseMapWithId(std::int64_t mapId, std::string_view svg,
                        const ParseCompletionHandler& completionHandler);
    // Builds one base layer from parsed shapes; the class style "Background" with a "fill" colours the
    // canvas background.
    void createNewMapWithFrame(const cg::Rect& frame, std::int64_t mapId,
                               const std::optional<std::vector<ShapeRef>>& shapes, const ns::Dict& styles,
                               const CreateCompletionHandler& completionHandler);

    // Every cached map, in no particular order.
    std::vector<std::shared_ptr<WyvoBaseLayer>> getParsedMaps() const;
    std::shared_ptr<WyvoBaseLayer> searchForMapWithMapId(std::int64_t mapId) const;

    // The global label switches: "mapImageLabelLayer" and "mapTextLabelLayer" (exactly so written) set
    // whether new map image or text labels start hidden; other names do nothing.
    void setStates(bool state, std::string_view layerName);
    // Hides or shows the layer of that name (and each of its subviews) in every cached map.
    void setHidden(bool hidden, std::string_view layerName);
    // The names of the visible named layers of a base layer, in order; empty for any other view.
    std::vector<std::string> getAllVisibleLayerNamesOnMap(const std::shared_ptr<ui::View>& map) const;
    // Hides or shows every unit label of every cached map (the "unitLabels" layers keep their state).
    void shouldHideAllUnits(bool hide);
    // Every shape of every cached map back to its initial style.
    void resetAllStyles();
    // The custom style sheet for maps parsed from now on.
    void setMapStyles(std::optional<ns::Dict> styles);

    // Unit labels ---------------------------------------------------------------------------------------
    // What the controller hands over to place one unit's label: the unit's map, its waypoint id as
    // decimal text, the label, and for point placement the measuring font (a description wins) and the
    // waypoint.
    struct UnitLabelPlacement {
        std::shared_ptr<WyvoBaseLayer> map;
        std::string waypointId;
        std::shared_ptr<WyvoLabel> label;
        std::optional<ui::Font> font;
        WyvoFontRef wyvoFont;
        std::shared_ptr<WyvoWaypoint> waypoint;
    };
    // For each shape of the map's "LBox" layer whose "waypoint-lbox" list starts with the waypoint id:
    // the label takes the box's rectangle (and the turn and scale of a "matrix(...)" transform, not its
    // translation); web labels load their document; then (queued) it joins "unitLabels", its inner view
    // turned a quarter turn in a box taller than wide, is refitted to the zoom and turned upright.
    // Nothing without such a box.
    void addLabelToLBoxWithLabelDict(const UnitLabelPlacement& placement);
    // The same boxes decide whether the unit has a label; the label is centred on the waypoint at the
    // size of its text in the given font (a family not installed: the 17-point system font, as the label
    // draws it) and (queued) joins "unitLabels" with its text hidden until the visible-label pass admits
    // it. It stays upright whatever its shape.
    void addPointLabelWithLabelDict(const UnitLabelPlacement& placement);

    const std::shared_ptr<WyvoCanvas>& canvas() const { return canvas_; }
    // Cached maps and their class styles, by map id as decimal text.
    const std::map<std::string, std::shared_ptr<WyvoBaseLayer>>& maps() const { return maps_; }
    const std::map<std::string, ns::Dict>& basemapsStyle() const { return basemapsStyle_; }
    // Made on first use; one reader serves every map.
    const std::shared_ptr<WyvoSVGParser>& parser();
    // The map last put into the canvas.
    const std::shared_ptr<WyvoBaseLayer>& currentMap() const { return currentMap_; }
    bool unitsHidden() const { return unitsHidden_; }

    // Label clustering (WyvoRenderingClustering.cpp) ----------------------------------------------------
    // At a zoom scale at or below the threshold the unit labels are hidden and each grid cell over the
    // visible map that holds label centres shows one counted marker (a moving object in the map layer
    // "annotationsLayer"); above it the labels come back and the markers are hidden. The steps that run
    // later (on the main queue) reach the render kit only while it is held by a shared_ptr.

    // Name of the map layer of the cluster markers.
    static constexpr const char* kAnnotationsLayerName = "annotationsLayer";
    // Refreshes run at most once in this many seconds.
    static constexpr double kClusterRefreshInterval = 0.1;
    // Delay of the tree rebuild after a floor change.
    static constexpr double kClusterFloorChangeDelay = 0.1;

    // A new tree from the unit labels of the shown floor; with a parsed map, the labels are hidden and
    // the markers shown at or below the threshold, the other way round above it.
    void enableLabelsClustering();
    // Drops the tree; markers already placed stay until the next refresh.
    void disableLabelsClustering();
    // Labels or clusters for the canvas's zoom scale; a refresh within kClusterRefreshInterval of the
    // last one that ran does nothing. The clusters are gathered on the main queue; without a tree there
    // are none (every marker goes). `animated` changes nothing. A floor shown before the clusters are
    // gathered gets none from the old floor's tree: its own follow once its tree is built.
    void updateClusterWithAnimation(bool animated);
    // Shows the clusters in place of the ones shown: under the annotations lock, the new clusters not
    // shown yet and the shown ones no longer among them are worked out; then, on the main queue, the new
    // ones are added and the old ones removed. A cluster that stays keeps its marker (and its count).
    // When another floor is shown before that, the new clusters are not added (they belong to the
    // floor no longer shown).
    void updateMapViewAnnotationsWithAnnotations(std::vector<WyvoQuadTreeAnnotationRef> annotations);
    // A marker per cluster, placed (on the main queue) on the canvas's map. A cluster already shown is
    // not added twice.
    void addAnnotations(const std::vector<WyvoQuadTreeAnnotationRef>& annotations);
    // Takes the clusters' markers off their maps (on the main queue) and forgets the clusters.
    void removeAnnotations(const std::vector<WyvoQuadTreeAnnotationRef>& annotations);
    // The threshold zoom scale, also given to the canvas; a value that is not finite is ignored.
    void setLabelClusteringZoomScale(double scale);

    const WyvoQuadTreeInterfaceRef& quadTree() const { return quadTree_; }
    // The clusters whose markers are shown: those whose markers stand on the shown floor while its
    // "annotationsLayer" is visible (at or below the threshold), in the order they were added; none
    // while the names are shown instead.
    std::vector<WyvoQuadTreeAnnotationRef> visibleClusterLabels() const;
    // The clusters shown (a copy, taken under the lock).
    std::vector<WyvoQuadTreeAnnotationRef> annotations() const;
    // Their markers.
    const std::vector<WyvoMovingObjectRef>& annotationViewArray() const { return annotationViewArray_; }
    double clusteringZoomScale() const { return clusteringZoomScale_; }
    // Run-loop time of the last refresh that ran.
    std::optional<double> lastClusterUpdate() const { return lastClusterUpdate_; }

  private:
    // With clustering on and another map about to be shown: every marker goes, and the tree is rebuilt
    // from the new floor's labels (and the clusters refreshed) a moment later, once its labels are
    // placed.
    void clusteringMapWillChange(const std::shared_ptr<WyvoBaseLayer>& map);
    void scheduleClusteringRebuild();
    bool clusteringRebuildWanted_ = false;
    std::uint64_t floorChanges_ = 0;          // counts the maps shown in place of another
    std::uint64_t clusteringGeneration_ = 0;  // counts enableLabelsClustering calls
    WyvoQuadTreeInterfaceRef quadTree_;
    mutable std::mutex annotationsMutex_;
    std::vector<WyvoQuadTreeAnnotationRef> annotations_;
    std::vector<WyvoMovingObjectRef> annotationViewArray_;
    double clusteringZoomScale_ = 5;
    std::optional<double> lastClusterUpdate_;

  private:
    std::shared_ptr<WyvoCanvas> canvas_;
    std::map<std::string, std::shared_ptr<WyvoBaseLayer>> maps_;
    std::shared_ptr<WyvoSVGParser> parser_;
    std::shared_ptr<WyvoBaseLayer> currentMap_;
    bool unitsHidden_ = false;
    std::map<std::string, ns::Dict> basemapsStyle_;
};

}  // namespace wyvo
