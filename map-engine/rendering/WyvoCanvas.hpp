#pragma once
// The map canvas: the scroll view in which the engine shows one floor map at a time, zoomed, scrolled
// and turned, with the icons, labels, moving objects, components and user-location marker placed on it.
//
// View tree, built when the first map is shown:
//   canvas → rootView (the zooming view) → baseView (carries the map rotation) → the shown
//   WyvoBaseLayer → its map layers.
// Points and rectangles of the map operations are in baseView coordinates: the map's pixels, shifted by
// the origin of the restrict rectangle when one is in force.
//
// The canvas is its own scroll-view delegate and the delegate of its gesture recognisers; it reports to
// its weak map delegate through WyvoRenderingKitDelegate. Main thread only; delayed work goes through
// the main queue. Make canvases with create().
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "map-engine/rendering/WyvoBaseLayer.hpp"
#include "map-engine/rendering/WyvoCanvasCommands.hpp"
#include "map-engine/rendering/WyvoRenderingKitDelegate.hpp"
#include "map-engine/rendering/WyvoStyle.hpp"
#include "map-engine/rendering/WyvoTransform.hpp"
#include "platform/foundation/Value.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/graphics/Geometry.hpp"
#include "platform/ui/GestureRecognizer.hpp"
#include "platform/ui/ScrollView.hpp"

