// Landmarks in view: which shapes and icons of the chosen layers a walker at a step sees inside the
// step's view cone, and the small geometry they are found with.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "map-engine/controller/WyvoNavigation.hpp"
#include "platform/foundation/Number.hpp"
#include "platform/foundation/Text.hpp"
#include "platform/graphics/Path.hpp"

namespace wyvo {

namespace {

// A crossing of a sight line that lies this close to the point looked at (map pixels, each coordinate)
// is that point: the outline edges that end at a corner meet the sight line to the corner there, but
// single precision may put the meeting a hair off the corner.
constexpr double kSameCrossingTolerance = 1e-3;
// Sight lines are compared only with segments whose boxes come this close to theirs (map pixels); far
// wider than any rounding of the crossing test, so no crossing is missed.
constexpr double kBoxMargin = 0.5;

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ns::lowercase(a) == ns::lowercase(b);
}

struct SegmentHash {
    std::size_t operator()(const Segment& s) const noexcept {
        const std::hash<double> h;
        std::size_t seed = h(s.start.x);
        for (double v : {s.start.y, s.end.x, s.end.y})
            seed ^= h(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
        return seed;
    }
};

struct Box {
    double minX, minY, maxX, maxY;
    static Box of(cg::Point a, cg::Point b) {
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    bool near(const Box& o) const {
        return o.minX <= maxX + kBoxMargin && minX <= o.maxX + kBoxMargin && o.minY <= maxY + kBoxMargin &&
               minY <= o.maxY + kBoxMargin;
    }
};

// A segment of an outline that comes within range, with the landmark shape it belongs to (-1: none).
struct Candidate {
    Segment segment;
    Box box;
    int owner = -1;
};

// Rounded up after conversion to single precision, as crossings and corners are compared.
double roundedUp(double v) {
    return std::ceil(static_cast<double>(static_cast<float>(v)));
}

class LandmarkSearch {
  public:
    LandmarkSearch(WyvoController& controller, const WyvoSurroundingDefinition& definition)
        : controller_(controller),
          definition_(definition),
          p_(definition.point),
          range_(static_cast<float>(definition.visualRange)) {
        // The cone: the walker, the far point on the gaze and the two corners at the side limits.
        const auto along = [&](double degrees) {
            const double radians = degrees * std::numbers::pi / 180;
            return cg::Point{static_cast<float>(p_.x + range_ * std::cos(radians)),
                             static_cast<float>(p_.y + range_ * std::sin(radians))};
        };
        const double gaze = definition.gazeDirection;
        far_ = along(gaze);
        left_ = along(gaze - definition.visualLimitLeft);
        right_ = along(gaze + definition.visualLimitRight);
        referenceBearing_ = static_cast<float>(WyvoNavigation::pointPairToBearingDegrees(p_, far_));
        const double minX = std::min({p_.x, left_.x, far_.x, right_.x});
        const double minY = std::min({p_.y, left_.y, far_.y, right_.y});
        const double maxX = std::max({p_.x, left_.x, far_.x, right_.x});
        const double maxY = std::max({p_.y, left_.y, far_.y, right_.y});
        coneBox_ = cg::Rect::make(minX, minY, maxX - minX, maxY - minY);

        // Each layer is gathered once: the layers of interest first, then the obstacle layers.
        for (const auto& name : definition.layersOfInterest)
            if (!gathered(name)) interest_.push_back(name);
        for (const auto& name : definition.visualObstacles)
            if (!gathered(name)) obstacles_.push_back(name);
    }

    std::shared_ptr<WyvoSurroundingElements> run() {
        auto elements = std::make_shared<WyvoSurroundingElements>();
        gatherSegments();
        const int blocking = blockingSegment();
        elements->shapes = visibleShapes(blocking);
        elements->icons = visibleIcons();
        return elements;
    }

