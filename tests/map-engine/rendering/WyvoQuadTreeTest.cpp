// The label quad tree, the cluster grid and the marker picture.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "map-engine/rendering/WyvoQuadTree.hpp"
#include "map-engine/rendering/WyvoQuadTreeAnnotation.hpp"
#include "map-engine/rendering/WyvoQuadTreeAnnotationView.hpp"
#include "map-engine/rendering/WyvoQuadTreeInterface.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"
#include "platform/ui/Screen.hpp"

namespace wyvo {
namespace {

// Builds node data at (x, y) carrying a label with the given text and id; both default to empty
// and 0 when a test cares only about the position.
WyvoQuadTreeNodeData at(double x, double y, std::string text = "", int id = 0) {
    return WyvoQuadTreeNodeDataMake(x, y, LabelInfo{std::move(text), id});
}

// Collects every point that WyvoQuadTreeGatherDataInRange reports for the range, in the order the
// tree visits them.
std::vector<WyvoQuadTreeNodeData> gatherAll(const quadTreeNode* root, const WyvoBoundingBox& range) {
    std::vector<WyvoQuadTreeNodeData> found;
    WyvoQuadTreeGatherDataInRange(root, range, [&](const WyvoQuadTreeNodeData& d) { found.push_back(d); });
    return found;
}

// Builds a tree over the box from (0, 0) to (width, height) with kWyvoQuadTreeLabelCapacity points
// per node and installs it as the root of a new interface. Points outside the box are left out by
// the build.
std::shared_ptr<WyvoQuadTreeInterface> treeOf(std::vector<WyvoQuadTreeNodeData> points, double width,
                                              double height) {
    auto tree = std::make_shared<WyvoQuadTreeInterface>();
    tree->setRootNode(WyvoQuadTreeBuildWithData(std::move(points), WyvoBoundingBoxMake(0, 0, width, height),
                                                kWyvoQuadTreeLabelCapacity));
    return tree;
}

TEST(WyvoQuadTreeTest, zoom_levels_and_cell_sizes_follow_the_map_width) {
    struct Case {
        double zoom, width;
        int level;
        float cell;
    };
    const double nan = std::nan(""), inf = INFINITY;
    // Each case checks both the integer zoom level and the cell size in map pixels. Every zoom or
    // width that is zero, negative, NaN, infinite or too small for single precision gives level 0
    // and the 88-pixel cell, the same result as a zoom of 0.3 on a 100-wide map.
    for (const Case& c : std::vector<Case>{
             {1, 2048, 3, 88},
             {16, 2048, 7, 64},
             {0.3, 100, 0, 88},  // never below 0
             {5, 20000, 8, 64},  // t = 6, log2(5) + 0.5 rounds down to 2
             {20, 20000, 10, 64},
             {20, 100000, 12, 32},
             {0, 2048, 0, 88},  // not a zoom
             {-2, 2048, 0, 88},
             {nan, 2048, 0, 88},
             {inf, 2048, 0, 88},
             {16, 0, 0, 88},  // not a width
             {16, nan, 0, 88},
             {16, inf, 0, 88},
             {1e-300, 2048, 0, 88},  // too small for single precision
         }) {
        // The inputs are printed on failure, since the table's rows have no names.
        EXPECT_EQ(WyvoZoomScaleToZoomLevel(c.zoom, c.width), c.level) << c.zoom << " " << c.width;
        EXPECT_EQ(WyvoCellSizeForZoomScale(c.zoom, c.width), c.cell) << c.zoom << " " << c.width;
    }
}

TEST(WyvoQuadTreeTest, a_fifth_point_splits_a_full_leaf_and_the_four_stay_in_it) {
    // A node capacity of 4 lets the four corner points fill the root while it is still a leaf.
    auto root = WyvoQuadTreeNodeMake(WyvoBoundingBoxMake(0, 0, 100, 100), 4);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{10, 10}, {90, 10}, {10, 90}, {90, 90}})
        ASSERT_TRUE(WyvoQuadTreeNodeInsertData(root.get(), at(x, y)));
    EXPECT_TRUE(root->isLeaf());