namespace wyvo {

class WyvoIconView;
class WyvoLabel;

// Posted (default centre, no sender) when a moving object or the user's marker finished a move, to a
// map delegate that implements movingObjectAnimationComplete: its userObjects["MovingObject"] is the
// object (a WyvoMovingObject).
inline constexpr const char* kAnimationMovingObjectNotification = "WYVO_ANIMATION_MOVINGOBJECT";

class WyvoCanvas : public ui::ScrollView,
                   public ui::ScrollViewDelegate,
                   public ui::GestureRecognizerDelegate {
  public:
    // Degrees per radian, as the canvas converts angles.
    static constexpr double kDegreesPerRadian = 57.29577951308232;
    // Throttles: zoom and rotation refreshes, label updates.
    static constexpr double kZoomRefreshInterval = 0.1;
    static constexpr double kRotationRefreshInterval = 0.1;
    static constexpr double kLabelRefreshInterval = 0.2;
    // Delay of the label pass after a map is shown.
    static constexpr double kLabelPassDelay = 0.1;

    // A set-up canvas: minimum zoom 0.3, maximum 20, zoom 0.5, no scroll indicators, its own scroll-view
    // delegate, and its rotation, pan, single-tap, double-tap and long-press recognisers.
    static std::shared_ptr<WyvoCanvas> create(const cg::Rect& frame = cg::Rect::zero());
    ~WyvoCanvas() override;

    // The platform's behaviour, then the label update.
    void layoutIfNeeded() override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

    // Showing a map ------------------------------------------------------------------------------

    // Shows the map in place of the current one, keeping the rotation, zoom scale, content offset and
    // the rotation pivot. The map already shown (or null) changes nothing.
    void showMap(const std::shared_ptr<WyvoBaseLayer>& map);
    // Removes every subview of baseView.
    void removeMapFromCanvas();
    // Lowers the minimum zoom (on the main queue) to the scale at which the content just covers the
    // canvas in both directions, when that is lower; never raises it.
    void resetMinimumZoomScale();
    // {"labelType": number, "clustering": number}; missing keys give 0 and off.
    void setCanvasLabelType(const ns::Dict& options);
    int getCanvasLabelType() const { return labelType_; }
    void setVisibleLimit(int limit) { visibleLabelLimit_ = limit; }
    void setLabelClusteringZoomScale(double scale) { clusteringZoomScale_ = scale; }
    // The part of the next maps to offer for scrolling; the zero rectangle: the whole map.
    void restrictBounds(const cg::Rect& rect) { restrictBounds_ = rect; }
    const cg::Rect& restrictBounds() const { return restrictBounds_; }
    // The canvas bounds in baseView coordinates: the part of the map on screen (zero without a map).
    cg::Rect getVisibleRect() const;
    std::shared_ptr<WyvoBaseLayer> getBaseLayer() const { return currentMap_; }

    std::shared_ptr<WyvoRenderingKitDelegate> mapDelegate() const { return mapDelegate_.lock(); }
    void setMapDelegate(std::weak_ptr<WyvoRenderingKitDelegate> delegate) {
        mapDelegate_ = std::move(delegate);
    }

    // State ----------------------------------------------------------------------------------------

    const std::shared_ptr<ui::View>& baseView() const { return baseView_; }
    const std::shared_ptr<ui::View>& rootView() const { return rootView_; }
    const std::shared_ptr<WyvoBaseLayer>& currentMap() const { return currentMap_; }
    // Map rotation in degrees.
    float canvasAngle() const { return canvasAngle_; }
    void setCanvasAngle(float degrees) { canvasAngle_ = degrees; }
    // Radians of the last throttled rotation step.
    float rotationAngle() const { return rotationAngle_; }
    // Run-loop times of the last throttled rotation step, zoom step and label update.
    std::optional<double> lastRotationFactorChange() const { return lastRotationFactorChange_; }
    std::optional<double> lastScaleFactorChange() const { return lastScaleFactorChange_; }
    std::optional<double> lastLabelChange() const { return lastLabelChange_; }
    // 0: unit labels sit in their boxes and scale with the map; 1: point labels of fixed screen size.
    int labelType() const { return labelType_; }
    bool clustering() const { return clustering_; }
    int visibleLabelLimit() const { return visibleLabelLimit_; }
    double clusteringZoomScale() const { return clusteringZoomScale_; }
    bool isDoubleTapEnabled() const { return isDoubleTapEnabled_; }
    const ns::Dict& doubleTapOptions() const { return doubleTapOptions_; }
    const std::vector<std::shared_ptr<WyvoIconView>>& iconsArray() const { return iconsArray_; }
    const std::vector<ui::ViewRef>& itemsArray() const { return itemsArray_; }
    const std::vector<ui::ViewRef>& componentsArray() const { return componentsArray_; }
    const std::shared_ptr<WyvoUserLocation>& userLocation() const { return userLocation_; }
    const std::shared_ptr<ui::RotationGestureRecognizer>& rotationGestureRecognizer() const {
        return rotationGestureRecognizer_;
    }

    // The fixed-size labels now shown, by (isUnitLabel, label id): a unit label and a map label of the
    // same number are told apart. Only labels with a name to show take part in the visible-label pass:
    // a logo (no text view) and a label emptied since it was replaced are never admitted. Read and
    // change them only while holding visibleTextLabelsMutex(); showing another map empties them under
    // the same mutex.
    using VisibleTextLabelKey = std::pair<bool, long long>;
    using VisibleTextLabels = std::map<VisibleTextLabelKey, std::shared_ptr<WyvoLabel>>;
    std::mutex& visibleTextLabelsMutex() const { return visibleTextLabelsMutex_; }
    VisibleTextLabels& visibleTextLabels() { return visibleTextLabels_; }

    // Zoom, scroll and rotation ----------------------------------------------------------------------

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    // A zoom step: at most one every 0.1 s reaches the delegate and refreshes the placed objects.
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;
    // The end of a zoom: always refreshes and reports.
    void scrollViewDidEndZooming(ui::ScrollView& scrollView, const std::shared_ptr<ui::View>& view,
                                 double scale) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // Stops following the user and removes the running animations of the canvas and of baseView.
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    // Taps, rotation and the scroll view's own panning and zooming all work together.
    bool shouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                            ui::GestureRecognizer& other) override;

    // The two-finger rotation: turns baseView by each step, keeps canvasAngle, refreshes the placed
    // objects at most every 0.1 s, and settles the pivot when the gesture ends.
    void rotationGesture(ui::GestureRecognizer& recognizer);
    // When the gesture begins, moves the rotation pivot under the fingers without moving the map.
    void adjustAnchorPointForGestureRecognizer(ui::GestureRecognizer& recognizer);
    // Adds the step (radians) to canvasAngle, kept within [0, 360] by one correction, and reports it.
    void updateCanvasAngle(double radians);
    // Puts the pivot back in the middle after a rotation without moving the map.
    void setOffsetOfBaseView();
    // Refreshes every placed object: icons, components, items, the user-location marker.
    void handleAllRotationAndScale();
    // Refreshes the labels, at most every 0.2 s.
    void executeRotationsScale();

    // Moving the map on request ------------------------------------------------------------------

