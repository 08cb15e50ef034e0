// Label clustering in the render kit: labels or counted markers by zoom, the refresh rules, and floor
// changes. On a manual clock; the canvas records the item commands it receives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "map-engine/rendering/WyvoCanvas.hpp"
#include "map-engine/rendering/WyvoLabel.hpp"
#include "map-engine/rendering/WyvoQuadTreeAnnotationView.hpp"
#include "map-engine/rendering/WyvoRendering.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/Label.hpp"

namespace wyvo {
namespace {

class RecordingCanvas : public WyvoCanvas {
  public:
    static std::shared_ptr<RecordingCanvas> make(const cg::Rect& frame) {
        std::shared_ptr<RecordingCanvas> canvas(new RecordingCanvas(frame));
        canvas->setupCanvas();
        return canvas;
    }
    std::vector<std::string> commands;
    void addItem(const WyvoAddItemCommand& command) override {
        commands.push_back("add " + countOf(command.movable));
        WyvoCanvas::addItem(command);
    }
    void removeItem(const WyvoRemoveItemCommand& command) override {
        commands.push_back("remove " + countOf(command.movable));
        WyvoCanvas::removeItem(command);
    }
    static std::string countOf(const WyvoMovingObjectRef& marker) {
        const auto view = std::dynamic_pointer_cast<WyvoQuadTreeAnnotationView>(marker->customView());
        return view ? view->countLabel()->text() : "?";
    }

  private:
    explicit RecordingCanvas(const cg::Rect& frame) : WyvoCanvas(frame) {}
};

std::string floorSvg(int width, int height) {
    return "<svg viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
           "\"><style>.Units{fill:#00FF00;}</style><rect class=\"Units\" x=\"1\" y=\"1\" width=\"5\" "
           "height=\"5\"/></svg>";
}

// A marker on a map: its count text and where it stands.
struct Marker {
    std::string count;
    cg::Point at;
    double side = 0;
};

class WyvoRenderingClusteringTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(clock);
        ns::GlobalQueue::shared().resetForTesting();
        ns::GlobalQueue::shared().setDeterministic(true);
        ns::NotificationCenter::defaultCenter().resetForTesting();
        show(1);
        canvas->setZoomScale(1);
        canvas->setContentOffset({0, 0});
        pump();
    }
    void TearDown() override {
        ns::NotificationCenter::defaultCenter().resetForTesting();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
    }
    static void pump() {
        while (ns::GlobalQueue::shared().drain() + ns::RunLoop::main().runUntilIdle() > 0) {
        }
    }
    void advance(double seconds) {
        ns::RunLoop::main().advance(seconds);
        pump();
    }
    void show(std::int64_t id, const std::function<void()>& shown = {}) {
        kit->showMapWithId(id, floorSvg(2048, 1024),
                           [&](bool, std::optional<ns::Dict>, std::optional<ns::Error>) {
                               if (shown) shown();
                           });
    }
    // A unit label of the map centred on the point, its text in a text view as a text label has it.
    WyvoLabelRef label(std::int64_t mapId, double x, double y, const std::string& text = "Unit") {
        auto view = std::make_shared<WyvoLabel>(cg::Rect::make(x - 20, y - 10, 40, 20));
        view->isUnitLabel = true;
        view->id = nextLabelId++;
        view->textLabel = std::make_shared<ui::Label>(cg::Rect::make(0, 0, 40, 20));
        view->textLabel->setText(text);
        view->addSubview(view->textLabel);
        kit->searchForMapWithMapId(mapId)->getLayerWithName(kUnitLabelsLayerName)->addSubview(view);
        return view;
    }
    std::vector<WyvoLabelRef> fiveAndOne(std::int64_t mapId) {
        std::vector<WyvoLabelRef> labels;
        for (auto [x, y] : std::vector<std::pair<double, double>>{
                 {10, 10}, {20, 10}, {30, 40}, {40, 50}, {50, 60}, {250, 400}})
            labels.push_back(label(mapId, x, y));
        return labels;
    }
    std::vector<Marker> markersOn(std::int64_t mapId) const {
        std::vector<Marker> markers;
        const auto layer =
            kit->searchForMapWithMapId(mapId)->getLayerWithName(WyvoRendering::kAnnotationsLayerName);
        if (!layer) return markers;
        for (const auto& container : layer->subviews()) {
            const auto marker = std::dynamic_pointer_cast<WyvoMovingObject>(container->subviews().at(0));
            const auto view = std::dynamic_pointer_cast<WyvoQuadTreeAnnotationView>(marker->customView());
            markers.push_back({view->countLabel()->text(), container->center(), view->frame().size.width});
        }
        return markers;
    }
    // Missing counts as hidden.
    bool layerHidden(std::int64_t mapId, const char* name) const {
        const auto layer = kit->searchForMapWithMapId(mapId)->getLayerWithName(name);
        return !layer || layer->isHidden();
    }
    void refresh() {
        kit->updateClusterWithAnimation(true);
        pump();
    }

