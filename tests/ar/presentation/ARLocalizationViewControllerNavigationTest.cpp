// The AR screen's route side: the arrows and the user arrow, the navigation bar, the destination search,
// the distance line and arrival, and a route start that races with its own end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ar/common/SceneKitExtensions.hpp"
#include "ar/data/ARMapData.hpp"
#include "ar/localization/ARLocalizationViewModel.hpp"
#include "ar/presentation/ARLocalizationViewController.hpp"
#include "ar/presentation/NavigationPathNodes.hpp"
#include "platform/foundation/RunLoop.hpp"
#include "platform/ui/StackView.hpp"
#include "services/realtime-db/DatabaseApp.hpp"
#include "tests/ar/common/FakeIndoorMappable.hpp"
#include "tests/ar/presentation/ARScreenFixture.hpp"
#include "tests/ar/common/LocalizationTestSupport.hpp"

namespace wyvo {
namespace {

using ::testing::ElementsAre;
using testing::IdleLocalizer;

// The screen with its alerts recorded and its private steps within reach.
class Screen : public ARLocalizationViewController {
  public:
    using ARLocalizationViewController::endNavigationButtonTapped;
    using ARLocalizationViewController::setupSearchController;
    void showAlert(std::string title, std::optional<std::string> message,
                   std::vector<ui::AlertActionRef> actions) override {
        alerts.push_back(title + " / " + message.value_or("") + " / " + std::to_string(actions.size()));
    }
    std::vector<std::string> alerts;
};

// The map-to-world chain as the first localization leaves it (anchor at the world origin, no turn, no
// shift): pins under the map origin, the user node under the movable child, which sits at its origin.
class ARLocalizationViewControllerNavigationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
        ns::GlobalQueue::shared().setDeterministic(true);
        DatabaseApp::resetForTesting();
        ARMapData::configure(ns::Dict{{"googleAppID", "1:42:app:ab"}, {"gcmSenderID", "42"}});
        // Destinations at map pixels; 50 pixels a metre from the starting point (0, 0), so (0, 150) lies at
        // (0, 0, -3) in the map-origin frame.
        map->destinations = {{1, "One", {0, 150}}, {2, "Two", {100, 0}}, {3, std::nullopt, {0, 50}}};
        model = ARLocalizationViewModel::create(std::make_shared<IdleLocalizer>(), map);
        map->initMap([](const std::optional<QXError>&) {});
        map->finishStart();
        model->startingPoint = cg::Point{0, 0};

        screen->viewModel = model;
        model->navigationDelegate = screen;
        screen->mapOrigin = scn::SCNNode::node();
        screen->mapOrigin->setName("mapOrigin");
        screen->mapOrigin->addChildNode(screen->mapChildOriginMovable);
        screen->mapOrigin->addChildNode(screen->destinationPinsNode());
        for (const auto& d : model->getDestinations(*model->startingPoint)) {
            auto pin = ARContentNode::make(d.id, d.name.value_or(""));
            pin->setPosition({d.x, d.y, d.z});
            screen->destinationPinsNode()->addChildNode(pin);
        }
        screen->userPositionNode = scn::SCNNode::node();
        screen->mapChildOriginMovable->addChildNode(screen->userPositionNode);
        settle();
    }
    void TearDown() override {
        screen.reset();
        model.reset();
        ns::GlobalQueue::shared().resetForTesting();
        ns::RunLoop::main().resetForTesting();
        DatabaseApp::resetForTesting();
    }

    // Lets background work and the main queue finish.
    void settle() {
        ns::GlobalQueue::shared().drain();
        ns::RunLoop::main().runUntilIdle();
    }
    // Every destination is reached through these AR points (metres in the map-origin frame).
    void routeThrough(std::vector<scn::SCNVector3> points) {
        map->route = [points](IndoorMapId) {
            std::vector<cg::Point> pixels;
            for (const auto& p : points) pixels.push_back({-p.x * 50.0, -p.z * 50.0});
            return pixels;
        };
    }
    void frame() { screen->updateUserPosition(arkit::ARFrame{}); }
    void standAt(scn::SCNVector3 p) { screen->userPositionNode->setPosition(p); }