    // Zooms so that the rectangle fills the canvas (a rotated map: the box around the turned rectangle).
    // A rectangle of width and height 0 does nothing.
    void fitBoundsInView(const cg::Rect& rect);
    // Sets the zoom limits on the main queue.
    void setZoomScaleMin(float minimum, float maximum);
    // Moves the map to the transform over its duration; null does nothing.
    void setMapTransform(const WyvoTransformRef& transform);
    // No rotation, the middle of the map, zoom 0.5.
    void resetMapTransform();
    // Centres the canvas on the point (baseView coordinates), makes it the rotation pivot and turns the
    // map to `degrees`. Acts on baseView, the only view the engine passes.
    using ui::View::setAnchorPoint;
    void setAnchorPoint(cg::Point point, const std::shared_ptr<ui::View>& view, float degrees);
    // (a·x + c·y + tx, b·x + d·y + ty).
    static cg::Point applyTransform(const cg::AffineTransform& transform, cg::Point point);
    // Zooms to `scale` (kept within the limits) about the point, given relative to the visible top-left
    // corner. Animated: a 0.55 s spring, then scrollViewDidEndZooming.
    void zoomToPoint(cg::Point point, double scale, bool animated);

    // Items, components and the user's marker (WyvoCanvasItems.cpp) ------------------------------------
    // An item or component sits in a container (a WyvoItemView of its size whose only subview it is);
    // the container is what is placed and moved. The marker sits directly in its map's
    // "userLocationLayer". Moves run as chains of one-shot timers on the main run loop; each updateItem
    // starts a new move of the item, and the steps and completions of a move it replaced do nothing.
    // A finished move is told to the map delegate and posted as kAnimationMovingObjectNotification.
    // The commands are virtual so that a canvas that is watched can see them arrive.

    virtual void addItem(const WyvoAddItemCommand& command);
    // A straight move to `point`, or a route move along `wayfindData`, changing floors through `allMaps`.
    // An item without a container does not move.
    virtual void updateItem(const WyvoUpdateItemCommand& command);
    // Takes the item's containers off the map's sub-layer named by its layerName; a move under way goes
    // on (a floor change removes and adds the item while it moves).
    virtual void removeItem(const WyvoRemoveItemCommand& command);
    // Adding a view that is a component already first takes its old container off the map.
    virtual void addComponent(const WyvoAddComponentCommand& command);
    // Finds the view only in the map's "componentsLayer"; acts on the main queue.
    virtual void removeComponent(const WyvoRemoveComponentCommand& command);
    // The marker jumps on its first placement and on another floor, and otherwise moves at its speed;
    // while tracking, the map follows it (and turns against its heading when one is given).
    virtual void updateUserLocation(const WyvoUpdateUserLocationCommand& command);
    // Puts the canvas's marker into the map's "userLocationLayer" (made when missing) on the main queue.
    void showUserLocationOnLayer(const WyvoBaseLayerRef& layer);
    // Moves the marker without animation; while tracking, scrolls so that it is in the middle of the
    // canvas.
    void setPosition(cg::Point point);
    // The steps of a move (run by the canvas's own timers).
    void animateItems(WyvoUpdateItemCommand command);
    void startAnimationLoop(WyvoUpdateItemCommand command);

    // Icons -------------------------------------------------------------------------------------------
    // An icon belongs to an amenity (path type) when its amenityTypeId (pathTypeId) is not empty and has
    // the integer value of the type's id; it stands at a waypoint when its waypointId has the integer
    // value of the waypoint's id (no waypoint or no id: 0). The operations on types reach the icons of
    // every map.

    // Takes the icons of all maps, replaces the shown map's icons layer and places the shown map's icons.
    // Icons layers that other maps got from an earlier set are replaced when those maps are shown again.
    void populateIconsArray(const std::vector<std::shared_ptr<WyvoIconView>>& icons);
    // Forgets the icons; views already placed stay where they are.
    void removeIconsArray() { iconsArray_.clear(); }

