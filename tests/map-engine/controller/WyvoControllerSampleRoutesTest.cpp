// Straightened routes on the sample venue, checked against the rooms and walls as the floor maps draw them:
// the rectangles are read straight from the SVG text here, not through the engine's shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "ControllerTestSupport.hpp"
#include "corekit/WyvoVenueLoader.hpp"
#include "platform/foundation/Log.hpp"

namespace wyvo {
namespace {

struct Box {
    double x, y, w, h;
    // The comparisons are strict, so a point lying on the border is not held; a route running
    // along a room's edge does not count as inside the room.
    bool holds(double px, double py) const { return px > x && px < x + w && py > y && py < y + h; }
    // The stretch [t0, t1] of the segment p + t (q - p) that runs through the open inside of the box.
    std::optional<std::pair<double, double>> stretchOf(cg::Point p, cg::Point q) const {
        // The segment is clipped against the four edges in turn. t0 is the latest entry parameter
        // and t1 is the earliest exit, both kept within the segment's own range [0, 1].
        double t0 = 0, t1 = 1;
        const double dx = q.x - p.x, dy = q.y - p.y;
        // Each pair holds the direction component across an edge and the distance to that edge.
        // For a box with x=0 and w=10, and p.x=-5, q.x=15, so dx=20: the left edge gives d=-20,
        // room=-5, t=0.25, which raises t0; the right edge gives d=20, room=15, t=0.75, which
        // lowers t1. The stretch is therefore [0.25, 0.75].
        const double edges[4][2] = {{-dx, p.x - x}, {dx, x + w - p.x}, {-dy, p.y - y}, {dy, y + h - p.y}};
        for (const auto& [d, room] : edges) {
            // When the segment runs parallel to an edge, it never enters the open inside if it
            // lies on or beyond that edge's line (room <= 0).
            if (d == 0) {
                if (room <= 0) return std::nullopt;
                continue;
            }
            const double t = room / d;
            if (d < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
        }
        // A stretch that is empty or nearly so is not a passage. Only touching a corner or an edge
        // produces one.
        if (t1 - t0 <= 1e-9) return std::nullopt;
        const double mid = (t0 + t1) / 2;
        // The midpoint must lie strictly inside the box. This rejects stretches that survive
        // clipping but lie on the border, because holds excludes the border.
        if (!holds(p.x + mid * dx, p.y + mid * dy)) return std::nullopt;
        return std::pair{t0, t1};
    }
    // The wall checks only need a yes or no, not where the crossing happens.
    bool passedThroughBy(cg::Point p, cg::Point q) const { return stretchOf(p, q).has_value(); }
};

// Every `<rect class="NAME" x=".." y=".." width=".." height="..">` of the text, attributes in that order.
std::vector<Box> boxesOfClass(const std::string& svg, const std::string& className) {
    // Only rects whose attributes appear in exactly this order, each preceded by one space, are
    // read. Any other layout is skipped without notice.
    std::vector<Box> boxes;
    const std::string opening = "<rect class=\"" + className + "\"";
    // The search resumes one character past the last match, so each occurrence is visited exactly
    // once.
    for (auto at = svg.find(opening); at != std::string::npos; at = svg.find(opening, at + 1)) {
        std::size_t cursor = at + opening.size();
        double value[4];
        bool whole = true;
        for (int i = 0; i < 4 && whole; ++i) {
            static constexpr const char* names[4] = {" x=\"", " y=\"", " width=\"", " height=\""};
            const std::string_view name = names[i];
            // If a different attribute comes next, the rect is dropped and the loop stops.
            whole = svg.compare(cursor, name.size(), name) == 0;
            if (!whole) break;
            cursor += name.size();
            const auto close = svg.find('"', cursor);
            const std::string digits = svg.substr(cursor, close - cursor);
            // Only digits and dots are accepted, so a minus sign or an exponent drops the whole
            // rect. A missing closing quote makes whole false before the value is used.
            whole = close != std::string::npos && !digits.empty() &&
                    digits.find_first_not_of("0123456789.") == std::string::npos;
            if (whole) value[i] = std::stod(digits);
            cursor = close + 1;
        }
        if (whole) boxes.push_back({value[0], value[1], value[2], value[3]});
    }
    return boxes;
}

class WyvoControllerSampleRoutesTest : public testing::EngineTest {};

// For each obstacle setting, a route is asked for between every ordered pair of distinct
// destination waypoints. Every segment of every leg is then checked against the rooms and walls of
// that leg's map.
TEST_F(WyvoControllerSampleRoutesTest, straightened_legs_never_pass_through_a_room_or_a_wall) {
    const std::string folder = std::string(WYVO_SOURCE_DIR) + "/samples/venue/1";
    ns::LogCapture quiet;
    const auto loaded = WyvoVenueLoader::loadFolder(folder);
    ASSERT_TRUE(loaded.venue) << (loaded.error ? loaded.error->description().value_or("") : "");
    const auto venue = loaded.venue;
    std::map<std::int64_t, std::vector<Box>> rooms, walls;
    for (const auto& map : venue->maps.getAll()) {
        rooms[map->id] = boxesOfClass(map->svg, "Units");
        walls[map->id] = boxesOfClass(map->svg, "Walls");
        // A map with no readable room would make the room checks pass without testing anything.
        ASSERT_FALSE(rooms[map->id].empty());
    }
    auto controller = WyvoController::initWithCanvas(WyvoCanvas::create(cg::Rect::make(0, 0, 320, 480)), venue);

    std::vector<WyvoWaypointPtr> ends;
    for (const auto& d : venue->destinations.getAll())
        if (!d->waypoints.empty()) ends.push_back(d->waypoints.front());
    // Requiring more than twenty endpoints keeps the pair set large enough to exercise many
    // routes.
    ASSERT_GT(ends.size(), 20u);

    // The first setting names only rooms. The second also names walls, and walls are checked only
    // in that setting.
    const std::vector<std::vector<std::string>> settings = {{"Units"}, {"Walls", "Units"}};
    int legs = 0;
    for (const auto& obstacles : settings) {
        const bool wallsNamed = obstacles.size() == 2;
        for (const auto& from : ends) {
            for (const auto& to : ends) {
                if (from == to) continue;
                const WyvoRoute route = controller->wayfindBetweenWaypoint(from, to, 0, obstacles);
                ASSERT_FALSE(route.empty());
                for (const auto& leg : route) {
                    ++legs;
                    const auto& nodes = leg->points;
                    ASSERT_FALSE(nodes.empty());
                    const cg::Point first{nodes.front()->x, nodes.front()->y};
                    const cg::Point last{nodes.back()->x, nodes.back()->y};
                    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
                        const cg::Point p{nodes[i]->x, nodes[i]->y}, q{nodes[i + 1]->x, nodes[i + 1]->y};
                        const auto where = [&] {
                            std::ostringstream s;
                            s << "map " << leg->mapId << ": " << nodes[i]->nodeId << " (" << p.x << "," << p.y
                              << ") to " << nodes[i + 1]->nodeId << " (" << q.x << "," << q.y << ")";
                            return s.str();
                        };
                        std::vector<std::pair<double, double>> inRooms;
                        for (const Box& room : rooms[leg->mapId]) {
                            const auto stretch = room.stretchOf(p, q);
                            if (!stretch) continue;
                            inRooms.push_back(*stretch);
                            // A segment may cross a room only when the leg starts or ends inside
                            // that room, which is how the route gets in or out of it.
                            ASSERT_TRUE(room.holds(first.x, first.y) || room.holds(last.x, last.y))
                                << where() << " passes through the room at (" << room.x << "," << room.y << ")";
                        }
                        // Rooms drawn side by side share a wall: going from one straight into the next
                        // passes through it.
                        std::sort(inRooms.begin(), inRooms.end());
                        // The stretches are sorted by entry parameter. Each one must begin
                        // strictly after the previous one ends. For example, (0.2, 0.5) followed
                        // by (0.5, 0.8) fails, because the segment leaves one room exactly where
                        // it enters the next.
                        for (std::size_t k = 1; k < inRooms.size(); ++k)
                            ASSERT_GT(inRooms[k].first, inRooms[k - 1].second + 1e-6)
                                << where() << " steps from one room straight into the next";
                        // Wall checks apply only when the route was asked to avoid walls.
                        if (!wallsNamed) continue;
                        for (const Box& wall : walls[leg->mapId])
                            ASSERT_FALSE(wall.passedThroughBy(p, q))
                                << "map " << leg->mapId << ": " << nodes[i]->nodeId << " to "
                                << nodes[i + 1]->nodeId << " passes through the wall at (" << wall.x << ","
                                << wall.y << ")";
                    }
                }
            }
        }
    }
    // This guards against a venue that produced no legs, which would make every check above pass
    // without running.
    EXPECT_GT(legs, 0);
}

}  // namespace
}  // namespace wyvo
