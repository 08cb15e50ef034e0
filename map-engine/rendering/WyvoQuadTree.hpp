#pragma once
// The point quad tree that holds the centres of the unit labels for clustering, and the small helpers
// around it: boxes, the zoom level and cell size of the cluster grid, rectangle centres and the marker
// growth curve.
//
// A node holds up to `capacity` points; a further point makes it split into four children (once) and
// goes down to the first child whose box holds it. A node's own points stay where they are. Boxes are
// closed on all four sides, so a point on a shared border goes to the first child in the order
// topLeft, topRight, bottomLeft, bottomRight. A node at kWyvoQuadTreeMaxDepth never splits: it keeps
// every further point in its own growing list, so any number of identical centres can be stored.
//
// Nodes own their children and their points; freeing the root frees the whole tree. Recursion is bounded
// by the depth limit. Not locked: build and read a tree on one thread.
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.hpp"

namespace wyvo {

// The depth (the root is 0) below which nodes no longer split.
inline constexpr int kWyvoQuadTreeMaxDepth = 24;
// The points a node of the label tree holds before it splits.
inline constexpr int kWyvoQuadTreeLabelCapacity = 4;

// Map pixels, closed on all four sides.
struct WyvoBoundingBox {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
};

// What a stored point remembers of its label: a copy of its text ("" for a label without text) and
// its id.
struct LabelInfo {
    std::string labelText;
    int labelId = 0;
};

// One stored point: a label centre with its label's information.
struct WyvoQuadTreeNodeData {
    double x = 0;
    double y = 0;
    LabelInfo labelInfo;
};

struct quadTreeNode {
    // The four children, made together (null for a leaf) and held in this order.
    std::unique_ptr<quadTreeNode[]> children;
    WyvoBoundingBox boundingBox;
    int capacity = 0;
    // Up to `capacity` points; more only at the depth limit.
    std::vector<WyvoQuadTreeNodeData> points;
    int depth = 0;

    int pointCount() const { return static_cast<int>(points.size()); }
    bool isLeaf() const { return !children; }
    quadTreeNode* topLeft() const { return children ? &children[0] : nullptr; }
    quadTreeNode* topRight() const { return children ? &children[1] : nullptr; }
    quadTreeNode* bottomLeft() const { return children ? &children[2] : nullptr; }
    quadTreeNode* bottomRight() const { return children ? &children[3] : nullptr; }
};

WyvoBoundingBox WyvoBoundingBoxMake(double minX, double minY, double maxX, double maxY);
// (x, y, x + width, y + height) of the rectangle as given.
WyvoBoundingBox WyvoBoundingBoxForMap(const cg::Rect& rect);
WyvoQuadTreeNodeData WyvoQuadTreeNodeDataMake(double x, double y, LabelInfo labelInfo);
// A node without children or points, with room for `capacity` points (at least 1).
std::unique_ptr<quadTreeNode> WyvoQuadTreeNodeMake(const WyvoBoundingBox& box, int capacity);
// Frees the node, its children and their points.
void WyvoFreeQuadTreeNode(std::unique_ptr<quadTreeNode> node);

inline bool WyvoBoundingBoxContainsData(const WyvoBoundingBox& box, const WyvoQuadTreeNodeData& data) {
    return box.minX <= data.x && data.x <= box.maxX && box.minY <= data.y && data.y <= box.maxY;
}
inline bool WyvoBoundingBoxIntersectsBoudingBox(const WyvoBoundingBox& a, const WyvoBoundingBox& b) {
    return a.minX <= b.maxX && a.maxX >= b.minX && a.minY <= b.maxY && a.maxY >= b.minY;
}

// Gives the node its four children (halves of its box; same capacity, one level deeper). A node that
// has children keeps them.
void WyvoQuadTreeNodeSubdivide(quadTreeNode& node);
// Stores the point in or below the node; false (the point is dropped) when the node's box does not
// hold it. A null node stores nothing.
bool WyvoQuadTreeNodeInsertData(quadTreeNode* node, WyvoQuadTreeNodeData data);

// Calls `callback(const WyvoQuadTreeNodeData&)` for every stored point inside the box: a node's own
// points in storage order, then its children topLeft, topRight, bottomLeft, bottomRight.
template <class Callback>
void WyvoQuadTreeGatherDataInRange(const quadTreeNode* node, const WyvoBoundingBox& range,
                                   Callback&& callback) {
    if (!node || !WyvoBoundingBoxIntersectsBoudingBox(node->boundingBox, range)) return;
    for (const WyvoQuadTreeNodeData& point : node->points)
        if (WyvoBoundingBoxContainsData(range, point)) callback(point);
    if (node->isLeaf()) return;
    WyvoQuadTreeGatherDataInRange(node->topLeft(), range, callback);
    WyvoQuadTreeGatherDataInRange(node->topRight(), range, callback);
    WyvoQuadTreeGatherDataInRange(node->bottomLeft(), range, callback);
    WyvoQuadTreeGatherDataInRange(node->bottomRight(), range, callback);
}

// Calls `callback(const quadTreeNode&)` for the node, then for its children in the same order, depth
// first.
template <class Callback>
void WyvoQuadTreeTraverse(const quadTreeNode* node, Callback&& callback) {
    if (!node) return;
    callback(*node);
    if (node->isLeaf()) return;
    WyvoQuadTreeTraverse(node->topLeft(), callback);
    WyvoQuadTreeTraverse(node->topRight(), callback);
    WyvoQuadTreeTraverse(node->bottomLeft(), callback);
    WyvoQuadTreeTraverse(node->bottomRight(), callback);
}

// A root over the box with every point inserted in order (points outside the box are left out).
std::unique_ptr<quadTreeNode> WyvoQuadTreeBuildWithData(std::vector<WyvoQuadTreeNodeData> data,
                                                        const WyvoBoundingBox& box, int capacity);

// The level of the cluster grid: with t = log2(width / 256) truncated toward zero, the larger of 0 and
// floor(log2(zoom) + 0.5) + t. A zoom or width that is not finite and above 0 gives 0.
int WyvoZoomScaleToZoomLevel(double zoomScale, double mapWidth);
// The side of a grid cell in screen points by level: 88 up to level 6, 64 up to 10, then 32.
float WyvoCellSizeForZoomScale(double zoomScale, double mapWidth);

// (midX, midY).
cg::Point RectCenter(const cg::Rect& rect);
// The rectangle's size, centred on the point.
cg::Rect CenterRect(const cg::Rect& rect, cg::Point center);
// 1 / (1 + e^(−0.3 · value^0.4)), worked in single precision: 0.574 for 1, nearing 1 as the value grows.
double ScaledValueForValue(double value);

}  // namespace wyvo