  private:
    bool gathered(const std::string& name) const {
        const auto same = [&](const std::string& other) { return equalIgnoringCase(name, other); };
        return std::any_of(interest_.begin(), interest_.end(), same) ||
               std::any_of(obstacles_.begin(), obstacles_.end(), same);
    }

    // Edges included: a straight wall has a frame of no width or height, and a cone without sides a box
    // of no height.
    bool reachesConeBox(const cg::Rect& frame) const {
        if (frame.isNull()) return false;
        return frame.minX() <= coneBox_.maxX() && coneBox_.minX() <= frame.maxX() &&
               frame.minY() <= coneBox_.maxY() && coneBox_.minY() <= frame.maxY();
    }

    float relativeAngle(cg::Point x) const {
        return WyvoNavigation::getRelativeAngleWithDegrees(
            referenceBearing_, static_cast<float>(WyvoNavigation::pointPairToBearingDegrees(p_, x)));
    }

    // Exactly 0 lies on the gaze and counts as outside.
    bool insideCone(float angle) const {
        return (angle < 0 && -angle < static_cast<float>(definition_.visualLimitLeft)) ||
               (angle > 0 && angle < static_cast<float>(definition_.visualLimitRight));
    }

    // The in-range segments of the shapes near the cone: one list per layer of interest (segments of its
    // landmark shapes) and a last one for every other segment, each in delivery order; then all lists in
    // that order in candidates_.
    void gatherSegments() {
        std::vector<std::vector<Candidate>> lists(interest_.size() + 1);
        std::unordered_map<Segment, int, SegmentHash> ownerOfSegment;
        std::unordered_map<const Shape*, int> ownerIndex;

        const auto gather = [&](const std::string& layerName, std::size_t list, bool ofInterest) {
            std::vector<ShapeRef> shapes;
            controller_.getShapesInLayerWithName(
                layerName, definition_.map,
                [&](std::vector<ShapeRef> delivered, WyvoErrorPtr) { shapes = std::move(delivered); });
            for (const ShapeRef& shape : shapes) {
                if (!shape || !reachesConeBox(shape->pathFrame)) continue;
                const bool landmark = ofInterest && equalIgnoringCase(shape->className, layerName);
                int owner = -1;
                for (const Segment& segment : shape->getSegments()) {
                    if (!WyvoNavigation::doesSegmentWithPoint(segment.start, segment.end, p_, range_))
                        continue;
                    const Box box = Box::of(segment.start, segment.end);
                    if (!landmark) {
                        lists.back().push_back({segment, box});
                        continue;
                    }
                    if (owner < 0) {
                        const auto [it, added] =
                            ownerIndex.try_emplace(shape.get(), static_cast<int>(owners_.size()));
                        if (added) owners_.push_back(shape);
                        owner = it->second;
                    }
                    lists[list].push_back({segment, box});
                    ownerOfSegment[segment] = owner;  // an equal segment of a later shape takes it over
                }
            }
        };
        for (std::size_t i = 0; i < interest_.size(); ++i) gather(interest_[i], i, true);
        for (const auto& name : obstacles_) gather(name, interest_.size(), false);

        for (auto& list : lists)
            for (Candidate& candidate : list) {
                if (!ownerOfSegment.empty())
                    if (const auto it = ownerOfSegment.find(candidate.segment); it != ownerOfSegment.end())
                        candidate.owner = it->second;
                candidates_.push_back(candidate);
            }
    }

    // The segment the gaze meets first (the first found on a tie); -1 for none.
    int blockingSegment() const {
        const Segment gaze{p_, far_};
        int blocking = -1;
        float nearest = 0;
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            const auto hit = WyvoNavigation::getIntersectionWithRay(gaze, candidates_[i].segment);
            if (!hit) continue;
            const float distance = WyvoNavigation::distanceBetweenPoint(p_, *hit);
            if (blocking < 0 || distance < nearest) {
                blocking = static_cast<int>(i);
                nearest = distance;
            }
        }
        return blocking;
    }

