// The AR screen's map-to-world chain, pins and relocalization, its session events, the user's node and
// its push to the 2D map, the coaching overlay and the map panel. World places are checked against an
// independent computation of A · O · R(θ) · T(s).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ARScreenFixture.hpp"
#include "platform/ui/ControlDriver.hpp"
#include "platform/ui/GestureDriver.hpp"

namespace wyvo::testing {
namespace {

// Plain row-major 4x4 matrices in double precision, made from first principles.
using Mat = std::array<std::array<double, 4>, 4>;

Mat identity() {
    Mat m{};
    // Mat{} starts as all zeros, so setting the four diagonal entries gives the identity.
    for (int i = 0; i < 4; ++i) m[i][i] = 1;
    return m;
}
// Row-by-column product: applied to a column point, multiply(a, b) performs b first and a second,
// so multiply(multiply(A, O), R) turns by R before O and A.
Mat multiply(const Mat& a, const Mat& b) {
    Mat m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) m[r][c] += a[r][k] * b[k][c];
    return m;
}
// A turn of `degrees` about y (right-handed: +x goes towards -z), then a move by t.
Mat pose(double degrees, double tx, double ty, double tz) {
    // Degrees to radians. In the matrix below, the x axis goes to (cos, 0, -sin), so 90° sends (1,
    // 0, 0) to (0, 0, -1). The move sits in the last column and is added after the turn.
    const double a = degrees * std::numbers::pi / 180;
    Mat m = identity();
    m[0][0] = std::cos(a);
    m[0][2] = std::sin(a);
    m[2][0] = -std::sin(a);
    m[2][2] = std::cos(a);
    m[0][3] = tx;
    m[1][3] = ty;
    m[2][3] = tz;
    return m;
}
std::array<double, 3> apply(const Mat& m, double x, double y, double z) {
    std::array<double, 3> p{};
    // The point is taken as (x, y, z, 1) and the fourth row is dropped, so the translation column
    // is always added.
    for (int r = 0; r < 3; ++r) p[r] = m[r][0] * x + m[r][1] * y + m[r][2] * z + m[r][3];
    return p;
}
// The sixteen numbers, column after column, as the store and the resolve hand them over.
std::vector<double> columns(const Mat& m) {
    // Column-major order: entries 12, 13 and 14 hold the move, so pose(0, 1, 0, 0) gives 1 at
    // index 12.
    std::vector<double> out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out.push_back(m[r][c]);
    return out;
}
scn::simd_float4x4 simd(const Mat& m) {
    // Goes through Matrix4x4 so that the test's anchor pose reaches the screen in the same type
    // and order as a resolved anchor's transform.
    return Matrix4x4(columns(m)).toSimd();
}

void expectNear(const scn::SCNVector3& actual, const std::array<double, 3>& expected) {
    // A tolerance of 1e-4 per axis absorbs float rounding in scene positions against the
    // double-precision expectation.
    EXPECT_NEAR(actual.x, expected[0], 1e-4);
    EXPECT_NEAR(actual.y, expected[1], 1e-4);
    EXPECT_NEAR(actual.z, expected[2], 1e-4);
}

class ARLocalizationViewControllerOriginTest : public ARScreenTest {
  protected:
    // A screen whose map has started, with the view model's placement replaced by the given one.
    void freshScreen(std::optional<ARMapMetadata> metadata = std::nullopt) {
        // An earlier case's screen is dismissed without animation before every reference is
        // dropped, and the queue is settled twice, so each case starts from a freshly presented
        // screen and no old chain or timer leaks into it.
        if (nav) {
            host->dismiss(false);
            settle();
            nav.reset();
            screen.reset();
            model.reset();
            settle();
        }
        present();
        startMap();
        // Set after startMap, so these values replace whatever the map start left in the view
        // model and are in place before placeChain calls the handler.
        model->arMapMetaData = metadata;
        model->startingPoint = cg::Point{100, 200};
    }
    // The first localization's handler with stored origin O and resolved pose A.
    void placeChain(const Mat& a, const Mat& o) {
        // Calls the handler returned by onLocalizationSuccess directly, bypassing the localizer: O
        // as the stored matrix, A as the anchor's transform. settle lets the work the handler
        // queues run.
        screen->onLocalizationSuccess()(Matrix4x4(columns(o)), ARAnchorItem{simd(a)});
        settle();
    }
    std::shared_ptr<ARContentNode> pin(IndoorMapId id) const {
        // Searches only the pins node's children and returns nullptr when no pin has the id, which
        // the tests assert against before using the result.
        for (const auto& child : screen->destinationPinsNode()->childNodes()) {
            auto node = std::dynamic_pointer_cast<ARContentNode>(child);
            if (node && node->id == id) return node;
        }
        return nullptr;
    }
    // Moves the camera to a world point and lets its frames and one push to the map pass.
    void walkTo(const std::array<double, 3>& p) {
        camera->moveTo(float(p[0]), float(p[1]), float(p[2]));
        // Half a second matches the user position timer's interval, so exactly one push to the map
        // falls inside the walk.
        advance(0.5);
    }
    long logged(const std::string& fragment) const {
        // Counts the console lines that contain the fragment, so a message logged twice counts as
        // 2.
        const auto lines = console.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(fragment) != std::string::npos;
        });
    }
};