    std::vector<std::shared_ptr<ARContentNode>> pins() const {
        std::vector<std::shared_ptr<ARContentNode>> out;
        for (const auto& child : screen->destinationPinsNode()->childNodes())
            if (auto pin = std::dynamic_pointer_cast<ARContentNode>(child)) out.push_back(pin);
        return out;
    }
    std::vector<bool> pinsShown() const {
        std::vector<bool> out;
        for (const auto& pin : pins()) out.push_back(!pin->isHidden());
        return out;
    }
    // What hangs under the map origin besides the movable child and the pins.
    std::vector<std::shared_ptr<scn::SCNNode>> routeNodes() const {
        std::vector<std::shared_ptr<scn::SCNNode>> out;
        for (const auto& child : screen->mapOrigin->childNodes())
            if (child != screen->mapChildOriginMovable && child != screen->destinationPinsNode())
                out.push_back(child);
        return out;
    }

    std::shared_ptr<testing::FakeIndoorMappable> map = std::make_shared<testing::FakeIndoorMappable>();
    std::shared_ptr<ARLocalizationViewModel> model;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
};

// Where the node's forward direction (its -z axis) points on the ground plane, as a unit (x, z).
cg::Point heading(const scn::SCNNode& node) {
    auto turned = scn::SCNNode::node();
    turned->setTransform(node.transform());
    turned->setPosition({0, 0, 0});
    auto ahead = scn::SCNNode::node();
    turned->addChildNode(ahead);
    ahead->setPosition({0, 0, -1});
    const auto p = ahead->worldPosition();
    const double length = std::hypot(p.x, p.z);
    return {p.x / length, p.z / length};
}

cg::Point unit(const scn::SCNVector3& from, const scn::SCNVector3& to) {
    const double dx = to.x - from.x, dz = to.z - from.z, length = std::hypot(dx, dz);
    return {dx / length, dz / length};
}

const scn::SCNBox* box(const scn::SCNNode& node) {
    return dynamic_cast<const scn::SCNBox*>(node.geometry().get());
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       a_route_lays_one_shared_arrow_per_point_but_the_last_each_turned_to_the_next) {
    struct Case {
        std::vector<scn::SCNVector3> route;  // as the map gives it
        std::size_t points;                  // after densification
    };
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 0, -1}}, 5},  // 3 points along x, then 2 along -z
        {{{0, 0, 0}, {0.6f, 0, 0}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        routeThrough(c.route);
        map->tapDestination(1);
        const auto path = model->navigationPath;
        ASSERT_EQ(path.size(), c.points);
        EXPECT_TRUE(routeNodes().empty()) << "nothing is attached before the hand-over";
        settle();

        ASSERT_EQ(screen->navPathNode->parentNode(), screen->mapOrigin);
        const auto& arrows = screen->navPathNode->childNodes();
        ASSERT_EQ(arrows.size(), c.points - 1);
        for (std::size_t i = 0; i < arrows.size(); ++i) {
            const auto& arrow = *arrows[i];
            EXPECT_TRUE(equals(arrow.position(), path[i])) << i;
            const auto want = unit(path[i], path[i + 1]), got = heading(arrow);
            EXPECT_NEAR(got.x, want.x, 1e-5) << i;
            EXPECT_NEAR(got.y, want.y, 1e-5) << i;
            EXPECT_EQ(arrow.geometry(), arrows[0]->geometry()) << "one box for every arrow";
            EXPECT_EQ(arrow.name(), "");
        }
        if (!arrows.empty()) {
            const auto* shared = box(*arrows[0]);
            ASSERT_NE(shared, nullptr);
            EXPECT_EQ(shared->width, 0.4);
            EXPECT_EQ(shared->height, 0.00001);
            EXPECT_EQ(shared->length, 0.4);
            ASSERT_EQ(shared->materials.size(), 1u);
            EXPECT_FALSE(shared->materials[0]->isDoubleSided);
            EXPECT_NE(shared->materials[0]->diffuse.contentsAs<ui::ImageRef>(), nullptr);
        }

        const auto& user = screen->userArrowNode;
        ASSERT_NE(user, nullptr) << "the user arrow is made for every route";
        EXPECT_EQ(user->parentNode(), screen->mapOrigin);
        EXPECT_EQ(user->name(), "userArrowNode");
        EXPECT_FALSE(user->isHidden());
        ASSERT_NE(box(*user), nullptr);
        EXPECT_EQ(box(*user)->width, 0.4);
        EXPECT_EQ(box(*user)->height, 0.00001);
        EXPECT_EQ(box(*user)->length, 0.4);
        ASSERT_EQ(box(*user)->materials.size(), 1u);
        EXPECT_TRUE(box(*user)->materials[0]->isDoubleSided);
        EXPECT_EQ(routeNodes().size(), 2u);

        model->endNavigation();
        EXPECT_TRUE(routeNodes().empty());
        EXPECT_EQ(screen->userArrowNode, nullptr);
        EXPECT_EQ(screen->navPathNode->parentNode(), nullptr);
    }
}

