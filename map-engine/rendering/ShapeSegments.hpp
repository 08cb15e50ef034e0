#pragma once
// The segments a shape keeps, held compactly. Most outlines are chains (each segment starts where the one
// before it ends) and many have coordinates that are single-precision numbers (corners of rectangles,
// polygon points), so the store keeps the points of its chains once each, as floats where every
// coordinate is exactly one, else as doubles, and marks where one chain ends and the next begins. The
// segments handed out are the very values stored, bit for bit (signed zeros included).
//
// The list as a std::vector is made on first request and kept beside the compact form, so a reference to
// it stays valid until the segments are replaced; making it is safe from several threads at once.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.hpp"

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

        const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(this + 1); }
        unsigned char* data() { return reinterpret_cast<unsigned char*>(this + 1); }
        std::size_t pointBytes() const { return points * (singles ? 2 * sizeof(float) : sizeof(cg::Point)); }
        cg::Point point(std::uint32_t i) const;
        bool joins(std::uint32_t i) const { return !gaps || ((data()[pointBytes() + i / 8] >> (i % 8)) & 1u); }
    };
    static_assert(sizeof(Block) % alignof(double) == 0);

    static Block* emptyBlock();
    static Block* make(const std::vector<Segment>& segments);
    static void release(Block* block);

    Block* block_ = nullptr;  // null: no list; emptyBlock(): an empty one
};

}  // namespace wyvo
