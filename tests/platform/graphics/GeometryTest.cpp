/*
 * Checks cg::Rect's point and rect containment, intersection, union, inset, offset and integral
 * rounding through table-driven gtest cases. Each table pairs an input with its expected answer,
 * and the loops check a rect with negative size, or both argument orders, against the same answer,
 * so results must not depend on how a rect was written. Rect::null() serves as the empty rect: it
 * contains nothing, intersects nothing, and stays null when inset or offset.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Geometry.hpp"

namespace cg {
namespace {

// Half-open means the left and top edges are inside and the right and bottom edges are outside:
// (9.999, 9.999) and (0, 0) are in, while (10, 5) and (5, 10) are out.
TEST(RectTest, ContainsPointIsHalfOpen) {
    const Rect r = Rect::make(0, 0, 10, 10);
    // Origin (10, 10) with size (-10, -10) spans the same 0..10 square, so it shares every
    // expectation with r.
    const Rect flipped = Rect::make(10, 10, -10, -10);  // same area, negative size
    struct Case {
        Point p;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0}, true},   {{5, 5}, true},    {{9.999, 9.999}, true}, {{10, 5}, false},
        {{5, 10}, false}, {{10, 10}, false}, {{-0.001, 5}, false},   {{0, 9.999}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
        EXPECT_EQ(flipped.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
    // A zero-width rect has no inside, not even on its own edge line.
    EXPECT_FALSE(Rect::make(0, 0, 0, 10).contains(Point{0, 5}));
}

// Touching edges, shared corners and zero-area rects give no overlap.
TEST(RectTest, IntersectsNeedsPositiveOverlap) {
    const Rect r = Rect::make(0, 0, 10, 10);
    struct Case {
        Rect other;
        bool intersects;
    };
    const Case cases[] = {
        {Rect::make(5, 5, 10, 10), true},     // overlap
        {Rect::make(2, 2, 1, 1), true},       // inside
        {Rect::make(10, 0, 5, 10), false},    // shares the right edge
        {Rect::make(10, 10, 5, 5), false},    // shares a corner
        {Rect::make(5, 0, 0, 10), false},     // zero width inside
        {Rect::make(15, 5, -10, -10), true},  // negative size, overlaps (5..15, -5..5)
        {Rect::null(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersects(c.other), c.intersects) << c.other.origin.x << "," << c.other.origin.y;
        // The answer must be the same whichever rect the call starts from.
        EXPECT_EQ(c.other.intersects(r), c.intersects);
        // This ties intersection() to intersects(): the result is null exactly when there is no
        // overlap.
        EXPECT_EQ(r.intersection(c.other).isNull(), !c.intersects);
    }
    // The span 5..15 × -5..5 clipped to 0..10 × 0..10 leaves 5..10 × 0..5, so the origin is (5, 0)
    // and the size is 5 × 5.
    EXPECT_EQ(r.intersection(Rect::make(5, -5, 10, 10)), Rect::make(5, 0, 5, 5));
}

TEST(RectTest, UnionTreatsNullAsIdentity) {
    const Rect r = Rect::make(1, 2, 3, 4);
    EXPECT_EQ(Rect::null().unionWith(r), r);
    EXPECT_EQ(r.unionWith(Rect::null()), r);
    EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());
    // The flipped rect covers 8..10 in both axes; joined with 1..4 × 2..6 this gives 1..10 ×
    // 2..10, a size of 9 × 8.
    EXPECT_EQ(r.unionWith(Rect::make(10, 10, -2, -2)), Rect::make(1, 2, 9, 8));
    // A zero-size rect is not null: it still extends the union.
    EXPECT_EQ(r.unionWith(Rect::make(0, 0, 0, 0)), Rect::make(0, 0, 4, 6));
}

TEST(RectTest, InsetOffsetIntegralContainsRect) {
    const Rect r = Rect::make(0, 0, 10, 10);
    // Insetting takes from both sides: the width is 10 - 2·2 = 6 and the height is 10 - 2·3 = 4.
    EXPECT_EQ(r.insetBy(2, 3), Rect::make(2, 3, 6, 4));
    EXPECT_EQ(r.insetBy(-1, -1), Rect::make(-1, -1, 12, 12));
    // An inset of 6 per side needs 12 of a width of 10, so the result is null rather than a rect
    // of negative width.
    EXPECT_TRUE(r.insetBy(6, 0).isNull());
    EXPECT_TRUE(Rect::null().insetBy(1, 1).isNull());
    EXPECT_EQ(r.offsetBy(3, -2), Rect::make(3, -2, 10, 10));
    EXPECT_TRUE(Rect::null().offsetBy(1, 1).isNull());
    // Integral rounds outward: the origin floors to (0, 1) and the far edges 2.5 and 3.2 ceil to 3
    // and 4, so the size is 3 × 3.
    EXPECT_EQ(Rect::make(0.5, 1.2, 2, 2).integral(), Rect::make(0, 1, 3, 3));
    EXPECT_TRUE(r.contains(Rect::make(0, 0, 10, 10)));
    EXPECT_TRUE(r.contains(Rect::make(2, 2, 1, 1)));
    // This rect spans 5..11 in x and pokes one unit past the right edge.
    EXPECT_FALSE(r.contains(Rect::make(5, 5, 6, 1)));
    EXPECT_FALSE(r.contains(Rect::null()));
}

}  // namespace
}  // namespace cg
