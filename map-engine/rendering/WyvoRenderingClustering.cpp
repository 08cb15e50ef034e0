// The render kit's label clustering: the tree of the shown floor's unit labels, the throttled refresh
// that shows labels or cluster markers by zoom, and the markers themselves.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "map-engine/rendering/WyvoQuadTreeAnnotationView.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "platform/foundation/RunLoop.hpp"

namespace wyvo {

namespace {

// The threshold is rounded to float before the compare: the float of 0.1 is 0.10000000149…, so a
// zoom of exactly 0.1 still counts as at or below. A NaN zoom counts as at or below too, since the
// > test fails.
bool atOrBelowThreshold(double zoom, double threshold) {
    return !(zoom > static_cast<float>(threshold));
}

}  // namespace

// Bumping the generation makes a rebuild queued by scheduleClusteringRebuild give up, since this
// call builds a fresh tree itself.
void WyvoRendering::enableLabelsClustering() {
    ++clusteringGeneration_;
    quadTree_ = std::make_shared<WyvoQuadTreeInterface>();
    quadTree_->buildLabelTreeInCanvas(canvas_);
    if (maps_.empty() || !canvas_) return;
    // At or below the clustering zoom the units are hidden and the cluster layer is shown; above
    // it, the reverse, matching updateClusterWithAnimation.
    if (atOrBelowThreshold(canvas_->zoomScale(), clusteringZoomScale_)) {
        shouldHideAllUnits(true);
        setHidden(false, kAnnotationsLayerName);
    } else {
        shouldHideAllUnits(false);
        setHidden(true, kAnnotationsLayerName);
    }
}

// Only the tree is dropped; markers and layer visibility stay. A queued rebuild then does nothing,
// and a later refresh at or below the threshold finds no tree, gets no clusters and so removes
// every listed marker.
void WyvoRendering::disableLabelsClustering() {
    quadTree_.reset();
}

void WyvoRendering::updateClusterWithAnimation(bool /*animated*/) {
    if (!canvas_) return;
    const double now = ns::RunLoop::main().now();
    // A call less than kClusterRefreshInterval after the last accepted one is dropped, not
    // deferred; the time is recorded before any work, on either side of the threshold.
    if (lastClusterUpdate_ && now - *lastClusterUpdate_ < kClusterRefreshInterval) return;
    lastClusterUpdate_ = now;

    // Above the threshold only visibility is corrected and shown markers stay; each setHidden is
    // made only when the state differs.
    if (!atOrBelowThreshold(canvas_->zoomScale(), clusteringZoomScale_)) {
        if (unitsHidden_) shouldHideAllUnits(false);
        const auto visible = getAllVisibleLayerNamesOnMap(currentMap_);
        if (std::find(visible.begin(), visible.end(), kAnnotationsLayerName) != visible.end())
            setHidden(true, kAnnotationsLayerName);
        return;
    }

    if (!unitsHidden_) shouldHideAllUnits(true);
    const auto visible = getAllVisibleLayerNamesOnMap(currentMap_);
    if (std::find(visible.begin(), visible.end(), kAnnotationsLayerName) == visible.end())
        setHidden(false, kAnnotationsLayerName);

    // The clusters are read in a later main-queue turn, with the visible rect and zoom of that
    // moment; the weak pointer lets the renderer go away meanwhile.
    const std::weak_ptr<WyvoRendering> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf, floor = floorChanges_] {
        const auto self = weakSelf.lock();
        if (!self || !self->canvas_) return;
        std::vector<WyvoQuadTreeAnnotationRef> clusters;
        // With another floor shown meanwhile the tree is still the old floor's until it is rebuilt: no
        // clusters from it.
        if (self->quadTree_ && self->floorChanges_ == floor)
            clusters = self->quadTree_->clusteredAnnotationWithinMapRect(
                self->canvas_->getVisibleRect(), self->canvas_->zoomScale(), *self->canvas_);
        // Called even with no clusters, so an empty result removes every listed marker.
        self->updateMapViewAnnotationsWithAnnotations(std::move(clusters));
    });
}