TEST_F(ARLocalizationViewControllerOriginTest, the_chain_places_pins_and_the_movable_child_at_a_o_r_and_s) {
    const struct {
        const char* name;
        Mat a;
        Mat o;
        float angle;
        std::array<float, 3> shift;
    } cases[] = {
        // The turn acts in the map origin's own frame, before O's move: (1, 0, 2), not (-1, 0, 2).
        {"half turn", identity(), pose(0, 1, 0, 0), 180, {0, 0, 0}},
        {"shifted", identity(), pose(0, 1, 0, 0), 180, {0.5, 0, 0}},
        {"quarter turns everywhere", pose(90, 2, 0.5, -3), pose(-90, 1, -1, 4), 90, {0.5, 0, -1}},
        {"odd angles", pose(33, -4, 1, 2), pose(127, 0.3, 0, -7), -61.5, {-2, 0.25, 3}},
    };
    // Each case gets its own fresh screen. SCOPED_TRACE names the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshScreen(ARMapMetadata{{100, 200}, c.angle, c.shift[0], c.shift[1], c.shift[2]});
        placeChain(c.a, c.o);
        // The expected chain is built here independently as A·O·R(θ). The shift is not part of it:
        // it is fed in as the point to place.
        const Mat chain = multiply(multiply(c.a, c.o), pose(c.angle, 0, 0, 0));
        // The map origin sits at A·O applied to (0, 0, 0), with no R, because a turn about its own
        // origin does not move it.
        expectNear(screen->mapOrigin->worldPosition(), apply(multiply(c.a, c.o), 0, 0, 0));
        ASSERT_NE(pin(7), nullptr);
        expectNear(pin(7)->worldPosition(), apply(chain, 0, 0, -2));  // the map point (100, 300)
        // The shift is expressed in the turned frame. For "shifted", R(180) sends (0.5, 0, 0) to
        // (-0.5, 0, 0) and O adds 1 in x, giving (0.5, 0, 0).
        expectNear(screen->mapChildOriginMovable->worldPosition(),
                   apply(chain, c.shift[0], c.shift[1], c.shift[2]));

        // A user standing at the movable child's origin is pushed as (0, 0, 0): the map's start point.
        walkTo(apply(chain, c.shift[0], c.shift[1], c.shift[2]));
        // Relative to the movable child, the user's local position is zero, and the map receives
        // the starting point (100, 200) within 0.01.
        expectNear(screen->userPositionNode->position(), {0, 0, 0});
        ASSERT_TRUE(map->userPosition);
        EXPECT_NEAR(map->userPosition->x, 100, 1e-2);
        EXPECT_NEAR(map->userPosition->y, 200, 1e-2);
    }
    // The example in numbers.
    freshScreen(ARMapMetadata{{100, 200}, 180, 0, 0, 0});
    // With A = I, O moving by +1 in x and θ = 180, R sends (0, 0, -2) to (0, 0, 2) and O then adds
    // 1 in x.
    placeChain(identity(), pose(0, 1, 0, 0));
    expectNear(pin(7)->worldPosition(), {1, 0, 2});
    expectNear(screen->mapOrigin->worldPosition(), {1, 0, 0});
}

TEST_F(ARLocalizationViewControllerOriginTest,
       without_metadata_the_angle_is_zero_and_the_movable_child_stays_home) {
    freshScreen(std::nullopt);
    placeChain(identity(), pose(0, 1, 0, 0));
    // No metadata means no turn and no shift, so the movable child keeps a zero local position.
    expectNear(screen->mapChildOriginMovable->position(), {0, 0, 0});
    // With θ = 0, the pin is just O·(0, 0, -2) = (1, 0, -2), against (1, 0, 2) in the half-turn
    // case.
    expectNear(pin(7)->worldPosition(), {1, 0, -2});
}