    // No other segment crosses the sight line from the walker to m, but at m itself.
    bool seen(std::size_t self, cg::Point m) const {
        const Segment sight{p_, m};
        const Box sightBox = Box::of(p_, m);
        const double mx = roundedUp(m.x), my = roundedUp(m.y);
        for (std::size_t j = 0; j < candidates_.size(); ++j) {
            if (j == self || !sightBox.near(candidates_[j].box)) continue;
            const auto hit = WyvoNavigation::getIntersectionWithRay(sight, candidates_[j].segment);
            if (!hit) continue;
            if (roundedUp(hit->x) == mx && roundedUp(hit->y) == my) continue;
            if (std::abs(hit->x - m.x) <= kSameCrossingTolerance &&
                std::abs(hit->y - m.y) <= kSameCrossingTolerance)
                continue;
            return false;
        }
        return true;
    }

    std::vector<WyvoSurroundingShapeRef> visibleShapes(int blocking) {
        std::vector<WyvoSurroundingShapeRef> shapes;
        std::vector<char> accepted(owners_.size(), 0);
        for (std::size_t i = 0; i < candidates_.size(); ++i) {
            const Candidate& candidate = candidates_[i];
            if (candidate.owner >= 0 && accepted[static_cast<std::size_t>(candidate.owner)]) continue;
            const Segment& s = candidate.segment;
            bool visible = blocking >= 0 && s == candidates_[static_cast<std::size_t>(blocking)].segment;
            if (!visible) {
                if (!insideCone(relativeAngle(s.start)) && !insideCone(relativeAngle(s.end))) continue;
                visible = seen(i, s.start) || seen(i, s.end);
            }
            if (!visible) continue;
            visible_.push_back(i);
            if (candidate.owner < 0) continue;
            accepted[static_cast<std::size_t>(candidate.owner)] = 1;
            auto item = std::make_shared<WyvoSurroundingShape>();
            const ShapeRef& owner = owners_[static_cast<std::size_t>(candidate.owner)];
            cg::Point nearest;
            item->distance = WyvoNavigation::distanceToSegment(p_, s, &nearest);
            item->angle = relativeAngle(nearest);
            item->layerName = owner->className;
            item->shape = owner;
            shapes.push_back(std::move(item));
        }
        std::stable_sort(shapes.begin(), shapes.end(),
                         [](const auto& a, const auto& b) { return a->distance < b->distance; });
        return shapes;
    }

    std::vector<WyvoSurroundingIconRef> visibleIcons() const {
        std::vector<WyvoSurroundingIconRef> icons;
        if (interest_.empty() || !definition_.map) return icons;
        cg::Path cone;
        cone.moveTo(p_);
        cone.lineTo(left_);
        cone.lineTo(far_);
        cone.lineTo(right_);
        cone.lineTo(p_);

        for (const auto& layerName : interest_) {
            for (const auto& icon : controller_.getIconsOnMap(definition_.map, layerName)) {
                if (!icon) continue;
                const auto waypoint = definition_.map->waypoints.getById(ns::longLongValue(icon->waypointId));
                if (!waypoint) continue;
                const cg::Point x{static_cast<float>(waypoint->x()), static_cast<float>(waypoint->y())};
                if (!cone.contains(x, cg::FillRule::evenOdd)) continue;
                const Segment sight{p_, x};
                const bool hidden = std::any_of(visible_.begin(), visible_.end(), [&](std::size_t i) {
                    return WyvoNavigation::getIntersectionWithRay(sight, candidates_[i].segment).has_value();
                });
                if (hidden) continue;
                auto item = std::make_shared<WyvoSurroundingIcon>();
                item->icon = icon;
                item->layerName = kSurroundingIconLayerName;
                item->angle = relativeAngle(x);
                item->distance = WyvoNavigation::distanceBetweenPoint(p_, x);
                icons.push_back(std::move(item));
            }
        }
        std::stable_sort(icons.begin(), icons.end(),
                         [](const auto& a, const auto& b) { return a->distance < b->distance; });
        return icons;
    }