// Diffs by identityText under the mutex: with shown {A, B} and new [B, C, C], add is [C] and
// remove is [A]; null entries take no part.
void WyvoRendering::updateMapViewAnnotationsWithAnnotations(
    std::vector<WyvoQuadTreeAnnotationRef> annotations) {
    std::vector<WyvoQuadTreeAnnotationRef> add, remove;
    {
        const std::lock_guard<std::mutex> lock(annotationsMutex_);
        std::unordered_set<std::string> before, after;
        for (const auto& shown : annotations_)
            if (shown) before.insert(shown->identityText());
        for (const auto& cluster : annotations) {
            if (!cluster) continue;
            std::string key = cluster->identityText();
            // The same cluster twice (a centre on a cell border) is one cluster.
            if (!after.insert(key).second) continue;
            if (!before.contains(key)) add.push_back(cluster);
        }
        for (const auto& shown : annotations_)
            if (shown && !after.contains(shown->identityText())) remove.push_back(shown);
    }
    const std::weak_ptr<WyvoRendering> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf, floor = floorChanges_, add = std::move(add), remove = std::move(remove)] {
        const auto self = weakSelf.lock();
        if (!self) return;
        // Clusters of a floor no longer shown are not put on the one shown now.
        if (self->floorChanges_ == floor) self->addAnnotations(add);
        // Removal runs even after a floor change, so the old floor's markers still go.
        self->removeAnnotations(remove);
    });
}

void WyvoRendering::addAnnotations(const std::vector<WyvoQuadTreeAnnotationRef>& annotations) {
    const std::int64_t mapId = currentMap_ ? currentMap_->mapId() : 0;
    for (const auto& cluster : annotations) {
        if (!cluster) continue;
        {
            const std::lock_guard<std::mutex> lock(annotationsMutex_);
            const std::string key = cluster->identityText();
            // Checked again under the lock, because another add may have listed the same identity
            // since the diff.
            const bool shown = std::any_of(annotations_.begin(), annotations_.end(),
                                           [&key](const auto& a) { return a && a->identityText() == key; });
            if (shown) continue;
            annotations_.push_back(cluster);
        }
        auto view = WyvoQuadTreeAnnotationView::create(cluster);
        // A negative count shows as 0.
        view->setCount(static_cast<std::uint64_t>(std::max(cluster->count(), 0)));
        auto marker = std::make_shared<WyvoMovingObject>();
        marker->setCustomView(view);
        marker->setMapId(mapId);
        marker->setLayerName(kAnnotationsLayerName);
        // Listed before the base-layer check, so removeAnnotations still finds a marker that never
        // reached the canvas.
        annotationViewArray_.push_back(marker);

        const auto baseLayer = canvas_ ? canvas_->getBaseLayer() : nullptr;
        if (!baseLayer) continue;
        WyvoAddItemCommand command;
        command.layer = baseLayer;
        command.movable = marker;
        command.point = cluster->coordinate();
        command.subLayer = kAnnotationsLayerName;
        command.interactive = false;
        command.visible = true;
        const std::weak_ptr<WyvoCanvas> weakCanvas = canvas_;
        ns::MainQueue::async([weakCanvas, command = std::move(command)] {
            if (const auto canvas = weakCanvas.lock()) canvas->addItem(command);
        });
    }
}

// Each marker is matched through its view with view->annotation() == cluster, newest first; the
// listed cluster is then dropped by identityText.
void WyvoRendering::removeAnnotations(const std::vector<WyvoQuadTreeAnnotationRef>& annotations) {
    for (const auto& cluster : annotations) {
        if (!cluster) continue;
        const auto found = std::find_if(
            annotationViewArray_.rbegin(), annotationViewArray_.rend(),
            [&cluster](const WyvoMovingObjectRef& marker) {
                const auto view = std::dynamic_pointer_cast<WyvoQuadTreeAnnotationView>(marker->customView());
                return view && view->annotation() == cluster;
            });
        if (found != annotationViewArray_.rend()) {
            const WyvoMovingObjectRef marker = *found;
            annotationViewArray_.erase(std::next(found).base());
            // Layers are found by the decimal text of the marker's map id, so a marker made with
            // no current map needs a "0" entry.
            const auto layer = maps_.find(std::to_string(marker->mapId()));
            if (canvas_ && layer != maps_.end()) {
                WyvoRemoveItemCommand command{marker, layer->second};
                const std::weak_ptr<WyvoCanvas> weakCanvas = canvas_;
                ns::MainQueue::async([weakCanvas, command = std::move(command)] {
                    if (const auto canvas = weakCanvas.lock()) canvas->removeItem(command);
                });
            }
        }
        const std::lock_guard<std::mutex> lock(annotationsMutex_);
        const std::string key = cluster->identityText();
        std::erase_if(annotations_, [&key](const auto& a) { return !a || a->identityText() == key; });
    }
}