    // Options {"rotateWithMap", "scaleWithMap", "flipWithRotation": bool, "scale": number}; a missing
    // key gives its default (off, no extra scale). Showing always passes the icon through the options.
    void showAllAmenities(const ns::Dict& options);
    void showAllPathTypes(const ns::Dict& options);
    // The type's icons, or only those at the waypoint when one is given.
    void showAmenity(std::int64_t amenityId, const ns::Dict& options,
                     std::optional<std::int64_t> waypointId = std::nullopt);
    void showPathType(std::int64_t pathTypeId, const ns::Dict& options,
                      std::optional<std::int64_t> waypointId = std::nullopt);
    void hideAllAmenities();
    void hideAllPathTypes();
    void hideAmenity(std::int64_t amenityId);
    void hidePathType(std::int64_t pathTypeId);
    void hideAmenity(std::int64_t amenityId, std::optional<std::int64_t> waypointId);
    void hidePathType(std::int64_t pathTypeId, std::optional<std::int64_t> waypointId);
    // Completes the style (validateSVGStyle) and draws the icons with it.
    void styleAmenities(const WyvoIconStyleRef& style);
    void stylePathTypes(const WyvoIconStyleRef& style);
    void styleAmenity(std::int64_t amenityId, const WyvoIconStyleRef& style);
    void stylePathType(std::int64_t pathTypeId, const WyvoIconStyleRef& style);
    // The type's icons at the waypoint (no waypoint: those at waypoint 0).
    void styleAmenityWithDictionary(std::int64_t amenityId, std::optional<std::int64_t> waypointId,
                                    const WyvoIconStyleRef& style);
    void stylePathTypeWithDictionary(std::int64_t pathTypeId, std::optional<std::int64_t> waypointId,
                                     const WyvoIconStyleRef& style);
    // Back to the icons' default style.
    void resetAmenityStyle();
    void resetPathTypeStyle();
    void resetAmenityStyle(std::int64_t amenityId);
    void resetPathTypeStyle(std::int64_t pathTypeId);
    void resetAmenityStyle(std::int64_t amenityId, std::optional<std::int64_t> waypointId);
    void resetPathTypeStyle(std::int64_t pathTypeId, std::optional<std::int64_t> waypointId);

    // With a base layer: the icon views among the subviews of its layer named `layerName`. Without: the
    // icons of the map with that id, hidden ones included.
    std::vector<std::shared_ptr<WyvoIconView>> getIconsWithData(
        std::int64_t mapId, const std::shared_ptr<WyvoBaseLayer>& baseLayer = nullptr,
        std::string_view layerName = {}) const;
    // "amenity" or "pathType": those icons of the shown map; anything else: every icon.
    std::vector<std::shared_ptr<WyvoIconView>> getIconsArrayWithType(std::string_view type) const;
    // Shows the icon with the options, then updates every icon over 0.1 s.
    void applyOptions(const ns::Dict& options, const std::shared_ptr<WyvoIconView>& icon);
    // Gives each missing layer style of the style a new style with a clear fill; returns the same style.
    static WyvoIconStyleRef validateSVGStyle(const WyvoIconStyleRef& style);

    // Whether a view turned by `viewAngle` on a map turned by `mapAngle` (radians) reads upside down:
    // the sum lies strictly between 90 and 270 degrees in magnitude.
    static bool isHeadsUpFlipped(double viewAngle, double mapAngle);
    // Records a "transform" animation from the view's transform to `target` under "animateLayer" and
    // sets the target at once.
    static void animateLayer(ui::View& view, const cg::AffineTransform& target, double duration);

    // Passes over the objects placed on the map. They are virtual so that a canvas that is watched can
    // see them run. The icon pass keeps every icon of every map upright unless it turns with the map
    // (then turned a half turn when heads-up and upside down), at its style's size, constant on screen
    // unless it scales with the map, times its extra scale; a speed above 0 animates over that many
    // seconds. addIconsToMap places the shown map's icons in a new "iconsLayer" (the icons arrive on the
    // main queue), unless the map has one from the current icon set.
    virtual void handleSVGIconsRotationAndScaleWithSpeed(double speed);
    virtual void handleLabelsRotationAndScale();
    virtual void handleComponentRotationAndScale(bool immediately);
    virtual void handleItemRotationAndScale();
    virtual void handleUserLocationRotationAndScale();
    virtual void addIconsToMap();
    virtual void gatherVisibleLabels();

    // Labels (WyvoCanvasLabels.cpp; the passes in WyvoCanvasHooks.cpp) ---------------------------------
    // Map labels live in the shown map's "mapTextLabelLayer" (text) and "mapImageLabelLayer" (labels
    // with svg or uri); unit labels in its "unitLabels".