    WyvoController& controller_;
    const WyvoSurroundingDefinition& definition_;
    cg::Point p_;
    float range_;
    cg::Point far_, left_, right_;
    float referenceBearing_ = 0;
    cg::Rect coneBox_;
    std::vector<std::string> interest_;   // layers of interest, each once
    std::vector<std::string> obstacles_;  // further obstacle layers, each once
    std::vector<ShapeRef> owners_;        // landmark shapes that own gathered segments
    std::vector<Candidate> candidates_;
    std::vector<std::size_t> visible_;  // indexes into candidates_
};

}  // namespace

std::shared_ptr<WyvoSurroundingElements> WyvoNavigation::getSurroundingElements(
    const std::shared_ptr<WyvoSurroundingDefinition>& definition) const {
    if (!definition || !controller_) return std::make_shared<WyvoSurroundingElements>();
    return LandmarkSearch(*controller_, *definition).run();
}

bool WyvoNavigation::circleWithCenter(cg::Point c, float r, cg::Point p) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    return std::sqrt(static_cast<float>(dx * dx + dy * dy)) <= r;
}

float WyvoNavigation::dotProductOfPoint(cg::Point u, cg::Point v) {
    return static_cast<float>(u.x * v.x + u.y * v.y);
}

bool WyvoNavigation::doesSegmentWithPoint(cg::Point a, cg::Point b, cg::Point c, float r) {
    if (circleWithCenter(c, r, a) || circleWithCenter(c, r, b)) return true;
    const cg::Point d{b.x - a.x, b.y - a.y};
    const cg::Point f{a.x - c.x, a.y - c.y};
    const float qa = dotProductOfPoint(d, d);
    const float qb = 2 * dotProductOfPoint(f, d);
    const float qc = dotProductOfPoint(f, f) - r * r;
    const float disc = qb * qb - 4 * qa * qc;
    if (!(disc >= 0) || qa == 0) return false;  // no crossing, or a segment of no length outside
    const float root = std::sqrt(disc);
    const float t1 = (-qb - root) / (2 * qa);
    if (t1 >= 0 && t1 <= 1) return true;
    const float t2 = (root - qb) / (2 * qa);
    return t2 >= 0 && t2 <= 1;
}

std::optional<cg::Point> WyvoNavigation::getIntersectionWithRay(const Segment& ray, const Segment& segment) {
    const float r0x = static_cast<float>(ray.start.x), r0y = static_cast<float>(ray.start.y);
    const float rx = static_cast<float>(ray.end.x) - r0x, ry = static_cast<float>(ray.end.y) - r0y;
    const float s0x = static_cast<float>(segment.start.x), s0y = static_cast<float>(segment.start.y);
    const float sx = static_cast<float>(segment.end.x) - s0x, sy = static_cast<float>(segment.end.y) - s0y;
    const float denom = rx * sy - ry * sx;
    if (denom == 0) return std::nullopt;  // parallel
    const float qx = s0x - r0x, qy = s0y - r0y;
    const float t = (qx * sy - qy * sx) / denom;
    const float u = (qx * ry - qy * rx) / denom;
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return std::nullopt;
    const float x = r0x + t * rx, y = r0y + t * ry;
    return cg::Point{x, y};
}

float WyvoNavigation::distanceToSegment(cg::Point p, const Segment& line, cg::Point* intersectPoint) {
    const cg::Point a = line.start, b = line.end;
    const float length = distanceBetweenPoint(a, b);
    cg::Point nearest = b;
    if (length != 0) {
        const float t = dotProductOfPoint({p.x - a.x, p.y - a.y}, {b.x - a.x, b.y - a.y}) / (length * length);
        if (t < 0)
            nearest = a;
        else if (t <= 1)
            nearest = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
    }
    if (intersectPoint) *intersectPoint = nearest;
    return distanceBetweenPoint(p, nearest);
}

}  // namespace wyvo
