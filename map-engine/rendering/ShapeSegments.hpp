#pragma once
// The segments a shape keeps, held compactly. Most outlines are chains (each segment starts where the one
// before it ends) and many have coordinates that are single-precision numbers (corners of rectangles,
// polygon points), so the store keeps the points of its chains once each, as floats where every
// coordinate is exactly one, else as doubles, and marks where one chain ends and the next begins. The
// segments handed out are the very values stored, bit for bit (signed zeros included).
//
// Where the segments are exactly the walls of an outline (one from the point before each drawn piece to
// its end, one from the end of a subpath back to its start at each close), the store can keep the outline
// instead: a path shares its elements with its copies, so that costs one reference.
//
// The list as a std::vector is made on first request and kept beside the compact form, so a reference to
// it stays valid until the segments are replaced; making it is safe from several threads at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/graphics/Path.hpp"

namespace wyvo {

// A straight piece of a shape's outline, in map coordinates.
struct Segment {
    cg::Point start;
    cg::Point end;
    bool operator==(const Segment&) const = default;
};

class SegmentStore {
  public:
    SegmentStore() = default;
    SegmentStore(const SegmentStore& other);
    SegmentStore(SegmentStore&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SegmentStore& operator=(const SegmentStore& other);
    SegmentStore& operator=(SegmentStore&& other) noexcept;
    ~SegmentStore();

    // Whether a list is kept (an empty list counts).
    bool has_value() const { return block_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    void reset();
    // Keeps `segments` (nullopt: none).
    void assign(const std::optional<std::vector<Segment>>& segments);
    void assign(const std::vector<Segment>& segments);
    // Keeps `segments`, as a reference to `outline` when they are exactly its walls (bit for bit).
    void assign(const std::vector<Segment>& segments, const cg::Path& outline);
    // Calls visit(segment) for the walls of an outline, in order, until a call returns true.
    template <class Visit>
    static bool anyWallOf(const cg::Path& outline, Visit&& visit) {
        cg::Point from, start;
        for (const cg::PathElement& e : outline.elements()) {
            switch (e.kind) {
                case cg::PathElement::Kind::move:
                    from = start = e.points[0];
                    break;
                case cg::PathElement::Kind::close:
                    if (visit(Segment{from, start})) return true;
                    from = start;
                    break;
                default: {
                    const cg::Point to = e.points[static_cast<std::size_t>(e.pointCount() - 1)];
                    if (visit(Segment{from, to})) return true;
                    from = to;
                }
            }
        }
        return false;
    }
    // Adds one segment at the end (keeping a list if none was kept).
    void append(const Segment& segment);

    std::size_t size() const;
    // A copy of the kept list (empty when none is kept); nothing is kept for it.
    std::vector<Segment> toVector() const;
    // The kept list as a vector (made on first use and kept); nullopt when none is kept.
    const std::optional<std::vector<Segment>>& list() const;
    // Calls visit(segment) for the segments in order, without making the vector, until a call returns
    // true; returns whether one did.
    template <class Visit>
    bool anyOf(Visit&& visit) const {
        if (!block_) return false;
        if (block_->outline) return anyWallOf(*block_->outlinePath(), visit);
        const std::uint32_t points = block_->points;
        for (std::uint32_t i = 0; i + 1 < points; ++i) {
            if (!block_->joins(i)) continue;
            if (visit(Segment{block_->point(i), block_->point(i + 1)})) return true;
        }
        return false;
    }

  private:
    // One allocation: this header, then the points (pairs of floats or of doubles), then, when the
    // segments make more than one chain, one bit for each two neighbouring points, set when a segment
    // joins them.
    struct Block {
        mutable std::atomic<std::optional<std::vector<Segment>>*> list{nullptr};
        std::uint32_t points = 0;
        bool singles = false;  // the points are pairs of floats
        bool gaps = false;     // more than one chain: the bits follow the points
        bool outline = false;  // a cg::Path follows instead, whose walls the segments are

        const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(this + 1); }
        unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
        std::size_t pointBytes() const { return points * (singles ? 2 * sizeof(float) : sizeof(cg::Point)); }
        cg::Point point(std::uint32_t i) const;
        const cg::Path* outlinePath() const { return std::launder(reinterpret_cast<const cg::Path*>(this + 1)); }
        bool joins(std::uint32_t i) const { return !gaps || ((data()[pointBytes() + i / 8] >> (i % 8)) & 1u); }
    };
    static_assert(sizeof(Block) % alignof(double) == 0 && sizeof(Block) % alignof(cg::Path) == 0);

    static Block* emptyBlock();
    static Block* make(const std::vector<Segment>& segments);
    static void release(Block* block);

    Block* block_ = nullptr;  // null: no list; emptyBlock(): an empty one
};

}  // namespace wyvo