    // Builds the label's inner view, turns it by its whole degrees of rotation and (queued) adds it to
    // its layer, scaled and turned; a map label starts hidden by the global switch of that layer.
    void addMapLabel(const std::shared_ptr<WyvoLabel>& label);
    // The labels of the shown map's layers, in subview order (none without the layer).
    std::vector<std::shared_ptr<WyvoLabel>> getUnitLabelsArrayOnFloor() const;
    std::vector<std::shared_ptr<WyvoLabel>> getMapTextLabelsArrayOnFloor() const;
    std::vector<std::shared_ptr<WyvoLabel>> getMapImageLabelsArrayOnFloor() const;
    // Whether the label's text box meets (overlaps with positive width and height) the text box of
    // another label of the dictionary, both as the canvas shows them. Caller holds the mutex.
    bool doesLabel(const std::shared_ptr<WyvoLabel>& label, const VisibleTextLabels& labels) const;
    // The label's text box as the canvas shows it (a screen-aligned box; zero without a text view).
    cg::Rect textBoxOnCanvas(const WyvoLabel& label) const;
    // Keeps the label upright (or turning with the map, flipped when heads-up and upside down).
    virtual void handleMapLabelRotation(const std::shared_ptr<WyvoLabel>& label);
    // Gives a label's inner view its size: the label's extra scale, divided by the zoom unless the
    // label scales with the map; a view turned to fit a tall label keeps its quarter turn.
    virtual void handleMapLabelScale(const ui::ViewRef& view);
    // Cross-dissolve time of a label text shown or hidden by the visible-label pass.
    static constexpr double kLabelFadeDuration = 0.3;

    // Gestures and hit testing ------------------------------------------------------------------

    // Gesture handlers of the tap, double-tap, long-press and pan recognisers. Touches are taken in the
    // shown map's coordinates and reported to the map delegate with the element under the finger.
    // Single tap: the hit search. Long press: the hit search when the press begins. Double tap: only
    // while double taps are enabled; the hit search, or with a "layerName" option only that layer.
    // Pan: every event reports the finger; the end reports it once more and, with fixed-size labels
    // that are not clustered, runs the label pass.
    void handleSingleTap(ui::GestureRecognizer& recognizer);
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    void handleLongPress(ui::GestureRecognizer& recognizer);
    void handlePanning(ui::GestureRecognizer& recognizer);

    // Double taps are reported only while enabled; the options' "layerName" limits them to that layer.
    void enableDoubleTapGesturesWithOptions(const ns::Dict& options);
    // Stops reporting double taps; the options stay.
    void disableDoubleTapGestures() { isDoubleTapEnabled_ = false; }

    // The shown map's layers, bottom first (none without a map).
    std::vector<MapLayerRef> getMapLayers() const;
    // The map's layer of that name (letter case ignored), or null.
    static MapLayerRef getMapLayerWithName(std::string_view name, const std::shared_ptr<ui::View>& map);
    // Names of the map's named layers in layer order: all, the shown ones, the hidden ones. Anything but
    // a base layer gives none.
    std::vector<std::string> getAllLayerNamesFromCurrentMap() const;
    static std::vector<std::string> getAllLayerNamesInMap(const std::shared_ptr<ui::View>& map);
    static std::vector<std::string> getAllVisibleLayerNamesInMap(const std::shared_ptr<ui::View>& map);
    static std::vector<std::string> getAllHiddenLayerNamesInMap(const std::shared_ptr<ui::View>& map);
    // The shapes among the sublayers of the view's layer, back to front.
    static std::vector<ShapeRef> getArrayOfShapesInView(const std::shared_ptr<ui::View>& view);
    // The first subview of a map layer (earliest added first) whose frame contains the point (in the
    // layer's coordinates); hidden ones count. Null for anything but a map layer.
    static ui::ViewRef filterOutComponentByZIndexWithTouchLocation(cg::Point point,
                                                                   const std::shared_ptr<ui::View>& layer);
    // The same, counting only subviews that are not hidden.
    static ui::ViewRef filterOutIconByZIndexWithTouchLocation(cg::Point point,
                                                              const std::shared_ptr<ui::View>& layer);
    // The last interactive shape whose outline contains the point by the even-odd rule. The point is in
    // the coordinates of the layer holding the shapes; a shape drawn with a transform is hit where it is
    // drawn.
    static ShapeRef filterOutShapeByZIndexWithTouchLocation(cg::Point point,
                                                            const std::vector<ShapeRef>& shapes);