    std::shared_ptr<ns::ManualClock> clock = std::make_shared<ns::ManualClock>(100);
    std::shared_ptr<RecordingCanvas> canvas = RecordingCanvas::make(cg::Rect::make(0, 0, 320, 480));
    std::shared_ptr<WyvoRendering> kit = std::make_shared<WyvoRendering>(canvas);
    std::int64_t nextLabelId = 1;
};

TEST_F(WyvoRenderingClusteringTest, the_tree_holds_the_unit_labels_with_their_texts_and_ids_and_nothing_else) {
    label(1, 100, 100, "Café");
    // A logo: a unit label without a text view.
    auto logo = std::make_shared<WyvoLabel>(cg::Rect::make(180, 90, 40, 20));
    logo->isUnitLabel = true;
    logo->id = 77;
    kit->searchForMapWithMapId(1)->getLayerWithName(kUnitLabelsLayerName)->addSubview(logo);
    // A view of another kind in the layer is no unit label.
    kit->searchForMapWithMapId(1)->getLayerWithName(kUnitLabelsLayerName)->addSubview(
        std::make_shared<ui::Label>(cg::Rect::make(300, 300, 10, 10)));
    // A label emptied when its unit's label was made anew stays in the layer but shows nothing.
    label(1, 400, 400, "Old name")->remove();
    pump();
    kit->enableLabelsClustering();
    pump();
    const quadTreeNode* root = kit->quadTree()->rootNode();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->pointCount(), 2);
    EXPECT_EQ(root->points[0].labelInfo.labelText, "Café");
    EXPECT_EQ(root->points[0].labelInfo.labelId, 1);
    EXPECT_EQ((cg::Point{root->points[0].x, root->points[0].y}), (cg::Point{100, 100}));
    EXPECT_EQ(root->points[1].labelInfo.labelText, "");
    EXPECT_EQ(root->points[1].labelInfo.labelId, 77);
    EXPECT_EQ((cg::Point{root->points[1].x, root->points[1].y}), (cg::Point{200, 100}));
}

TEST_F(WyvoRenderingClusteringTest, five_labels_in_one_cell_become_one_counted_marker_at_their_mean) {
    const auto labels = fiveAndOne(1);
    ns::LogCapture log;
    kit->enableLabelsClustering();
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Building New Node Tree"});
    EXPECT_EQ(kit->quadTree()->rootNode(), nullptr);  // built on the main queue
    pump();
    ASSERT_NE(kit->quadTree()->rootNode(), nullptr);
    const WyvoBoundingBox box = kit->quadTree()->rootNode()->boundingBox;
    EXPECT_EQ((std::vector<double>{box.minX, box.minY, box.maxX, box.maxY}),
              (std::vector<double>{0, 0, 2048, 1024}));
    for (const auto& l : labels) EXPECT_TRUE(l->isHidden());

    refresh();
    const auto markers = markersOn(1);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].count, "5");
    EXPECT_EQ(markers[0].at, (cg::Point{30, 34}));
    EXPECT_EQ(markers[0].side, 28);
    EXPECT_EQ(markers[1].count, "1");
    EXPECT_EQ(markers[1].at, (cg::Point{250, 400}));
    EXPECT_EQ(kit->annotations().size(), 2u);
    ASSERT_EQ(kit->annotationViewArray().size(), 2u);
    EXPECT_EQ(kit->annotationViewArray()[0]->layerName(), "annotationsLayer");
    EXPECT_EQ(kit->annotationViewArray()[0]->mapId(), 1);
    const auto layer = kit->searchForMapWithMapId(1)->getLayerWithName("annotationsLayer");
    EXPECT_FALSE(layer->interactive());
    EXPECT_FALSE(layer->isHidden());
}

TEST_F(WyvoRenderingClusteringTest, the_threshold_zoom_clusters_and_any_zoom_above_it_shows_the_labels) {
    struct Case {
        double threshold, zoom;
        bool clustered;
    };
    const auto labels = fiveAndOne(1);
    kit->enableLabelsClustering();
    pump();
    for (const Case& c :
         std::vector<Case>{{5, 5, true}, {5, 5.001, false}, {5, 0.5, true}, {2, 3, false}, {2, 2, true}}) {
        kit->setLabelClusteringZoomScale(c.threshold);
        EXPECT_EQ(canvas->clusteringZoomScale(), c.threshold);
        canvas->setZoomScale(c.zoom);
        canvas->setContentOffset({0, 0});
        advance(0.2);
        refresh();
        EXPECT_EQ(labels[0]->isHidden(), c.clustered) << c.threshold << " " << c.zoom;
        EXPECT_EQ(kit->unitsHidden(), c.clustered);
        EXPECT_EQ(layerHidden(1, "annotationsLayer"), !c.clustered) << c.threshold << " " << c.zoom;
    }
}