TEST_F(ARLocalizationViewControllerOriginTest, the_first_success_replaces_the_root_and_sets_everything_up) {
    present();
    startMap();
    // A stray node on the root checks that localization clears the root's old children rather than
    // adding to them.
    auto stray = scn::SCNNode::node();
    screen->sceneView->scene()->rootNode()->addChildNode(stray);
    camera->moveTo(0.5, 1.5, -0.5);
    // A second of frames lets the screen record the camera at (0.5, 1.5, -0.5) before it
    // localizes.
    advance(1.0);
    ASSERT_TRUE(screen->coachingOverlay()->isActive());
    // The badge is shown by hand so the test can check that localization hides it.
    screen->arErrorView()->setHidden(false);

    localize(simd(pose(30, 1, 0, 1)));
    const auto& root = screen->sceneView->scene()->rootNode();
    EXPECT_EQ(stray->parentNode(), nullptr);
    ASSERT_EQ(root->childNodes().size(), 1u);
    EXPECT_EQ(root->childNodes()[0], screen->anchorNode);
    ASSERT_EQ(screen->anchorNode->childNodes().size(), 1u);
    EXPECT_EQ(screen->anchorNode->childNodes()[0], screen->mapOrigin);
    EXPECT_EQ(screen->mapOrigin->name(), "mapOrigin");
    EXPECT_EQ(screen->arCameraNode()->parentNode(), nullptr);  // the camera is no child of the root

    ASSERT_EQ(screen->destinationPinsNode()->childNodes().size(), 2u);
    EXPECT_EQ(screen->destinationPinsNode()->parentNode(), screen->mapOrigin);
    EXPECT_EQ(pin(7)->name(), "Cafe");
    ASSERT_NE(pin(8), nullptr);
    EXPECT_EQ(pin(8)->name(), "");

    // One impact per localization, and no prepare call before it.
    EXPECT_EQ(screen->hapticFeedback().impactCount(), 1);
    EXPECT_EQ(screen->hapticFeedback().prepareCount(), 0);
    EXPECT_FALSE(screen->coachingOverlay()->isActive());
    EXPECT_TRUE(screen->arErrorView()->isHidden());
    ASSERT_NE(screen->relocalizationTimer, nullptr);
    EXPECT_EQ(screen->relocalizationTimer->interval(), 15.0);
    EXPECT_TRUE(screen->relocalizationTimer->repeats());
    ASSERT_NE(screen->userPositionTimer, nullptr);
    EXPECT_EQ(screen->userPositionTimer->interval(), 0.5);
    // The fake clock's current time, so the timestamp is taken at the moment of localization.
    EXPECT_EQ(model->lastLocalizationTime, clock->now());
    ASSERT_TRUE(model->lastLocalizationPosition);
    // The camera's position when localized, which relocalize later compares distances against.
    expectNear(*model->lastLocalizationPosition, {0.5, 1.5, -0.5});
    EXPECT_TRUE(map->shouldFollowUser());
    ASSERT_NE(screen->indoorMapView, nullptr);
    ASSERT_NE(screen->userPositionNode, nullptr);
    EXPECT_EQ(screen->userPositionNode->parentNode(), screen->mapChildOriginMovable);
    EXPECT_EQ(screen->originChildNode->parentNode(), screen->mapChildOriginMovable);
    expectNear(screen->userPositionNode->worldPosition(), {0.5, 1.5, -0.5});

    // The user node follows the camera every frame.
    camera->moveTo(3, 1.5, -4);
    // 0.1 s is shorter than the 0.5 s push interval, so the node is moved by the frames, not by
    // the timer.
    advance(0.1);
    expectNear(screen->userPositionNode->worldPosition(), {3, 1.5, -4});
}