  protected:
    explicit WyvoCanvas(const cg::Rect& frame);
    // Call once, when the canvas is held by a shared_ptr (create() does).
    void setupCanvas();
    // A turned map reaches outside the unturned content: drags and zooms then keep the visible part
    // within the box around the turned map, so that all of it can be brought into view. An unturned
    // map scrolls within the content.
    cg::Rect scrollableContentRect() const override;

  private:
    // The user-location marker stops following the user.
    void stopTrackingUserLocation();
    // The container in itemsArray whose first subview is the item, or null.
    WyvoItemViewRef containerOfItem(const WyvoMovingObject& item) const;
    // Takes the item's container off the screen and out of itemsArray; true when it was hidden.
    bool takeOffContainerOf(const WyvoMovingObject& item);
    bool isCurrentMove(const WyvoMovingObjectRef& item, std::uint64_t generation) const;
    // The item leaves its map for `mapId` and stands at `point` there, shown when allMaps has that map;
    // the command's container becomes the new one.
    void changeFloor(WyvoUpdateItemCommand& command, std::int64_t mapId, cg::Point point);
    void reportFinishedMove(const WyvoMovingObjectRef& object);
    // The named sub-layer of the map, made and added when missing.
    static MapLayerRef subLayerOf(const WyvoBaseLayerRef& map, const std::string& name);
    // The touch in the shown map's coordinates (the canvas's own without a map).
    cg::Point touchInMap(const ui::GestureRecognizer& recognizer) const;
    // The element under the point (map coordinates), searching the shown map from its top layer.
    WyvoCanvasElement hitSearch(cg::Point point) const;
    // The element of one layer under the point: an item or component, an icon on the icons layer, else
    // an interactive shape. `lookForItems` runs the item and component step.
    static WyvoCanvasElement hitInLayer(const MapLayerRef& layer, cg::Point pointInMap,
                                        const std::shared_ptr<WyvoBaseLayer>& map, bool lookForItems);

    std::shared_ptr<ui::View> baseView_;
    std::shared_ptr<ui::View> rootView_;
    std::shared_ptr<WyvoBaseLayer> currentMap_;
    std::shared_ptr<WyvoUserLocation> userLocation_;
    std::optional<double> lastRotationFactorChange_;
    std::optional<double> lastScaleFactorChange_;
    std::optional<double> lastLabelChange_;
    float rotationAngle_ = 0;
    float canvasAngle_ = 0;
    std::vector<std::shared_ptr<WyvoIconView>> iconsArray_;
    std::uint64_t iconsGeneration_ = 0;  // which icon set the icons layers were made from
    std::vector<ui::ViewRef> itemsArray_;
    std::vector<ui::ViewRef> componentsArray_;
    // Per item: its current move and that move's next step. The step timers hold only weak references, so
    // an item, its container and its maps are never kept alive by their own move.
    struct ItemMove {
        std::uint64_t generation = 0;
        std::optional<WyvoUpdateItemCommand> nextStep;
    };
    std::map<std::weak_ptr<WyvoMovingObject>, ItemMove, std::owner_less<std::weak_ptr<WyvoMovingObject>>>
        moveGenerations_;
    // Schedules `step` with the command after `seconds`, kept as the item's pending step.
    void scheduleStep(double seconds, WyvoUpdateItemCommand command,
                      void (WyvoCanvas::*step)(WyvoUpdateItemCommand));
    cg::Rect restrictBounds_;
    bool isDoubleTapEnabled_ = false;
    ns::Dict doubleTapOptions_;
    mutable std::mutex visibleTextLabelsMutex_;
    VisibleTextLabels visibleTextLabels_;
    int labelType_ = 0;
    bool clustering_ = false;
    int visibleLabelLimit_ = 10;
    double clusteringZoomScale_ = 5;
    std::weak_ptr<WyvoRenderingKitDelegate> mapDelegate_;
    std::shared_ptr<ui::RotationGestureRecognizer> rotationGestureRecognizer_;

    // Visible-label pass: its working memory, kept between passes (WyvoCanvasLabels.cpp).
    struct LabelPassScratch;
    std::shared_ptr<LabelPassScratch> labelPassScratch_;
};

using WyvoCanvasRef = std::shared_ptr<WyvoCanvas>;

}  // namespace wyvo