TEST_F(WyvoRenderingClusteringTest, refreshes_run_at_most_once_a_tenth_of_a_second) {
    const auto labels = fiveAndOne(1);
    kit->enableLabelsClustering();
    pump();
    refresh();  // the very first always runs
    EXPECT_EQ(kit->lastClusterUpdate(), 100);
    canvas->setZoomScale(8);
    advance(0.09);
    refresh();
    EXPECT_TRUE(labels[0]->isHidden());
    EXPECT_EQ(kit->lastClusterUpdate(), 100);
    advance(0.01);
    refresh();
    EXPECT_FALSE(labels[0]->isHidden());
    EXPECT_TRUE(layerHidden(1, "annotationsLayer"));
}

TEST_F(WyvoRenderingClusteringTest, without_a_tree_every_marker_goes) {
    fiveAndOne(1);
    kit->updateClusterWithAnimation(true);  // never switched on: nothing to show
    pump();
    EXPECT_TRUE(markersOn(1).empty());
    kit->enableLabelsClustering();
    pump();
    advance(0.2);
    refresh();
    EXPECT_EQ(markersOn(1).size(), 2u);

    kit->disableLabelsClustering();
    EXPECT_EQ(markersOn(1).size(), 2u);  // placed markers stay until the next refresh
    advance(0.2);
    refresh();
    EXPECT_TRUE(markersOn(1).empty());
    EXPECT_TRUE(kit->annotations().empty());
    EXPECT_TRUE(kit->annotationViewArray().empty());
}

TEST_F(WyvoRenderingClusteringTest,
       new_markers_come_before_stale_ones_go_and_a_mean_that_stays_keeps_its_marker) {
    auto labels = fiveAndOne(1);
    kit->enableLabelsClustering();
    pump();
    refresh();
    const WyvoMovingObjectRef kept = kit->annotationViewArray().at(0);
    canvas->commands.clear();

    // Two more around the mean of the five (it stays at (30, 34)); the lone label moves.
    label(1, 25, 30);
    label(1, 35, 38);
    labels[5]->removeFromSuperview();
    label(1, 300, 100);
    kit->enableLabelsClustering();
    pump();
    advance(0.2);
    refresh();

    EXPECT_EQ(canvas->commands, (std::vector<std::string>{"add 1", "remove 1"}));
    const auto markers = markersOn(1);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].count, "5");  // the kept marker keeps its count
    EXPECT_EQ(markers[0].at, (cg::Point{30, 34}));
    EXPECT_EQ(markers[1].at, (cg::Point{300, 100}));
    EXPECT_EQ(kit->annotationViewArray().at(0), kept);

    // The same clusters shown again change nothing; a cluster listed twice is shown once.
    canvas->commands.clear();
    auto again = kit->annotations();
    again.push_back(std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{300.000001, 100}, 4));
    kit->updateMapViewAnnotationsWithAnnotations(again);
    kit->addAnnotations({std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{30, 34}, 2)});
    pump();
    EXPECT_TRUE(canvas->commands.empty());
    EXPECT_EQ(markersOn(1).size(), 2u);
}

TEST_F(WyvoRenderingClusteringTest, a_floor_change_leaves_no_marker_of_the_old_floor) {
    fiveAndOne(1);
    kit->enableLabelsClustering();
    pump();
    refresh();
    ASSERT_EQ(markersOn(1).size(), 2u);

    show(2);
    label(2, 100, 100, "Upper");
    label(2, 110, 100, "Upper");
    EXPECT_TRUE(kit->annotations().empty());
    pump();
    EXPECT_TRUE(markersOn(1).empty());
    EXPECT_TRUE(markersOn(2).empty());

    advance(0.1);  // the new floor's tree, and its clusters
    EXPECT_TRUE(markersOn(1).empty());
    ASSERT_EQ(markersOn(2).size(), 1u);
    EXPECT_EQ(markersOn(2)[0].count, "2");

    // Back to a floor shown before (from the cache): its own labels again.
    show(1);
    pump();
    EXPECT_TRUE(markersOn(2).empty());
    advance(0.1);
    EXPECT_EQ(markersOn(1).size(), 2u);
    EXPECT_TRUE(markersOn(2).empty());

    // Showing the same floor again changes nothing; with clustering off a floor change leaves markers be.
    show(1);
    pump();
    EXPECT_EQ(markersOn(1).size(), 2u);
    kit->disableLabelsClustering();
    show(2);
    advance(0.2);
    EXPECT_EQ(markersOn(1).size(), 2u);
}