TEST_F(ARLocalizationViewControllerOriginTest, relocalizations_only_re_pose_the_chain) {
    freshScreen(ARMapMetadata{{100, 200}, 45, 0.5, 0, 0.5});
    const Mat a = pose(20, 1, 0, 2);
    const Mat o = pose(-70, 3, 0, -1);
    placeChain(a, o);
    const auto anchor = screen->anchorNode;
    const auto origin = screen->mapOrigin;
    const auto pinPlace = pin(7)->worldPosition();
    const auto timer = screen->relocalizationTimer;
    // Three repeats with the same A and O must leave the pin where it was and add no nodes. Each
    // repeat still gives one haptic impact, so the count is 1 + 3 = 4.
    for (int i = 0; i < 3; ++i)
        screen->onRelocalizationSuccess()(Matrix4x4(columns(o)), ARAnchorItem{simd(a)});
    settle();
    EXPECT_EQ(screen->anchorNode, anchor);
    EXPECT_EQ(screen->mapOrigin, origin);
    expectNear(pin(7)->worldPosition(), {pinPlace.x, pinPlace.y, pinPlace.z});
    EXPECT_EQ(screen->destinationPinsNode()->childNodes().size(), 2u);
    EXPECT_EQ(screen->hapticFeedback().impactCount(), 4);

    // Another anchor's pose and origin move everything under the map origin, the shift included.
    const Mat a2 = pose(-15, 0, 0, 5);
    const Mat o2 = pose(100, -2, 0, 1);
    // No settle follows, so the re-pose is expected to take effect within the handler call itself.
    screen->onRelocalizationSuccess()(Matrix4x4(columns(o2)), ARAnchorItem{simd(a2)});
    const Mat chain = multiply(multiply(a2, o2), pose(45, 0, 0, 0));
    expectNear(pin(7)->worldPosition(), apply(chain, 0, 0, -2));
    expectNear(screen->mapChildOriginMovable->worldPosition(), apply(chain, 0.5, 0, 0.5));
    // Same timer object: a relocalization does not reschedule the 15 s check.
    EXPECT_EQ(screen->relocalizationTimer, timer);

    // A first-localization success on a placed chain re-poses it too: no second set of pins or timer.
    placeChain(a, o);
    EXPECT_EQ(screen->anchorNode, anchor);
    EXPECT_EQ(screen->destinationPinsNode()->childNodes().size(), 2u);
    EXPECT_EQ(screen->relocalizationTimer, timer);
    expectNear(pin(7)->worldPosition(), {pinPlace.x, pinPlace.y, pinPlace.z});
}

TEST_F(ARLocalizationViewControllerOriginTest,
       a_badge_relocalization_before_placement_builds_the_whole_chain) {
    present();
    startMap();
    // A map position is set before the badge's OK is answered, as in the other badge tests.
    map->userPosition = cg::Point{100, 200};
    ASSERT_NO_FATAL_FAILURE(answerTheBadgeOK(arkit::ARTrackingStateReason::insufficientFeatures));
    // With no chain yet, this resolve is handled as a first placement and builds pins, map panel,
    // user node and timers.
    localizer->resolve("a1", simd(pose(0, 1, 0, 0)));
    settle();
    ASSERT_NE(screen->anchorNode, nullptr);
    EXPECT_EQ(screen->destinationPinsNode()->childNodes().size(), 2u);
    EXPECT_NE(screen->indoorMapView, nullptr);
    EXPECT_NE(screen->userPositionNode, nullptr);
    EXPECT_NE(screen->relocalizationTimer, nullptr);
}

TEST_F(ARLocalizationViewControllerOriginTest,
       relocalize_asks_only_with_a_user_node_and_when_the_view_model_says_so) {
    present();
    startMap();
    // Counts the resolve requests the fake localizer has recorded so far.
    const auto asked = [this] { return localizer->resolving.size(); };
    const auto before = asked();
    screen->relocalize();  // no user node yet
    settle();
    EXPECT_EQ(asked(), before);

    localize(simd(identity()));
    const auto afterFirst = asked();
    // 15 s fires the repeating relocalization check once, and the camera has not moved from where
    // it localized.
    advance(15);  // the check fires: just localized, nearby, so no
    EXPECT_EQ(asked(), afterFirst);

    // 12 m along x from the camera's position at localization, past the 10 m limit the test's
    // comment gives.
    walkTo({12, 0, 0});  // farther than 10 m from where it localized
    advance(15);
    EXPECT_EQ(asked(), afterFirst + 1);
    // The resolve that answers re-poses through the relocalization handler.
    const auto anchor = screen->anchorNode;
    // This answer moves the same anchor node to x = 2, adds the second haptic impact and records
    // the camera's current position (12, 0, 0) as the new localization place.
    localizer->resolve("a1", simd(pose(0, 2, 0, 0)));
    settle();
    EXPECT_EQ(screen->anchorNode, anchor);
    EXPECT_NEAR(anchor->position().x, 2, 1e-6);
    EXPECT_EQ(screen->hapticFeedback().impactCount(), 2);
    expectNear(*model->lastLocalizationPosition, {12, 0, 0});
}

