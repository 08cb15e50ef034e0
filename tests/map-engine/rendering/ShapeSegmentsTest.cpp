// The segments a shape keeps are held compactly (shared chain points, floats where exact); what is read
// back must be exactly what was stored, and for shapes read from maps exactly the segments worked out
// directly from the shape: from its own fields for the six simple kinds, from its outline for paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileSupport.hpp"
#include "map-engine/rendering/Path.hpp"
#include "map-engine/rendering/Rectangle.hpp"
#include "map-engine/rendering/Shape.hpp"
#include "map-engine/rendering/ShapeSegments.hpp"
#include "map-engine/rendering/WyvoRenderingKitUtils.hpp"
#include "map-engine/rendering/WyvoSVGParser.hpp"
#include "platform/foundation/Log.hpp"
#include "tools/floormap-gen/FloorMapGenerator.hpp"

namespace wyvo {

namespace {

bool sameBits(const std::vector<Segment>& a, const std::vector<Segment>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Segment)) == 0);
}

std::vector<Segment> visited(const SegmentStore& store) {
    std::vector<Segment> out;
    store.anyOf([&](const Segment& s) {
        out.push_back(s);
        return false;
    });
    return out;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(SegmentStore, gives_back_exactly_the_segments_it_was_given) {
    const cg::Point a{1, 2}, b{3.5, -4}, c{0.1, 7}, d{-0.0, 0.0}, e{0.0, 0.0};
    struct Case {
        const char* what;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one of floats", {{a, b}}},
        {"a closed ring of floats", {{a, b}, {b, {3.5, 9}}, {{3.5, 9}, a}}},
        {"a ring with a double", {{a, c}, {c, b}, {b, a}}},
        {"two chains", {{a, b}, {b, c}, {{10, 10}, {11, 11}}, {{11, 11}, a}}},
        {"a segment of one point and repeats", {{a, a}, {a, a}, {a, b}, {a, b}}},
        {"signed zeros do not join", {{a, d}, {e, a}, {a, e}, {d, b}}},
        {"infinities and NaN", {{a, {kInf, -kInf}}, {{kInf, -kInf}, {kNaN, 1}}, {{kNaN, 1}, b}}},
        {"huge and tiny values", {{{1e300, 1e-300}, {3.4e38, 1e-45}}, {{3.4e38, 1e-45}, {1.4e-45, 0.5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SegmentStore store;
        EXPECT_FALSE(store.has_value());
        EXPECT_FALSE(store.list().has_value());
        store.assign(c.segments);
        ASSERT_TRUE(store.has_value());
        EXPECT_EQ(store.size(), c.segments.size());
        ASSERT_TRUE(store.list().has_value());
        EXPECT_TRUE(sameBits(*store.list(), c.segments));
        EXPECT_TRUE(sameBits(visited(store), c.segments));
        // Copies and moves keep the list; appending adds one at the end.
        SegmentStore copy = store;
        EXPECT_TRUE(sameBits(*copy.list(), c.segments));
        SegmentStore moved = std::move(copy);
        EXPECT_TRUE(sameBits(visited(moved), c.segments));
        std::vector<Segment> longer = c.segments;
        longer.push_back({{5, 6}, {-7.25, 0.3}});
        moved.append(longer.back());
        EXPECT_TRUE(sameBits(*moved.list(), longer));
        EXPECT_TRUE(sameBits(*store.list(), c.segments));
        store.assign(std::optional<std::vector<Segment>>{});
        EXPECT_FALSE(store.list().has_value());
    }
}

// A list that is exactly an outline's walls is kept as the outline; any other is kept as it is.
TEST(SegmentStore, keeps_an_outline_only_for_exactly_its_walls) {
    cg::Path outline;
    outline.moveTo({1, 2});
    outline.lineTo({4.5, 2});
    outline.curveTo({5, 3}, {6, 3}, {7.1, 2});
    outline.close();
    outline.moveTo({-0.0, 9});
    outline.quadTo({1, 1}, {2, 2});
    const std::vector<Segment> walls = {
        {{1, 2}, {4.5, 2}}, {{4.5, 2}, {7.1, 2}}, {{7.1, 2}, {1, 2}}, {{-0.0, 9}, {2, 2}}};
    std::vector<Segment> zeroSign = walls;
    zeroSign[3].start.x = 0.0;
    std::vector<Segment> extraClose = walls;
    extraClose.insert(extraClose.begin() + 3, Segment{{1, 2}, {1, 2}});
    const std::vector<Segment> lists[] = {walls, zeroSign, extraClose, {walls.begin(), walls.end() - 1}, {}};
    for (const std::vector<Segment>& list : lists) {
        SegmentStore store;
        store.assign(list, outline);
        EXPECT_EQ(store.size(), list.size());
        EXPECT_TRUE(sameBits(visited(store), list));
        EXPECT_TRUE(sameBits(*store.list(), list));
        const SegmentStore copy = store;
        EXPECT_TRUE(sameBits(copy.toVector(), list));
    }
    // The outline is the one of the moment: a later change to the path changes nothing kept.
    SegmentStore store;
    store.assign(walls, outline);
    outline.lineTo({100, 100});
    EXPECT_TRUE(sameBits(store.toVector(), walls));
}

TEST(SegmentStore, a_shape_keeps_what_is_set_and_tests_bounds_on_it) {
    Shape shape;
    EXPECT_FALSE(shape.segments().has_value());
    EXPECT_FALSE(shape.isWithinBounds({{0, 0}, {100, 100}}));
    EXPECT_TRUE(shape.getSegments().empty());  // a plain shape works out none
    ASSERT_TRUE(shape.segments().has_value());
    const std::vector<Segment> set = {{{1, 1}, {2, 2}}, {{50.5, 50.25}, {60.1, 60}}};
    shape.setSegments(set);
    EXPECT_EQ(*shape.segments(), set);
    EXPECT_TRUE(shape.isWithinBounds({{55, 55}, {10, 10}}));  // the far end of the second
    EXPECT_FALSE(shape.isWithinBounds({{20, 20}, {10, 10}}));
    const std::vector<Segment>& listed = shape.getSegments();
    EXPECT_EQ(&listed, &*shape.segments());  // one list, kept
    shape.setSegments(std::nullopt);
    EXPECT_FALSE(shape.segments().has_value());
}

namespace {

using test::readFile;

// The walls of an outline worked out from its elements alone: one from the point before each drawn piece
// to its end, and one from the end of a subpath to its start at each close; moves draw none.
std::vector<Segment> wallsOfOutline(const cg::Path& outline) {
    std::vector<Segment> walls;
    cg::Point from, start;
    for (const cg::PathElement& e : outline.elements()) {
        switch (e.kind) {
            case cg::PathElement::Kind::move:
                from = start = e.points[0];
                break;
            case cg::PathElement::Kind::close:
                walls.push_back({from, start});
                from = start;
                break;
            default: {
                const cg::Point to = e.points[static_cast<std::size_t>(e.pointCount() - 1)];
                walls.push_back({from, to});
                from = to;
            }
        }
    }
    return walls;
}

// Whether an end of one of the segments lies in the rectangle, as a shape's bounds test is defined.
bool anyEndWithin(const std::vector<Segment>& segments, const cg::Rect& rect) {
    const std::vector<cg::Point> polygon = WyvoRenderingKitUtils::boundsToPoints(rect);
    for (const Segment& s : segments)
        if (WyvoRenderingKitUtils::pointInPolygon(s.start, polygon) ||
            WyvoRenderingKitUtils::pointInPolygon(s.end, polygon))
            return true;
    return false;
}

// Reads the map and checks every shape's segments against the ones worked out directly.
void expectSegmentsOfEveryShape(const std::string& svg, std::size_t* checked) {
    ns::LogCapture quiet;
    WyvoSVGParser parser;
    std::vector<ShapeRef> shapes;
    parser.parseMapWithSVG(svg, [&](cg::Rect, std::optional<std::vector<ShapeRef>> read,
                                    std::optional<ns::Dict>, std::optional<ns::Error> error) {
        ASSERT_FALSE(error);
        if (read) shapes = std::move(*read);
    });
    ASSERT_FALSE(shapes.empty());
    int failures = 0;
    for (const ShapeRef& shape : shapes) {
        std::vector<Segment> expected;
        if (auto* path = dynamic_cast<Path*>(shape.get())) {
            if (path->hasTransformationMatrix()) continue;  // icon paths: walls before the matrix
            ASSERT_TRUE(shape->bezierPath.has_value());
            expected = wallsOfOutline(*shape->bezierPath);
        } else {
            expected = shape->getSegmentsFromShape();
        }
        const cg::Rect frame = shape->pathFrame;
        const cg::Rect probes[] = {
            frame,
            {{frame.origin.x - 1, frame.origin.y - 1}, {frame.size.width / 2 + 1, frame.size.height / 2 + 1}},
            {{frame.origin.x + frame.size.width + 5, frame.origin.y}, {10, 10}},
        };
        for (const cg::Rect& probe : probes) {
            if (shape->isWithinBounds(probe) != anyEndWithin(expected, probe)) ++failures;
        }
        if (!shape->segments().has_value() || !sameBits(*shape->segments(), expected) ||
            !sameBits(shape->getSegments(), expected)) {
            ++failures;
            std::ostringstream detail;
            const std::vector<Segment> kept = shape->segments().value_or(std::vector<Segment>{});
            for (std::size_t i = 0; i < std::max(kept.size(), expected.size()); ++i) {
                const auto show = [&](const std::vector<Segment>& list) {
                    if (i >= list.size()) return std::string("-");
                    std::ostringstream o;
                    o.precision(17);
                    o << list[i].start.x << "," << list[i].start.y << " " << list[i].end.x << "," << list[i].end.y;
                    return o.str();
                };
                if (i >= kept.size() || i >= expected.size() || !(kept[i] == expected[i]))
                    detail << "\n  #" << i << " kept " << show(kept) << " expected " << show(expected);
            }
            if (auto* path = dynamic_cast<Path*>(shape.get())) detail << "\n  d=" << path->points;
            ADD_FAILURE() << "segments of a shape of class " << shape->className << " differ:" << detail.str();
        }
        if (failures > 5) break;
        ++*checked;
    }
    EXPECT_EQ(failures, 0);
}

// Path data of every drawing command, absolute and relative, with arcs of every flag, in subpaths that
// start with a move and may end with a close (the outline then tells every wall).
std::string randomPathData(std::mt19937_64& random) {
    std::uniform_real_distribution<double> coordinate(-50, 250), small(-20, 20);
    const auto num = [&](double v) {
        std::ostringstream out;
        out.precision(static_cast<int>(random() % 9) + 1);
        out << v;
        return out.str();
    };
    std::string d;
    const int subpaths = 1 + static_cast<int>(random() % 3);
    for (int p = 0; p < subpaths; ++p) {
        d += (p > 0 && random() % 2) ? "m" : "M";
        d += num(d.back() == 'm' ? small(random) : coordinate(random)) + "," + num(coordinate(random)) + " ";
        const int commands = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < commands; ++i) {
            const char letter = "LlHhVvCcSsQqTtAa"[random() % 16];
            d += letter;
            const bool relative = letter >= 'a';
            const auto pt = [&] {
                return num(relative ? small(random) : coordinate(random)) + "," +
                       num(relative ? small(random) : coordinate(random)) + " ";
            };
            switch (letter) {
                case 'L': case 'l': case 'T': case 't':
                    d += pt();
                    if (random() % 3 == 0) d += pt();  // a repeated set
                    break;
                case 'H': case 'h': case 'V': case 'v':
                    d += num(relative ? small(random) : coordinate(random)) + " ";
                    break;
                case 'C': case 'c':
                    d += pt() + pt() + pt();
                    break;
                case 'S': case 's': case 'Q': case 'q':
                    d += pt() + pt();
                    break;
                default:  // A, a
                    d += num(std::abs(small(random))) + " " + num(std::abs(small(random))) + " " +
                         num(small(random) * 9) + " " + std::to_string(random() % 2) + " " +
                         std::to_string(random() % 2) + " " + pt();
                    break;
            }
        }
        if (random() % 2) d += random() % 2 ? "z " : "Z ";
    }
    return d;
}

}  // namespace

TEST(SegmentStore, shapes_of_generated_maps_keep_the_segments_worked_out_directly) {
    std::size_t checked = 0;
    tools::FloorMapSettings settings;
    settings.shapes = 3000;
    settings.alternateClasses = true;
    expectSegmentsOfEveryShape(tools::generateFloorMap(settings).svg, &checked);
    settings.alternateClasses = false;
    settings.seed = 5;
    settings.cellSize = 13.7;  // coordinates that are not floats
    expectSegmentsOfEveryShape(tools::generateFloorMap(settings).svg, &checked);
    EXPECT_GE(checked, 5000u);

    // Paths of random commands, and rectangles with and without matrices.
    std::mt19937_64 random(18);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 300 300\">\n";
    for (int i = 0; i < 400; ++i) {
        svg += "<path class=\"Walls\" d=\"" + randomPathData(random) + "\"/>\n";
        svg += "<rect class=\"Units\" x=\"" + std::to_string(i % 97) + ".3\" y=\"0.1\" width=\"7.7\" height=\"3\"" +
               (i % 3 == 0 ? " transform=\"matrix(0.5 0.25 -0.25 0.5 1.1 2.2)\"" : "") + "/>\n";
    }
    svg += "</svg>\n";
    expectSegmentsOfEveryShape(svg, &checked);
}

TEST(SegmentStore, shapes_of_sample_maps_keep_the_segments_worked_out_directly) {
    std::size_t checked = 0;
    expectSegmentsOfEveryShape(
        readFile(std::string(WYVO_SOURCE_DIR) + "/tests/map-engine/rendering/fixtures/floor.svg"), &checked);
    const std::filesystem::path folder = std::string(WYVO_TESTDATA_DIR) + "/floorplans";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no shared floor plans beside the project: " << folder.string() << " is absent";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".svg") continue;
        SCOPED_TRACE(entry.path().string());
        expectSegmentsOfEveryShape(readFile(entry.path()), &checked);
    }
    EXPECT_GT(checked, 100u);
}

}  // namespace wyvo