void WyvoRendering::setLabelClusteringZoomScale(double scale) {
    if (!std::isfinite(scale)) return;
    clusteringZoomScale_ = scale;
    if (canvas_) canvas_->setLabelClusteringZoomScale(scale);
}

// A copy: removeAnnotations(annotations()) erases from annotations_ while iterating its argument,
// which must not be annotations_ itself.
std::vector<WyvoQuadTreeAnnotationRef> WyvoRendering::annotations() const {
    const std::lock_guard<std::mutex> lock(annotationsMutex_);
    return annotations_;
}

std::vector<WyvoQuadTreeAnnotationRef> WyvoRendering::visibleClusterLabels() const {
    std::vector<WyvoQuadTreeAnnotationRef> shown;
    const auto layer = currentMap_ ? currentMap_->getLayerWithName(kAnnotationsLayerName) : nullptr;
    // Empty without a current map, or when its cluster layer is missing or hidden; otherwise the
    // clusters of markers with the current map's id.
    if (!layer || layer->isHidden()) return shown;
    for (const auto& marker : annotationViewArray_) {
        if (!marker || marker->mapId() != currentMap_->mapId()) continue;
        const auto view = std::dynamic_pointer_cast<WyvoQuadTreeAnnotationView>(marker->customView());
        if (view && view->annotation()) shown.push_back(view->annotation());
    }
    return shown;
}

// Floor changes --------------------------------------------------------------------------------------------

void WyvoRendering::clusteringMapWillChange(const std::shared_ptr<WyvoBaseLayer>& map) {
    // The same map changes nothing, not even the floor counter.
    if (map == currentMap_) return;
    // Counted even with clustering off, so queued work can tell that clusters of the old floor
    // must not be added.
    ++floorChanges_;
    if (!quadTree_) return;
    removeAnnotations(annotations());
    // Markers still listed without a cluster (none normally) go too.
    for (const auto& marker : std::exchange(annotationViewArray_, {})) {
        const auto layer = maps_.find(std::to_string(marker->mapId()));
        if (!canvas_ || layer == maps_.end()) continue;
        const std::weak_ptr<WyvoCanvas> weakCanvas = canvas_;
        ns::MainQueue::async([weakCanvas, command = WyvoRemoveItemCommand{marker, layer->second}] {
            if (const auto canvas = weakCanvas.lock()) canvas->removeItem(command);
        });
    }
    // With the throttle cleared, the first refresh after the rebuild is not dropped.
    lastClusterUpdate_.reset();
    clusteringRebuildWanted_ = true;
}

void WyvoRendering::scheduleClusteringRebuild() {
    // A floor change allows one delayed rebuild; the flag is cleared at once.
    if (!clusteringRebuildWanted_) return;
    clusteringRebuildWanted_ = false;
    const std::weak_ptr<WyvoRendering> weakSelf = weak_from_this();
    const std::uint64_t generation = clusteringGeneration_;
    ns::MainQueue::after(kClusterFloorChangeDelay, [weakSelf, generation] {
        const auto self = weakSelf.lock();
        // Switched off meanwhile, or switched on anew (the controller does so after the unit display
        // mode): nothing left to do.
        if (!self || !self->quadTree_ || self->clusteringGeneration_ != generation) return;
        // enableLabelsClustering bumps the generation again; the refresh passes unless another was
        // accepted during the delay.
        self->enableLabelsClustering();
        self->updateClusterWithAnimation(true);
    });
}

}  // namespace wyvo