// A refresh gathers its clusters on the main queue, and shows them on a later turn: a floor change
// queued in between leaves the new floor without the old floor's markers, also above the threshold
// (where the rebuild shows no clusters and so would not take them away).
TEST_F(WyvoRenderingClusteringTest,
       a_floor_change_queued_after_a_refresh_puts_no_old_marker_on_the_new_floor) {
    show(2);
    label(2, 100, 100, "Upper");
    show(1);
    pump();
    fiveAndOne(1);
    kit->enableLabelsClustering();
    pump();
    for (const double zoomOnTheNewFloor : {1.0, 8.0}) {
        SCOPED_TRACE(zoomOnTheNewFloor);
        canvas->setZoomScale(1);
        advance(0.2);
        refresh();
        ASSERT_EQ(markersOn(1).size(), 2u);

        advance(0.2);
        kit->updateClusterWithAnimation(true);  // gathers floor 1's clusters on the main queue ...
        show(2);                                // ... after this floor change
        canvas->setZoomScale(zoomOnTheNewFloor);
        pump();
        EXPECT_TRUE(markersOn(2).empty());
        EXPECT_TRUE(kit->annotations().empty());

        advance(0.1);  // the new floor's tree
        EXPECT_TRUE(markersOn(1).empty());
        if (zoomOnTheNewFloor > kit->clusteringZoomScale()) {
            EXPECT_TRUE(kit->annotations().empty());
        } else {
            ASSERT_EQ(markersOn(2).size(), 1u);
            EXPECT_EQ(markersOn(2)[0].count, "1");
        }
        show(1);
        advance(0.2);
    }

    // Clusters handed over just before a floor change are not shown on the new floor either.
    canvas->setZoomScale(1);
    advance(0.2);
    refresh();
    ASSERT_EQ(kit->annotations().size(), 2u);
    kit->updateMapViewAnnotationsWithAnnotations(
        {std::make_shared<WyvoQuadTreeAnnotation>(cg::Point{60, 60}, 3)});
    show(2);
    pump();
    EXPECT_TRUE(markersOn(2).empty());
    EXPECT_TRUE(kit->annotations().empty());
}

// What the markers show: the clusters whose markers stand on the shown floor, none while the names are
// shown instead or after a floor change.
TEST_F(WyvoRenderingClusteringTest, the_visible_cluster_labels_are_the_clusters_shown) {
    fiveAndOne(1);
    EXPECT_TRUE(kit->visibleClusterLabels().empty());
    kit->enableLabelsClustering();
    pump();
    refresh();
    const auto shown = kit->visibleClusterLabels();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->count(), 5);
    EXPECT_EQ(shown[1]->count(), 1);

    canvas->setZoomScale(8);
    advance(0.2);
    refresh();
    EXPECT_TRUE(kit->visibleClusterLabels().empty());
    canvas->setZoomScale(1);
    advance(0.2);
    refresh();
    EXPECT_EQ(kit->visibleClusterLabels().size(), 2u);

    show(2);
    EXPECT_TRUE(kit->visibleClusterLabels().empty());

    // With clustering off a floor change leaves the old floor's markers where they stand: none is shown
    // on the new floor.
    show(1);
    advance(0.2);
    ASSERT_EQ(kit->visibleClusterLabels().size(), 2u);
    kit->disableLabelsClustering();
    show(2);
    EXPECT_EQ(markersOn(1).size(), 2u);
    EXPECT_TRUE(kit->visibleClusterLabels().empty());
}

TEST_F(WyvoRenderingClusteringTest, a_newer_switch_on_after_a_floor_change_is_not_repeated) {
    fiveAndOne(1);
    kit->enableLabelsClustering();
    pump();
    refresh();
    // As the controller does after the unit display mode of the show step: switched on and refreshed
    // 0.1 s later.
    show(2, [this] {
        ns::MainQueue::after(0.1, [this] {
            kit->enableLabelsClustering();
            kit->updateClusterWithAnimation(true);
        });
    });
    label(2, 100, 100);
    ns::LogCapture log;
    advance(0.1);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Building New Node Tree"});
    ASSERT_EQ(markersOn(2).size(), 1u);
}

TEST(WyvoQuadTreeInterfaceTest, one_shared_instance_until_reset) {
    const auto first = WyvoQuadTreeInterface::sharedInstance();
    EXPECT_EQ(WyvoQuadTreeInterface::sharedInstance(), first);
    WyvoQuadTreeInterface::resetForTesting();
    EXPECT_NE(WyvoQuadTreeInterface::sharedInstance(), first);
    EXPECT_NE(WyvoQuadTreeInterface::sharedInstance(), nullptr);
}

}  // namespace
}  // namespace wyvo