    // On the shared border of all four children: the first child (topLeft) takes it.
    ASSERT_TRUE(WyvoQuadTreeNodeInsertData(root.get(), at(50, 50, "middle")));
    // After the split the root keeps its original four points, with points[0] still the one at
    // (10, 10), and only the newcomer moves down to depth 1. The bottom-right child covers (50,
    // 50) to (100, 100), a quarter of the root.
    ASSERT_FALSE(root->isLeaf());
    EXPECT_EQ(root->pointCount(), 4);
    EXPECT_EQ(root->points[0].x, 10);
    ASSERT_EQ(root->topLeft()->pointCount(), 1);
    EXPECT_EQ(root->topLeft()->points[0].labelInfo.labelText, "middle");
    EXPECT_EQ(root->topLeft()->depth, 1);
    const WyvoBoundingBox b = root->bottomRight()->boundingBox;
    EXPECT_EQ((std::vector<double>{b.minX, b.minY, b.maxX, b.maxY}), (std::vector<double>{50, 50, 100, 100}));
    for (const auto* child : {root->topRight(), root->bottomLeft(), root->bottomRight()})
        EXPECT_EQ(child->pointCount(), 0);
}

TEST(WyvoQuadTreeTest, points_outside_the_root_are_refused_and_its_edges_are_inside) {
    auto root = WyvoQuadTreeNodeMake(WyvoBoundingBoxMake(0, 0, 100, 50), 4);
    // Points just outside the box, NaN and infinity are refused, while all four corners are
    // accepted, so the box's edges count as inside. A null node refuses every insert.
    for (auto [x, y] : std::vector<std::pair<double, double>>{
             {-0.001, 10}, {100.001, 10}, {10, 50.5}, {std::nan(""), 1}, {1, INFINITY}})
        EXPECT_FALSE(WyvoQuadTreeNodeInsertData(root.get(), at(x, y))) << x << " " << y;
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {100, 50}, {100, 0}, {0, 50}})
        EXPECT_TRUE(WyvoQuadTreeNodeInsertData(root.get(), at(x, y))) << x << " " << y;
    EXPECT_FALSE(WyvoQuadTreeNodeInsertData(nullptr, at(1, 1)));

    // Building leaves the outside ones out.
    const auto built =
        WyvoQuadTreeBuildWithData({at(1, 1), at(200, 1), at(2, 2)}, WyvoBoundingBoxMake(0, 0, 100, 50), 4);
    // The build drops (200, 1) without failing, so a range covering everything returns the other
    // two points.
    EXPECT_EQ(gatherAll(built.get(), WyvoBoundingBoxMake(-1e9, -1e9, 1e9, 1e9)).size(), 2u);
}

TEST(WyvoQuadTreeTest, identical_centres_build_in_bounded_depth_and_all_count) {
    for (int total : {50, 500}) {
        std::vector<WyvoQuadTreeNodeData> same;
        // All copies share one centre, so no split can separate them; the labels differ only in
        // their text and id.
        for (int i = 0; i < total; ++i) same.push_back(at(33.3, 66.6, "unit " + std::to_string(i), i));
        const auto tree = treeOf(std::move(same), 100, 100);

        int deepest = 0, stored = 0;
        WyvoQuadTreeTraverse(tree->rootNode(), [&](const quadTreeNode& node) {
            deepest = std::max(deepest, node.depth);
            stored += node.pointCount();
        });
        // The expected depth treats each level as keeping four of the copies. 50 points need
        // ceil(50 / 4) = 13 levels, depths 0 to 12, while 500 would need 125 and are stopped at
        // kWyvoQuadTreeMaxDepth. The count check then shows that the deepest node holds the
        // surplus rather than losing it.
        EXPECT_EQ(deepest, std::min((total + 3) / 4 - 1, kWyvoQuadTreeMaxDepth)) << total;
        EXPECT_EQ(stored, total);

        const auto clusters = tree->clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, 100, 100), 1, 100);
        ASSERT_EQ(clusters.size(), 1u);
        EXPECT_EQ(clusters[0]->count(), total);
        // The mean of many equal doubles can differ from 33.3 by rounding, hence the tolerance.
        EXPECT_NEAR(clusters[0]->coordinate().x, 33.3, 1e-9);
    }
}

