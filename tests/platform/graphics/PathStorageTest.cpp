// A path keeps its elements in one allocation that its copies and sequences share; growing, reserving,
// shrinking and copying must keep every element and leave every other holder as it was.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/Path.hpp"

using namespace cg;
using Kind = PathElement::Kind;

TEST(PathStorageTest, long_paths_grow_and_every_holder_keeps_its_elements) {
    Path path;
    std::vector<PathElement> expected;
    std::vector<PathElements> taken;  // sequences taken while the path grew
    std::vector<std::size_t> sizes;
    path.moveTo({0, 0});
    expected.push_back({Kind::move, {Point{0, 0}}});
    for (int i = 1; i <= 3000; ++i) {
        const double x = i, y = -0.5 * i;
        switch (i % 4) {
            case 0:
                path.lineTo({x, y});
                expected.push_back({Kind::line, {Point{x, y}}});
                break;
            case 1:
                path.quadTo({x, 1}, {x, y});
                expected.push_back({Kind::quad, {Point{x, 1}, Point{x, y}}});
                break;
            case 2:
                path.curveTo({x, 2}, {x, 3}, {x, y});
                expected.push_back({Kind::cubic, {Point{x, 2}, Point{x, 3}, Point{x, y}}});
                break;
            default:
                path.close();
                expected.push_back({Kind::close, {}});
                path.moveTo({x, x});
                expected.push_back({Kind::move, {Point{x, x}}});
                break;
        }
        if (i % 250 == 0) {
            taken.push_back(path.elements());
            sizes.push_back(expected.size());
        }
    }
    EXPECT_EQ(path.elements(), expected);
    for (std::size_t t = 0; t < taken.size(); ++t) {
        const std::vector<PathElement> prefix(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(sizes[t]));
        EXPECT_EQ(taken[t], prefix) << t;
    }

    // Reserving and shrinking keep the elements, in the path and in a copy taken before.
    const Path copy = path;
    path.reserve(10000, 30000);
    EXPECT_EQ(path.elements(), expected);
    path.lineTo({1, 1});
    path.shrinkToFit();
    EXPECT_EQ(path.elementCount(), expected.size() + 1);
    EXPECT_EQ(copy.elements(), expected);
    EXPECT_EQ(path.elements().from(0, 0).back(), (PathElement{Kind::line, {Point{1, 1}}}));

    // A transformed copy moves every point and leaves the path alone.
    const Path moved = copy.transformed(AffineTransform::makeTranslation(10, 0));
    EXPECT_EQ(copy.elements(), expected);
    std::size_t i = 0;
    for (const PathElement& e : moved.elements()) {
        ASSERT_EQ(e.kind, expected[i].kind);
        for (int p = 0; p < e.pointCount(); ++p)
            EXPECT_EQ(e.points[static_cast<std::size_t>(p)].x, expected[i].points[static_cast<std::size_t>(p)].x + 10);
        ++i;
    }
}