TEST_F(ARLocalizationViewControllerOriginTest, a_limited_state_shows_the_badge_and_a_normal_one_leaves_it) {
    const arkit::ARTrackingStateReason reasons[] = {
        arkit::ARTrackingStateReason::initializing, arkit::ARTrackingStateReason::excessiveMotion,
        arkit::ARTrackingStateReason::insufficientFeatures, arkit::ARTrackingStateReason::relocalizing};
    present();
    for (const auto reason : reasons) {
        // The badge is re-hidden each round, so every reason is checked on its own.
        screen->arErrorView()->setHidden(true);
        camera->track(arkit::ARTrackingState::limited, reason);
        advance(0.1);
        EXPECT_FALSE(screen->arErrorView()->isHidden());
        camera->track(arkit::ARTrackingState::normal);
        advance(0.1);
        // A return to normal tracking does not hide the badge again.
        EXPECT_FALSE(screen->arErrorView()->isHidden());
    }
    screen->arErrorView()->setHidden(true);
    camera->track(arkit::ARTrackingState::notAvailable);
    advance(0.1);
    // notAvailable is not a limited state and leaves the hidden badge hidden.
    EXPECT_TRUE(screen->arErrorView()->isHidden());
}

TEST_F(ARLocalizationViewControllerOriginTest, the_coaching_overlay_covers_the_screen_on_the_ar_view) {
    present();
    const auto& overlay = screen->coachingOverlay();
    // Both views are laid out so the overlay's constraints are resolved before its centre and size
    // are compared.
    screen->view()->layoutIfNeeded();
    screen->sceneView->layoutIfNeeded();
    EXPECT_EQ(overlay->session(), screen->sceneView->session());
    EXPECT_EQ(overlay->superview(), screen->sceneView);
    EXPECT_FALSE(overlay->translatesAutoresizingMaskIntoConstraints());
    EXPECT_EQ(overlay->center(), screen->view()->center());
    EXPECT_EQ(overlay->bounds().size, screen->view()->bounds().size);
    EXPECT_FALSE(overlay->activatesAutomatically());
    EXPECT_TRUE(overlay->isActive());
    EXPECT_TRUE(overlay->lastChangeAnimated());
}

TEST_F(ARLocalizationViewControllerOriginTest,
       the_map_panel_is_made_once_and_pans_stop_following_until_refocused) {
    present();
    startMap();
    localize();
    const auto panel = screen->indoorMapView;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->superview(), screen->view());
    // A second call must reuse the existing panel: same object, and only one IndoorMapView among
    // the root's subviews.
    screen->setupIndoorMap();
    EXPECT_EQ(screen->indoorMapView, panel);
    EXPECT_EQ(std::count_if(screen->view()->subviews().begin(), screen->view()->subviews().end(),
                            [](const ui::ViewRef& v) { return std::dynamic_pointer_cast<IndoorMapView>(v); }),
              1);

    ASSERT_TRUE(map->shouldFollowUser());
    // A pan turns following off and shows the refocus button.
    map->pan();
    EXPECT_FALSE(map->shouldFollowUser());
    EXPECT_FALSE(panel->autoFocusButton()->isHidden());
    // Cleared so that only the button's own call is checked.
    map->calls.clear();
    ASSERT_TRUE(ui::ControlDriver::tapButton(*panel->autoFocusButton()));
    EXPECT_TRUE(map->shouldFollowUser());
    EXPECT_THAT(map->calls, ::testing::ElementsAre("focusUserPosition"));

    // The map keeps its pan callback after the screen has gone; it keeps nothing alive and does nothing.
    std::weak_ptr<ARLocalizationViewController> gone = screen;
    // Same teardown as freshScreen, with a weak reference kept to confirm the screen is freed.
    host->dismiss(false);
    settle();
    nav.reset();
    screen.reset();
    model.reset();
    settle();
    EXPECT_TRUE(gone.expired());
    // The map still holds the pan callback. Calling it after the screen is freed must not touch
    // anything, so passing means no crash.
    map->pan();
}

TEST_F(ARLocalizationViewControllerOriginTest,
       a_singular_stored_origin_leaves_the_user_node_alone_and_the_map_finite) {
    freshScreen(ARMapMetadata{{100, 200}, 30, 0, 0, 0});
    // Mat{} is an all-zero, non-invertible origin matrix.
    placeChain(identity(), Mat{});
    EXPECT_EQ(screen->mapOrigin->parentNode(), screen->anchorNode);
    // The failure is logged once, and the map origin is still parented under the anchor.
    EXPECT_EQ(logged("cannot set the world position"), 1);
    walkTo({1, 0, 1});
    walkTo({2, 0, 3});
    expectNear(screen->userPositionNode->position(), {0, 0, 0});
    ASSERT_TRUE(map->userPosition);
    EXPECT_TRUE(std::isfinite(map->userPosition->x));
    EXPECT_TRUE(std::isfinite(map->userPosition->y));
    // Still one line after two pushes, so the failure is not logged again on each push.
    EXPECT_EQ(logged("cannot set the world position"), 1);
}

}  // namespace
}  // namespace wyvo::testing
