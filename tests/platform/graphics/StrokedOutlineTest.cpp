// The stroked-outline hit test, checked against cairo's own stroker (round caps and joins).
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/graphics/Path.hpp"
#include "platform/graphics/StrokedOutline.hpp"

namespace {

// Whether cairo, stroking the path `width` wide with round caps and joins, covers the point.
bool cairoInStroke(const cg::Path& path, double width, cg::Point p) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_tolerance(cr, 0.001);
    for (const cg::PathElement& e : path.elements()) {
        const auto& q = e.points;
        switch (e.kind) {
            case cg::PathElement::Kind::move:
                cairo_move_to(cr, q[0].x, q[0].y);
                break;
            case cg::PathElement::Kind::line:
                cairo_line_to(cr, q[0].x, q[0].y);
                break;
            case cg::PathElement::Kind::quad: {
                double x0, y0;
                cairo_get_current_point(cr, &x0, &y0);
                cairo_curve_to(cr, x0 + 2.0 / 3 * (q[0].x - x0), y0 + 2.0 / 3 * (q[0].y - y0),
                               q[1].x + 2.0 / 3 * (q[0].x - q[1].x), q[1].y + 2.0 / 3 * (q[0].y - q[1].y),
                               q[1].x, q[1].y);
                break;
            }
            case cg::PathElement::Kind::cubic:
                cairo_curve_to(cr, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y);
                break;
            case cg::PathElement::Kind::close:
                cairo_close_path(cr);
                break;
        }
    }
    const bool inside = cairo_in_stroke(cr, p.x, p.y);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return inside;
}

cg::Path zigzag() {
    cg::Path path;
    path.moveTo({10, 10});
    path.lineTo({60, 10});
    path.lineTo({20, 40});  // a sharp turn: the join is round, never a long miter
    path.quadTo({60, 80}, {90, 40});
    path.moveTo({100, 100});
    path.lineTo({140, 100});
    path.lineTo({140, 130});
    path.close();  // the closing line counts
    return path;
}

TEST(StrokedOutlineTest, agrees_with_cairos_round_stroke_away_from_the_edge) {
    const cg::Path path = zigzag();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0, 150);
    int inside = 0, checked = 0;
    for (int i = 0; i < 4000; ++i) {
        const cg::Point p{coordinate(random), coordinate(random)};
        const double width = i % 2 ? 9 : 4;
        // Points within a hundredth of the edge are left to rounding.
        if (std::fabs(cg::distanceToStroke(path, p) - width / 2) < 0.01) continue;
        const bool ours = cg::strokedOutlineContains(path, width, p);
        EXPECT_EQ(ours, cairoInStroke(path, width, p)) << p.x << ", " << p.y << " width " << width;
        inside += ours;
        ++checked;
    }
    EXPECT_GT(inside, 200);  // the sample reaches the stroke often enough to mean something
    EXPECT_GT(checked, 3900);
}

TEST(StrokedOutlineTest, reaches_half_the_width_around_ends_and_corners) {
    cg::Path line;
    line.moveTo({0, 0});
    line.lineTo({100, 0});
    struct Case {
        cg::Point point;
        double width;
        bool inside;
    } cases[] = {
        {{50, 4}, 9, true},    // 4 px from the centre line, half width 4.5
        {{50, 4.5}, 9, true},  // on the edge
        {{50, 7}, 9, false},
        {{-3, 3}, 9, true},   // round cap: within 4.5 of the end point
        {{-4, 4}, 9, false},  // a square cap would reach it
        {{50, 0}, 0, false},  // no width, no outline
        {{50, 0}, -3, false},
        {{50, 0}, std::numeric_limits<double>::quiet_NaN(), false},
        {{std::numeric_limits<double>::infinity(), 0}, 9, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cg::strokedOutlineContains(line, c.width, c.point), c.inside)
            << c.point.x << ", " << c.point.y << " width " << c.width;

    cg::Path loneMove;
    loneMove.moveTo({5, 5});
    EXPECT_FALSE(cg::strokedOutlineContains(loneMove, 10, {5, 5}));
    EXPECT_FALSE(cg::strokedOutlineContains(cg::Path(), 10, {0, 0}));
    EXPECT_TRUE(std::isinf(cg::distanceToStroke(cg::Path(), {0, 0})));
}

}  // namespace
