#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/arkit/ARCoachingOverlayView.hpp"
#include "platform/arkit/ARSCNView.hpp"
#include "platform/graphics/CairoContext.hpp"
#include "platform/graphics/Renderer.hpp"
#include "platform/scene/SCNText.hpp"
#include "platform/ui/Color.hpp"

namespace arkit {
namespace {

using scn::SCNNode;
using scn::SCNVector3;

const ca::Color kRed = ca::Color::make(1, 0, 0, 1);
const ca::Color kBlue = ca::Color::make(0, 0, 1, 1);
const ca::Color kGreen = ca::Color::make(0, 1, 0, 1);
const ca::Color kWhite = ca::Color::make(1, 1, 1, 1);

bool near(const ca::Color& a, const ca::Color& b) {
    return std::fabs(a.red - b.red) < 0.02 && std::fabs(a.green - b.green) < 0.02 &&
           std::fabs(a.blue - b.blue) < 0.02 && std::fabs(a.alpha - b.alpha) < 0.02;
}

// An independent pinhole camera: the camera at `eye`, turned by `yaw` about y (radians, 0 looking down
// -z), 60 degrees vertical field of view, centre of a 390 x 844 view.
cg::Point reference(const SCNVector3& p, const SCNVector3& eye = {}, double yaw = 0) {
    const double dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
    // Undo the camera's turn: rotate the offset by -yaw about y.
    const double cx = std::cos(yaw) * dx - std::sin(yaw) * dz;
    const double cz = std::sin(yaw) * dx + std::cos(yaw) * dz;
    const double focal = 422 / std::tan(std::numbers::pi / 6);
    return {195 + focal * cx / -cz, 422 - focal * dy / -cz};
}

std::shared_ptr<SCNNode> add(const std::shared_ptr<scn::SCNNode>& parent,
                             std::shared_ptr<scn::SCNGeometry> geometry, SCNVector3 position,
                             const ca::Color& color = kRed) {
    geometry->firstMaterial()->diffuse.contents =
        ui::Color::fromRGBA(color.red, color.green, color.blue, color.alpha);
    auto node = SCNNode::nodeWithGeometry(std::move(geometry));
    node->setPosition(position);
    parent->addChildNode(node);
    return node;
}

class ARSCNViewDrawingTest : public ::testing::Test {
  protected:
    std::shared_ptr<ARSCNView> view = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    std::shared_ptr<SCNNode> root = view->scene()->rootNode();
    ca::Color at(const cg::Image& image, cg::Point p) {
        return image.pixel(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
    }
};

TEST_F(ARSCNViewDrawingTest, projects_like_a_pinhole_camera) {
    const auto centre = view->projectPoint({0, 0, -2});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 195, 1e-6);
    EXPECT_NEAR(centre->y, 422, 1e-6);
    const auto right = view->projectPoint({0.5f, 0, -2});
    ASSERT_TRUE(right);
    EXPECT_NEAR(right->x, 377.7, 0.05);
    EXPECT_NEAR(right->y, 422, 1e-6);
    // Behind the camera, or nearer than the near plane: nowhere.
    EXPECT_FALSE(view->projectPoint({0, 0, 2}));
    EXPECT_FALSE(view->projectPoint({0, 0, -0.04f}));

    // A moved and turned camera, against the reference.
    const SCNVector3 eye{1, 1.5f, 3};
    const double yaw = 0.7;
    view->pointOfView()->setPosition(eye);
    view->pointOfView()->setEulerAngles({0, static_cast<float>(yaw), 0});
    for (const SCNVector3 p : {SCNVector3{0, 0, 0}, SCNVector3{-1, 2, -1}, SCNVector3{0.3f, 1.5f, 1}}) {
        const auto got = view->projectPoint(p);
        ASSERT_TRUE(got);
        const auto want = reference(p, eye, yaw);
        EXPECT_NEAR(got->x, want.x, 0.01);
        EXPECT_NEAR(got->y, want.y, 0.01);
    }