TEST(WyvoQuadTreeTest, five_labels_in_one_cell_give_one_cluster_at_their_mean) {
    // Zoom 1 on a 2048-wide map: cells of 88 map pixels.
    const auto tree =
        treeOf({at(10, 10), at(20, 10), at(30, 40), at(40, 50), at(50, 60), at(500, 500)}, 2048, 1024);
    // At 88-pixel cells the first five points lie in the cell from 0 to 88. Their mean is x = (10
    // + 20 + 30 + 40 + 50) / 5 = 30 and y = (10 + 10 + 40 + 50 + 60) / 5 = 34, while (500, 500)
    // forms a cluster of one.
    const auto clusters = tree->clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, 600, 600), 1, 2048);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0]->count(), 5);
    EXPECT_EQ(clusters[0]->coordinate(), (cg::Point{30, 34}));
    EXPECT_EQ(clusters[1]->count(), 1);
    EXPECT_EQ(clusters[1]->coordinate(), (cg::Point{500, 500}));
}

TEST(WyvoQuadTreeTest, a_centre_on_a_cell_border_counts_in_both_cells) {
    const auto tree = treeOf({at(88, 10), at(20, 20), at(120, 20)}, 2048, 1024);
    // Cells span 0 to 88 and 88 to 176, both edges inclusive, so (88, 10) joins both. The first
    // cluster's mean is ((88 + 20) / 2, (10 + 20) / 2) = (54, 15) and the second's is ((88 + 120)
    // / 2, 15) = (104, 15).
    const auto clusters = tree->clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, 170, 80), 1, 2048);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0]->count(), 2);
    EXPECT_EQ(clusters[0]->coordinate(), (cg::Point{54, 15}));
    EXPECT_EQ(clusters[1]->count(), 2);
    EXPECT_EQ(clusters[1]->coordinate(), (cg::Point{104, 15}));
}

TEST(WyvoQuadTreeTest, no_tree_no_zoom_or_a_far_rectangle_give_no_clusters) {
    const WyvoQuadTreeInterface empty;
    // An interface with no root gives no clusters, nor does an invalid zoom or a rectangle that
    // misses the map.
    EXPECT_TRUE(empty.clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, 100, 100), 1, 100).empty());
    const auto tree = treeOf({at(10, 10)}, 100, 100);
    for (double zoom : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_TRUE(tree->clusteredAnnotationWithinMapRect(cg::Rect::make(0, 0, 100, 100), zoom, 100).empty())
            << zoom;
    EXPECT_TRUE(tree->clusteredAnnotationWithinMapRect(cg::Rect::make(1e6, 1e6, 10, 10), 1, 100).empty());
    // A rectangle far larger than the map costs no more than the map.
    const auto huge =
        tree->clusteredAnnotationWithinMapRect(cg::Rect::make(-1e15, -1e15, 2e15, 2e15), 20, 100);
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0]->count(), 1);
}

// Each cell summed over every point, with no tree: what the tree must give.
std::vector<std::pair<cg::Point, int>> clustersByScan(const std::vector<cg::Point>& points,
                                                      const cg::Rect& rect, double zoom, double width) {
    // f turns map coordinates into cell indices, since a cell is cellSize / zoom map units wide.
    // At zoom 1 with 88-pixel cells, f = 1/88 and column c covers 88c to 88c + 88. Columns run in
    // the outer loop and both bounds are inclusive, so a point on a border counts in both
    // neighbouring cells. The output order, column by column, is the order the tree's result is
    // compared in.
    const double f = zoom / WyvoCellSizeForZoomScale(zoom, width);
    std::vector<std::pair<cg::Point, int>> out;
    for (double c = std::floor(rect.minX() * f); c <= std::floor(rect.maxX() * f); ++c)
        for (double r = std::floor(rect.minY() * f); r <= std::floor(rect.maxY() * f); ++r) {
            double sx = 0, sy = 0;
            int n = 0;
            for (const cg::Point& p : points)
                if (c / f <= p.x && p.x <= c / f + 1 / f && r / f <= p.y && p.y <= r / f + 1 / f) {
                    sx += p.x;
                    sy += p.y;
                    ++n;
                }
            if (n > 0) out.push_back({{sx / n, sy / n}, n});
        }
    return out;
}