TEST_F(ARLocalizationViewControllerNavigationTest, a_start_without_points_changes_nothing) {
    screen->setupSearchController();
    screen->startNavigation(1, {});
    settle();
    EXPECT_THAT(pinsShown(), ElementsAre(true, true, true));
    EXPECT_EQ(screen->destinationNode, nullptr);
    EXPECT_TRUE(routeNodes().empty());
    EXPECT_EQ(screen->endNavigationButton, nullptr);
    EXPECT_EQ(screen->navigationDetailsView, nullptr);
    EXPECT_EQ(screen->navigationItem().searchController(), screen->searchController);
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       the_destination_pin_is_the_one_with_the_id_nearest_where_the_route_ends) {
    // A second pin for destination 1 at the route's end, and a child that is no pin (hidden, and it stays
    // so until the route ends).
    auto twin = ARContentNode::make(1, "One");
    twin->setPosition({2, 0, 0});
    auto far = ARContentNode::make(1, "One");
    far->setPosition({4, 0, -3});  // as far from the route's end as the pin One at (0, 0, -3)
    auto other = scn::SCNNode::node();
    other->setHidden(true);
    screen->destinationPinsNode()->addChildNode(other);
    screen->destinationPinsNode()->addChildNode(twin);
    model->navigationPath = {{0, -1, 0}, {1, -1, 0}, {2, -1, 0}};

    screen->startNavigation(1, model->navigationPath);
    EXPECT_EQ(screen->destinationNode, twin) << "recorded at once, on the main queue";
    EXPECT_THAT(pinsShown(), ElementsAre(true, false, false, true));
    EXPECT_TRUE(other->isHidden());
    settle();

    // Equally near: the first in child order.
    screen->stopNavigation();
    twin->removeFromParentNode();
    screen->destinationPinsNode()->addChildNode(far);
    screen->startNavigation(1, model->navigationPath);
    EXPECT_EQ(screen->destinationNode, pins()[0]);
    EXPECT_THAT(pinsShown(), ElementsAre(true, false, false, true));
    settle();

    // No pin with the id: every pin hidden, none recorded, and frames neither test arrival nor write a
    // distance; the route is still laid.
    screen->stopNavigation();
    screen->startNavigation(42, model->navigationPath);
    settle();
    EXPECT_THAT(pinsShown(), ElementsAre(false, false, false, false));
    EXPECT_EQ(screen->destinationNode, nullptr);
    EXPECT_EQ(screen->navPathNode->childNodes().size(), 2u);
    screen->navigationDistanceLbl->setText("unchanged");
    standAt({2, 0, 0});
    frame();
    EXPECT_EQ(screen->navigationDistanceLbl->text(), "unchanged");
    EXPECT_TRUE(screen->alerts.empty());
    EXPECT_TRUE(model->isNavigating());

    screen->stopNavigation();
    EXPECT_THAT(pinsShown(), ElementsAre(true, true, true, true));
    EXPECT_FALSE(other->isHidden()) << "the end shows every child";
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       the_navigation_bar_shows_the_route_and_gives_way_to_the_search_again) {
    routeThrough({{0, 0, 0}, {0, 0, -3}});
    screen->setupSearchController();
    ASSERT_EQ(screen->navigationItem().searchController(), screen->searchController);

    screen->searchResultsController->didSelect()(1);  // a pick in the list
    EXPECT_EQ(screen->navigationItem().searchController(), nullptr);
    const auto button = screen->endNavigationButton;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), button);
    EXPECT_EQ(button->title(), "End Route");
    EXPECT_EQ(button->style(), ui::BarButtonItemStyle::done);
    EXPECT_EQ(button->tintColor(), ui::Color::redColor());
    const auto details = screen->navigationDetailsView;
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(screen->navigationItem().titleView(), details);
    EXPECT_EQ(screen->navigatingToLbl->text(), "Destination: One");
    settle();
    ASSERT_EQ(routeNodes().size(), 2u);

    button->action()();  // "End Route"
    EXPECT_FALSE(model->isNavigating());
    EXPECT_EQ(map->calls.back(), "stopNavigation");
    EXPECT_TRUE(routeNodes().empty());
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(details->isHidden());
    EXPECT_EQ(screen->navigationItem().searchController(), screen->searchController);
    EXPECT_THAT(pinsShown(), ElementsAre(true, true, true));

    // A second route, to a destination without a name, shows the same button and title again.
    screen->searchResultsController->didSelect()(3);
    EXPECT_EQ(screen->endNavigationButton, button);
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), button);
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(screen->navigationDetailsView, details);
    EXPECT_FALSE(details->isHidden());
    EXPECT_EQ(screen->navigatingToLbl->text(), "Destination: ");
    EXPECT_EQ(screen->navigationItem().searchController(), nullptr);

    // A new pick while the route runs ends it first; its arrows never appear.
    screen->searchResultsController->didSelect()(2);
    settle();
    EXPECT_EQ(screen->navigatingToLbl->text(), "Destination: Two");
    EXPECT_EQ(routeNodes().size(), 2u) << "one route's arrows and one user arrow";
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       the_title_is_a_translucent_panel_with_two_centred_white_lines) {
    screen->addNavigationDetailsView();
    const auto& view = screen->navigationDetailsView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->backgroundColor(), ui::Color::black().withAlpha(0.3));
    EXPECT_EQ(view->layer()->cornerRadius(), 8);
    view->setFrame(cg::Rect::make(0, 0, 200, 40));
    view->layoutIfNeeded();
    ASSERT_EQ(view->subviews().size(), 1u);
    const auto stack = std::dynamic_pointer_cast<ui::StackView>(view->subviews()[0]);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->axis(), ui::StackAxis::vertical);
    EXPECT_EQ(stack->frame(), cg::Rect::make(5, 2, 190, 36));
    ASSERT_EQ(stack->arrangedSubviews().size(), 2u);
    EXPECT_EQ(stack->arrangedSubviews()[0], screen->navigatingToLbl);
    EXPECT_EQ(stack->arrangedSubviews()[1], screen->navigationDistanceLbl);
    for (const auto& label : {screen->navigatingToLbl, screen->navigationDistanceLbl}) {
        EXPECT_EQ(label->textAlignment(), ui::TextAlignment::center);
        EXPECT_EQ(label->textColor(), ui::Color::white());
        EXPECT_EQ(label->font().pointSize(), 13);
        EXPECT_EQ(label->text(), "");
    }
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       the_search_lists_destinations_by_name_and_follows_the_bar) {
    // Without a list, the bar's changes go nowhere.
    auto unrelated = ui::SearchController::make(nullptr);
    screen->updateSearchResults(*unrelated);

    map->destinations = {{10, "b", {0, 0}}, {11, std::nullopt, {0, 0}}, {12, "A", {0, 0}}, {13, "b", {0, 0}}};
    screen->setupSearchController();
    const auto& list = screen->searchResultsController;
    ASSERT_NE(list, nullptr);
    std::vector<IndoorMapId> order;
    for (const auto& d : list->destinations()) order.push_back(d.id);
    EXPECT_THAT(order, ElementsAre(11, 12, 10, 13)) << "by name, equal names in the map's order";

    const auto& search = screen->searchController;
    EXPECT_EQ(search->searchResultsController(), list);
    EXPECT_EQ(search->searchResultsUpdater(), screen);
    EXPECT_FALSE(search->obscuresBackgroundDuringPresentation());
    EXPECT_TRUE(screen->definesPresentationContext());
    const auto& bar = search->searchBar();
    EXPECT_EQ(bar->placeholder(), "Search");
    EXPECT_EQ(bar->delegate(), screen);
    EXPECT_FALSE(bar->showsCancelButton());
    screen->searchBarTextDidBeginEditing(*bar);
    EXPECT_TRUE(bar->showsCancelButton());
    screen->searchBarTextDidEndEditing(*bar);
    EXPECT_FALSE(bar->showsCancelButton());

    bar->setText("b");
    screen->updateSearchResults(*search);
    EXPECT_TRUE(list->isSearchActive());
    EXPECT_EQ(list->displayedDestinations().size(), 2u);
    bar->setText(std::nullopt);  // a bar without text searches ""
    screen->updateSearchResults(*search);
    EXPECT_FALSE(list->isSearchActive());
    EXPECT_EQ(list->displayedDestinations().size(), 4u);
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       each_frame_writes_the_distance_and_the_arrival_frame_ends_the_route_once) {
    routeThrough({{0, 0, 0}, {0, 0, -3}});  // to One at (0, 0, -3)
    map->tapDestination(1);
    settle();
    ASSERT_EQ(screen->destinationNode, pins()[0]);

    struct Case {
        scn::SCNVector3 user;
        const char* line;
    };
    for (const auto& c : std::vector<Case>{{{0, 0, 0.14159f}, "Distance: 3.1m"},
                                           {{3, 7, -3}, "Distance: 3.0m"},  // height ignored
                                           {{0, 0, -1.96f}, "Distance: 1.0m"}}) {
        standAt(c.user);
        frame();
        EXPECT_EQ(screen->navigationDistanceLbl->text(), c.line);
    }
    EXPECT_TRUE(model->isNavigating());
    EXPECT_TRUE(screen->alerts.empty());

    standAt({0, 0, -3});
    frame();  // arrives: the route ends, and the line is still written in this frame
    EXPECT_EQ(screen->navigationDistanceLbl->text(), "Distance: 0.0m");
    EXPECT_FALSE(model->isNavigating());
    EXPECT_EQ(screen->destinationNode, nullptr);
    EXPECT_TRUE(routeNodes().empty());
    EXPECT_THAT(screen->alerts, ElementsAre("Alert / Reached Destination / 1"));

    screen->navigationDistanceLbl->setText("unchanged");
    frame();
    EXPECT_EQ(screen->navigationDistanceLbl->text(), "unchanged");
    EXPECT_EQ(screen->alerts.size(), 1u);
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       the_user_arrow_walks_ahead_of_the_user_and_stays_without_a_route) {
    // Before localization there is no user node: nothing moves.
    auto userNode = screen->userPositionNode;
    screen->userPositionNode.reset();
    routeThrough({{0, 0, 0}, {0, 0, -10}});  // 20 points, half a metre apart along -z
    map->tapDestination(2);                  // its pin stands away from the route
    settle();
    const auto path = model->navigationPath;
    ASSERT_EQ(path.size(), 20u);
    const auto arrow = screen->userArrowNode;
    ASSERT_NE(arrow, nullptr);
    frame();
    EXPECT_TRUE(equals(arrow->position(), {0, 0, 0}));

    // Nearest route point index 3 (z -2.0): the arrow on index 8, looking along the route.
    screen->userPositionNode = userNode;
    standAt({0.3f, 0, -2.1f});
    frame();
    EXPECT_FLOAT_EQ(arrow->position().z, path[8].z);
    EXPECT_FLOAT_EQ(arrow->position().y, -0.9f);
    EXPECT_NEAR(heading(*arrow).x, 0, 1e-6);
    EXPECT_NEAR(heading(*arrow).y, -1, 1e-6);

    // The view model no longer holds a route: the arrow stays where it is.
    model->navigationPath.clear();
    standAt({0, 0, -6});
    frame();
    EXPECT_FLOAT_EQ(arrow->position().z, -4.5f);
}

