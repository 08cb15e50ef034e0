#pragma once
// The map controller: one per loaded venue, made on the host's canvas. It owns the render kit, drives
// the canvas, keeps the venue, building, floor and map being shown, and remembers the settings that are
// applied to every map shown later (statesDictionary).
//
// Main thread only. Showing hops to the main queue once; raster background pictures are read on the
// global queue and handed back to the main queue; the transform commands reach the canvas on the main
// queue. Errors reach completions as WyvoError objects:
//   type 3  "mapView cannot be nil"                 a map that cannot be shown or parsed, no default building
//   type 3  message "Parse map data unsuccessful."  checkParseMapWithId on a map that cannot be read
//   type 5  "activeVenue cannot be nil", "activeVenue maps cannot be nil"
//   type 6  "No valid floor data for default building with ID: <id>"
// Notification (default centre, no sender): "WYVO_CONTROLLER_MAP_SHOW" {"mapId": id as text}, once a
// map is shown.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/WyvoASGrid.hpp"
#include "corekit/WyvoActiveVenue.hpp"
#include "corekit/WyvoDestination.hpp"
#include "corekit/WyvoError.hpp"
#include "corekit/WyvoPathPerFloor.hpp"
#include "corekit/WyvoWCore.hpp"
#include "map-engine/controller/WyvoControllerDelegate.hpp"
#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoIconView.hpp"
#include "map-engine/rendering/WyvoLabels.hpp"
#include "map-engine/rendering/WyvoMovingObject.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "map-engine/rendering/WyvoTransform.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/ui/View.hpp"
#include "platform/web/WebView.hpp"

namespace ui {
class Font;
}

