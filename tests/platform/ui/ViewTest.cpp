/*
 * Tests the view hierarchy and the layers behind it. Subview order is mirrored among the layer's
 * sublayers, cycles are refused, and move hooks and window changes run in a set order. Geometry is
 * derived from the layer's position, bounds, anchor point and transform, and points and rects
 * convert between views through all of these. Layout runs only for views that need it, and drawing
 * goes through the layer into a pushed graphics context. LoggingView appends each hook to a shared
 * Journal, so tests can compare the exact order of calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.hpp"
#include "platform/graphics/ShapeLayer.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/GraphicsContextRecorder.hpp"
#include "platform/ui/View.hpp"
#include "platform/ui/Window.hpp"

namespace {

using ::testing::ElementsAre;

// Logs every hook as "<name>:<hook>".
struct Journal {
    std::vector<std::string> lines;
};

// Holds the journal by reference, so the journal must outlive every LoggingView that writes to it.
class LoggingView : public ui::View {
  public:
    LoggingView(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}
    void willMoveToSuperview(const std::shared_ptr<ui::View>& s) override {
        journal_.lines.push_back(name_ + ":willMoveTo " + (s ? "view" : "nil"));
    }
    void didMoveToSuperview() override { journal_.lines.push_back(name_ + ":didMoveToSuperview"); }
    void didMoveToWindow() override {
        journal_.lines.push_back(name_ + ":didMoveToWindow " + (window() ? "window" : "nil"));
    }
    void layoutSubviews() override { journal_.lines.push_back(name_ + ":layout"); }
    // Fills the passed rect red through the current context. The assert means drawRect must be
    // reached from inside a pushed context, as the drawing test arranges.
    void drawRect(const cg::Rect& rect) override {
        journal_.lines.push_back(name_ + ":draw " + std::to_string(static_cast<int>(rect.size.width)));
        auto* context = ui::UIGraphicsGetCurrentContext();
        ASSERT_NE(context, nullptr);
        context->setFillColor(ca::Color::make(1, 0, 0));
        context->fillRect(rect);
    }

  private:
    std::string name_;
    Journal& journal_;
};

// Collects raw layer pointers so that order can be compared against view layers and foreign layers
// alike.
std::vector<const ca::Layer*> sublayersOf(const ui::View& view) {
    std::vector<const ca::Layer*> out;
    for (const auto& l : view.layer()->sublayers()) out.push_back(l.get());
    return out;
}

TEST(View, subviews_keep_their_layers_in_the_same_order_among_other_sublayers) {
    auto root = std::make_shared<ui::View>();
    auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>(), c = std::make_shared<ui::View>();
    auto foreign = std::make_shared<ca::ShapeLayer>();

    root->addSubview(a);
    // The foreign shape layer belongs to no view; the subview layers are placed around it and it
    // keeps its slot between them.
    root->layer()->addSublayer(foreign);
    root->addSubview(b);
    EXPECT_THAT(sublayersOf(*root), ElementsAre(a->layer().get(), foreign.get(), b->layer().get()));

    // Index 0 among subviews puts c's layer before a's, at the very front of the sublayers.
    root->insertSubview(c, 0);
    EXPECT_THAT(root->subviews(), ElementsAre(c, a, b));
    EXPECT_THAT(sublayersOf(*root),
                ElementsAre(c->layer().get(), a->layer().get(), foreign.get(), b->layer().get()));

    root->addSubview(c);  // already there: only brought to the front
    EXPECT_THAT(root->subviews(), ElementsAre(a, b, c));
    EXPECT_THAT(sublayersOf(*root),
                ElementsAre(a->layer().get(), foreign.get(), b->layer().get(), c->layer().get()));

    // Index 1 places c between a and b. Its layer goes after the foreign layer, which still sits
    // between a's and b's layers.
    root->insertSubview(c, 1);  // moves within
    EXPECT_THAT(root->subviews(), ElementsAre(a, c, b));
    EXPECT_THAT(sublayersOf(*root),
                ElementsAre(a->layer().get(), foreign.get(), c->layer().get(), b->layer().get()));

    root->bringSubviewToFront(a);
    EXPECT_THAT(root->subviews(), ElementsAre(c, b, a));
    EXPECT_EQ(root->layer()->sublayers().back(), a->layer());

    b->removeFromSuperview();
    EXPECT_THAT(root->subviews(), ElementsAre(c, a));
    EXPECT_EQ(b->superview(), nullptr);
    EXPECT_EQ(b->layer()->superlayer(), nullptr);
    // Removing b leaves the foreign layer ahead of c's and a's layers.
    EXPECT_THAT(sublayersOf(*root), ElementsAre(foreign.get(), c->layer().get(), a->layer().get()));
}

TEST(View, refuses_cycles_and_moves_a_view_between_superviews) {
    auto root = std::make_shared<ui::View>(), child = std::make_shared<ui::View>();
    auto other = std::make_shared<ui::View>();
    root->addSubview(child);
    // All three calls are refused: adding an ancestor would form a cycle, a view cannot contain
    // itself, and null is ignored.
    child->addSubview(root);  // an ancestor
    child->addSubview(child);
    root->addSubview(nullptr);
    EXPECT_EQ(root->superview(), nullptr);
    EXPECT_TRUE(child->subviews().empty());

    // Moving child to another view also removes it, and its layer, from root.
    other->addSubview(child);
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_TRUE(root->layer()->sublayers().empty());
    EXPECT_EQ(child->superview(), other);
    EXPECT_TRUE(child->isDescendantOfView(other.get()));
    EXPECT_FALSE(child->isDescendantOfView(root.get()));

    // The superview is held weakly, subviews strongly.
    std::weak_ptr<ui::View> weakOther = other;
    other.reset();
    EXPECT_TRUE(weakOther.expired());
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(View, hooks_run_around_moves_and_window_changes) {
    Journal journal;
    auto window = std::make_shared<ui::Window>();
    auto holder = std::make_shared<ui::View>();
    auto parent = std::make_shared<LoggingView>("p", journal);
    auto child = std::make_shared<LoggingView>("c", journal);

    // Without a window, only the superview hooks run and no didMoveToWindow is logged.
    parent->addSubview(child);  // no window yet
    EXPECT_THAT(journal.lines, ElementsAre("c:willMoveTo view", "c:didMoveToSuperview"));
    journal.lines.clear();

    // On entering the window, didMoveToWindow runs for the parent and then for its child, all
    // before the parent's didMoveToSuperview.
    window->addSubview(parent);
    EXPECT_THAT(journal.lines, ElementsAre("p:willMoveTo view", "p:didMoveToWindow window",
                                           "c:didMoveToWindow window", "p:didMoveToSuperview"));
    EXPECT_EQ(child->window(), window);
    journal.lines.clear();

    holder->addSubview(parent);  // from the window to a hierarchy without one
    EXPECT_THAT(journal.lines, ElementsAre("p:willMoveTo view", "p:didMoveToWindow nil",
                                           "c:didMoveToWindow nil", "p:didMoveToSuperview"));
    journal.lines.clear();

    child->removeFromSuperview();
    EXPECT_THAT(journal.lines, ElementsAre("c:willMoveTo nil", "c:didMoveToSuperview"));
    journal.lines.clear();
    // Removing a view that has no superview runs no hooks.
    child->removeFromSuperview();  // no superview: nothing
    EXPECT_TRUE(journal.lines.empty());
}

TEST(View, geometry_follows_the_layer_model) {
    // Frame (10, 20, 100, 50) gives zero-origin bounds and centre (10 + 50, 20 + 25) = (60, 45).
    auto view = std::make_shared<ui::View>(cg::Rect::make(10, 20, 100, 50));
    EXPECT_EQ(view->bounds(), cg::Rect::make(0, 0, 100, 50));
    EXPECT_EQ(view->center(), (cg::Point{60, 45}));

    // Scaling by 2 about the centre (60, 45) gives a 200 x 100 frame with origin (60 - 100, 45 -
    // 50) = (-40, -5), while bounds keep their size.
    view->setTransform(cg::AffineTransform::makeScale(2, 2));
    EXPECT_EQ(view->frame(), cg::Rect::make(-40, -5, 200, 100));
    EXPECT_EQ(view->bounds().size, (cg::Size{100, 50}));

    view->setCenter({0, 0});
    view->setTransform(cg::AffineTransform::identity());
    // With centre (0, 0) and no transform, the origin is minus half the size: (-50, -25).
    EXPECT_EQ(view->frame(), cg::Rect::make(-50, -25, 100, 50));

    // With anchor (0, 0), the position (0, 0) marks the top-left corner instead of the centre.
    view->setAnchorPoint({0, 0});
    EXPECT_EQ(view->frame(), cg::Rect::make(0, 0, 100, 50));

    view->setAlpha(0.5);
    view->setHidden(true);
    view->setBackgroundColor(ui::Color::fromRGBA(1, 0, 0));
    // Alpha, hidden and background colour are written through to the layer; alpha becomes a float
    // opacity.
    EXPECT_FLOAT_EQ(view->layer()->opacity(), 0.5f);
    EXPECT_TRUE(view->layer()->isHidden());
    EXPECT_EQ(view->layer()->backgroundColor(), ca::Color::make(1, 0, 0));
    view->setBackgroundColor(std::nullopt);
    EXPECT_FALSE(view->layer()->backgroundColor().has_value());
    EXPECT_TRUE(view->isUserInteractionEnabled());
}

TEST(View, converts_points_through_bounds_origin_anchor_position_and_transform) {
    auto window = std::make_shared<ui::Window>(cg::Rect::make(0, 0, 400, 400));
    auto outer = std::make_shared<ui::View>(cg::Rect::make(100, 50, 200, 100));
    auto inner = std::make_shared<ui::View>(cg::Rect::make(20, 10, 40, 20));
    window->addSubview(outer);
    outer->addSubview(inner);
    outer->setBounds(cg::Rect::make(5, 5, 200, 100));  // scrolled content
    inner->setTransform(
        cg::AffineTransform::makeRotation(std::numbers::pi / 2));  // about its centre (40, 20) in outer

    struct Case {
        cg::Point inInner, inWindow;
    };
    // inner's centre is (20, 10) in its bounds; in outer it sits at (40, 20); outer's bounds start at (5, 5).
    const Case cases[] = {
        {{20, 10}, {135, 65}},
        {{30, 10}, {135, 75}},  // +x in inner turns into +y
        {{20, 0}, {145, 65}},   // −y in inner turns into +x
    };
    for (const auto& c : cases) {
        // A null target converts into window coordinates, and converting back from the window must
        // return the original point.
        const cg::Point w = inner->convertPointToView(c.inInner, nullptr);
        EXPECT_NEAR(w.x, c.inWindow.x, 1e-9);
        EXPECT_NEAR(w.y, c.inWindow.y, 1e-9);
        const cg::Point back = inner->convertPointFromView(c.inWindow, window.get());
        EXPECT_NEAR(back.x, c.inInner.x, 1e-9);
        EXPECT_NEAR(back.y, c.inInner.y, 1e-9);
    }

    // Between siblings and through a rect: the rotated 40x20 box covers 20x40 in outer.
    const cg::Rect r = inner->convertRectToView(inner->bounds(), outer.get());
    // The rotated box is centred at (40, 20) in outer and covers 20 x 40, so its origin is (40 -
    // 10, 20 - 20) = (30, 0).
    EXPECT_NEAR(r.origin.x, 30, 1e-9);
    EXPECT_NEAR(r.origin.y, 0, 1e-9);
    EXPECT_NEAR(r.size.width, 20, 1e-9);
    EXPECT_NEAR(r.size.height, 40, 1e-9);
    // A null rect stays null after conversion.
    EXPECT_TRUE(inner->convertRectToView(cg::Rect::null(), outer.get()).isNull());

    // Two hierarchies meet where their roots are placed.
    auto other = std::make_shared<ui::View>(cg::Rect::make(1000, 0, 10, 10));
    // other is in no hierarchy, and the window sits at the origin, so other's own origin (1000, 0)
    // is where its point (0, 0) lands.
    const cg::Point p = other->convertPointToView({0, 0}, window.get());
    EXPECT_EQ(p, (cg::Point{1000, 0}));
}

TEST(View, lays_out_only_what_needs_it) {
    Journal journal;
    auto parent = std::make_shared<LoggingView>("p", journal);
    auto child = std::make_shared<LoggingView>("c", journal);
    parent->addSubview(child);
    journal.lines.clear();
    // Both views are new, so the first pass lays out the parent and then the child.
    parent->layoutIfNeeded();
    EXPECT_THAT(journal.lines, ElementsAre("p:layout", "c:layout"));
    journal.lines.clear();

    parent->layoutIfNeeded();
    EXPECT_TRUE(journal.lines.empty());

    // Only the child's size changed. Moving the parent's centre alone does not mark the parent for
    // layout.
    child->setFrame(cg::Rect::make(0, 0, 5, 5));  // size changes
    parent->setCenter({3, 3});                    // position only
    parent->layoutIfNeeded();
    EXPECT_THAT(journal.lines, ElementsAre("c:layout"));
    journal.lines.clear();

    // Losing a subview marks the parent, but not the removed child, for layout.
    child->removeFromSuperview();  // the superview's subviews changed
    journal.lines.clear();
    parent->layoutIfNeeded();
    EXPECT_THAT(journal.lines, ElementsAre("p:layout"));
}

TEST(View, draws_through_its_layer_into_the_pushed_context) {
    Journal journal;
    auto view = std::make_shared<LoggingView>("v", journal);
    view->setFrame(cg::Rect::make(0, 0, 30, 10));
    view->setNeedsDisplay();
    const std::shared_ptr<ca::Layer> layer = view->layer();

    ui::GraphicsContextRecorder recorder;
    // The recorder's alpha is set here to check that drawing leaves it at 0.25.
    recorder.setAlpha(0.25);
    const auto* drawing = dynamic_cast<const ca::ContentDrawing*>(layer.get());
    ASSERT_NE(drawing, nullptr);
    // Drawing through the layer pushes the recorder as the current context, calls drawRect with
    // the 30-point-wide bounds, then pops the context and restores its state.
    drawing->drawContent(recorder);

    EXPECT_THAT(journal.lines, ElementsAre("v:draw 30"));
    EXPECT_FALSE(view->needsDisplay());
    EXPECT_EQ(ui::UIGraphicsGetCurrentContext(), nullptr);  // popped again
    ASSERT_EQ(recorder.paints().size(), 1u);
    EXPECT_EQ(recorder.paints()[0].state.fillColor, ca::Color::make(1, 0, 0));
    EXPECT_EQ(recorder.state().fillColor, ca::Color::black());  // the view's changes were undone
    EXPECT_EQ(recorder.state().alpha, 0.25);

    // The local layer pointer keeps the layer alive after the view is gone, and drawing it then
    // reaches no drawRect.
    view.reset();  // a layer that outlives its view draws nothing
    drawing->drawContent(recorder);
    EXPECT_EQ(journal.lines.size(), 1u);
}

}  // namespace