    // Drawn: a disc where the reference puts its centre, of the projected radius.
    add(root, scn::SCNSphere::sphere(0.1), {-1, 2, -1});
    const auto image = view->snapshot();
    const auto spot = reference({-1, 2, -1}, eye, yaw);
    EXPECT_TRUE(near(at(image, spot), kRed));
    EXPECT_TRUE(near(at(image, {10, 10}), ARSCNView::backdropColor()));
}

TEST_F(ARSCNViewDrawingTest, hidden_behind_and_turned_away_are_not_drawn) {
    const cg::Point centre{195, 422};
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<SCNNode>&)> change;
        bool drawn;
    } cases[] = {
        {"facing the camera", [](auto&) {}, true},
        {"hidden", [](auto& n) { n->setHidden(true); }, false},
        {"under a hidden parent", [](auto& n) { n->parentNode()->setHidden(true); }, false},
        {"behind the camera",
         [](auto& n) {
             n->parentNode()->setPosition({0, 0, 4});
         },
         false},
        {"turned away",
         [](auto& n) {
             n->setEulerAngles({0, static_cast<float>(std::numbers::pi), 0});
         },
         false},
        {"turned away, double-sided",
         [](auto& n) {
             n->setEulerAngles({0, static_cast<float>(std::numbers::pi), 0});
             n->geometry()->firstMaterial()->isDoubleSided = true;
         },
         true},
        {"turned away, billboarded",
         [](auto& n) {
             n->setEulerAngles({0, static_cast<float>(std::numbers::pi), 0});
             n->setConstraints({scn::SCNBillboardConstraint::billboardConstraint()});
         },
         true},
    };
    for (const auto& c : cases) {
        auto v = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
        auto parent = SCNNode::node();
        v->scene()->rootNode()->addChildNode(parent);
        auto plane = add(parent, scn::SCNPlane::plane(0.5, 0.5), {0, 0, -2});
        c.change(plane);
        const auto image = v->snapshot();
        EXPECT_EQ(near(at(image, centre), kRed), c.drawn) << c.what;
        EXPECT_TRUE(near(at(image, {10, 10}), ARSCNView::backdropColor())) << c.what;
    }
}

TEST_F(ARSCNViewDrawingTest, a_billboarded_pin_faces_the_camera_from_any_side) {
    auto pin = add(root, scn::SCNPlane::plane(0.4, 0.4), {2, 0, -3});
    auto billboard = scn::SCNBillboardConstraint::billboardConstraint();
    billboard->freeAxes = scn::SCNBillboardAxisY;
    pin->setConstraints({billboard});
    pin->setEulerAngles({0, 2.0f, 0});
    for (int side = 0; side < 8; ++side) {
        // The camera 3 m from the pin, looking at it.
        const double a = side * std::numbers::pi / 4;
        const SCNVector3 eye{static_cast<float>(2 + 3 * std::sin(a)), 0.2f,
                             static_cast<float>(-3 + 3 * std::cos(a))};
        view->pointOfView()->setPosition(eye);
        view->pointOfView()->setEulerAngles({0, static_cast<float>(a), 0});
        const auto image = view->snapshot();
        EXPECT_TRUE(near(at(image, reference({2, 0, -3}, eye, a)), kRed)) << "side " << side;
    }
    // Without its constraint it shows from the front only.
    pin->setConstraints({});
    pin->setEulerAngles({0, 0, 0});
    view->pointOfView()->setPosition({2, 0, -6});
    view->pointOfView()->setEulerAngles({0, static_cast<float>(std::numbers::pi), 0});
    EXPECT_TRUE(near(at(view->snapshot(), reference({2, 0, -3}, {2, 0, -6}, std::numbers::pi)),
                     ARSCNView::backdropColor()));
}

