/*
 * Keeps a shape's segments in one heap block each: make() packs a list into chained points with
 * optional join bits, assign() with an outline may instead place a copy of the path after the
 * header, and release() undoes either form. Every reader branches on the block's outline flag, and
 * list() caches a vector beside the block, freed with it. A null block means no list and the
 * static emptyBlock() an empty one, which release never frees. Copies rebuild the block rather
 * than share it.
 */
#include "map-engine/rendering/ShapeSegments.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace wyvo {

namespace {

// Compares bytes, not ==, so 0.0 and -0.0 are different points and a NaN matches an identical NaN;
// this keeps handed-out segments bit for bit the stored ones.
bool sameBits(cg::Point a, cg::Point b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The coordinate is a float exactly (bit for bit once widened back; NaNs are kept as doubles).
bool isSingle(double v) {
    // Narrowing a finite double beyond the float range is undefined, so it is refused before the
    // cast; infinities go on to the round trip. 0.5 survives the round trip, 0.1 does not.
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max()) return false;  // no float
    const double back = static_cast<double>(static_cast<float>(v));
    return std::memcmp(&back, &v, sizeof v) == 0;
}

}  // namespace

cg::Point SegmentStore::Block::point(std::uint32_t i) const {
    if (singles) {
        float xy[2];
        std::memcpy(xy, data() + i * sizeof xy, sizeof xy);
        return {xy[0], xy[1]};
    }
    cg::Point p;
    std::memcpy(&p, data() + i * sizeof p, sizeof p);
    return p;
}

SegmentStore::Block* SegmentStore::emptyBlock() {
    static Block empty;
    return &empty;
}

// Example: A to B, B to C, D to E count 1 + 3 ends + 1 unjoined start D = 5 points A, B, C, D, E;
// 5 is not 3 + 1, so gaps is set and the bits mark pairs 0, 1 and 3 but not 2 (C to D).
SegmentStore::Block* SegmentStore::make(const std::vector<Segment>& segments) {
    if (segments.empty()) return emptyBlock();
    // The chain points: every segment's start unless it is the end of the one before.
    std::size_t points = 1;
    bool singles = true;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (i > 0 && !sameBits(segments[i - 1].end, s.start)) ++points;
        ++points;
        singles = singles && isSingle(s.start.x) && isSingle(s.start.y) && isSingle(s.end.x) && isSingle(s.end.y);
    }
    const bool gaps = points != segments.size() + 1;
    const std::size_t pointBytes = points * (singles ? 2 * sizeof(float) : sizeof(cg::Point));
    const std::size_t bitBytes = gaps ? (points - 1 + 7) / 8 : 0;
    void* memory = ::operator new(sizeof(Block) + pointBytes + bitBytes);
    Block* block = new (memory) Block;
    block->points = static_cast<std::uint32_t>(points);
    block->singles = singles;
    block->gaps = gaps;
    unsigned char* out = block->data();
    unsigned char* bits = out + pointBytes;
    std::memset(bits, 0, bitBytes);
    std::size_t at = 0;
    const auto put = [&](cg::Point p) {
        if (singles) {
            const float xy[2] = {static_cast<float>(p.x), static_cast<float>(p.y)};
            std::memcpy(out + at * sizeof xy, xy, sizeof xy);
        } else {
            std::memcpy(out + at * sizeof p, &p, sizeof p);
        }
        ++at;
    };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        if (i == 0 || !sameBits(segments[i - 1].end, s.start)) put(s.start);
        // Bit at-1 is the pair from the start just written (or the shared previous end) to the end
        // written next, so it marks exactly this segment.
        if (gaps) bits[(at - 1) / 8] = static_cast<unsigned char>(bits[(at - 1) / 8] | (1u << ((at - 1) % 8)));
        put(s.end);
    }
    return block;
}

