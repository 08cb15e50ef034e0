/*
 * Exercises constraint-based layout: subviews with autoresizing translation switched off are tied
 * by anchor constraints, activated in batches, and placed when layoutIfNeeded solves each axis.
 * The tests trace solved frames for centring, sibling chains, intrinsic text sizes and fitting
 * sizes. They check that an open, contradictory or cyclic axis logs a line, and that open or
 * conflicting axes keep the view's earlier position and length. Constraints reaching across
 * parents, deactivation and a stack view's equal distribution are covered too. Tests that install
 * the fixed-advance text measurer clear it at the end because the default measurer is shared by
 * all tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/Log.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "platform/ui/StackView.hpp"
#include "platform/ui/TextMeasurer.hpp"
#include "platform/ui/View.hpp"

namespace {

using ui::LayoutConstraint;

// Returns a new subview of parent that only constraints place: autoresizing translation is turned
// off before it joins the hierarchy, so its mask adds no constraints of its own.
std::shared_ptr<ui::View> constrained(const std::shared_ptr<ui::View>& parent) {
    auto v = std::make_shared<ui::View>();
    v->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(v);
    return v;
}

// Root is 390 x 800. The badge's centre is 150 below the top with height 36, so its top is 150 -
// 18 = 132; centred on x = 195 with width 300, its x is 45. The panel is 0.45 x 800 = 360 high
// with its bottom at 800, so its top is 440, and it spans the full 390.
TEST(LayoutConstraintTest, badge_centred_150_below_the_top_and_a_bottom_panel_of_045_height) {
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 390, 800));
    auto badge = constrained(root);
    auto panel = constrained(root);
    // On position anchors the number after the anchor is an offset; on the panel's height anchor
    // it multiplies the root's height, as the 360 below shows.
    LayoutConstraint::activateConstraints({
        badge->centerYAnchor().constraintEqualToAnchor(root->topAnchor(), 150),
        badge->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
        badge->widthAnchor().constraintEqualToConstant(300),
        badge->heightAnchor().constraintEqualToConstant(36),
        panel->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),
        panel->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor()),
        panel->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor()),
        panel->heightAnchor().constraintEqualToAnchor(root->heightAnchor(), 0.45),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(badge->frame(), cg::Rect::make(45, 132, 300, 36));
    EXPECT_EQ(panel->frame(), cg::Rect::make(0, 440, 390, 360));
}

// Title depends on flag though it joined root first, so the solver must follow the constraints
// rather than subview order. Flag: x 10, width 50, centred on y = 50 with height 50, so y 25.
// Title: x = 60 + 10 = 70, top 25, bottom 75 - 10 = 65, so height 40.
TEST(LayoutConstraintTest, siblings_chain_in_any_order_and_constants_can_change) {
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 300, 100));
    auto title = constrained(root);  // placed after the flag, though added first
    auto flag = constrained(root);
    // Held in a variable so its constant can be changed after activation.
    auto leading = title->leadingAnchor().constraintEqualToAnchor(flag->trailingAnchor(), 10);
    LayoutConstraint::activateConstraints({
        flag->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 10),
        flag->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
        flag->widthAnchor().constraintEqualToConstant(50),
        flag->heightAnchor().constraintEqualToConstant(50),
        leading,
        title->widthAnchor().constraintEqualToConstant(100),
        title->topAnchor().constraintEqualToAnchor(flag->topAnchor()),
        title->bottomAnchor().constraintEqualToAnchor(flag->bottomAnchor(), -10),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(flag->frame(), cg::Rect::make(10, 25, 50, 50));
    EXPECT_EQ(title->frame(), cg::Rect::make(70, 25, 100, 40));
    // Changing an active constraint's constant marks root for layout; the next pass moves title to
    // 60 + 20 = 80.
    leading->setConstant(20);
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(title->frame().minX(), 80);
}

TEST(LayoutConstraintTest, intrinsic_size_fills_a_missing_dimension) {
    // The fixed-advance measurer makes text sizes predictable: at size 10 the four characters give
    // 20 x 12 with no size constraints, and centring on y = 50 puts the top at 44.
    ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 200, 100));
    auto label = std::make_shared<ui::Label>();
    label->setText("abcd");
    label->setFont(ui::Font::systemFontOfSize(10));
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(label);
    LayoutConstraint::activateConstraints({
        label->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 5),
        label->centerYAnchor().constraintEqualToAnchor(root->centerYAnchor()),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame(), cg::Rect::make(5, 44, 20, 12));

    // Two edges fix an axis by themselves: the intrinsic size gives way (a stack of labels inset in a
    // title view).
    auto inset = std::make_shared<ui::Label>();
    inset->setText("abcd");
    inset->setFont(ui::Font::systemFontOfSize(10));
    inset->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(inset);
    LayoutConstraint::activateConstraints({
        inset->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 5),
        inset->trailingAnchor().constraintEqualToAnchor(root->trailingAnchor(), -5),
        inset->topAnchor().constraintEqualToAnchor(root->topAnchor(), 2),
        inset->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), -2),
    });
    // Captures log lines from here on, so the check below shows that edges overriding the
    // intrinsic size produce no warning.
    ns::LogCapture capture;
    // Requests a fresh pass on the already laid-out root so the inset label's constraints get
    // solved.
    root->setNeedsLayout();
    root->layoutIfNeeded();
    // 200 - 5 - 5 = 190 wide and 100 - 2 - 2 = 96 high, regardless of the label's 20 x 12 text
    // size.
    EXPECT_EQ(inset->frame(), cg::Rect::make(5, 2, 190, 96));
    EXPECT_TRUE(capture.lines().empty());
    // The default measurer is process-wide, so it is cleared for the tests that follow.
    ui::TextMeasurer::setDefaultMeasurer(nullptr);
}

TEST(LayoutConstraintTest, fitting_size_wraps_the_content_tied_to_both_edges) {
    // With no frame, the panel's fitting size is the stack's content plus the insets it is tied by
    // on both sides: 8 x 8.5 + 10 = 78 wide and 2 x 20.4 + 4 = 44.8 high.
    ui::TextMeasurer::setDefaultMeasurer(std::make_shared<ui::FixedAdvanceTextMeasurer>());
    // A title panel: two labels stacked, inset 5 at the sides and 2 at the top and bottom; no frame.
    auto first = std::make_shared<ui::Label>(), second = std::make_shared<ui::Label>();
    first->setText("abcd");
    second->setText("abcdefgh");
    auto stack = std::make_shared<ui::StackView>();
    stack->setAxis(ui::StackAxis::vertical);
    stack->addArrangedSubview(first);
    stack->addArrangedSubview(second);
    auto panel = std::make_shared<ui::View>();
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->addSubview(stack);
    LayoutConstraint::activateConstraints({
        stack->leadingAnchor().constraintEqualToAnchor(panel->leadingAnchor(), 5),
        stack->trailingAnchor().constraintEqualToAnchor(panel->trailingAnchor(), -5),
        stack->topAnchor().constraintEqualToAnchor(panel->topAnchor(), 2),
        stack->bottomAnchor().constraintEqualToAnchor(panel->bottomAnchor(), -2),
    });
    // 17-point text: 8 characters are 8 x 8.5 wide, a line 20.4 high.
    const cg::Size text = second->intrinsicContentSize();
    const double line = first->intrinsicContentSize().height;
    EXPECT_EQ(panel->systemLayoutSizeFitting(), (cg::Size{text.width + 10, 2 * line + 4}));
    // Laid out at that size, the lines sit one under the other inside the insets.
    panel->setFrame(cg::Rect::make(0, 0, text.width + 10, 2 * line + 4));
    panel->layoutIfNeeded();
    EXPECT_EQ(stack->frame(), cg::Rect::make(5, 2, text.width, 2 * line));
    // The shorter first label, 34 wide on its own, is stretched to the stack's width of 68.
    EXPECT_EQ(first->frame(), cg::Rect::make(0, 0, text.width, line));
    // The second line starts at 20.4, right under the first with no gap.
    EXPECT_EQ(second->frame(), cg::Rect::make(0, line, text.width, line));
    // An empty line takes no room.
    second->setText("");
    // With the second label empty, only the first label's 4 x 8.5 = 34 and one line count: 44 x
    // 24.4.
    EXPECT_EQ(panel->systemLayoutSizeFitting(),
              (cg::Size{first->intrinsicContentSize().width + 10, line + 4}));

    // A size of its own wins; content tied to one edge only leaves the axis to the view's current length.
    auto sized = std::make_shared<ui::View>(cg::Rect::make(0, 0, 33, 44));
    auto loose = constrained(sized);
    LayoutConstraint::activateConstraints({
        sized->heightAnchor().constraintEqualToConstant(12),
        loose->leadingAnchor().constraintEqualToAnchor(sized->leadingAnchor(), 3),
        loose->widthAnchor().constraintEqualToConstant(100),
        loose->topAnchor().constraintEqualToAnchor(sized->topAnchor()),
        loose->bottomAnchor().constraintEqualToAnchor(sized->bottomAnchor()),
    });
    // Width: loose is tied to the leading edge only, so the current 33 stays and loose's 100 does
    // not widen it. Height: the view's own constraint of 12 wins over the current 44 and the edges
    // tying loose.
    EXPECT_EQ(sized->systemLayoutSizeFitting(), (cg::Size{33, 12}));
    // A plain view and one with a nested panel inside: its current size, and the panel's fitting size.
    auto plain = std::make_shared<ui::View>(cg::Rect::make(0, 0, 7, 9));
    // With no constraints or subviews the fitting size is just the frame's size.
    EXPECT_EQ(plain->systemLayoutSizeFitting(), (cg::Size{7, 9}));
    auto outer = std::make_shared<ui::View>();
    // Turned off so outer's constraints, not the frame set earlier, place the panel.
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    outer->addSubview(panel);
    LayoutConstraint::activateConstraints({
        panel->leadingAnchor().constraintEqualToAnchor(outer->leadingAnchor(), 1),
        panel->trailingAnchor().constraintEqualToAnchor(outer->trailingAnchor()),
        panel->topAnchor().constraintEqualToAnchor(outer->topAnchor()),
        panel->bottomAnchor().constraintEqualToAnchor(outer->bottomAnchor(), -1),
    });
    // The panel's one-line fitting size of 44 x 24.4 plus outer's inset of 1 on the leading side
    // and 1 at the bottom: 45 x 25.4.
    EXPECT_EQ(outer->systemLayoutSizeFitting(),
              (cg::Size{first->intrinsicContentSize().width + 11, line + 5}));
    ui::TextMeasurer::setDefaultMeasurer(nullptr);
}

// Open has a leading edge but no width or intrinsic size, so its horizontal axis is undetermined;
// conflict's left 0, width 10 and right 200 cannot all hold. Each of these axes logs one line and
// keeps the x and width the view had before, while both vertical axes solve to top 0 and height
// 10.
TEST(LayoutConstraintTest, open_or_conflicting_axes_log_once_and_keep_the_frame) {
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 200, 100));
    auto open = constrained(root);
    // This frame is what the unsolvable axis falls back to.
    open->setFrame(cg::Rect::make(1, 2, 3, 4));
    auto conflict = constrained(root);
    conflict->setFrame(cg::Rect::make(5, 6, 7, 8));
    LayoutConstraint::activateConstraints({
        open->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor()),  // no width, no intrinsic size
        open->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        open->heightAnchor().constraintEqualToConstant(10),
        conflict->leftAnchor().constraintEqualToAnchor(root->leftAnchor()),
        conflict->widthAnchor().constraintEqualToConstant(10),
        conflict->rightAnchor().constraintEqualToAnchor(root->rightAnchor()),  // 0 + 10 ≠ 200
        conflict->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        conflict->heightAnchor().constraintEqualToConstant(10),
    });
    ns::LogCapture capture;
    root->layoutIfNeeded();
    EXPECT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(open->frame(), cg::Rect::make(1, 0, 3, 10));
    EXPECT_EQ(conflict->frame(), cg::Rect::make(5, 0, 7, 10));
}

// Squeezed's trailing edge at 40 lies left of its leading edge at 60, so the width -20 becomes 0
// without a log line. a and b each take their leading edge from the other, a cycle on the
// horizontal axis; their vertical axes solve normally, so exactly two lines are logged.
TEST(LayoutConstraintTest, negative_sizes_become_zero_and_cycles_are_reported) {
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 100, 100));
    auto squeezed = constrained(root);
    LayoutConstraint::activateConstraints({
        squeezed->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 60),
        squeezed->trailingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 40),
        squeezed->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        squeezed->heightAnchor().constraintEqualToConstant(5),
    });
    auto a = constrained(root);
    auto b = constrained(root);
    LayoutConstraint::activateConstraints({
        a->leadingAnchor().constraintEqualToAnchor(b->leadingAnchor()),
        a->widthAnchor().constraintEqualToConstant(5),
        b->leadingAnchor().constraintEqualToAnchor(a->leadingAnchor()),
        b->widthAnchor().constraintEqualToConstant(5),
        a->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        a->heightAnchor().constraintEqualToConstant(5),
        b->topAnchor().constraintEqualToAnchor(root->topAnchor()),
        b->heightAnchor().constraintEqualToConstant(5),
    });
    ns::LogCapture capture;
    root->layoutIfNeeded();
    EXPECT_EQ(squeezed->frame(), cg::Rect::make(60, 0, 0, 5));
    EXPECT_EQ(capture.lines().size(), 2u);  // a and b, horizontal
}

// Holder sits at (100, 100) in root and target is its sibling at (10, 20, 30, 40), so v's
// constraints name a view outside its parent. Target's right edge 40 and bottom 60 in root space
// become -60 and -40 in the holder's space; the width is 2 x 30 + 1 = 61, the 2 a multiplier and
// the 1 a constant.
TEST(LayoutConstraintTest, constraints_reach_across_hierarchies_and_deactivate) {
    auto root = std::make_shared<ui::View>(cg::Rect::make(0, 0, 400, 400));
    auto holder = std::make_shared<ui::View>(cg::Rect::make(100, 100, 200, 200));
    auto target = std::make_shared<ui::View>(cg::Rect::make(10, 20, 30, 40));
    root->addSubview(holder);
    root->addSubview(target);
    auto v = constrained(holder);
    auto left = v->leftAnchor().constraintEqualToAnchor(target->rightAnchor());
    LayoutConstraint::activateConstraints({
        left,
        v->widthAnchor().constraintEqualToAnchor(target->widthAnchor(), 2, 1),
        v->topAnchor().constraintEqualToAnchor(target->bottomAnchor()),
        v->heightAnchor().constraintEqualToConstant(1),
    });
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), cg::Rect::make(-60, -40, 61, 1));  // in the holder's space
    // Deactivating removes left from layout, leaving v's horizontal axis with a width but no
    // position.
    LayoutConstraint::deactivateConstraints({left});
    EXPECT_FALSE(left->isActive());
    ns::LogCapture capture;
    root->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(capture.lines().size(), 1u);  // the horizontal axis is open now
    // A second item that is gone no longer counts: the vertical axis opens too.
    target->removeFromSuperview();
    target.reset();
    // Cleared so only the next pass's lines are counted.
    capture.clear();
    root->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(capture.lines().size(), 2u);
    // Both axes are open now, so the frame from the first pass stays.
    EXPECT_EQ(v->frame(), cg::Rect::make(-60, -40, 61, 1));
}

// With no axis set the views are laid out horizontally: fillEqually splits 100 - 10 = 90 into two
// 45-wide slots, the second at 45 + 10 = 55, each the full 20 high. The intrinsic size is just the
// one 10-point gap, as plain views add no content size.
TEST(LayoutConstraintTest, stack_view_lines_up_its_arranged_views) {
    auto stack = std::make_shared<ui::StackView>(cg::Rect::make(0, 0, 100, 20));
    auto a = std::make_shared<ui::View>(), b = std::make_shared<ui::View>();
    stack->addArrangedSubview(a);
    stack->addArrangedSubview(b);
    stack->setSpacing(10);
    stack->setDistribution(ui::StackDistribution::fillEqually);
    stack->layoutIfNeeded();
    EXPECT_EQ(a->frame(), cg::Rect::make(0, 0, 45, 20));
    EXPECT_EQ(b->frame(), cg::Rect::make(55, 0, 45, 20));
    EXPECT_EQ(stack->intrinsicContentSize(), (cg::Size{10, 0}));
}

}  // namespace