TEST_F(ARLocalizationViewControllerNavigationTest,
       callbacks_alert_and_drive_the_banner_and_an_idle_stop_fails_nowhere) {
    screen->stopNavigation();  // idle, no bar items, no panel, no search
    EXPECT_THAT(pinsShown(), ElementsAre(true, true, true));
    EXPECT_EQ(screen->navigationItem().searchController(), nullptr);

    screen->indoorMapView = IndoorMapView::make(nullptr, nullptr);
    const auto& banner = screen->indoorMapView->navigationInstructionView();
    map->announce(NavigationInstruction("↑", "Head toward 1", "Walk straight"));
    EXPECT_FALSE(banner->isHidden());
    EXPECT_EQ(banner->directionLabel()->text(), "Walk straight");
    screen->stopNavigation();
    EXPECT_TRUE(banner->isHidden());
    routeThrough({{0, 0, 0}, {0, 0, -3}});
    map->tapDestination(1);
    EXPECT_FALSE(banner->isHidden()) << "a route shows the banner";

    map->route = nullptr;  // no route: the running one ends and the error is shown
    map->tapDestination(2);
    screen->reachedDestination();
    EXPECT_THAT(screen->alerts,
                ElementsAre("Error / Navigation path not found to the selected destination. Please try some "
                            "other destination! / 1",
                            "Alert / Reached Destination / 1"));
    EXPECT_TRUE(banner->isHidden());
}

