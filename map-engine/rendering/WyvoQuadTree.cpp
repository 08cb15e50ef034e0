#include "map-engine/rendering/WyvoQuadTree.hpp"

#include <algorithm>
#include <cmath>

namespace wyvo {

namespace {

bool contains(const WyvoBoundingBox& box, double x, double y) {
    return box.minX <= x && x <= box.maxX && box.minY <= y && y <= box.maxY;
}

// The child that takes a point of the node's box: the first, in the order topLeft, topRight,
// bottomLeft, bottomRight, whose closed box holds it. The children's boxes meet at the node's middle, so
// comparing with it decides without looking at the children.
quadTreeNode* childFor(const quadTreeNode& node, double x, double y) {
    const WyvoBoundingBox& box = node.boundingBox;
    const double midX = (box.minX + box.maxX) * 0.5;
    const double midY = (box.minY + box.maxY) * 0.5;
    return &node.children[(y <= midY ? 0 : 2) + (x <= midX ? 0 : 1)];
}

// Stores the point in or below the node; the point is taken only when it is stored.
bool insert(quadTreeNode& root, WyvoQuadTreeNodeData& data) {
    if (!contains(root.boundingBox, data.x, data.y)) return false;
    quadTreeNode* node = &root;
    while (node->pointCount() >= node->capacity && node->depth < kWyvoQuadTreeMaxDepth) {
        if (node->isLeaf()) WyvoQuadTreeNodeSubdivide(*node);
        quadTreeNode* child = childFor(*node, data.x, data.y);
        // Halves that do not cover their box (bounds that are not numbers) take nothing.
        if (!contains(child->boundingBox, data.x, data.y)) return false;
        node = child;
    }
    if (node->points.empty()) node->points.reserve(static_cast<std::size_t>(node->capacity));
    node->points.push_back(std::move(data));
    return true;
}

}  // namespace

WyvoBoundingBox WyvoBoundingBoxMake(double minX, double minY, double maxX, double maxY) {
    return {minX, minY, maxX, maxY};
}

WyvoBoundingBox WyvoBoundingBoxForMap(const cg::Rect& rect) {
    return {rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width, rect.origin.y + rect.size.height};
}

WyvoQuadTreeNodeData WyvoQuadTreeNodeDataMake(double x, double y, LabelInfo labelInfo) {
    return {x, y, std::move(labelInfo)};
}

std::unique_ptr<quadTreeNode> WyvoQuadTreeNodeMake(const WyvoBoundingBox& box, int capacity) {
    auto node = std::make_unique<quadTreeNode>();
    node->boundingBox = box;
    node->capacity = std::max(capacity, 1);
    return node;
}

void WyvoFreeQuadTreeNode(std::unique_ptr<quadTreeNode> node) {
    node.reset();
}

void WyvoQuadTreeNodeSubdivide(quadTreeNode& node) {
    if (!node.isLeaf()) return;
    const WyvoBoundingBox& box = node.boundingBox;
    const double midX = (box.minX + box.maxX) * 0.5;
    const double midY = (box.minY + box.maxY) * 0.5;
    node.children = std::make_unique<quadTreeNode[]>(4);
    const WyvoBoundingBox boxes[4] = {{box.minX, box.minY, midX, midY},
                                      {midX, box.minY, box.maxX, midY},
                                      {box.minX, midY, midX, box.maxY},
                                      {midX, midY, box.maxX, box.maxY}};
    for (int i = 0; i < 4; ++i) {
        quadTreeNode& child = node.children[static_cast<std::size_t>(i)];
        child.boundingBox = boxes[i];
        child.capacity = node.capacity;
        child.depth = node.depth + 1;
    }
}

bool WyvoQuadTreeNodeInsertData(quadTreeNode* node, WyvoQuadTreeNodeData data) {
    return node && insert(*node, data);
}

std::unique_ptr<quadTreeNode> WyvoQuadTreeBuildWithData(std::vector<WyvoQuadTreeNodeData> data,
                                                        const WyvoBoundingBox& box, int capacity) {
    auto root = WyvoQuadTreeNodeMake(box, capacity);
    for (WyvoQuadTreeNodeData& point : data) insert(*root, point);
    return root;
}

int WyvoZoomScaleToZoomLevel(double zoomScale, double mapWidth) {
    if (!std::isfinite(zoomScale) || !(zoomScale > 0) || !std::isfinite(mapWidth) || !(mapWidth > 0))
        return 0;
    const double t = std::trunc(std::log2(mapWidth / 256));
    const double level = std::floor(std::log2f(static_cast<float>(zoomScale)) + 0.5) + t;
    // A zoom below the float range reads as 0 in single precision: level 0.
    if (!std::isfinite(level) || level < 0) return 0;
    return static_cast<int>(std::min(level, 1e6));
}

float WyvoCellSizeForZoomScale(double zoomScale, double mapWidth) {
    const int level = WyvoZoomScaleToZoomLevel(zoomScale, mapWidth);
    if (level <= 6) return 88;
    if (level <= 10) return 64;
    return 32;
}

cg::Point RectCenter(const cg::Rect& rect) {
    return {rect.midX(), rect.midY()};
}

cg::Rect CenterRect(const cg::Rect& rect, cg::Point center) {
    return cg::Rect::make(center.x - rect.size.width / 2, center.y - rect.size.height / 2, rect.size.width,
                          rect.size.height);
}

double ScaledValueForValue(double value) {
    const float v = static_cast<float>(value);
    return 1.0f / (1.0f + std::exp(-0.3f * std::pow(v, 0.4f)));
}

}  // namespace wyvo
