/*
 * Checks scene nodes: world positions through a turned parent, and the split of a transform into
 * position, Euler angles and scale. It also checks world setters under a singular parent, tree
 * editing, and bounding boxes of geometries and subtrees. The expected matrices are built with
 * SCNMatrix4 calls, where Mult applies its first argument first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>

#include "SceneTestSupport.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/scene/SCNNode.hpp"
#include "platform/scene/SCNScene.hpp"
#include "platform/scene/SCNText.hpp"

using namespace scn;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using scn::test::expectNear;

}  // namespace

TEST(SCNNode, ChildOfATurnedAndMovedParentLiesWhereThePlatformPutsIt) {
    auto scene = SCNScene::scene();
    auto parent = SCNNode::node();
    auto child = SCNNode::node();
    scene->rootNode()->addChildNode(parent);
    parent->addChildNode(child);
    parent->setEulerAngles({0, kPi / 2, 0});
    parent->setPosition({1, 0, 0});
    // A quarter turn about y carries the child's (0, 0, -2) to (-2, 0, 0), and the parent's move
    // adds (1, 0, 0), giving (-1, 0, 0).
    child->setPosition({0, 0, -2});

    expectNear(child->worldPosition(), {-1, 0, 0});
    expectNear(parent->worldPosition(), {1, 0, 0});

    // Setting the world position goes back through the parent.
    child->setWorldPosition({1, 0, -3});
    // World (1, 0, -3) less the parent's (1, 0, 0) is (0, 0, -3); undoing the quarter turn carries
    // -z to +x, giving (3, 0, 0).
    expectNear(child->position(), {3, 0, 0});
    expectNear(child->worldPosition(), {1, 0, -3});

    auto world = SCNMatrix4MakeTranslation(5, 5, 5);
    child->setWorldTransform(world);
    expectNear(child->worldPosition(), {5, 5, 5});
}

TEST(SCNNode, PartsAndTransformStayConsistent) {
    struct Case {
        const char* name;
        SCNVector3 position, euler, scale;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {"yaw only", {1, 2, 3}, {0, 0.5f, 0}, {1, 1, 1}},
        {"all three angles", {-1, 0, 4}, {0.3f, -0.6f, 1.2f}, {1, 1, 1}},
        {"scaled", {0, 0, 0}, {0.1f, 0.2f, 0.3f}, {2, 0.5f, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = SCNNode::node();
        a->setPosition(c.position);
        a->setEulerAngles(c.euler);
        a->setScale(c.scale);
        // The rotation applies roll, then yaw, then pitch.
        SCNMatrix4 expected = SCNMatrix4MakeScale(c.scale.x, c.scale.y, c.scale.z);
        expected = SCNMatrix4Mult(expected, SCNMatrix4MakeRotation(c.euler.z, 0, 0, 1));
        expected = SCNMatrix4Mult(expected, SCNMatrix4MakeRotation(c.euler.y, 0, 1, 0));
        expected = SCNMatrix4Mult(expected, SCNMatrix4MakeRotation(c.euler.x, 1, 0, 0));
        // Translation comes last, after the scale and the three rotations.
        expected =
            SCNMatrix4Mult(expected, SCNMatrix4MakeTranslation(c.position.x, c.position.y, c.position.z));
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(a->transform().m[static_cast<std::size_t>(i)],
                        expected.m[static_cast<std::size_t>(i)], 1e-5f)
                << i;

        // A node given the whole matrix reads back the same parts.
        auto b = SCNNode::node();
        // Decomposing the matrix must give back the parts, including in the non-uniform scale
        // case.
        b->setTransform(a->transform());
        expectNear(b->position(), c.position);
        expectNear(b->eulerAngles(), c.euler);
        expectNear(b->scale(), c.scale);
    }

    // Moving keeps the rotation; the whole matrix set is kept exactly.
    auto n = SCNNode::node();
    // A translation rotated 0.25 about y in its own frame, so the origin still maps to (1, 0, 0).
    const SCNMatrix4 m = SCNMatrix4Rotate(SCNMatrix4MakeTranslation(1, 0, 0), 0.25f, 0, 1, 0);
    n->setSimdTransform(SCNMatrix4ToMat4(m));
    // Exact equality: the matrix is kept as given, not rebuilt from parts.
    EXPECT_EQ(n->transform(), m);
    n->setPosition({0, 0, 0});
    EXPECT_NEAR(n->eulerAngles().y, 0.25f, 1e-6f);
    // m[0] is unchanged, which shows the rotation is untouched when only the position is replaced.
    EXPECT_EQ(n->transform().m[0], m.m[0]);
}

TEST(SCNNode, SetWorldPositionUnderASingularParentChangesNothing) {
    auto parent = SCNNode::node();
    auto child = SCNNode::node();
    child->setName("pin");
    parent->addChildNode(child);
    // A zero x scale makes the parent's matrix singular, so world values cannot be mapped back
    // through it.
    parent->setScale({0, 1, 1});
    child->setPosition({1, 2, 3});

    ns::LogCapture log;
    child->setWorldPosition({9, 9, 9});
    child->setWorldTransform(SCNMatrix4Identity);
    expectNear(child->position(), {1, 2, 3});
    // Each of the two refused setters logs a line; the first quotes the node's name.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_THAT(log.lines()[0], testing::HasSubstr("\"pin\""));
}

TEST(SCNNode, TreeEditing) {
    auto a = SCNNode::node();
    auto b = SCNNode::node();
    auto child = SCNNode::node();
    child->setName("c");
    a->addChildNode(child);
    b->addChildNode(child);  // re-parents
    EXPECT_TRUE(a->childNodes().empty());
    ASSERT_EQ(b->childNodes().size(), 1u);
    EXPECT_EQ(child->parentNode(), b);

    auto grand = SCNNode::node();
    grand->setName("g");
    child->addChildNode(grand);
    // Without recursion, only direct children are searched.
    EXPECT_EQ(b->childNodeWithName("g", false), nullptr);
    EXPECT_EQ(b->childNodeWithName("g", true), grand);

    {
        ns::LogCapture log;
        grand->addChildNode(b);  // would make a cycle
        grand->addChildNode(grand);
        // Both would make a cycle, so both are refused and each logs one line.
        EXPECT_EQ(log.lines().size(), 2u);
    }
    EXPECT_EQ(b->parentNode(), nullptr);
    EXPECT_TRUE(grand->childNodes().empty());

    child->removeFromParentNode();
    EXPECT_TRUE(b->childNodes().empty());
    EXPECT_EQ(child->parentNode(), nullptr);
    // Removing child keeps its own subtree attached.
    EXPECT_EQ(grand->parentNode(), child);
}

TEST(SCNNode, BoundingBoxesOfGeometriesAndTrees) {
    ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>(0.5, 1.0));
    auto text = SCNText::text("abcd", 0);
    // Passing 0 as the second argument leaves a font size of 36.
    EXPECT_EQ(text->fontSize, 36);
    const auto tb = SCNNode::nodeWithGeometry(text)->boundingBox();
    expectNear(tb.min, {0, 0, 0});
    expectNear(tb.max, {72, 36, 0});  // 4 characters of 18 points, one 36-point line
    // Resets the measurer so that other tests do not see the fixed one.
    ui::TextMeasurer::setDefaultMeasurer(nullptr);

    auto root = SCNNode::node();
    EXPECT_EQ(root->boundingBox().max.x, 0);
    auto box = SCNNode::nodeWithGeometry(SCNBox::box(2, 4, 6, 0));
    box->setPosition({10, 0, 0});
    root->addChildNode(box);
    auto ball = SCNNode::nodeWithGeometry(SCNSphere::sphere(0.5));
    root->addChildNode(ball);
    const auto rb = root->boundingBox();
    expectNear(rb.min, {-0.5f, -2, -3});
    // The 2 by 4 by 6 box centred at (10, 0, 0) spans x 9 to 11, y -2 to 2 and z -3 to 3. The ball
    // of radius 0.5 at the origin extends min x to -0.5.
    expectNear(rb.max, {11, 2, 3});

    auto plane = SCNPlane::plane(0.3, 0.6);
    expectNear(plane->boundingBox().max, {0.15f, 0.3f, 0});
    ASSERT_NE(plane->firstMaterial(), nullptr);
    plane->firstMaterial()->isDoubleSided = true;
    plane->firstMaterial()->diffuse.contents = 42;
    ASSERT_NE(plane->firstMaterial()->diffuse.contentsAs<int>(), nullptr);
    // contentsAs returns the value only for the exact type stored: int, not double.
    EXPECT_EQ(plane->firstMaterial()->diffuse.contentsAs<double>(), nullptr);
}