// Each cell gathered from the tree on its own, as the grid is defined: the same sums, bit for bit.
std::vector<std::pair<cg::Point, int>> clustersCellByCell(const quadTreeNode* root, const cg::Rect& rect,
                                                          double zoom, double width) {
    const double f = zoom / WyvoCellSizeForZoomScale(zoom, width);
    std::vector<std::pair<cg::Point, int>> out;
    for (double c = std::floor(rect.minX() * f); c <= std::floor(rect.maxX() * f); ++c)
        for (double r = std::floor(rect.minY() * f); r <= std::floor(rect.maxY() * f); ++r) {
            double sx = 0, sy = 0;
            int n = 0;
            WyvoQuadTreeGatherDataInRange(root,
                                          WyvoBoundingBoxMake(c / f, r / f, c / f + 1 / f, r / f + 1 / f),
                                          [&](const WyvoQuadTreeNodeData& p) {
                                              sx += p.x;
                                              sy += p.y;
                                              ++n;
                                          });
            if (n > 0) out.push_back({{sx / n, sy / n}, n});
        }
    return out;
}

TEST(WyvoQuadTreeTest, clusters_agree_with_a_plain_scan_and_with_each_cell_gathered_alone) {
    // The fixed seed makes the 600 points identical on every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> x(0, 3000), y(0, 2000);
    std::vector<cg::Point> points;
    std::vector<WyvoQuadTreeNodeData> data;
    // Every third point is rounded to a multiple of 44 on the line y = 88, which puts points on
    // cell borders and repeats positions. Only every third is drawn from a single x() call, so the
    // random sequence differs between the two kinds.
    for (int i = 0; i < 600; ++i) {
        // Some on cell borders, and repeated.
        const cg::Point p =
            i % 3 ? cg::Point{x(random), y(random)} : cg::Point{std::round(x(random) / 44) * 44, 88};
        points.push_back(p);
        data.push_back(at(p.x, p.y));
    }
    const auto tree = treeOf(std::move(data), 3000, 2000);
    for (auto [rect, zoom] :
         std::vector<std::pair<cg::Rect, double>>{{cg::Rect::make(0, 0, 3000, 2000), 1},
                                                  {cg::Rect::make(0, 0, 3000, 2000), 0.3},
                                                  {cg::Rect::make(0, 0, 3000, 2000), 8},  // sparse
                                                  {cg::Rect::make(400, 300, 200, 400), 6},
                                                  {cg::Rect::make(-50, -50, 700, 300), 2.5}}) {
        const auto scanned = clustersByScan(points, rect, zoom, 3000);
        const auto alone = clustersCellByCell(tree->rootNode(), rect, zoom, 3000);
        const auto got = tree->clusteredAnnotationWithinMapRect(rect, zoom, 3000);
        // The sizes are asserted first, because the loop below indexes all three results together.
        ASSERT_EQ(got.size(), scanned.size()) << zoom;
        ASSERT_EQ(got.size(), alone.size()) << zoom;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i]->count(), scanned[i].second) << i;
            EXPECT_NEAR(got[i]->coordinate().x, scanned[i].first.x, 1e-9) << i;
            EXPECT_NEAR(got[i]->coordinate().y, scanned[i].first.y, 1e-9) << i;
            EXPECT_EQ(got[i]->coordinate(), alone[i].first) << i;
        }
    }
}

TEST(WyvoQuadTreeTest, clusters_are_the_same_when_their_positions_agree_to_five_decimals) {
    // identityText formats x and y to five decimals each and joins them: 12.345671 gives 12.34567
    // and 8 gives 8.00000, hence "12.345678.00000". b rounds to the same text and c does not. a
    // and b differ in count, 3 and 9, yet are equal, so the count plays no part in equality or
    // hash.
    const WyvoQuadTreeAnnotation a({12.345671, 8}, 3), b({12.345674, 8}, 9), c({12.34568, 8}, 3);
    EXPECT_EQ(a.identityText(), "12.345678.00000");
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_FALSE(a.isEqual(c));
    // The texts themselves decide: "1.000002.00000" is not "1.000000.20000" read otherwise.
    EXPECT_FALSE(WyvoQuadTreeAnnotation({1.00000, 2}, 1).isEqual(WyvoQuadTreeAnnotation({1.0000, 0.2}, 1)));
}

TEST(WyvoQuadTreeTest, a_label_gives_its_centre_text_and_id) {
    // A label object gives the node its centre (15, 25), its text unchanged including the
    // non-ASCII character, and its id 42.
    const WyvoQuadTreeNodeData data = WyvoDataFromLabelObject({nullptr, {15, 25}, "Café", 42});
    EXPECT_EQ(data.x, 15);
    EXPECT_EQ(data.y, 25);
    EXPECT_EQ(data.labelInfo.labelText, "Café");
    EXPECT_EQ(data.labelInfo.labelId, 42);
}

