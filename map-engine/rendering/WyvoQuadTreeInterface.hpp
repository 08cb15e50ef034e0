#pragma once
// The label tree of one floor and the clusters drawn from it.
//
// buildLabelTreeInCanvas drops the current tree at once and builds the new one on the main queue from
// the unit labels present at that moment, over the box (0, 0, map width, map height); a cluster pass
// queued after it therefore sees the new tree. Clusters come from a grid of square cells, sized in
// screen points by the zoom level, laid over a rectangle of the map: each cell holding label centres
// gives one cluster at their mean. A centre on a cell border counts in both cells. Main thread only.
#include <memory>
#include <vector>

#include "map-engine/rendering/WyvoClusterLabels.hpp"
#include "map-engine/rendering/WyvoQuadTree.hpp"
#include "map-engine/rendering/WyvoQuadTreeAnnotation.hpp"
#include "platform/graphics/Geometry.hpp"

namespace wyvo {

class WyvoCanvas;

// The label's centre with a copy of its text and its id.
WyvoQuadTreeNodeData WyvoDataFromLabelObject(const WyvoClusterLabel& label);

class WyvoQuadTreeInterface : public std::enable_shared_from_this<WyvoQuadTreeInterface> {
  public:
    // One instance for the process, made on first use (a render kit makes its own instead).
    static const std::shared_ptr<WyvoQuadTreeInterface>& sharedInstance();
    // Replaces the shared instance by a new one. For tests.
    static void resetForTesting();

    WyvoQuadTreeInterface() = default;
    WyvoQuadTreeInterface(const WyvoQuadTreeInterface&) = delete;
    WyvoQuadTreeInterface& operator=(const WyvoQuadTreeInterface&) = delete;

    // Logs "Building New Node Tree", frees the tree, and builds the new one on the main queue from the
    // canvas's unit labels (no tree when the canvas shows no map by then). Held weakly meanwhile: an
    // interface or canvas gone by then builds nothing.
    void buildLabelTreeInCanvas(const std::shared_ptr<WyvoCanvas>& canvas);
    // The clusters of the cells over the rectangle (map pixels), cell by cell, columns outermost. Cells
    // are `cell / zoom` map pixels wide, `cell` being the cell size for the zoom and the width of the
    // canvas's map. No tree, no map, or a zoom that is not finite and above 0: none.
    std::vector<WyvoQuadTreeAnnotationRef> clusteredAnnotationWithinMapRect(const cg::Rect& rect,
                                                                            double zoomScale,
                                                                            const WyvoCanvas& canvas) const;
    // The same over a map `mapWidth` pixels wide, for callers without a canvas.
    std::vector<WyvoQuadTreeAnnotationRef> clusteredAnnotationWithinMapRect(const cg::Rect& rect,
                                                                            double zoomScale,
                                                                            double mapWidth) const;

    const quadTreeNode* rootNode() const { return rootNode_.get(); }
    void setRootNode(std::unique_ptr<quadTreeNode> node) { rootNode_ = std::move(node); }

  private:
    std::unique_ptr<quadTreeNode> rootNode_;
};

using WyvoQuadTreeInterfaceRef = std::shared_ptr<WyvoQuadTreeInterface>;

}  // namespace wyvo