TEST_F(ARSCNViewDrawingTest, nearer_hides_farther_whatever_the_rendering_order) {
    add(root, scn::SCNPlane::plane(1, 1), {0, 0, -2}, kRed);
    auto far = add(root, scn::SCNPlane::plane(4, 4), {0, 0, -5}, kBlue);
    auto image = view->snapshot();
    EXPECT_TRUE(near(at(image, {195, 422}), kRed));
    EXPECT_TRUE(near(at(image, {195, 180}), kBlue));
    far->setRenderingOrder(1);  // drawn later, still behind
    image = view->snapshot();
    EXPECT_TRUE(near(at(image, {195, 422}), kRed));
    EXPECT_TRUE(near(at(image, {195, 180}), kBlue));

    // Where neither hides the other, the order decides: of two planes at one depth the later shows.
    auto v = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    auto first = add(v->scene()->rootNode(), scn::SCNPlane::plane(1, 1), {0, 0, -2}, kRed);
    auto second = add(v->scene()->rootNode(), scn::SCNPlane::plane(1, 1), {0, 0, -2}, kGreen);
    EXPECT_TRUE(near(at(v->snapshot(), {195, 422}), kGreen));
    first->setRenderingOrder(1);
    EXPECT_TRUE(near(at(v->snapshot(), {195, 422}), kRed));
}

// A pin's name plate: a white box 0.4 x 0.15 x 0.01 m a metre ahead, its name 0.005 m in front of its
// front face or behind its back face, drawn before or after it.
TEST_F(ARSCNViewDrawingTest, a_name_in_front_of_its_plate_shows_and_one_behind_it_is_hidden) {
    struct Case {
        const char* what;
        float z;  // the name's place along the plate's depth
        int order;
        bool shown;
    } cases[] = {
        {"in front, drawn first", 0.01f, -100, true},
        {"in front, drawn last", 0.01f, 100, true},
        {"behind, drawn first", -0.01f, -100, false},
        {"behind, drawn last", -0.01f, 100, false},
    };
    for (const auto& c : cases) {
        auto v = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
        auto plate = add(v->scene()->rootNode(), scn::SCNBox::box(0.4, 0.15, 0.01, 0), {0, 0, -1}, kWhite);
        auto text = scn::SCNText::text("WWWW", 0);
        auto name = add(plate, text, {0, 0, 0}, kBlue);
        name->geometry()->firstMaterial()->isDoubleSided = true;
        name->setScale({0.002f, 0.002f, 0.002f});
        name->setRenderingOrder(c.order);
        const auto box = text->boundingBox();
        name->setPosition({-(box.max.x - box.min.x) * 0.001f, -(box.max.y - box.min.y) * 0.001f, c.z});
        const auto image = v->snapshot();

        // The plate's projection, 3 pixels in from its edges, against the reference camera.
        const auto topLeft = reference({-0.2f, 0.075f, -0.995f}),
                   bottomRight = reference({0.2f, -0.075f, -0.995f});
        int blue = 0, white = 0, overBackdrop = 0;
        for (int x = static_cast<int>(topLeft.x) + 3; x < static_cast<int>(bottomRight.x) - 3; ++x) {
            for (int y = static_cast<int>(topLeft.y) + 3; y < static_cast<int>(bottomRight.y) - 3; ++y) {
                const auto p = image.pixel(x, y);
                blue += near(p, kBlue);
                white += near(p, kWhite);
                // Text over the plate blends with white, keeping full blue; the backdrop has little.
                overBackdrop += p.blue < 0.95;
            }
        }
        EXPECT_EQ(blue > 300, c.shown) << c.what << ": " << blue << " blue pixels";
        EXPECT_GT(white, 5000) << c.what;
        EXPECT_EQ(overBackdrop, 0) << c.what;
        if (!c.shown) {
            EXPECT_EQ(blue, 0) << c.what;
        }
    }
}

