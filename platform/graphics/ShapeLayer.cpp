/*
 * Keeps a shape layer's drawing settings as one shared, immutable paint. Each setter compares the
 * new value bit for bit with the current paint and returns early when they are equal. Otherwise
 * change copies the paint and applies the edit, and adopt either falls back to the null defaults
 * or looks the result up among this thread's recent paints, so equal paints become one object.
 * Fill, stroke and width go through step, which first checks a thread-local memo of earlier
 * changes made from the same paint object.
 */
#include "platform/graphics/ShapeLayer.hpp"

#include <bit>
#include <cstdint>

namespace ca {

bool ShapeLayer::samePaint(const Paint& a, const Paint& b) {
    // The same object is equal without comparing any field.
    if (&a == &b) return true;
    // Dash lengths are compared only after the sizes match, so the loop below never reads past
    // either vector.
    if (!sameColor(a.fillColor, b.fillColor) || !sameColor(a.strokeColor, b.strokeColor) ||
        !sameBits(a.lineWidth, b.lineWidth) || a.fillRule != b.fillRule || a.lineJoin != b.lineJoin ||
        !sameBits(a.miterLimit, b.miterLimit) || !sameBits(a.strokeEnd, b.strokeEnd) ||
        a.lineDashPattern.size() != b.lineDashPattern.size())
        return false;
    for (std::size_t i = 0; i < a.lineDashPattern.size(); ++i)
        if (!sameBits(a.lineDashPattern[i], b.lineDashPattern[i])) return false;
    return true;
}

std::size_t ShapeLayer::hashOf(const Paint& paint) {
    // The colours and the width tell the paints of a map's classes apart; the rest rarely differs.
    const auto bits = [](const std::optional<Color>& c) {
        if (!c) return std::uint64_t{1};
        return std::bit_cast<std::uint64_t>(c->red) ^ (std::bit_cast<std::uint64_t>(c->green) << 1) ^
               (std::bit_cast<std::uint64_t>(c->blue) << 2) ^ (std::bit_cast<std::uint64_t>(c->alpha) << 3);
    };
    // Only the colours and the width feed the hash, so paints that differ only in the rest collide
    // and samePaint tells them apart. Bits are hashed, so 0 and -0 hash apart, just as sameBits
    // tells them apart.
    const std::uint64_t h = bits(paint.fillColor) ^ (bits(paint.strokeColor) * 31) ^
                            (std::bit_cast<std::uint64_t>(paint.lineWidth) * 7);
    // Folds the high half into the low half so that a 32-bit size_t still depends on every bit.
    return static_cast<std::size_t>(h ^ (h >> 32));
}

const ShapeLayer::Paint& ShapeLayer::defaultPaint() {
    static const Paint defaults;
    return defaults;
}

void ShapeLayer::adopt(Paint&& next) {
    // A paint equal to the defaults is stored as null, so paint() reads the single static default
    // object and no allocation is kept.
    if (samePaint(next, defaultPaint())) {
        paint_.reset();
        return;
    }
    paint_ = sharedRecentValue(std::move(next), &ShapeLayer::hashOf, &ShapeLayer::samePaint);
}

ShapeLayer::SettingBits ShapeLayer::bitsOf(const std::optional<Color>& color) {
    if (!color) return {};
    // A set colour leads with 1, which keeps its bits apart from those of no colour.
    return {1, std::bit_cast<std::uint64_t>(color->red), std::bit_cast<std::uint64_t>(color->green),
            std::bit_cast<std::uint64_t>(color->blue), std::bit_cast<std::uint64_t>(color->alpha)};
}

template <class Change>
void ShapeLayer::step(Setting setting, const SettingBits& bits, Change&& apply) {
    struct Step {
        std::shared_ptr<const Paint> from;  // held, so that no other paint takes its address meanwhile
        Setting setting = Setting::fill;
        SettingBits bits{};
        std::shared_ptr<const Paint> to;
        bool taken = false;
    };
    constexpr unsigned kSlotBits = 6;
    thread_local std::array<Step, std::size_t{1} << kSlotBits> steps;
    // The memo slot comes from the current paint's address, the setting and the value's bits: each
    // word is mixed in by xor and multiply, then the top 6 bits of a Fibonacci multiply pick one
    // of 64 slots.
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(paint_.get()) ^ static_cast<std::uint64_t>(setting);
    for (const std::uint64_t b : bits) h = (h ^ b) * 0x100000001B3ull;
    Step& remembered = steps[static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits))];
    // A hit needs the same source paint object (null counts, so two default layers match), the
    // same setting and the same bits. The remembered target is then taken without building or
    // looking up a paint, and a colliding entry is simply overwritten on the next miss.
    if (remembered.taken && remembered.from == paint_ && remembered.setting == setting &&
        remembered.bits == bits) {
        paint_ = remembered.to;
        return;
    }
    std::shared_ptr<const Paint> from = paint_;
    change(std::forward<Change>(apply));
    // to may be null here when the change brought the paint back to the defaults.
    remembered = {std::move(from), setting, bits, paint_, true};
}

void ShapeLayer::setFillColor(std::optional<Color> color) {
    // Equal colours return before step, so setting the current value never touches the memo or the
    // paint.
    if (sameColor(paint().fillColor, color)) return;
    step(Setting::fill, bitsOf(color), [&](Paint& p) { p.fillColor = color; });
}

void ShapeLayer::setStrokeColor(std::optional<Color> color) {
    if (sameColor(paint().strokeColor, color)) return;
    step(Setting::stroke, bitsOf(color), [&](Paint& p) { p.strokeColor = color; });
}

void ShapeLayer::setLineWidth(Float width) {
    if (sameBits(paint().lineWidth, width)) return;
    step(Setting::width, {std::bit_cast<std::uint64_t>(width)}, [&](Paint& p) { p.lineWidth = width; });
}

}  // namespace ca