void SegmentStore::assign(const std::vector<Segment>& segments, const cg::Path& outline) {
    std::size_t at = 0;
    // The walls are matched in order against the segments by bytes; the visitor stops at the first
    // mismatch or when segments run out, and the count check rejects leftovers, so only an exact,
    // non-empty, same-order match keeps the outline.
    const bool walls = !segments.empty() && !anyWallOf(outline, [&](const Segment& wall) {
        if (at >= segments.size() || std::memcmp(&wall, &segments[at], sizeof wall) != 0) return true;
        ++at;
        return false;
    }) && at == segments.size();
    if (!walls) {
        assign(segments);
        return;
    }
    void* memory = ::operator new(sizeof(Block) + sizeof(cg::Path));
    Block* block = new (memory) Block;
    block->outline = true;
    new (block->data()) cg::Path(outline);
    release(block_);
    block_ = block;
}

std::size_t SegmentStore::size() const {
    if (!block_) return 0;
    if (block_->outline) {
        std::size_t count = 0;
        anyWallOf(*block_->outlinePath(), [&](const Segment&) {
            ++count;
            return false;
        });
        return count;
    }
    if (block_->points == 0) return 0;
    // A single chain of n points holds n - 1 segments and has no bits to read.
    if (!block_->gaps) return block_->points - 1;
    std::size_t count = 0;
    for (std::uint32_t i = 0; i + 1 < block_->points; ++i) count += block_->joins(i) ? 1 : 0;
    return count;
}

void SegmentStore::release(Block* block) {
    if (!block || block == emptyBlock()) return;
    // The vector cached by list() belongs to the block and goes with it; the path was placed with
    // placement new, so it is destroyed by hand.
    delete block->list.load(std::memory_order_acquire);
    if (block->outline) block->outlinePath()->~Path();
    block->~Block();
    ::operator delete(block);
}

std::vector<Segment> SegmentStore::toVector() const {
    std::vector<Segment> segments;
    segments.reserve(size());
    anyOf([&](const Segment& s) {
        segments.push_back(s);
        return false;
    });
    return segments;
}

SegmentStore::SegmentStore(const SegmentStore& other) {
    *this = other;
}

SegmentStore& SegmentStore::operator=(const SegmentStore& other) {
    if (this == &other) return *this;
    // An outline block is rebuilt through assign with the path so the copy again shares its
    // elements; otherwise the segments are repacked and the cached vector is not carried over.
    if (other.block_ && other.block_->outline) {
        SegmentStore copy;
        copy.assign(other.toVector(), *other.block_->outlinePath());
        return *this = std::move(copy);
    }
    Block* copy = other.block_ ? make(other.toVector()) : nullptr;
    release(block_);
    block_ = copy;
    return *this;
}

SegmentStore& SegmentStore::operator=(SegmentStore&& other) noexcept {
    if (this != &other) {
        release(block_);
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

SegmentStore::~SegmentStore() {
    release(block_);
}

void SegmentStore::reset() {
    release(block_);
    block_ = nullptr;
}

void SegmentStore::assign(const std::vector<Segment>& segments) {
    Block* block = make(segments);
    release(block_);
    block_ = block;
}

void SegmentStore::assign(const std::optional<std::vector<Segment>>& segments) {
    if (segments)
        assign(*segments);
    else
        reset();
}

// Repacks the whole list on each call, so n appends cost quadratic work, and an outline form
// becomes the compact form.
void SegmentStore::append(const Segment& segment) {
    std::vector<Segment> segments = toVector();
    segments.push_back(segment);
    assign(segments);
}

const std::optional<std::vector<Segment>>& SegmentStore::list() const {
    static const std::optional<std::vector<Segment>> none;
    static const std::optional<std::vector<Segment>> empty{std::vector<Segment>{}};
    if (!block_) return none;
    // The empty block is one static shared by every store, so a static empty vector is returned
    // instead of caching on it.
    if (block_ == emptyBlock()) return empty;
    if (const auto* made = block_->list.load(std::memory_order_acquire)) return *made;
    auto* made = new std::optional<std::vector<Segment>>(toVector());
    std::optional<std::vector<Segment>>* expected = nullptr;
    // The first compare-exchange to succeed publishes its vector; a loser receives the winner's
    // through expected.
    if (block_->list.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) return *made;
    delete made;  // another thread made it first
    return *expected;
}

}  // namespace wyvo