// A route ended, or replaced, before its nodes reach the main queue leaves nothing under the map origin;
// the hand-over never touches a screen that is gone. Run with worker threads (and under ThreadSanitizer
// by scripts/tsan.sh).
TEST_F(ARLocalizationViewControllerNavigationTest,
       ending_a_route_before_its_hand_over_leaves_nothing_behind) {
    routeThrough({{0, 0, 0}, {0, 0, -50}});  // 100 points
    for (const bool threads : {false, true}) {
        SCOPED_TRACE(threads ? "worker threads" : "in order");
        ns::GlobalQueue::shared().setDeterministic(!threads);
        for (int round = 0; round < 20; ++round) {
            map->tapDestination(1);
            screen->endNavigationButtonTapped();  // "End Route" at once
            settle();
            ASSERT_TRUE(routeNodes().empty()) << round;
            ASSERT_EQ(screen->userArrowNode, nullptr);

            map->tapDestination(1);
            map->tapDestination(2);  // replaced before the first one's hand-over
            settle();
            ASSERT_EQ(routeNodes().size(), 2u) << round;
            ASSERT_EQ(screen->navPathNode->childNodes().size(), 99u);
            ASSERT_EQ(screen->destinationNode, pins()[1]);
            screen->endNavigationButtonTapped();
        }
    }
    // The screen goes before the hand-over (the worker may still be building): nothing is attached and
    // nothing fails.
    map->tapDestination(1);
    const auto origin = screen->mapOrigin;
    screen.reset();
    settle();
    EXPECT_EQ(origin->childNodes().size(), 2u) << "the movable child and the pins only";
}