TEST_F(ARSCNViewDrawingTest, boxes_spheres_pictures_and_text) {
    // A picture in four quadrants, mapped onto a plane turned about y (through three corners: affinely, so
    // only nearly where a true perspective would put it).
    cg::Image picture(16, 16);
    {
        cg::CairoContext context(picture);
        const ca::Color colors[4] = {kRed, kBlue, kGreen, kWhite};
        for (int i = 0; i < 4; ++i) {
            context.setFillColor(colors[i]);
            context.fillRect({{8.0 * (i % 2), 8.0 * (i / 2)}, {8, 8}});
        }
    }
    auto plane = SCNNode::nodeWithGeometry(scn::SCNPlane::plane(1, 1));
    plane->geometry()->firstMaterial()->diffuse.contents = std::make_shared<const cg::Image>(picture);
    plane->setPosition({0, 0, -3});
    plane->setEulerAngles({0, 0.5f, 0});
    root->addChildNode(plane);
    const ca::Color quadrant[4] = {kRed, kBlue, kGreen, kWhite};
    const auto image = view->snapshot();
    for (int i = 0; i < 4; ++i) {
        // The quadrant's centre on the turned plane, in the world.
        const double lx = i % 2 ? 0.25 : -0.25, ly = i / 2 ? -0.25 : 0.25;
        const SCNVector3 p{static_cast<float>(lx * std::cos(0.5)), static_cast<float>(ly),
                           static_cast<float>(-3 - lx * std::sin(0.5))};
        EXPECT_TRUE(near(at(image, reference(p)), quadrant[i])) << "quadrant " << i;
    }

    // A sphere as a disc of radius focal * r / depth (36.5 px here).
    auto v = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    add(v->scene()->rootNode(), scn::SCNSphere::sphere(0.1), {0, 0, -2}, kGreen);
    auto discs = v->snapshot();
    EXPECT_TRUE(near(at(discs, {195 + 33, 422}), kGreen));
    EXPECT_TRUE(near(at(discs, {195 + 40, 422}), ARSCNView::backdropColor()));

    // A box under the camera shows its top; a box thinner than 1 mm seen from below shows nothing (it is
    // only its top face), while a thicker one shows its bottom.
    auto boxes = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    auto thin = add(boxes->scene()->rootNode(), scn::SCNBox::box(1, 0.0005, 1, 0), {0, 1, -3}, kBlue);
    const auto below = reference({0, 1, -3});
    EXPECT_TRUE(near(at(boxes->snapshot(), below), ARSCNView::backdropColor()));
    thin->setGeometry(scn::SCNBox::box(1, 0.01, 1, 0));
    thin->geometry()->firstMaterial()->diffuse.contents = ui::Color::fromRGBA(0, 0, 1);
    EXPECT_TRUE(near(at(boxes->snapshot(), below), kBlue));
    thin->setPosition({0, -1, -3});
    thin->setGeometry(scn::SCNBox::box(1, 0.0005, 1, 0));
    thin->geometry()->firstMaterial()->diffuse.contents = ui::Color::fromRGBA(0, 0, 1);
    EXPECT_TRUE(near(at(boxes->snapshot(), reference({0, -1, -3})), kBlue));

    // A floor that runs behind the camera is cut at the near plane, not flipped over the view.
    auto floor = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    auto ground = add(floor->scene()->rootNode(), scn::SCNPlane::plane(4, 20), {0, -1.5f, 0}, kGreen);
    ground->setEulerAngles({static_cast<float>(-std::numbers::pi / 2), 0, 0});
    const auto floorImage = floor->snapshot();
    EXPECT_TRUE(near(at(floorImage, {195, 800}), kGreen));
    EXPECT_TRUE(near(at(floorImage, {195, 300}), ARSCNView::backdropColor()));

    // A picture on a floor that runs behind the camera is cut as the plain floor is, and the part in
    // front shows the picture in perspective: its top half far, its bottom half near.
    auto pictured = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    auto card = SCNNode::nodeWithGeometry(scn::SCNPlane::plane(0.4, 4));
    card->geometry()->firstMaterial()->diffuse.contents = std::make_shared<const cg::Image>(picture);
    card->setPosition({0, -0.2f, -0.6f});
    card->setEulerAngles({static_cast<float>(-std::numbers::pi / 2), 0, 0});
    pictured->scene()->rootNode()->addChildNode(card);
    const auto cardImage = pictured->snapshot();
    const SCNVector3 onCard[4] = {
        {-0.05f, -0.2f, -1.5f}, {0.05f, -0.2f, -1.5f}, {-0.05f, -0.2f, -0.4f}, {0.05f, -0.2f, -0.4f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(near(at(cardImage, reference(onCard[i])), quadrant[i]))
            << "quadrant " << i << " of the cut card";
    }
    // Above the horizon of the floor: nothing.
    EXPECT_TRUE(near(at(cardImage, {195, 300}), ARSCNView::backdropColor()));

    // Text: its string, in its colour, within the box it stands in. Where the glyphs sit in that line box
    // is the font's own (its ascent, descent and line gap), so any of the box may hold them.
    auto words = std::make_shared<ARSCNView>(cg::Rect{{0, 0}, {390, 844}});
    auto text = scn::SCNText::text("WWWW", 0);
    auto label = add(words->scene()->rootNode(), text, {-0.3f, 0, -1}, kRed);
    label->setScale({0.01f, 0.01f, 0.01f});
    const auto textImage = words->snapshot();
    const double boxTop = reference({-0.3f, text->boundingBox().max.y * 0.01f, -1}).y;
    const double boxBottom = reference({-0.3f, 0, -1}).y;
    int inside = 0, outside = 0;
    for (int x = 0; x < 390; ++x)
        for (int y = 0; y < 844; ++y) {
            if (!near(textImage.pixel(x, y), kRed)) continue;
            ++(y >= boxTop - 1 && y <= boxBottom + 1 ? inside : outside);
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(ARSCNViewDrawingTest, drawn_at_the_density_of_the_output) {
    // A plane whose left edge lands at x = 195 - 731.3 * 0.3 / 2 = 85.3 points: at two pixels a point,
    // the pixels either side of 170.6 are wholly in or out, not blurred over two points.
    add(root, scn::SCNPlane::plane(0.6, 0.6), {0, 0, -2});
    const auto edge = reference({-0.3f, 0, -2}).x;
    const auto image = ca::Renderer::renderImage(*view->layer(), {{0, 0}, {390, 844}}, 2);
    ASSERT_EQ(image.width(), 780);
    EXPECT_TRUE(near(image.pixel(static_cast<int>(2 * edge) + 2, 844), kRed));
    EXPECT_TRUE(near(image.pixel(static_cast<int>(2 * edge) - 2, 844), ARSCNView::backdropColor()));
}

TEST_F(ARSCNViewDrawingTest, an_active_coaching_overlay_covers_the_view_with_one_line) {
    auto overlay = std::make_shared<ARCoachingOverlayView>(view->bounds());
    view->addSubview(overlay);
    const cg::Rect region{{0, 0}, {390, 844}};
    const auto plain = ca::Renderer::renderImage(*view->layer(), region);
    EXPECT_TRUE(near(plain.pixel(5, 5), ARSCNView::backdropColor()));
    overlay->setActive(true, true);
    const auto covered = ca::Renderer::renderImage(*view->layer(), region);
    const auto corner = covered.pixel(5, 5);
    EXPECT_LT(corner.red, ARSCNView::backdropColor().red - 0.05);  // darker
    int light = 0;
    for (int x = 0; x < 390; ++x)
        for (int y = 400; y < 444; ++y) light += covered.pixel(x, y).red > 0.9;
    EXPECT_GT(light, 50);  // the line of text
}

}  // namespace
}  // namespace arkit