namespace wyvo {

class ObstacleIndex;

class WyvoFont;

inline constexpr const char* kControllerMapShowNotification = "WYVO_CONTROLLER_MAP_SHOW";
inline constexpr const char* kControllerGenerateWaypathNotification = "WYVO_CONTROLLER_GENERATE_WAYPATH";

class WyvoController : public WyvoRenderingKitDelegate,
                       public wk::NavigationDelegate,
                       public std::enable_shared_from_this<WyvoController> {
  public:
    using CompletionHandler = std::function<void(WyvoErrorPtr error)>;
    using CheckParseCompletion = std::function<void(std::shared_ptr<WyvoBaseLayer> map, WyvoErrorPtr error)>;

    // A controller drawing on the canvas, for the venue; sends the venue's label type and clustering to
    // the canvas.
    static std::shared_ptr<WyvoController> initWithCanvas(WyvoCanvasRef canvas, WyvoActiveVenuePtr venue);

    // Label type and clustering of the venue to the canvas (keys present only when the venue has them).
    void setupCanvasProperties();

    // Forgetting state, step by step: the venue (and with it the current map, floor, building, layer
    // states, kept route and placed icons; the render kit and its parsed maps stay), the building, the
    // floor, the map.
    void destroyActiveVenue();
    void destroyBuilding();
    void destroyFloor();
    void destroyMap();

    // Showing. A null map, a venue without buildings or a map of no floor of the venue: nothing happens
    // and the completion is not called.
    void showMap(const WyvoMapPtr& map, CompletionHandler completionHandler);
    // Offers only the rectangle of the map for scrolling.
    void showMap(const WyvoMapPtr& map, const cg::Rect& bounds, CompletionHandler completionHandler);
    // options["backgroundImage"]: a web address or a file path of a picture shown beneath the map. A
    // name ending in ".svg" (any letter case) is shown as a document; other pictures are read in the
    // background (once per text: the view is kept) and the map is shown when the picture has arrived.
    // A picture that cannot be read: the map is shown without it and the completion gets a type-3 error.
    void showMap(const WyvoMapPtr& map, const ns::Dict& options, CompletionHandler completionHandler);
    // Shows currentMap (the common last step of the show operations).
    void showMapInViewWithCompletionHandler(CompletionHandler completionHandler);
    // The default floor of the venue's default building.
    void showDefaultMapWithCompletionHandler(CompletionHandler completionHandler);

    // Parsing without showing. The completion is called once.
    void parseMap(const WyvoMapPtr& map, CompletionHandler completionHandler);
    // Every map of the venue in order; each failure goes to the completion as it comes, then nil once.
    void parseAllMapsWithCompletionHandler(CompletionHandler completionHandler);
    // The map's base layer, parsing it first when needed.
    void checkParseMapWithId(std::int64_t mapId, const CheckParseCompletion& completion);

    // Moving the map.
    void setMapTransform(const WyvoTransformRef& transform);
    void resetMapTransform();
    void fitBoundsInView(const cg::Rect& rect);
    void fitBoundsInView(const cg::Rect& rect, double duration);
    void setMinScale(double minScale, double maxScale);
    // f > 0 zooms in by that fraction, f < 0 out at half that rate; over `duration` seconds (0.3 when not
    // positive).
    void scaleMapByPercent(double fraction, double duration);

    // Layers, shapes and gestures (WyvoControllerLayers.cpp) -------------------------------------------
    // Layer names match without regard to case. Lookups parse a map that is not parsed yet and answer
    // before returning. View work (hiding, interactivity, host shapes, pan and scale switches) is queued
    // on the main queue; the remembered names ("invisible", "interactive" in statesDictionary, lower case,
    // each once) are reapplied to every map shown later. An empty layer name changes nothing.
    using ShapesHandler = std::function<void(std::vector<ShapeRef> shapes, WyvoErrorPtr error)>;
    using ShapeHandler = std::function<void(ShapeRef shape, WyvoErrorPtr error)>;

    // The shapes of the layer of that map (empty for a missing layer); ([], error) when the map cannot
    // be parsed.
    void getShapesInLayerWithName(const std::string& layerName, const WyvoMapPtr& map,
                                  const ShapesHandler& completionHandler);
    // The shapes of the named layer, in order; empty without such a layer. Sublayers that are not
    // shapes are left out.
    static std::vector<ShapeRef> getShapesFromLayerName(const std::string& layerName,
                                                        const WyvoBaseLayerRef& baseLayer);
    // The rectangle enclosing the shapes' pathFrames (single precision); the zero rectangle for none.
    static cg::Rect getBoundsFromShapes(const std::vector<ShapeRef>& shapes);
    void hideLayer(const std::string& layerName);
    void showLayer(const std::string& layerName);
    void enableLayerInteractivityForLayerName(const std::string& layerName);
    void disableLayerInteractivityForLayerName(const std::string& layerName);
    // Names of the parsed map's named layers back to front; empty when the map is not parsed.
    std::vector<std::string> getAllLayerNamesInMap(const WyvoMapPtr& map);
    std::vector<std::string> getAllVisibleLayerNamesInMap(const WyvoMapPtr& map);
    std::vector<std::string> getAllHiddenLayerNamesInMap(const WyvoMapPtr& map);
    // The venue objects the shape's "waypoint-unit" / "data-unit" lists name, in list order, skipping
    // unknown ids. Empty unless the shape is filed in a layer of a parsed map that the venue has (host
    // shapes give nothing).
    std::vector<WyvoWaypointPtr> getWaypointsFromShape(const ShapeRef& shape) const;
    std::vector<WyvoDestinationPtr> getDestinationsFromShape(const ShapeRef& shape) const;
    // The shape of that layer listing the waypoint, the lowest first; (null, error) when the waypoint's
    // map cannot be parsed.
    void getShapeInLayer(const std::string& layerName, const WyvoWaypointPtr& waypoint,
                         const ShapeHandler& completionHandler);
    static ShapeRef getShapeFromLayerName(const std::string& layerName, const WyvoWaypointPtr& waypoint,
                                          const WyvoBaseLayerRef& map);
    // A host shape: styled (no style: reset to its initial style) and added to the map, parsing it first.
    void drawShape(const ShapeRef& shape, const WyvoMapPtr& map, const WyvoStyleRef& style,
                   const std::optional<std::string>& layerName);
    // Adds the shape to the named layer ("shapesLayer" by default), made on top of the map (below the
    // components and the user's marker) when missing. The shape's parentLayer is not changed.
    void addShape(const ShapeRef& shape, const WyvoBaseLayerRef& baseLayer,
                  const std::optional<std::string>& layerName);
    void removeShape(const ShapeRef& shape);
    // Rotation switches at once; pan and scale on the main queue.
    void enableRotationGestures();
    void disableRotationGestures();
    void enablePanGestures();
    void disablePanGestures();
    void enableScaleGestures();
    void disableScaleGestures();
    void enableDoubleTapGesturesWithOptions(const ns::Dict& options);
    void disableDoubleTapGestures();
    // Unit lookups: the shapes of the "Units" layer (nullopt without one); for a map, parsing it first
    // ((empty, error) when it cannot be parsed).
    static std::optional<std::vector<ShapeRef>> getUnitShapesFromBaseLayer(const WyvoBaseLayerRef& baseLayer);
    using UnitsHandler = std::function<void(std::optional<std::vector<ShapeRef>> units, WyvoErrorPtr error)>;
    void getUnitsFromMap(const WyvoMapPtr& map, const UnitsHandler& completionHandler);

    // Style sheets and shape styling (WyvoControllerStyles.cpp) -----------------------------------------
    // A sheet acts on maps parsed afterwards. A custom sheet that is not JSON is dropped in silence.
    void useCustomStyleSheet(const std::string& jsonStyle);
    void useCustomStyleSheetDictionary(const ns::Dict& styles);
    // Merges the template with the host's own sheet (template entries first) for "mapStyle",
    // "pathTypeStyle" and "amenityStyle"; keys the template lacks are left out. Merging again gives the
    // same sheet.
    void applyTemplateStyleSheet(const ns::Dict& templateStyle);
    // A style configuration: default styles of the named layers of every map (parsing them all), then a
    // reset so that they show. Text that is not JSON logs "Error loading style configuration.".
    void loadJsonStyleConfiguration(const std::string& jsonStyle);
    void loadJsonStyleConfigurationDictionary(const ns::Dict& configuration);
    void setDefaultShapeStyles(const ns::Dict& configuration);
    // The configuration's icon style of the kind ("amenityStyle" / "pathTypeStyle") becomes the default
    // style of that kind's templates (kept for them when none is read yet). A colour that cannot be read
    // leaves that layer unset (logged).
    void setDefaultIconStyles(const ns::Dict& configuration, const std::string& iconType);
    void resetAmenityStyle();
    void resetPathTypeStyle();
    // Every shape back to its initial style (on the main queue); drops the unit rules made without
    // overriding the initial style.
    void resetMapStyle();
    // Each shape gets its own copy of its current style with the styling's fill, stroke, width and
    // opacity where set; on the main queue. A null styling does nothing.
    void styleShapes(const std::vector<ShapeRef>& shapes, const WyvoStyleRef& styling);
    // The style becomes each shape's initial style at once; the drawing changes at the next reset.
    void styleShapesWithDefaultStyling(const std::vector<ShapeRef>& shapes, const WyvoStyleRef& styling);
    void resetShapeStyles(const std::vector<ShapeRef>& shapes);
    // Paints the units passing the predicate (empty: all) of the map, or of every parsed map without one;
    // with overrideInitalStyle the style also becomes their initial style.
    using ShapePredicate = std::function<bool(const Shape&)>;
    void styleUnits(const WyvoStyleRef& style, const ShapePredicate& predicate, const WyvoMapPtr& map,
                    bool overrideInitalStyle);
    // The kept unit rules: units holding no destination, units holding one. Each replaces its earlier
    // rule, runs at once on every parsed map and once on each map shown later.
    void styleEmptyUnits(const WyvoStyleRef& style, bool overrideInitialStyle = true);
    void styleUnitsWithDestinations(const WyvoStyleRef& style, bool overrideInitialStyle = true);
    struct UnitStyleRule {
        WyvoStyleRef style;
        ShapePredicate filter;
        bool overrideInitalStyle = false;
    };
    // "EmptyUnitStyle" / "DestinationUnitStyle"; null when not kept.
    const UnitStyleRule* unitStyleRule(const std::string& name) const;

    // Amenity and path-type icons (WyvoControllerIcons.cpp) ---------------------------------------------
    // The first icon operation reads each type's icon SVG once into a template and places one hidden
    // copy per location waypoint on every map (on the main queue); later ones reuse them. Shows and
    // styles run on the main queue behind that placement; amenity hides run at once, path-type hides and
    // every reset on the main queue (resets load no icons). Each style and reset is followed by an icon
    // update. A null type matches no icon; a null waypoint widens a show to every icon of the type and
    // narrows a style, hide or reset to icons at waypoint 0. Path type 1 (the walkway) gets no icons. A
    // location whose map or waypoint the venue does not know gets no icon (logged).
    using IconsCompletion = std::function<void(bool done)>;
    // Reads the templates on the caller's thread; false when templates were already there.
    void parseIconsWithCompletion(const IconsCompletion& completion);
    void loadIconsOnMapWithCompletion(const IconsCompletion& completion);
    void showAmenity(const WyvoAmenityPtr& amenity);
    void showAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint);
    void showAmenity(const WyvoAmenityPtr& amenity, const ns::Dict& options);
    void showAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint, const ns::Dict& options);
    void showPathType(const WyvoPathTypePtr& pathType);
    void showPathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint);
    void showPathType(const WyvoPathTypePtr& pathType, const ns::Dict& options);
    void showPathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint, const ns::Dict& options);
    void showAllAmenities();
    void showAllPathTypes();
    void showAllAmenitiesWithOptions(const ns::Dict& options);
    void showAllPathTypesWithOptions(const ns::Dict& options);
    void hideAllAmenities();
    void hideAllPathTypes();
    void hideAmenity(const WyvoAmenityPtr& amenity);
    void hideAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint);
    void hidePathType(const WyvoPathTypePtr& pathType);
    void hidePathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint);
    void styleAmenities(const WyvoIconStyleRef& style);
    void stylePathTypes(const WyvoIconStyleRef& style);
    void styleAmenity(const WyvoAmenityPtr& amenity, const WyvoIconStyleRef& styling);
    void styleAmenity(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint, const WyvoIconStyleRef& styling);
    void stylePathType(const WyvoPathTypePtr& pathType, const WyvoIconStyleRef& styling);
    void stylePathType(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint,
                       const WyvoIconStyleRef& styling);
    // (resetAmenityStyle() and resetPathTypeStyle() are declared with the styling operations.)
    void resetAmenityStyle(const WyvoAmenityPtr& amenity);
    void resetAmenityStyle(const WyvoAmenityPtr& amenity, const WyvoWaypointPtr& waypoint);
    void resetPathTypeStyle(const WyvoPathTypePtr& pathType);
    void resetPathTypeStyle(const WyvoPathTypePtr& pathType, const WyvoWaypointPtr& waypoint);
    // With a layer name and a parsed map: the icon views in that layer of the map. Otherwise every placed
    // icon of the map, hidden ones included.
    std::vector<std::shared_ptr<WyvoIconView>> getIconsOnMap(const WyvoMapPtr& map,
                                                             const std::optional<std::string>& layerName);
    // The default icon style of each type read ("amenityStyle" / "pathTypeStyle" → type id text → style).
    const std::map<std::string, WyvoIconStyleRef>& iconDefaultStyles(const std::string& kind) {
        return iconDefaultStyles_[kind];
    }

    // Operations of features still to come; they do nothing yet. -------------------------------------
    void showAllImageMapLabelsWithOptions(const ns::Dict& options);
    void showAllTextMapLabelsWithOptions(const ns::Dict& options);
    void parseAllMapLabelsByType(const std::string& type, const ns::Dict& options);
    void setMapLabelFont(const std::shared_ptr<ui::Font>& font);
    void setMapLabelWyvoFont(const std::shared_ptr<WyvoFont>& font);
    void applyDisplayModeToAllUnitsWithFont(const std::shared_ptr<ui::Font>& font);
    void applyDisplayModeToAllUnitsWithWyvoFont(const std::shared_ptr<WyvoFont>& font);
    // The display-mode contents of the units of the map just shown (parsedNow: read for this show).
    void applyDisplayModeToShownMap(const WyvoMapPtr& map, bool parsedNow);

    // Moving objects, snapping, rerouting and the user's marker (WyvoControllerMovingObjects.cpp) -------
    // Points are in map pixels. Snapping follows the object's settings (the user's marker's for the
    // user): to the grid, else to a waypoint, else onto the kept route when that is asked for and a route
    // is kept. The thresholds for route snapping and rerouting are always the user's marker's. The canvas
    // commands are queued on the main queue; the user's command goes to the canvas at once.

    // Needs a parsed map and a layer name; sets the object's layer name, map id and (snapped) position.
    // The sub-layer is interactive and hidden as the layer settings ("interactive", "invisible") say.
    void addMovingObject(const WyvoMovingObjectRef& object, const WyvoMapPtr& map, cg::Point point,
                         const std::string& layerName);
    void removeMovingObject(const WyvoMovingObjectRef& object);
    // No duration: the object's speed. A snapping object follows the route between the waypoints nearest
    // to it and to the point.
    void updateMovingObject(const WyvoMovingObjectRef& object, const WyvoMapPtr& map, cg::Point point,
                            std::optional<float> duration);
    // Every object (no map), or those whose mapId (or `map`, when the host set it) is the map's id.
    std::vector<WyvoMovingObjectRef> getAllMovingObjectsOnMap(const WyvoMapPtr& map) const;
    // The nearest point of the map's two-waypoint segments (the point itself without any).
    cg::Point applySnapToGridWithPoint(cg::Point point, const WyvoMapPtr& map) const;
    cg::Point applySnapToWaypointWithPoint(cg::Point point, const WyvoMapPtr& map) const;
    // The nearest point of the kept route when it lies within the user's snapping threshold.
    cg::Point applySnapToWayfindingPathWithPoint(cg::Point point, const WyvoMapPtr& map) const;
    struct DistanceToPath {
        float shortestDistance = 0;
        cg::Point shortestIntersect;
    };
    // Against the first leg of the kept route on the map; none without such a leg. A leg of one point
    // gives the largest float at (0, 0).
    std::optional<DistanceToPath> getShortestDistanceToPathWith(cg::Point point, const WyvoMapPtr& map) const;
    // Reroutes, from the nearest waypoint of `map`, when the point is farther from the route than the
    // user's threshold (or the route has no leg on the map).
    void applyRerouteOfwayfindingPath(cg::Point point, const WyvoMapPtr& map);
    // A new route from the waypoint nearest to the point on the map shown to the kept route's destination,
    // with its accessibility, obstacles and style; the kept route stays when no new one is found.
    void rerouteWayfindingAtPoint(cg::Point point);
    // Objects in that layer of every parsed map, placed directly or in their containers.
    void hideAllMovingObjectsOnLayer(const std::string& layerName);
    void showAllMovingObjectsOnLayer(const std::string& layerName);
    void hideMovingObject(const WyvoMovingObjectRef& object);
    void showMovingObject(const WyvoMovingObjectRef& object);
    // A view of the host placed on the map's "componentsLayer".
    void addComponent(const ui::ViewRef& view, const WyvoMapPtr& map, cg::Point point, bool rotateWithMap,
                      bool scaleWithMap);
    void removeComponent(const ui::ViewRef& view, const WyvoMapPtr& map);
    // The waypoint nearest to (x, y) on the map z; null for no point or a map the venue does not have.
    WyvoWaypointPtr getNearestWaypointWithWyvoPoint(const std::optional<WyvoPoint>& point) const;
    // The shared marker, made blue, not interactive and on "userLocationLayer" on first use.
    const WyvoUserLocationRef& userLocation();
    const std::vector<WyvoMovingObjectRef>& movingObjectsArray() const { return movingObjectsArray_; }
    // Moves the user's marker (snapped as it asks), lists it and reroutes when it asks for that.
    void updateUserLocation(cg::Point point, const WyvoMapPtr& floorMap, std::optional<double> orientation,
                            std::optional<double> confidenceRadius);
    // Finished moves of the canvas go on to the delegate.
    bool implementsMovingObjectAnimationComplete() const override { return true; }
    void movingObjectAnimationComplete(const std::shared_ptr<WyvoMovingObject>& movingObject) override;


    // Canvas events, tap notifications and route choice (WyvoControllerEvents.cpp) -------------------
    // Every event goes on to the delegate with the controller's own canvas. Taps, double taps and long
    // presses first post a notification (default centre, no sender, synchronously) of the element as
    // the canvas found it:
    //   a shape             "WYVO_VIEW_<kind>_SHAPE"        {"mapId", "meta"}
    //   an icon             "WYVO_VIEW_<kind>_ICON"         {"iconType": "Amenity" / "PathType", "iconId",
    //                                                        "waypointId", "mapId"}
    //   a moving object     "WYVO_VIEW_<kind>_MOVINGOBJECT" {"name", "layerName", "mapId", "id",
    //                                                        "position": [x, y], "width", "height"}
    //   another view        "WYVO_VIEW_<kind>_COMPONENT"    userObjects {"view"}
    //   nothing             "WYVO_VIEW_<kind>"              {"coordinates": [x, y], "mapId"}
    // with <kind> "TAP", "DOUBLE_TAP" or "LONG_PRESS". Ids are decimal text, points are float text
    // ("%0.7g"), width and height whole numbers (cut, not rounded); empty texts and absent values leave
    // their key out (mapId too, with no map shown). A single tap then lets WyvoChangeRoute choose among
    // the drawn routes: when it chooses one, the delegate gets its legs in place of the element.
    void canvasDetectedTapOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element, cg::Point point) override;
    void canvasDetectedDoubleTapOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                          cg::Point point) override;
    void canvasDetectedLongPressOnElement(WyvoCanvas& canvas, const WyvoCanvasElement& element,
                                          cg::Point point) override;
    void canvasScrollViewDidZoom(WyvoCanvas& canvas, float zoomScale) override;
    // Then, with the venue's clustering on, every unit label is hidden and the clusters refresh.
    void canvasScrollViewDidEndZoom(WyvoCanvas& canvas, float zoomScale) override;
    void canvasScrollViewDidScroll(WyvoCanvas& canvas, ui::ScrollView& scrollView) override;
    void canvasScrollViewDidPan(WyvoCanvas& canvas, cg::Point point) override;
    // Then, with the venue's clustering on, the clusters refresh.
    void canvasScrollViewDidEndPanning(WyvoCanvas& canvas, cg::Point point) override;
    void canvasScrollViewDidRotateByDegrees(WyvoCanvas& canvas, float degrees) override;
    // Posts the notification described above; identifier "TAP", "DOUBLE_TAP" or "LONG_PRESS".
    void sendTapEventsWithElement(const WyvoCanvasElement& element, cg::Point point, const std::string& identifier);

    // Routes (WyvoControllerRoutes.cpp) -------------------------------------------------------------
    // Notification (default centre, no sender) "WYVO_CONTROLLER_GENERATE_WAYPATH" {"generatedPath": one
    // {"mapId", "waypointIds"} per leg in walking order, "accessibility": the level as decimal text},
    // once per route found.
    using AlternativesHandler =
        std::function<void(std::optional<WyvoRoute> route, std::optional<std::vector<WyvoRoute>> alternatives)>;

    // The route between two waypoints, legs in walking order, straightened around the shapes of the
    // named obstacle layers (none: as the venue built it) and stamped with the level and the obstacle
    // names. Empty when either waypoint is missing or has no id, or there is no route.
    WyvoRoute wayfindBetweenWaypoint(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                                     std::int64_t accessibility,
                                     const std::optional<std::vector<std::string>>& obstacles);
    // The best route and alternatives, each straightened and announced; the handler runs once (on the
    // main queue), with (nullopt, nullopt) at once for missing waypoints. Legs are not stamped.
    void wayfindWithAlternativePathsBetweenWaypoint(const WyvoWaypointPtr& from, const WyvoWaypointPtr& to,
                                                    const ns::Dict& options, std::int64_t accessibility,
                                                    const std::optional<std::vector<std::string>>& obstacles,
                                                    AlternativesHandler completionHandler);
    // The cheapest of the routes to each target (the earlier target on equal cost); every candidate is
    // announced. Empty when none is reachable.
    WyvoRoute wayfindToClosestWaypointInArray(const std::vector<WyvoWaypointPtr>& targets,
                                              const WyvoWaypointPtr& from, std::int64_t accessibility,
                                              const std::optional<std::vector<std::string>>& obstacles);
    void createNotificationForGeneratedWaypath(const WyvoRoute& route, const WyvoWaypointPtr& start,
                                               const WyvoWaypointPtr& end, std::int64_t accessibility);

    // Blocks in the venue's grid, honoured by later searches until lifted. A waypoint the grid does not
    // know is skipped with a log line.
    void blockPathBetweenWaypoint(const WyvoWaypointPtr& a, const WyvoWaypointPtr& b);
    void unblockPathBetweenWaypoint(const WyvoWaypointPtr& a, const WyvoWaypointPtr& b);
    void blockEntryToWaypoint(const WyvoWaypointPtr& waypoint);
    void unblockEntryToWaypoint(const WyvoWaypointPtr& waypoint);
    void blockExitFromWaypoint(const WyvoWaypointPtr& waypoint);
    void unblockExitFromWaypoint(const WyvoWaypointPtr& waypoint);

    // The first destination at the node's waypoint on the map; null when there is none.
    WyvoDestinationPtr getDestinationNode(const WyvoPathNodePtr& node, const WyvoMapPtr& map) const;
    // A copy of `values` whose entry under `key` is `data` plus "destination_id" and, when the
    // destination has a name, "destination_name".
    static ns::Dict includeDestinationDestination(const WyvoDestinationPtr& destination, const ns::Dict& data,
                                                  const std::string& key, const ns::Dict& values);

    // Straightening: each leg keeps only the nodes it needs so that its straight pieces stay clear of
    // the shapes of the named layers; then the running distances of the route are recomputed. Names no
    // parsed map has leave the route as it is.
    void generatePath(const WyvoRoute& route, const std::optional<std::vector<std::string>>& obstacles);
    std::vector<WyvoPathNodePtr> generalizePath(const std::vector<WyvoPathNodePtr>& points,
                                                const std::vector<std::shared_ptr<MapLayer>>& layers);
    // Visibility groups: per start node, the clear pairs [start, later node].
    using VisibilityGroups = std::vector<std::vector<std::array<WyvoPathNodePtr, 2>>>;
    static std::vector<WyvoPathNodePtr> getEarliestConnectionToPoint(const WyvoPathNodePtr& point,
                                                                     const VisibilityGroups& collection);
    static std::vector<WyvoPoint> genralizeMapPointsWithPathPoints(const std::vector<WyvoPathNodePtr>& points);

    // Drawing. A leg becomes one shape layer in the "wayfindLayer" of its map, attached on a later turn of
    // the main queue. Without a style the venue template's "pathStyle" applies (else clear fill, red
    // stroke, width 4); with the style overload, a null style means those defaults.
    void drawWayfindingPath(const WyvoPathPerFloorPtr& leg);
    void drawWayfindingPath(const WyvoPathPerFloorPtr& leg, const WyvoStyleRef& style);
    void drawWayfindingPaths(const WyvoRoute& route);
    void drawWayfindingPaths(const WyvoRoute& route, const WyvoStyleRef& style);
    // The best route above its alternatives, tagged so that a tap can choose between them; replaces the
    // optimal and alternative layers drawn before. The kept route is not touched.
    void drawWayfindingPaths(const WyvoRoute& route, const WyvoStyleRef& style,
                             const std::vector<WyvoRoute>& alternativePaths, const WyvoStyleRef& alternativeStyle);
    void drawWayfindingPaths(const WyvoRoute& route, const WyvoStyleRef& style, bool isOptimalPath);
    // The leg's outline through its nodes; nullopt for no leg, an empty path for a leg without nodes.
    std::optional<cg::Path> getBezierPathFromPathPerFloor(const WyvoPathPerFloorPtr& leg) const;
    static cg::Path drawPathFromCGPoints(const std::vector<cg::Point>& points);
    // A layer of the caller's own, added as it is once the map is parsed.
    void addCustomWayfindPathLayer(const ca::LayerRef& layer, std::int64_t mapID);
    void addWayfindLayer(const ca::ShapeLayerRef& layer, const WyvoBaseLayerRef& map);
    // Removes every route layer (callers' own included) and the step labels of every parsed map on the
    // main queue; layers of a drawing made right after stay. Forgets the kept route at once.
    void clearWayfindingPath();
    // The union of the route layers' outlines on the map; the null rectangle when there are none.
    cg::Rect getBoundsOfPathOnMap(const WyvoMapPtr& map);
    void zoomToPathOnMap(const WyvoMapPtr& map, float padding, double duration);
    // The style last given to the plain drawing family (currentPathsPerFloor()["wayfindPaths"] holds its
    // legs); null when none was given.
    const WyvoStyleRef& currentPathStyle() const { return currentPathStyle_; }

    // Units of a destination (WyvoControllerDestinationUnits.cpp) --------------------------------------
    // The unit shapes (layer "Units") whose "data-unit" list holds the destination's id, for each of its
    // locations in order (parsing the map first; a map that cannot be parsed adds nothing), once per
    // matching entry. The handler is called once, within the call: (units, null) when any were found,
    // else (empty, type 6 "Units with given destination not found."); no destination gives (empty, type
    // 5 "Method msut take WyvoDestination object input.").
    using DestinationUnitsHandler = std::function<void(std::vector<ShapeRef> units, WyvoErrorPtr error)>;
    void getUnitsFromDestination(const WyvoDestinationPtr& destination,
                                 const DestinationUnitsHandler& completionHandler);

    // State ---------------------------------------------------------------------------------------

    // Declared for the data service, but never set: the entry object keeps the service, and destroying
    // the venue is the service's own job.
    const std::shared_ptr<WyvoWCore>& core() const { return core_; }
    const WyvoActiveVenuePtr& activeVenue() const { return activeVenue_; }
    const WyvoFloorPtr& currentFloor() const { return currentFloor_; }
    const WyvoMapPtr& currentMap() const { return currentMap_; }
    const WyvoBuildingPtr& currentBuilding() const { return currentBuilding_; }
    // Made on first use; making it makes the controller the canvas's map delegate.
    const std::shared_ptr<WyvoRendering>& renderer();
    const WyvoCanvasRef& stage() const { return stage_; }
    std::vector<std::shared_ptr<WyvoIconView>>& amenityTypeIcons() { return amenityTypeIcons_; }
    std::vector<std::shared_ptr<WyvoIconView>>& pathTypeIcons() { return pathTypeIcons_; }
    std::vector<std::shared_ptr<WyvoIconView>>& iconsArray() { return iconsArray_; }
    const std::optional<ns::Dict>& customStyles() const { return customStyles_; }
    const ui::ViewRef& backgroundImageView() const { return backgroundImageView_; }
    const std::map<std::string, ui::ViewRef>& rasterImageDictionary() const { return rasterImageDictionary_; }
    const cg::Rect& mapBounds() const { return mapBounds_; }
    bool firstLoad() const { return firstLoad_; }
    std::map<std::string, WyvoRoute>& currentPathsPerFloor() { return currentPathsPerFloor_; }
    ns::Dict& statesDictionary() { return statesDictionary_; }
    std::vector<std::int64_t>& imageLabelPlottedMaps() { return imageLabelPlottedMaps_; }
    std::vector<std::int64_t>& textLabelPlottedMaps() { return textLabelPlottedMaps_; }
    ns::Dict& mapFontDictionary() { return mapFontDictionary_; }
    ns::Dict& emptyUnitStyledMaps() { return emptyUnitStyledMaps_; }
    ns::Dict& destUnitStyledMaps() { return destUnitStyledMaps_; }
    // The venue's wayfinding grid, fetched on first use and kept.
    const std::shared_ptr<WyvoASGrid>& grid();
    ns::Dict& styles() { return styles_; }
    const ns::Dict& defaultMapStyle() { return styles_; }

    // Labels -------------------------------------------------------------------------------------------
    // The label registry: made with the controller, dropped by destroyActiveVenue (null afterwards; every
    // use checks for it).
    const std::shared_ptr<WyvoLabels>& mapLabels() const { return mapLabels_; }

    std::shared_ptr<WyvoControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WyvoControllerDelegate> delegate) { delegate_ = std::move(delegate); }

  private:
    WyvoController(WyvoCanvasRef canvas, WyvoActiveVenuePtr venue);
    // Makes the map's building, floor and map current; false (nothing changed) for a map of no floor.
    bool chooseMap(const WyvoMapPtr& map);
    void finishShow(const WyvoMapPtr& map, const ui::ViewRef& background, const cg::Rect& bounds,
                    bool alreadyParsed, const std::optional<ns::Dict>& classStyles,
                    const CompletionHandler& completionHandler);
    void showRasterBackground(const std::string& source, CompletionHandler completionHandler);
    void showSVGBackground(const std::string& source, CompletionHandler completionHandler);

    std::shared_ptr<WyvoWCore> core_;
    WyvoActiveVenuePtr activeVenue_;
    WyvoFloorPtr currentFloor_;
    WyvoMapPtr currentMap_;
    WyvoBuildingPtr currentBuilding_;
    std::shared_ptr<WyvoRendering> renderer_;
    WyvoCanvasRef stage_;
    std::vector<std::shared_ptr<WyvoIconView>> amenityTypeIcons_, pathTypeIcons_, iconsArray_;
    std::map<std::string, std::map<std::string, WyvoIconStyleRef>> iconDefaultStyles_;
    // Configuration icon styles given before any template was read, per kind; handed to the templates
    // when they are read.
    std::map<std::string, WyvoIconStyleRef> pendingIconStyles_;
    void placeIcons();
    // Runs `work` on the main queue once the icons are loaded.
    void afterIconsLoaded(std::function<void(WyvoController& self)> work);
    std::optional<ns::Dict> customStyles_;
    ui::ViewRef backgroundImageView_;
    std::map<std::string, ui::ViewRef> rasterImageDictionary_;
    cg::Rect mapBounds_ = cg::Rect::zero();
    bool firstLoad_ = true;
    // The host's own sheet, kept apart from the merged sheet so that every template merge starts from it.
    std::optional<ns::Dict> hostStyles_;
    std::map<std::string, UnitStyleRule> unitStyleRules_;
    // Runs the rule on the map and records it there.
    // map null: every parsed map. The kept rule's map records are written here, not by styleUnits.
    void runUnitStyleRule(const std::string& name, const WyvoMapPtr& map);
    // styleUnits, giving the ids of the venue maps whose units were obtained.
    std::vector<std::int64_t> styleUnitsOnMaps(const WyvoStyleRef& style, const ShapePredicate& predicate,
                                               const WyvoMapPtr& map, bool overrideInitalStyle);
    void setUnitStyleRule(const std::string& name, UnitStyleRule rule);
    void setLayerInteractivity(const std::string& layerName, bool interactive);
    void setLayerHidden(const std::string& layerName, bool hidden);
    // Counts the map choices, so that a background picture arriving after another choice is dropped.
    std::uint64_t showGeneration_ = 0;
    std::map<std::string, WyvoRoute> currentPathsPerFloor_;
    ns::Dict statesDictionary_;
    std::vector<std::int64_t> imageLabelPlottedMaps_, textLabelPlottedMaps_;
    ns::Dict mapFontDictionary_, emptyUnitStyledMaps_, destUnitStyledMaps_;
    std::shared_ptr<WyvoASGrid> grid_;
    ns::Dict styles_;
    std::weak_ptr<WyvoControllerDelegate> delegate_;
    WyvoStyleRef currentPathStyle_;
    // Obstacle walls indexed for straightening, one per map and obstacle-layer set, the latest last.
    static constexpr std::size_t kKeptObstacleIndexes = 16;
    std::vector<std::shared_ptr<const ObstacleIndex>> obstacleIndexes_;
    // Canvas events (WyvoControllerEvents.cpp): the label clusters refresh after a zoom or pan ends
    // (venue clustering on). Left empty until the render kit clusters labels.
    void refreshLabelClustersAfterGesture();
    // Route drawing steps (WyvoControllerRoutes.cpp).
    enum class PathFamily { templateStyle, plainStyle, optimal, alternative };
    ca::ShapeLayerRef makeRouteLayer(const WyvoPathPerFloorPtr& leg, PathFamily family, const WyvoStyleRef& style,
                                     WyvoBaseLayerRef* map);
    void drawPlainLeg(const WyvoPathPerFloorPtr& leg, PathFamily family, const WyvoStyleRef& style);
    void drawRouteFamily(const WyvoRoute& route, const WyvoStyleRef& style, bool optimal, int routeIndex);
    void makeWayfindLayerInteractive();
    // Moving objects.
    std::vector<WyvoMovingObjectRef> movingObjectsArray_;
    WyvoUserLocationRef userLocation_;
    bool keptRouteIsEmpty() const { return currentPathsPerFloor_.empty(); }
    cg::Point snapPoint(cg::Point point, const WyvoMapPtr& map, const WyvoMovingObject& settings) const;
    void rerouteFrom(cg::Point point, const WyvoMapPtr& startMap);
    void setMovingObjectHidden(const WyvoMovingObjectRef& object, bool hidden);
    void setAllMovingObjectsOnLayerHidden(const std::string& layerName, bool hidden);
    void blockGrid(const char* what, const WyvoWaypointPtr& a, const WyvoWaypointPtr& b, bool block);
    // Labels.
    std::shared_ptr<WyvoLabels> mapLabels_ = std::make_shared<WyvoLabels>();
};

using WyvoControllerRef = std::shared_ptr<WyvoController>;

}  // namespace wyvo