// The whole route on a placed map: the search made by the first localization, a pick, the arrows in the
// AR world, the camera walking to the pin, arrival.
class ARLocalizationViewControllerRouteFlowTest : public testing::ARScreenTest {};

TEST_F(ARLocalizationViewControllerRouteFlowTest, a_picked_route_runs_on_the_placed_map_until_arrival) {
    // From the starting point (100, 200) to the cafe at (100, 300): 2 m along -z, four points.
    map->route = [](IndoorMapId) { return std::vector<cg::Point>{{100, 200}, {100, 300}}; };
    present();
    startMap();
    localize(testing::translation(1, 0, 0));  // the anchor, and so the map origin, 1 m along x
    ASSERT_NE(screen->searchController, nullptr);
    EXPECT_EQ(screen->navigationItem().searchController(), screen->searchController);
    std::vector<IndoorMapId> listed;
    for (const auto& d : screen->searchResultsController->destinations()) listed.push_back(d.id);
    EXPECT_THAT(listed, ElementsAre(8, 7)) << "the nameless destination first";

    screen->searchResultsController->didSelect()(7);
    settle();
    EXPECT_EQ(screen->navigatingToLbl->text(), "Destination: Cafe");
    ASSERT_NE(screen->destinationNode, nullptr);
    EXPECT_EQ(screen->destinationNode->name(), "Cafe");
    const auto& arrows = screen->navPathNode->childNodes();
    ASSERT_EQ(arrows.size(), 3u);
    ASSERT_EQ(screen->navPathNode->parentNode(), screen->mapOrigin);
    for (std::size_t i = 0; i < arrows.size(); ++i) {  // on the floor, 1 m along x from the map's points
        const auto p = arrows[i]->worldPosition();
        EXPECT_NEAR(p.x, 1, 1e-5);
        EXPECT_NEAR(p.y, -1, 1e-5);
        EXPECT_NEAR(p.z, -0.5 * double(i + 1), 1e-5);
    }

    camera->moveTo(1.2f, 1.4f, 0);  // standing at the route's start
    advance(0.1);
    EXPECT_EQ(screen->navigationDistanceLbl->text(), "Distance: 2.0m");
    ASSERT_NE(screen->userArrowNode, nullptr);
    EXPECT_NEAR(screen->userArrowNode->worldPosition().z, -1.5, 1e-5) << "on the second-to-last point";

    camera->moveTo(1, 1.4f, -1.2f);  // 0.8 m from the pin
    advance(0.1);
    EXPECT_EQ(screen->navigationDistanceLbl->text(), "Distance: 0.8m");
    EXPECT_FALSE(model->isNavigating());
    EXPECT_EQ(screen->navPathNode->parentNode(), nullptr);
    EXPECT_EQ(screen->userArrowNode, nullptr);
    EXPECT_EQ(screen->navigationItem().searchController(), screen->searchController);
    ASSERT_NE(screen->shownAlert(), nullptr);
    EXPECT_EQ(screen->shownAlert()->title(), "Alert");
    EXPECT_EQ(screen->shownAlert()->message(), "Reached Destination");
    EXPECT_EQ(screen->waitingAlertCount(), 0u);
}

}  // namespace
}  // namespace wyvo