TEST(WyvoQuadTreeAnnotationViewTest, the_marker_grows_with_its_count) {
    auto cluster = std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{1, 2}, 5);
    auto made = WyvoQuadTreeAnnotationView::create(cluster);
    auto& view = *made;
    // A new view starts at count 1 with a 25-point frame, even though its cluster's count is 5.
    EXPECT_EQ(view.count(), 1u);
    EXPECT_EQ(view.frame(), cg::Rect::make(0, 0, 25, 25));
    for (auto [count, side] : std::vector<std::pair<unsigned, double>>{
             {1, 25}, {2, 26}, {5, 28}, {10, 30}, {100, 38}, {1000, 44}, {1000000, 44}}) {
        view.setCount(count);
        EXPECT_EQ(view.frame(), cg::Rect::make(0, 0, side, side)) << count;
        EXPECT_EQ(view.countLabel()->text(), std::to_string(count));
        const double inner = side / 1.3;
        EXPECT_EQ(view.countLabel()->frame(),
                  cg::Rect::make((side - inner) / 2, (side - inner) / 2, inner, inner));
    }
    EXPECT_EQ(view.annotation(), cluster);
    // The view is expected to need display after the setCount calls, and its count label uses a
    // 12-point font with centred text.
    EXPECT_TRUE(view.needsDisplay());
    EXPECT_EQ(view.countLabel()->font().pointSize(), 12);
    EXPECT_EQ(view.countLabel()->textAlignment(), ui::TextAlignment::center);
}

TEST(WyvoQuadTreeAnnotationViewTest, the_roofed_square_is_drawn_in_device_pixels_in_the_middle_half) {
    ui::Screen::main().resetForTesting();  // scale 3
    auto view = WyvoQuadTreeAnnotationView::create(std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{}, 5));
    view->setCount(5);  // side 28
    ui::GraphicsContextRecorder context;
    view->displayInContext(context);
    // Exactly two paints are recorded, a white fill followed by a black stroke 2 wide, both
    // tracing the same outline.
    ASSERT_EQ(context.paints().size(), 2u);
    const auto& fill = context.paints()[0];
    const auto& stroke = context.paints()[1];
    EXPECT_EQ(fill.kind, ui::GraphicsContextRecorder::Paint::Kind::fill);
    EXPECT_EQ(fill.state.fillColor, ui::layerColor(ui::Color::white()));
    EXPECT_EQ(stroke.kind, ui::GraphicsContextRecorder::Paint::Kind::stroke);
    EXPECT_EQ(stroke.state.strokeColor, ui::layerColor(ui::Color::black()));
    EXPECT_EQ(stroke.state.lineWidth, 2);

    // Device pixels: centre 42, half sides 21, roof tip 1.3 half heights up; through the context's
    // transform they land on view points 7..21 with the tip at 14 − 9.1.
    const std::vector<cg::Point> expected{{63, 63}, {21, 63}, {21, 21}, {42, 42 - 1.3 * 21}, {63, 21}};
    const auto& t = stroke.state.ctm;
    std::vector<cg::Point> corners;
    // Flattens the stroke's path elements into one list of points, in drawing order, for
    // comparison with the expected outline.
    for (const auto& element : stroke.path.elements())
        for (int i = 0; i < element.pointCount(); ++i)
            corners.push_back(element.points[static_cast<std::size_t>(i)]);
    ASSERT_EQ(corners.size(), expected.size());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-9) << i;
    }
    // Applying the stroke's transform to the device-pixel tip divides by the scale of 3: x becomes
    // 14 and y becomes 4.9, that is 14 − 9.1.
    const cg::Point tip = t.apply(corners[3]);
    EXPECT_NEAR(tip.x, 14, 1e-9);
    EXPECT_NEAR(tip.y, 14 - 1.3 * 7, 1e-9);
    // (62, 62) lies inside the square's right edge at 63 and (64, 62) lies just outside it, so the
    // fill covers the drawn square and nothing beyond it.
    EXPECT_TRUE(fill.path.contains({62, 62}));
    EXPECT_FALSE(fill.path.contains({64, 62}));
}

}  // namespace
}  // namespace wyvo
